/*
 * Checks the emulated shell-folder calls against a temporary machine whose [Folders] settings
 * supply each path. The table test tries every route to a folder: the wide path call, the ANSI
 * path call, and the item list turned back into a path. It runs each route first with the setting
 * present and then with it cleared. Further cases feed AppData values and expect a full path on a
 * machine drive to come back as given. Any other value is reported once, through the debug-output
 * hook and standard error, and counts as missing. Z: belongs to the host unless the machine root
 * holds drive_z.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/DebugOutput.h"
#include "platform/win/ShellFolders.h"
#include "tests/support/TempMachine.h"

using namespace win;

namespace {

// One row: the folder id, the [Folders] key the test clears to remove that folder, and the path
// expected while the key is set.
struct FolderCase {
  int csidl;
  const char* key;  // machine.ini [Folders]
  const char16_t* path;
};

// A 64-bit Windows 7 machine, as the program (a 32-bit process) sees it.
const FolderCase kFolders[] = {
    {CSIDL_APPDATA, "AppData", u"C:\\Users\\User\\AppData\\Roaming"},
    {CSIDL_LOCAL_APPDATA, "LocalAppData", u"C:\\Users\\User\\AppData\\Local"},
    {CSIDL_COMMON_APPDATA, "CommonAppData", u"C:\\ProgramData"},
    {CSIDL_PROGRAM_FILES, "ProgramFiles", u"C:\\Program Files (x86)"},
    {CSIDL_PROGRAM_FILESX86, "ProgramFiles", u"C:\\Program Files (x86)"},
    {CSIDL_WINDOWS, "Windows", u"C:\\Windows"},
    {CSIDL_SYSTEM, "Windows", u"C:\\Windows\\System32"},
};

class ShellFolder : public ::testing::TestWithParam<FolderCase> {};

// Every route to a folder gives the same path, and every route fails without it.
TEST_P(ShellFolder, GivesTheMachinesFolderOrFailsWithoutIt) {
  const FolderCase& c = GetParam();
  testsupport::TempMachine m;
  // The present pass must run first, because the absent pass clears the key on the same machine
  // for the rest of the test.
  for (bool present : {true, false}) {
    SCOPED_TRACE(present);
    // Clearing the key removes this folder; for CSIDL_SYSTEM the key is Windows, so the system
    // folder goes with the folder it lies in.
    if (!present) m.Machine()->SetSetting("Folders", c.key, "");
    char16_t wide[MAX_PATH];
    char ansi[MAX_PATH];
    HRESULT hr = SHGetFolderPathW(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, wide);
    HRESULT hrA = SHGetFolderPathA(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, ansi);
    PIDLIST_ABSOLUTE pidl = nullptr;
    HRESULT hrPidl = SHGetSpecialFolderLocation(nullptr, c.csidl, &pidl);
    if (present) {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(String(wide), c.path);
      EXPECT_EQ(hrA, S_OK);
      EXPECT_EQ(rtl::AnsiToString(ansi), c.path);
      // ASSERT rather than EXPECT, since the item list is read and freed below only when the call
      // succeeded.
      ASSERT_EQ(hrPidl, S_OK);
      char16_t fromPidl[MAX_PATH];
      EXPECT_TRUE(SHGetPathFromIDListW(pidl, fromPidl));
      EXPECT_EQ(String(fromPidl), c.path);
      CoTaskMemFree(pidl);
    } else {
      EXPECT_TRUE(FAILED(hr));
      // A failed wide call still leaves an empty string in the caller's buffer.
      EXPECT_EQ(wide[0], u'\0');
      EXPECT_TRUE(FAILED(hrA));
      EXPECT_TRUE(FAILED(hrPidl));
      EXPECT_EQ(pidl, nullptr);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ShellFolder, ::testing::ValuesIn(kFolders));

TEST(ShellFolders, UnknownIdsFailAndCreateMakesTheFolder) {
  testsupport::TempMachine m;
  char16_t path[MAX_PATH];
  // An id the folder table does not know is refused as an argument error, not reported as a
  // missing folder.
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x7F, nullptr, 0, path), E_INVALIDARG);

  m.Machine()->SetSetting("Folders", "AppData", "C:\\Data\\Roaming");
  // CSIDL_FLAG_CREATE also makes the directory: C:\Data\Roaming lands at drive_c/Data/Roaming
  // under the machine root, as the next checks show.
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
  EXPECT_EQ(String(path), u"C:\\Data\\Roaming");
  EXPECT_TRUE(std::filesystem::is_directory(m.Root() / "drive_c" / "Data" / "Roaming"));
}

struct FolderValue {
  const char* value;  // of [Folders] AppData
  const char* said;   // what is said of it; nullptr: taken as it is
};

// The two endings the program puts after "key=value" when it rejects a value.
const char kNoFullPath[] = "is no full path from a drive letter; the folder counts as missing";
const char kHostFolder[] = "names a folder of the host, outside the machine; the folder counts as missing";

// Only a full path on a drive of the machine names a folder; a drive the machine lacks is a
// folder that is not there, as on Windows. Each value is unique, as each is said once per process.
const FolderValue kFolderValues[] = {
    {"C:\\Data\\Roaming", nullptr},     {"d:/data", nullptr},
    {"Q:\\Nowhere", nullptr},           {"C:\\..\\..\\Up", nullptr},  // ".." never leaves the drive
    {"garbage", kNoFullPath},           {"relpf\\DIFX", kNoFullPath},
    {".\\here", kNoFullPath},           {"\\Windows", kNoFullPath},
    {"/Windows", kNoFullPath},          {"C:Windows", kNoFullPath},
    {"\\\\server\\share", kNoFullPath}, {"\\\\?\\C:\\Windows", kNoFullPath},
    {"Z:\\tmp", kHostFolder},           {"z:/", kHostFolder},
};

class FolderSetting : public ::testing::TestWithParam<FolderValue> {};

// Two calls in a row: an accepted value comes back unchanged with nothing written, while a
// rejected one fails both times with E_FOLDER_NOT_FOUND but is reported only on the first call.
TEST_P(FolderSetting, IsTakenOnlyWhenItNamesAFolderOfTheMachineElseItIsSaidOnceAndMissing) {
  const FolderValue& c = GetParam();
  testsupport::TempMachine m;
  m.Machine()->SetSetting("Folders", "AppData", c.value);
  std::vector<std::string> debug;
  // The hook collects debug-output lines; the previous hook is put back once both calls are done.
  auto previous = SetDebugOutputHook([&](const String& line) { debug.push_back(rtl::ToUtf8(line)); });
  ::testing::internal::CaptureStderr();
  char16_t path[MAX_PATH];
  const HRESULT first = SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
  const HRESULT second = SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
  const std::string err = ::testing::internal::GetCapturedStderr();
  SetDebugOutputHook(previous);

  if (!c.said) {
    EXPECT_EQ(first, S_OK);
    EXPECT_EQ(rtl::ToUtf8(path), c.value);
    EXPECT_EQ(err, "");
    EXPECT_TRUE(debug.empty());
    return;
  }
  EXPECT_EQ(first, E_FOLDER_NOT_FOUND);
  EXPECT_EQ(second, E_FOLDER_NOT_FOUND);
  const std::string line = std::string("machine.ini [Folders] AppData=") + c.value + " " + c.said;
  EXPECT_EQ(debug, std::vector<std::string>{line});
  // On standard error the line follows a prefix that ends in a colon and a space.
  EXPECT_NE(err.find(": " + line + "\n"), std::string::npos) << err;
  // The first and last positions agree only when the line appears exactly once.
  EXPECT_EQ(err.find(line), err.rfind(line)) << "said once";
  // A rejected value is not offered by MachineFolderSetting either.
  EXPECT_FALSE(MachineFolderSetting("AppData"));
}

INSTANTIATE_TEST_SUITE_P(Values, FolderSetting, ::testing::ValuesIn(kFolderValues));

// Z: is a drive of the machine when the machine has a drive_z folder.
TEST(ShellFolders, ZIsTheMachinesWhenItHasTheDrive) {
  testsupport::TempMachine m;
  // With a drive_z directory under the machine root, Z:\Local is taken as it is instead of being
  // reported as a host folder.
  std::filesystem::create_directories(m.Root() / "drive_z");
  m.Machine()->SetSetting("Folders", "LocalAppData", "Z:\\Local");
  EXPECT_EQ(MachineFolderSetting("LocalAppData"), std::optional<String>(u"Z:\\Local"));
}

}  // namespace
