// The stand-in programs of the simulated machine. Each one's logic is a function that takes how it
// was started and returns its 32-bit exit code, so that it can also run inside a test.
#pragma once

#include <filesystem>
#include <string>

#include "platform/win/Machine.h"
#include "sim/lib/StandInSupport.h"

namespace sim {

// msiexec: /i "PKG.msi" [/quiet|/qn] [/norestart]; /x{CODE}, /x {CODE} or /x "PKG.msi";
// /I{CODE}: maintenance of an installed product; with the full interface its page, where the
// machine's person removes the product, or cancels with [Person] Cancel=1 (1602); quiet, nothing
// changes.
DWORD RunMsiexec(const Invocation& inv);
// DPInst and its kept copy: install the driver packages of its folder (or /PATH "DIR"), remove
// one with /u INF or /D /U INF (also its Uninstall entry alone, when the package is gone from the
// store already).
DWORD RunDPInst(const Invocation& inv);
// wusa: "PKG.msu" [/quiet] [/norestart]; /uninstall /kb:NUMBER.
DWORD RunWusa(const Invocation& inv);
// The sample setup program and its uninstaller (one program; the INI beside it, named like it,
// says which it is).
DWORD RunSampleSetup(const Invocation& inv);

// msiexec's exit codes.
constexpr DWORD kMsiSuccess = 0;
constexpr DWORD kMsiUserExit = 1602;
constexpr DWORD kMsiFatalError = 1603;
constexpr DWORD kMsiUnknownProduct = 1605;
constexpr DWORD kMsiInstallAlreadyRunning = 1618;
constexpr DWORD kMsiPackageOpenFailed = 1619;
constexpr DWORD kMsiInvalidCommandLine = 1639;
constexpr DWORD kMsiRestartInitiated = 1641;
constexpr DWORD kMsiRestartRequired = 3010;
// wusa's "already installed".
constexpr DWORD kWusaAlreadyInstalled = 0x240006;
// DPInst's result: 0xWWXXYYZZ, WW flags, XX failed packages, YY packages put into the driver
// store only, ZZ packages installed on a device.
constexpr DWORD kDPInstFailedFlag = 0x80000000;
constexpr DWORD kDPInstRestartFlag = 0x40000000;
constexpr DWORD DPInstCode(bool failed, bool restart, DWORD failedCount, DWORD storeOnly, DWORD installed) {
  return (failed ? kDPInstFailedFlag : 0) | (restart ? kDPInstRestartFlag : 0) | ((failedCount & 0xFF) << 16) |
         ((storeOnly & 0xFF) << 8) | (installed & 0xFF);
}

// Where DPInst keeps its copy (below the Program Files folder of the program's view).
constexpr const char16_t* kDPInstKeptFolder = u"DIFX\\270581355A767BF1";
// The driver store of the machine by its OS code ("" before XP).
String DriverStoreDir();

// Puts the stand-in programs into a machine: msiexec.exe and wusa.exe into System32, DPInst.exe
// and setup.exe (the sample setup program) into C:\winsim for media to copy. programsDir holds
// the built programs. Also makes the registry keys that every Windows has. Returns an error
// text, empty on success.
std::string InstallStandIns(const std::filesystem::path& machineRoot, const std::filesystem::path& programsDir);
// The same into a machine being made, whose settings are not written yet.
std::string InstallStandIns(const std::filesystem::path& machineRoot, const std::filesystem::path& programsDir,
                            const win::MachineIni& settings);

}  // namespace sim
