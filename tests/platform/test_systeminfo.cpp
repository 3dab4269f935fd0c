/*
 * Tests the emulated version, system-information, Windows-directory and restart calls against a
 * temporary machine built from the number given to TempMachine and its settings. The settings can
 * make chosen GetVersionExA record sizes fail, hide GetNativeSystemInfo, or move the Windows
 * folder. They can also carry invalid [System] values, which are reported once on the debug-output
 * hook and answered as with the value taken instead. A restart is never carried out: ExitWindowsEx
 * only leaves a line in journal/restart.log under the machine root, which ReadJournal reads back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/DebugOutput.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/Token.h"
#include "tests/support/TempMachine.h"

using namespace win;

namespace {

// Returns the journal file's whole text; a journal never written reads as an empty string, since
// the unopened stream yields no characters.
std::string ReadJournal(const testsupport::TempMachine& m, const char* name) {
  std::ifstream in(m.Root() / "journal" / (std::string(name) + ".log"));
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(GetVersionExA, FillsBothRecordSizesAndRefusesOthers) {
  testsupport::TempMachine m({4110000});
  OSVERSIONINFOEXA ex{};
  // 156 is sizeof(OSVERSIONINFOEXA) and 148 below is sizeof(OSVERSIONINFOA); these are the two
  // sizes accepted.
  ex.dwOSVersionInfoSize = 156;
  ASSERT_TRUE(GetVersionExA(&ex));
  EXPECT_EQ(ex.dwPlatformId, VER_PLATFORM_WIN32_WINDOWS);
  EXPECT_EQ(ex.dwMajorVersion, 4u);
  EXPECT_EQ(ex.dwMinorVersion, 10u);
  EXPECT_EQ(ex.szCSDVersion[1], 'A');
  EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);

  OSVERSIONINFOA plain{};
  plain.dwOSVersionInfoSize = 148;
  ASSERT_TRUE(GetVersionExA(&plain));
  EXPECT_EQ(plain.dwMinorVersion, 10u);

  // Near misses on both sides of each record size are each refused with ERROR_INSUFFICIENT_BUFFER,
  // and so is 276, the size of the wide OSVERSIONINFOW.
  for (DWORD size : {0u, 147u, 152u, 157u, 276u}) {
    OSVERSIONINFOEXA bad{};
    bad.dwOSVersionInfoSize = size;
    EXPECT_FALSE(GetVersionExA(&bad)) << size;
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  }
}

TEST(GetVersionExA, MachineCanMakeEachSizeFail) {
  testsupport::TempMachine m;
  // The Failures value lists the record sizes to fail, separated by commas; any size not listed
  // still succeeds.
  m.Machine()->SetSetting("Failures", "GetVersionExA", "156");
  OSVERSIONINFOEXA ex{};
  ex.dwOSVersionInfoSize = 156;
  EXPECT_FALSE(GetVersionExA(&ex));
  ex.dwOSVersionInfoSize = 148;
  EXPECT_TRUE(GetVersionExA(&ex));
  m.Machine()->SetSetting("Failures", "GetVersionExA", "156, 148");
  EXPECT_FALSE(GetVersionExA(&ex));
}

TEST(NativeSystemInfo, FoundByNameOnlyWhereTheMachineHasIt) {
  testsupport::TempMachine m({6100064});
  HMODULE kernel = GetModuleHandleA("KERNEL32.dll");
  ASSERT_NE(kernel, nullptr);
  // Module names match regardless of case and with the .dll suffix left off; a module the machine
  // lacks gives null.
  EXPECT_EQ(GetModuleHandleA("kernel32"), kernel);
  EXPECT_EQ(GetModuleHandleA("user32.dll"), nullptr);

  auto proc = reinterpret_cast<void (*)(SYSTEM_INFO*)>(GetProcAddress(kernel, "GetNativeSystemInfo"));
  ASSERT_NE(proc, nullptr);
  SYSTEM_INFO native{};
  proc(&native);
  EXPECT_EQ(native.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
  SYSTEM_INFO seen{};
  GetSystemInfo(&seen);  // a 32-bit process sees x86
  EXPECT_EQ(seen.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_INTEL);
  // Export names, unlike module names, must match in case.
  EXPECT_EQ(GetProcAddress(kernel, "getnativesysteminfo"), nullptr);

  // NativeSystemInfo 0 hides the export, and the lookup then fails with ERROR_PROC_NOT_FOUND.
  m.Machine()->SetSetting("System", "NativeSystemInfo", "0");
  EXPECT_EQ(GetProcAddress(kernel, "GetNativeSystemInfo"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
}

TEST(GetWindowsDirectory, CopiesReportsTheNeededSizeOrFails) {
  testsupport::TempMachine m({5000032});
  char16_t buffer[MAX_PATH];
  EXPECT_EQ(GetWindowsDirectoryW(buffer, MAX_PATH), 8u);
  EXPECT_EQ(String(buffer), u"C:\\WINNT");
  // C:\WINNT is 8 characters, and on success the count leaves out the terminating zero. A buffer
  // of 8 instead gets back the needed 9, zero included.
  EXPECT_EQ(GetWindowsDirectoryW(buffer, 8), 9u);  // no room for the terminating zero
  char ansi[MAX_PATH];
  EXPECT_EQ(GetWindowsDirectoryA(ansi, MAX_PATH), 8u);
  EXPECT_STREQ(ansi, "C:\\WINNT");

  // With the Windows setting empty there is no Windows folder, so the call returns 0 and sets
  // ERROR_PATH_NOT_FOUND.
  m.Machine()->SetSetting("Folders", "Windows", "");
  EXPECT_EQ(GetWindowsDirectoryW(buffer, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(ExitWindowsEx, NeedsTheEnabledShutdownPrivilegeAndIsOnlyRecorded) {
  testsupport::TempMachine m;  // SeShutdownPrivilege disabled
  // Starts from a fresh process token, so the privilege's state comes from this machine alone.
  ResetProcessToken();
  EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT | EWX_FORCEIFHUNG, 0));
  EXPECT_EQ(GetLastError(), ERROR_PRIVILEGE_NOT_HELD);
  // A refused restart leaves nothing in the journal.
  EXPECT_EQ(ReadJournal(m, "restart"), "");

  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token));
  // One privilege, LUID low part 19 and high part 0, marked enabled; after this the same call
  // succeeds.
  TOKEN_PRIVILEGES set{1, {{{19, 0}, SE_PRIVILEGE_ENABLED}}};
  ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &set, 0, nullptr, nullptr));
  CloseHandle(token);

  EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT | EWX_FORCEIFHUNG, 0));
  // 0x12 is EWX_REBOOT (0x2) plus EWX_FORCEIFHUNG (0x10); the journal records the flags and the
  // reason code as eight hex digits.
  EXPECT_NE(ReadJournal(m, "restart").find("ExitWindowsEx flags=0x00000012 reason=0x00000000"), std::string::npos);
}

TEST(ExitWindowsEx, TheWindows95FamilyHasNoPrivileges) {
  testsupport::TempMachine m({4900000});
  ResetProcessToken();
  // On this machine the call succeeds with no privilege enabled at all.
  EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT, 0));
  EXPECT_NE(ReadJournal(m, "restart").find("flags=0x00000002"), std::string::npos);
}

// [System] values that no Windows has are said once, in the debug output, with the value taken,
// and the calls answer as with that value.
struct SystemValue {
  const char* key;
  const char* value;
  const char* said;  // after "machine.ini [System] key=value "
  WORD native;       // what GetNativeSystemInfo reports, when it is found
  WORD seen;         // what GetSystemInfo reports
  // False where the setting leaves GetNativeSystemInfo unexported; the native record is then not
  // checked.
  bool nativeFound;
};

// Each invalid value falls back to a default. NativeSystemInfo falls back to 1, so the export
// stays found. NativeArchitecture falls back to 0, so even the native call reports x86.
// ProcessBits falls back to 32, so GetSystemInfo reports x86. A valid 0 for NativeSystemInfo is
// still reported when the native architecture is 64-bit.
const SystemValue kSystemValues[] = {
    {"NativeSystemInfo", "2", "is neither 0 nor 1; 1 is taken", PROCESSOR_ARCHITECTURE_AMD64,
     PROCESSOR_ARCHITECTURE_INTEL, true},
    {"NativeSystemInfo", "-1", "is neither 0 nor 1; 1 is taken", PROCESSOR_ARCHITECTURE_AMD64,
     PROCESSOR_ARCHITECTURE_INTEL, true},
    {"NativeSystemInfo", "0",
     "on a 64-bit machine (NativeArchitecture 9) hides GetNativeSystemInfo, which every 64-bit Windows has; 0 is "
     "taken, so programs see a 32-bit Windows",
     0, PROCESSOR_ARCHITECTURE_INTEL, false},
    {"NativeArchitecture", "x64", "is none of 0 (x86), 6 (IA64) and 9 (x64); 0 is taken", PROCESSOR_ARCHITECTURE_INTEL,
     PROCESSOR_ARCHITECTURE_INTEL, true},
    {"ProcessBits", "48", "is neither 32 nor 64; 32 is taken", PROCESSOR_ARCHITECTURE_AMD64,
     PROCESSOR_ARCHITECTURE_INTEL, true},
};

class SystemSetting : public ::testing::TestWithParam<SystemValue> {};

TEST_P(SystemSetting, IsSaidOnceWithTheValueTaken) {
  const SystemValue& c = GetParam();
  testsupport::TempMachine m({6100064});
  m.Machine()->SetSetting("System", c.key, c.value);
  std::vector<std::string> debug;
  auto previous = SetDebugOutputHook([&](const String& line) { debug.push_back(rtl::ToUtf8(line)); });
  HMODULE kernel = GetModuleHandleA("kernel32");
  SYSTEM_INFO native{}, seen{};
  auto proc = reinterpret_cast<void (*)(SYSTEM_INFO*)>(GetProcAddress(kernel, "GetNativeSystemInfo"));
  if (proc) proc(&native);
  // GetSystemInfo runs twice, so a second report of the same value would show up among the
  // collected lines.
  GetSystemInfo(&seen);
  GetSystemInfo(&seen);
  SetDebugOutputHook(previous);

  EXPECT_EQ(proc != nullptr, c.nativeFound);
  if (proc) EXPECT_EQ(native.wProcessorArchitecture, c.native);
  EXPECT_EQ(seen.wProcessorArchitecture, c.seen);
  // Exactly one line, built from the key, the value and the row's ending.
  EXPECT_EQ(debug,
            std::vector<std::string>{std::string("machine.ini [System] ") + c.key + "=" + c.value + " " + c.said});
}

INSTANTIATE_TEST_SUITE_P(Values, SystemSetting, ::testing::ValuesIn(kSystemValues));

}  // namespace
