// A fresh simulated machine with the stand-in programs and an installer medium in C:\setup, on
// which one step object of a kind runs as the worker runs it; and what the tests compare after:
// the stand-ins' command lines, the posted progress messages, Uninstall entries, the driver store.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/steps/Processitemkinds.h"
#include "engine/steps/responseFile.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/Clock.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/Files.h"
#include "platform/win/Messages.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"
#include "storage/rsStorage.h"
#include "tests/support/StandInMachine.h"
#include "tools/Mydebugmsg.h"
#include "tools/Ostools_2.h"

namespace steptest {

using Lines = std::vector<std::string>;

// A driver package INF for one hardware id; result "fail" or "restart" forces DPInst's result.
inline std::string DriverInf(const std::string& id, const std::string& version = "2.1.0.7",
                             const std::string& result = "") {
  return "[Version]\r\nSignature=\"$WINDOWS "
         "NT$\"\r\nClass=Media\r\nClassGUID={4d36e96c-e325-11ce-bfc1-08002be10318}\r\nProvider=%Maker%\r\nDriverVer=03/"
         "15/2013," +
         version + "\r\n\r\n[Manufacturer]\r\n%Maker%=Models,NTx86,NTamd64\r\n\r\n[Models.NTamd64]\r\n%Dev%=Install, " +
         id + "\r\n[Models.NTx86]\r\n%Dev%=Install, " + id + "\r\n\r\n[Winsim]\r\nResult=" + result +
         "\r\n\r\n[Strings]\r\nMaker=\"Sample Maker\"\r\nDev=\"Tuner\"\r\n";
}
constexpr const char* kTunerId = "USB\\VID_1234&PID_5678";
constexpr const char* kOtherId = "PCI\\VEN_9999&DEV_0001";

constexpr int kWin7_32 = 6100032;
constexpr int kWin7_64 = 6100064;

class StepMachine : public simtest::StandInMachine {
 public:
  explicit StepMachine(int osCode = kWin7_64)
      : StandInMachine({.osCode = osCode}), osCode(osCode), config(&storage), step(u"Install_Step_", osCode, 0) {
    application.CreateForm(mainForm);
    for (win::UINT msg : {WM_INSTALL_MSG, WM_UNINSTALL_MSG}) {
      mainForm->SetMessageHandler(msg, [this, msg](forms::TMessage& m) { posted.push_back(describe(msg, m)); });
    }
    step.SetupApName = u"Step";
    previousHook = win::SetDebugOutputHook([this](const String& text) { debug.push_back(rtl::ToUtf8(text)); });
    clock->SetLocalDateTime(46100.5);  // 2026-03-19 12:00:00
  }
  ~StepMachine() {
    win::SetDebugOutputHook(previousHook);
    g_bOutputDebugString = originalDebugSwitch;
    g_responseFileName.clear();
  }
  StepMachine(const StepMachine&) = delete;
  StepMachine& operator=(const StepMachine&) = delete;

  bool Is64() const { return osCode % 100 == 64; }
  // A folder of the medium with DPInst and a driver package for the tuner (and one for another device).
  void DriverMedium(const std::string& folder = "C:\\setup", const std::string& version = "2.1.0.7",
                    const std::string& result = "", bool other = true) const {
    PlaceProgram("DPInst.exe", folder + "\\DPInst.exe");
    WriteFile(folder + "\\tuner.inf", DriverInf(kTunerId, version, result));
    WriteFile(folder + "\\tuner.sys", "driver " + version);
    if (other) WriteFile(folder + "\\other.inf", DriverInf(kOtherId));
  }
  // The kept DPInst copy that DPInst makes.
  std::string KeptCopy() const { return ProgramFiles() + "\\DIFX\\270581355A767BF1\\DPInst.exe"; }
  // The program's Program Files folder (the 32-bit one on 64-bit Windows).
  std::string ProgramFiles() const { return Is64() ? "C:\\Program Files (x86)" : "C:\\Program Files"; }
  // The driver store and the folder name part of the machine's architecture.
  std::string Store() const {
    return Is64() ? "C:\\Windows\\System32\\DriverStore\\FileRepository" : "C:\\Windows\\System32\\DRVSTORE";
  }
  // The driver-store lookups of this process go by the OS code of its first machine.
  bool StoreLookupsFitThisMachine() const { return getOsCode() == osCode; }

