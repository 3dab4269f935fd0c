#include <gtest/gtest.h>

#include "platform/win/ShellFolders.h"
#include "tests/support/TempMachine.h"

using namespace win;

namespace {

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
  for (bool present : {true, false}) {
    SCOPED_TRACE(present);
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
      ASSERT_EQ(hrPidl, S_OK);
      char16_t fromPidl[MAX_PATH];
      EXPECT_TRUE(SHGetPathFromIDListW(pidl, fromPidl));
      EXPECT_EQ(String(fromPidl), c.path);
      CoTaskMemFree(pidl);
    } else {
      EXPECT_TRUE(FAILED(hr));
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
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x7F, nullptr, 0, path), E_INVALIDARG);

  m.Machine()->SetSetting("Folders", "AppData", "C:\\Data\\Roaming");
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
  EXPECT_EQ(String(path), u"C:\\Data\\Roaming");
  EXPECT_TRUE(std::filesystem::is_directory(m.Root() / "drive_c" / "Data" / "Roaming"));
}

}  // namespace
