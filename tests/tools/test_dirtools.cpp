#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "tests/support/TempMachine.h"
#include "tools/Dirtools_2.h"

namespace fs = std::filesystem;
using testsupport::TempMachine;

namespace {

String Search(const std::u16string& spec, int mask = 0x27) {
  Dir dir(spec, mask);
  TStringList list;
  dir.getFileList(&list);
  return list.Text();
}

TEST(DirSearch, AFoldersOwnMatchesComeBeforeEachSubfoldersTree) {
  TempMachine m;
  for (const char* f : {"A\\a2.inf", "A\\a1.inf", "A\\S2\\T\\t.inf", "A\\S1\\s1.inf", "A\\S1\\notes.txt"})
    m.WriteFile(std::string("C:\\") + f, "x");
  EXPECT_EQ(Search(u"C:\\A\\*.inf"), u"C:\\A\\a1.inf\r\nC:\\A\\a2.inf\r\nC:\\A\\S1\\s1.inf\r\nC:\\A\\S2\\T\\t.inf\r\n");
  EXPECT_EQ(Search(u"C:\\nowhere\\*.inf"), u"");
}

TEST(DirSearch, EachFolderIsListedByItsUpperCasedNamesWithTheAttributesKeptBelowTheTop) {
  TempMachine m;
  // By bytes "A" < "Sub2" < "_x" < "b" < "sub"; upper-cased "A" < "B" < "SUB" < "SUB2" < "_X".
  for (const char* f : {"A\\b.inf", "A\\A.inf", "A\\_x.inf", "A\\sub\\z.inf", "A\\sub\\Normal.inf", "A\\Sub2\\y.inf",
                        "A\\_dir\\w.inf"}) {
    m.WriteFile(std::string("C:\\") + f, "x");
  }
  win::SetFileAttributesW(u"C:\\A\\sub\\Normal.inf", win::FILE_ATTRIBUTE_NORMAL);
  // A folder whose host name is not UTF-8 is searched under the name it is listed by; one whose
  // host name holds a backslash names no folder by that name, and is not searched.
  fs::create_directory(m.Host("C:\\A") / "\xFF");
  std::ofstream(m.Host("C:\\A") / "\xFF" / "v.inf") << "x";
  fs::create_directory(m.Host("C:\\A") / "q\\r");
  std::ofstream(m.Host("C:\\A") / "q\\r" / "u.inf") << "x";

  EXPECT_EQ(Search(u"C:\\A\\*.inf"),
            u"C:\\A\\A.inf\r\nC:\\A\\b.inf\r\nC:\\A\\_x.inf\r\nC:\\A\\sub\\z.inf\r\nC:\\A\\Sub2\\y.inf\r\n"
            u"C:\\A\\_dir\\w.inf\r\nC:\\A\\\uFFFD\\v.inf\r\n");
  // The same folders, through the run-time's search one folder at a time.
  EXPECT_EQ(Search(u"C:\\A\\sub\\*.inf"), u"C:\\A\\sub\\z.inf\r\n");
}

TEST(DirSearch, DotNamesLinksAndTheAttributeMask) {
  TempMachine m;
  for (const char* f :
       {"A\\.cache\\c.inf", "A\\.x.inf", "A\\normal.inf", "A\\archive.inf", "A\\Hid\\h.inf", "A\\sys.inf"}) {
    m.WriteFile(std::string("C:\\") + f, "x");
  }
  fs::create_directories(m.Host("C:\\A") / "old.inf");
  fs::create_directories(m.Host("C:\\A") / "hiddenold.inf");
  win::SetFileAttributesW(u"C:\\A\\normal.inf", win::FILE_ATTRIBUTE_NORMAL);
  win::SetFileAttributesW(u"C:\\A\\Hid", win::FILE_ATTRIBUTE_HIDDEN);
  win::SetFileAttributesW(u"C:\\A\\hiddenold.inf", win::FILE_ATTRIBUTE_HIDDEN);
  win::SetFileAttributesW(u"C:\\A\\sys.inf", win::FILE_ATTRIBUTE_SYSTEM);
  // A link back to the top and a link to a file: the search ends and lists the file link.
  fs::create_directory_symlink(m.Host("C:\\A"), m.Host("C:\\A\\Hid") / "loop");
  fs::create_symlink(m.Host("C:\\A\\archive.inf"), m.Host("C:\\A") / "link.inf");

  // .cache is not searched and .x.inf not listed; a normal-only file shares no bit with 0x27;
  // a hidden folder is searched, and listed when its own name matches, a plain one is not.
  EXPECT_EQ(
      Search(u"C:\\A\\*.inf"),
      u"C:\\A\\archive.inf\r\nC:\\A\\hiddenold.inf\r\nC:\\A\\link.inf\r\nC:\\A\\sys.inf\r\nC:\\A\\Hid\\h.inf\r\n");
  // The mask keeps its low 8 bits, widened with the sign: 0x180 becomes 0xFFFFFF80, which the
  // normal-only file shares and so does the file link with its reparse-point bit 0x400.
  EXPECT_EQ(Search(u"C:\\A\\*.inf", 0x180), u"C:\\A\\link.inf\r\nC:\\A\\normal.inf\r\n");
  EXPECT_EQ(Search(u"C:\\A\\*.inf", 0x20), u"C:\\A\\archive.inf\r\nC:\\A\\link.inf\r\nC:\\A\\Hid\\h.inf\r\n");
}

TEST(DirSearch, GetFileListAppendsToWhatTheListHolds) {
  TempMachine m;
  m.WriteFile("C:\\A\\a.inf", "x");
  Dir dir(u"C:\\A\\*.inf", 0x27);
  TStringList list;
  list.Add(u"earlier");
  dir.getFileList(&list);
  dir.getFileList(&list);
  EXPECT_EQ(list.Text(), u"earlier\r\nC:\\A\\a.inf\r\nC:\\A\\a.inf\r\n");
}

TEST(DirSearch, LongPathsAreFoundWhole) {
  TempMachine m;
  std::string folder = "C:\\deep";
  for (int i = 0; i < 10; ++i) folder += "\\" + std::string(40, static_cast<char>('a' + i));
  m.WriteFile(folder + "\\driver.inf", "x");
  EXPECT_EQ(Search(u"C:\\deep\\*.inf"), rtl::FromUtf8(folder + "\\driver.inf\r\n"));
}

TEST(DirSearch, ASpecificationWithoutAFolderSearchesTheCurrentFolder) {
  TempMachine m;
  m.WriteFile("C:\\A\\a.inf", "x");
  m.WriteFile("C:\\A\\S\\s.inf", "x");
  fs::path previous = fs::current_path();
  ASSERT_TRUE(win::SetCurrentDirectory(u"C:\\A"));
  String found = Search(u"*.inf");
  fs::current_path(previous);
  EXPECT_EQ(found, u"a.inf\r\nS\\s.inf\r\n");
}

TEST(DirSearch, SearchesOnTwoThreadsDoNotDisturbEachOther) {
  TempMachine m;
  for (int i = 0; i < 40; ++i) m.WriteFile("C:\\A\\p" + std::to_string(i) + "\\x" + std::to_string(i) + ".inf", "x");
  for (int i = 0; i < 40; ++i)
    m.WriteFile("C:\\B\\q" + std::to_string(i) + "\\sub\\y" + std::to_string(i) + ".inf", "x");
  const String a = Search(u"C:\\A\\*.inf"), b = Search(u"C:\\B\\*.inf");
  String a2, b2;
  std::thread ta([&] {
    for (int i = 0; i < 5; ++i) a2 = Search(u"C:\\A\\*.inf");
  });
  std::thread tb([&] {
    for (int i = 0; i < 5; ++i) b2 = Search(u"C:\\B\\*.inf");
  });
  ta.join();
  tb.join();
  EXPECT_EQ(a2, a);
  EXPECT_EQ(b2, b);
}

// ---- special folders --------------------------------------------------------------------

struct Getter {
  const char* key;  // machine.ini [Folders]
  String (*get)();
};
const Getter kGetters[] = {
    {"ProgramFiles", getProgramFilesDir},   {"ProgramFiles", getProgramFilesX64Dir},
    {"CommonAppData", getCommonAppDataDir}, {"AppData", getAppDataDir},
    {"LocalAppData", getLocalAppDataDir},
};

TEST(SpecialFolders, EachGivesItsFolderWithABackslashOrError) {
  TempMachine m;  // 64-bit Windows 7: this 32-bit program is told the " (x86)" Program Files
  const String expected[] = {u"C:\\Program Files (x86)\\", u"C:\\Program Files\\", u"C:\\ProgramData\\",
                             u"C:\\Users\\User\\AppData\\Roaming\\", u"C:\\Users\\User\\AppData\\Local\\"};
  for (size_t i = 0; i < std::size(kGetters); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kGetters[i].get(), expected[i]);
  }
  for (size_t i = 0; i < std::size(kGetters); ++i) {
    SCOPED_TRACE(i);
    std::string kept = m.Machine()->Setting("Folders", kGetters[i].key, "");
    m.Machine()->SetSetting("Folders", kGetters[i].key, "");
    EXPECT_EQ(kGetters[i].get(), u"Error");
    m.Machine()->SetSetting("Folders", kGetters[i].key, kept);
  }
}

TEST(SpecialFolders, TheX64ProgramFilesFolder) {
  struct Case {
    const char* programFiles;  // as the machine reports it, UTF-8
    const char16_t* x64;
  } cases[] = {
      {"C:\\Program Files", u"C:\\Program Files\\"},                      // a 32-bit Windows: the same folder
      {"D:\\Apps (X86)", u"D:\\Apps\\"},                                  // the ending in any letter case
      {"C:\\x86tools\\Program Files", u"C:\\x86tools\\Program Files\\"},  // X86 elsewhere is kept
      {"C:\\Programme (x86)", u"C:\\Programme\\"},
      {"C:\\Caf\xC3\xA9 (x86)", u"C:\\Caf\u00E9\\"},  // read through the ANSI code page
  };
  TempMachine m(win::MachineSpec{6100032});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.programFiles);
    m.Machine()->SetSetting("Folders", "ProgramFiles", c.programFiles);
    EXPECT_EQ(getProgramFilesX64Dir(), c.x64);
    EXPECT_EQ(getProgramFilesDir(), rtl::FromUtf8(c.programFiles) + u"\\");
  }
}

}  // namespace