  // Runs the step's operation for its kind as the worker does, with the snapshot read now, and
  // serves the messages that are still posted. Returns the operation's result.
  bool Run(bool silent, int osRestartType = 3) {
    snapshot = std::make_unique<InstallRegData>(osCode);
    journalStart = Journal().size();
    posted.clear();
    debug.clear();
    const StepKind* kind = findStepKind(step.MsiDPinstExeType);
    if (!kind) throw std::runtime_error("no such kind");
    auto item = kind->create(&step, nullptr, &config, snapshot.get(), silent, osRestartType);
    bool result = kind->operation == StepOperation::Install ? item->doInstall(&step) : item->doUninstall(&step);
    win::MSG msg;
    while (win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&msg);
    return result;
  }

  // The command lines the stand-ins were started with during the last run, in order.
  Lines Commands() const {
    Lines commands;
    std::string journal = Journal().substr(journalStart);
    const std::string marker = "]: started: ";
    for (size_t pos = 0, end; pos < journal.size(); pos = end + 1) {
      end = journal.find('\n', pos);
      if (end == std::string::npos) end = journal.size();
      std::string line = journal.substr(pos, end - pos);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      size_t at = line.find(marker);
      if (at != std::string::npos) commands.push_back(line.substr(at + marker.size()));
    }
    return commands;
  }
  // The journal lines of the last run that contain the text.
  Lines JournalLines(const std::string& text) const {
    Lines found;
    std::string journal = Journal().substr(journalStart);
    for (size_t pos = 0, end; pos < journal.size(); pos = end + 1) {
      end = journal.find('\n', pos);
      if (end == std::string::npos) end = journal.size();
      std::string line = journal.substr(pos, end - pos);
      if (line.find(text) != std::string::npos) found.push_back(line);
    }
    return found;
  }

  // The driver-store INFs, as Windows paths, sorted.
  Lines StoreInfs() const {
    Lines infs;
    std::error_code ec;
    for (const auto& dir : std::filesystem::directory_iterator(Host(Store()), ec)) {
      for (const auto& f : std::filesystem::directory_iterator(dir.path(), ec)) {
        if (f.path().extension() == ".inf") {
          infs.push_back(Store() + "\\" + dir.path().filename().string() + "\\" + f.path().filename().string());
        }
      }
    }
    std::sort(infs.begin(), infs.end());
    return infs;
  }
  // The Uninstall subkeys of one view, sorted.
  Lines Entries(bool view64) const {
    Lines names;
    win::RegKey key;
    if (win::RegOpenKeyExW(win::HKEY_LOCAL_MACHINE, sim::kUninstallKey, 0,
                           win::KEY_READ | (view64 ? win::KEY_WOW64_64KEY : win::KEY_WOW64_32KEY),
                           key.put()) != win::ERROR_SUCCESS) {
      return names;
    }
    for (win::DWORD i = 0;; ++i) {
      char16_t name[256];
      win::DWORD size = 256;
      if (win::RegEnumKeyExW(key.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) != win::ERROR_SUCCESS)
        break;
      names.push_back(rtl::ToUtf8(std::u16string_view(name, size)));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string ReadFile(const std::string& winPath) const {
    std::string bytes;
    return win::ReadWholeFile(rtl::FromUtf8(winPath), bytes) ? bytes : "<missing>";
  }

  const int osCode;
  // The installer runs from C:\setup; the path macros are those of this machine.
  struct Medium {
    Medium() {
      win::SetModuleFileNameSelf(u"C:\\setup\\Vornel.exe");
      g_pathMacroMap.clear();
    }
    ~Medium() {
      win::SetModuleFileNameSelf(u"");
      g_pathMacroMap.clear();
    }
  } medium;
  // As the test found it: reading the configuration below sets the switch from it.
  int originalDebugSwitch = g_bOutputDebugString.load();
  forms::TApplication application;
  forms::TForm* mainForm = nullptr;
  rtl::ScopedManualClock clock;
  TrsStorage storage;
  SetupIniData config;
  OneSetupParam step;
  std::unique_ptr<InstallRegData> snapshot;
  Lines posted;  // "INSTALL Step 1", "UNINSTALL <display name> 2"
  Lines debug;   // the debug lines of the last run
  // On for the lines of the test itself, after the configuration has set it.
  int debugSwitchOn = (g_bOutputDebugString = 1);
  win::DebugOutputHook previousHook;
  size_t journalStart = 0;

 private:
  std::string describe(win::UINT msg, const forms::TMessage& m) const {
    if (msg == WM_INSTALL_MSG) {
      auto* param = reinterpret_cast<const OneSetupParam*>(m.WParam);
      return "INSTALL " + rtl::ToUtf8(param->SetupApName) + " " + std::to_string(m.LParam);
    }
    auto* entry = reinterpret_cast<const OsUninstallData*>(m.WParam);
    return "UNINSTALL " + rtl::ToUtf8(entry->displayName) + " " + std::to_string(m.LParam);
  }
};

}  // namespace steptest
