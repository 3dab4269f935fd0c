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
      {u"\\\\?\\C:\\x", nullptr},
      {u"\\\\server\\share\\x", nullptr},
      {u"//server/share", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.in));
    auto full = win::GetFullPathName(c.in);
    if (c.out) {
      ASSERT_TRUE(full);
      EXPECT_EQ(*full, c.out);
    } else {
      EXPECT_FALSE(full);
      EXPECT_FALSE(win::HostPath(c.in));
    }
  }
}

TEST(Paths, ComponentsAreFoundWithoutRegardToCase) {
  TempMachine m;
  m.WriteFile("C:\\Program Files\\Maker\\Setup.INI", "x");
  auto host = win::HostPath(u"c:\\PROGRAM FILES\\maker\\setup.ini");
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, m.Root() / "drive_c" / "Program Files" / "Maker" / "Setup.INI");
  EXPECT_TRUE(win::FileExists(u"C:\\program files\\MAKER\\SETUP.ini"));
  EXPECT_TRUE(win::DirectoryExists(u"C:\\PROGRAM FILES\\MAKER"));
  EXPECT_FALSE(win::FileExists(u"C:\\PROGRAM FILES\\MAKER"));
  // A missing tail keeps the case given, after the existing part was matched.
  EXPECT_EQ(*win::HostPath(u"C:\\program files\\New\\A.txt"), m.Root() / "drive_c" / "Program Files" / "New" / "A.txt");
}

TEST(Paths, DrivesAndTheHostRoot) {
  TempMachine m;
  EXPECT_FALSE(win::HostPath(u"Q:\\x"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_DRIVE);
  EXPECT_EQ(*win::HostPath(u"Z:\\tmp"), fs::path("/tmp"));
  fs::create_directories(m.Root() / "drive_d" / "pkg");
  EXPECT_EQ(*win::HostPath(u"d:\\PKG"), m.Root() / "drive_d" / "pkg");
  EXPECT_EQ(win::WindowsPath(m.Root() / "drive_d" / "pkg"), u"D:\\pkg");
  EXPECT_EQ(win::WindowsPath("/usr/bin"), u"Z:\\usr\\bin");
}

TEST(Files, ReadWriteAndDecode) {
  TempMachine m;
  ASSERT_TRUE(win::ForceDirectories(u"C:\\Data\\Sub"));
  const std::string utf16le("\xFF\xFE" "a\0\xE9\0", 6);
  ASSERT_TRUE(win::WriteWholeFile(u"C:\\Data\\Sub\\a.txt", utf16le));
  std::string bytes;
  ASSERT_TRUE(win::ReadWholeFile(u"c:\\data\\sub\\A.TXT", bytes));
  EXPECT_EQ(bytes, utf16le);
  EXPECT_EQ(rtl::DecodeText(bytes), u"a\u00E9");
  EXPECT_EQ(rtl::DecodeText(std::string("\xFE\xFF\0a", 4)), u"a");
  EXPECT_EQ(rtl::DecodeText("\xEF\xBB\xBF\xC3\xA9"), u"\u00E9");
  EXPECT_EQ(rtl::DecodeText("\xE9"), u"\u00E9");
  EXPECT_FALSE(win::ReadWholeFile(u"C:\\Data\\missing.txt", bytes));
  EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(win::DeleteFileW(u"C:\\DATA\\SUB\\a.txt"));
  EXPECT_FALSE(win::FileExists(u"C:\\Data\\Sub\\a.txt"));
}

}  // namespace
