/*
 * Checks the library loader and the string-resource reader on a throwaway machine. A library
 * written into System32 is loaded once by a full path in another letter case and once by bare
 * name. Both loads give one handle and share a reference count. Strings are then read by id into a
 * caller's buffer, and freeing drops the count until the handle is refused. It also covers a file
 * without a string table, a missing file, a folder, and a stock library on a new machine.
 */
#include <gtest/gtest.h>

#include "platform/win/Resources.h"
#include "tests/support/TempMachine.h"

using testsupport::TempMachine;

namespace {

TEST(Resources, StringsOfALibraryAndItsReferences) {
  TempMachine m;
  m.WriteFile("C:\\Windows\\System32\\strings.dll",
              win::MakeStringTableLibrary({{2040, u"Found New Hardware Wizard"}, {7, u"\u00c4nderung"}}));
  m.WriteFile("C:\\Windows\\System32\\plain.dll", "MZ not a string table");

  // The path differs in case from the one written, so lookup must ignore case; the second load
  // raises the count to 2 instead of opening a new copy.
  win::HMODULE a = win::LoadLibraryW(u"C:\\WINDOWS\\system32\\STRINGS.DLL");
  win::HMODULE b = win::LoadLibraryW(u"strings.dll");  // a bare name is found in System32
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(win::LibraryReferenceCount(u"C:\\Windows\\System32\\strings.dll"), 2);

  char16_t buffer[260];
  // The return is the length in characters without the terminator: 25 for the title.
  EXPECT_EQ(win::LoadStringW(a, 2040, buffer, 260), 25);
  EXPECT_EQ(String(buffer), u"Found New Hardware Wizard");
  // With room for 6 units, 5 characters plus the terminator fit.
  EXPECT_EQ(win::LoadStringW(a, 2040, buffer, 6), 5);  // cut to the buffer, terminated
  EXPECT_EQ(String(buffer), u"Found");
  // The count is in UTF-16 units, so the leading accented letter counts once: 8, not the 9 bytes
  // it would take in UTF-8.
  EXPECT_EQ(win::LoadStringW(a, 7, buffer, 260), 8);
  EXPECT_EQ(win::LoadStringW(a, 2041, buffer, 260), 0);
  EXPECT_EQ(win::GetLastError(), win::ERROR_RESOURCE_NAME_NOT_FOUND);

  // Each free drops one reference; after two frees the count is 0 and a third free of the same
  // handle fails.
  EXPECT_TRUE(win::FreeLibrary(a));
  EXPECT_TRUE(win::FreeLibrary(b));
  EXPECT_EQ(win::LibraryReferenceCount(u"C:\\Windows\\System32\\strings.dll"), 0);
  EXPECT_FALSE(win::FreeLibrary(a));
  EXPECT_EQ(win::LoadStringW(a, 2040, buffer, 260), 0);
  EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);

  win::HMODULE plain = win::LoadLibraryW(u"C:\\Windows\\System32\\plain.dll");
  ASSERT_NE(plain, nullptr);
  // A file that loads as a library but has no string table yields 0 for any id.
  EXPECT_EQ(win::LoadStringW(plain, 2040, buffer, 260), 0);
  win::FreeLibrary(plain);

  EXPECT_EQ(win::LoadLibraryW(u"C:\\Windows\\System32\\missing.dll"), nullptr);
  EXPECT_EQ(win::GetLastError(), win::ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(win::LoadLibraryW(u"C:\\Windows\\System32"), nullptr);  // a folder is no library
}

}  // namespace

namespace {

TEST(Resources, NewMachineHasTheWizardTitleInNewdev) {
  TempMachine m(win::MachineSpec{5000032});  // Windows 2000: the Windows folder is C:\WINNT
  win::HMODULE newdev = win::LoadLibraryW(u"C:\\WINNT\\System32\\newdev.dll");
  ASSERT_NE(newdev, nullptr);
  char16_t title[260];
  // The returned count is used as the length, so the comparison does not depend on the terminator.
  EXPECT_EQ(String(title, win::LoadStringW(newdev, 2040, title, 260)), u"Found New Hardware Wizard");
  win::FreeLibrary(newdev);
}

}  // namespace
