/*
 * Tests how Windows paths map onto the host tree a TempMachine builds under Root(), where drive_c
 * stands for C:. GetFullPathName normalises the text and refuses device and UNC forms.
 * HostPathAsWritten maps text only. HostPath matches existing components without regard to case
 * and keeps the given case for parts that do not exist. Drive letters need a drive_<letter>
 * directory, except Z:, which is the host root. WindowsPath maps host paths back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "tests/support/TempMachine.h"

namespace fs = std::filesystem;
using testsupport::TempMachine;

namespace {

TEST(Paths, FullPathFormsAndRefusedForms) {
  TempMachine m;
  struct Case {
    const char16_t* in;
    const char16_t* out;  // nullptr: refused
  } cases[] = {
      {u"c:/Windows/System32", u"C:\\Windows\\System32"},
      {u"C:\\a\\.\\b\\..\\c", u"C:\\a\\c"},
      {u"C:\\..\\..\\x", u"C:\\x"},  // ".." never leaves the drive
      {u"C:\\a\\\\b\\", u"C:\\a\\b"},
      {u"c:\\Windows", u"C:\\Windows"},
      {u"C:\\", u"C:\\"},
      {u"C:\\a\\..", u"C:\\"},
      {u"C:\\a\\.", u"C:\\a"},
      {u"C:\\a\\b/c", u"C:\\a\\b\\c"},
      {u"C:\\.x\\..y\\z.", u"C:\\.x\\..y\\z."},  // names that only begin with dots stay
      {u"\\\\?\\C:\\x", nullptr},
      {u"\\\\server\\share\\x", nullptr},
      {u"//server/share", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.in));
    auto full = win::GetFullPathName(c.in);
    if (c.out) {
      // ASSERT stops the case before *full would dereference an empty result.
      ASSERT_TRUE(full);
      EXPECT_EQ(*full, c.out);
    } else {
      EXPECT_FALSE(full);
      // A refused form also has no host path.
      EXPECT_FALSE(win::HostPath(c.in));
    }
  }
}

// The host path of a Windows path taken as written, without looking at the drive: the same for
// its full form and any other form of it.
TEST(Paths, HostPathAsWrittenOfEveryForm) {
  TempMachine m;
  // The host directory that stands for C:, used to build each expected string.
  const std::string drive = (m.Root() / "drive_c").string();
  struct Case {
    const char16_t* in;
    std::string out;  // empty: refused
  } cases[] = {
      {u"C:\\Program Files\\Maker\\a.ini", drive + "/Program Files/Maker/a.ini"},
      {u"c:\\Maker\\a.ini", drive + "/Maker/a.ini"},
      {u"c:/Maker/./x/../a.ini", drive + "/Maker/a.ini"},
      {u"C:\\Gr\u00FC\u00DFe\\\u65E5\u672C\\a.ini", drive + "/Gr\xC3\xBC\xC3\x9F"
                                                            "e/\xE6\x97\xA5\xE6\x9C\xAC/a.ini"},
      {u"C:\\ab\u00E9\\c\\d", drive + "/ab\xC3\xA9/c/d"},
      {u"C:\\", drive},
      {u"\\\\server\\share\\x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.in));
    // Not-yet-existing directories (Maker, Gr...e) still map, because the drive is not consulted;
    // non-ASCII names come out as UTF-8.
    auto host = win::HostPathAsWritten(c.in);
    if (c.out.empty()) {
      EXPECT_FALSE(host);
    } else {
      ASSERT_TRUE(host);
      EXPECT_EQ(*host, c.out);
    }
  }
}

TEST(Paths, ComponentsAreFoundWithoutRegardToCase) {
  TempMachine m;
  m.WriteFile("C:\\Program Files\\Maker\\Setup.INI", "x");
  auto host = win::HostPath(u"c:\\PROGRAM FILES\\maker\\setup.ini");
  ASSERT_TRUE(host);
  // The existing components come back in their on-disk case, not the case that was asked for.
  EXPECT_EQ(*host, m.Root() / "drive_c" / "Program Files" / "Maker" / "Setup.INI");
  EXPECT_TRUE(win::FileExists(u"C:\\program files\\MAKER\\SETUP.ini"));
  EXPECT_TRUE(win::DirectoryExists(u"C:\\PROGRAM FILES\\MAKER"));
  // A directory is not a file, even when matched case-insensitively.
  EXPECT_FALSE(win::FileExists(u"C:\\PROGRAM FILES\\MAKER"));
  // A missing tail keeps the case given, after the existing part was matched.
  EXPECT_EQ(*win::HostPath(u"C:\\program files\\New\\A.txt"), m.Root() / "drive_c" / "Program Files" / "New" / "A.txt");
}

TEST(Paths, DrivesAndTheHostRoot) {
  TempMachine m;
  // No drive_q directory exists, so Q: is refused with ERROR_INVALID_DRIVE.
  EXPECT_FALSE(win::HostPath(u"Q:\\x"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_DRIVE);
  // Z: maps straight to the host root.
  EXPECT_EQ(*win::HostPath(u"Z:\\tmp"), fs::path("/tmp"));
  fs::create_directories(m.Root() / "drive_d" / "pkg");
  // Creating drive_d makes D: usable, and "PKG" finds the lower-case pkg.
  EXPECT_EQ(*win::HostPath(u"d:\\PKG"), m.Root() / "drive_d" / "pkg");
  EXPECT_EQ(win::WindowsPath(m.Root() / "drive_d" / "pkg"), u"D:\\pkg");
  // A host path outside every drive directory comes back under Z:.
  EXPECT_EQ(win::WindowsPath("/usr/bin"), u"Z:\\usr\\bin");
}

}  // namespace
