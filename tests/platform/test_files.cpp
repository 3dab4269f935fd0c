/*
 * Checks the Windows file functions against a TempMachine's host folders: wildcard matching,
 * directory search, attributes kept in a text store beside the machine, whole-file reads and
 * writes under sharing rules, a replacement stream that takes effect on commit, and TStringList's
 * decoding. Tests write files by their C: paths, call the win:: functions and compare names,
 * attributes, bytes and the last error. GetLastError is read right after the failing call.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/win/Files.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/TempMachine.h"

namespace fs = std::filesystem;
using testsupport::TempMachine;

namespace {

// One row of the wildcard table: a name, a pattern, and whether they should match.
struct PatternCase {
  const char16_t* name;
  const char16_t* pattern;
  bool matches;
};

class FilePatterns : public ::testing::TestWithParam<PatternCase> {};

TEST_P(FilePatterns, MatchAsWindowsMatches) {
  const auto& c = GetParam();
  EXPECT_EQ(win::MatchesFilePattern(c.name, c.pattern), c.matches)
      << rtl::ToUtf8(c.name) << " ~ " << rtl::ToUtf8(c.pattern);
}

// Case is ignored, also for é against É. A pattern ending in a dot matches only names without an
// extension. A ? before a dot may match nothing but never two characters, and *.* also matches
// names without a dot. In the last row the final c never occurs, so every way of spreading the
// name over the stars must fail.
INSTANTIATE_TEST_SUITE_P(
    Table, FilePatterns,
    ::testing::Values(PatternCase{u"a.inf", u"*.inf", true}, PatternCase{u"A.INF", u"*.inf", true},
                      PatternCase{u"a.b.inf", u"*.inf", true}, PatternCase{u"a.inf.bak", u"*.inf", false},
                      PatternCase{u"a.infx", u"*.inf", false}, PatternCase{u"readme", u"*.*", true},
                      PatternCase{u"a.b.c", u"*.*", true}, PatternCase{u"readme", u"*", true},
                      PatternCase{u"readme", u"*.", true}, PatternCase{u"a.txt", u"*.", false},
                      PatternCase{u"a1.inf", u"a?.inf", true}, PatternCase{u"a.inf", u"a?.inf", true},
                      PatternCase{u"ab1.inf", u"a?.inf", false}, PatternCase{u"x", u"?", true},
                      PatternCase{u"xy", u"?", false}, PatternCase{u"a.in", u"*.in?", true},
                      PatternCase{u"Setup.Exe", u"SETUP.EXE", true}, PatternCase{u"setup.ex", u"setup.exe", false},
                      PatternCase{u".", u"*", true}, PatternCase{u"..", u"*.*", true},
                      PatternCase{u".", u"*.inf", false}, PatternCase{u"inf", u"*.inf", false},
                      PatternCase{u".inf", u"*.inf", true}, PatternCase{u"a.inf.inf", u"*.inf", true},
                      PatternCase{u"xAbc", u"*abc", true}, PatternCase{u"abcx", u"*abc", false},
                      PatternCase{u"a\u00E9.inf", u"*\u00C9.INF", true}, PatternCase{u"a.inf", u"*.in", false},
                      PatternCase{u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", u"*a*a*a*a*a*a*a*a*a*a*a*c", false}));

// Collects name and attribute pairs in search order; an empty result means FindFirstFileW failed.
// The checks after the loop tell a normal end (ERROR_NO_MORE_FILES) from a failing FindNextFileW,
// then close the handle.
std::vector<std::pair<std::u16string, win::DWORD>> ListAll(const std::u16string& spec) {
  std::vector<std::pair<std::u16string, win::DWORD>> out;
  win::WIN32_FIND_DATAW data;
  win::HANDLE h = win::FindFirstFileW(spec, &data);
  if (h == win::INVALID_HANDLE_VALUE) return out;
  do {
    out.emplace_back(data.cFileName, data.dwFileAttributes);
  } while (win::FindNextFileW(h, &data));
  EXPECT_EQ(win::GetLastError(), win::ERROR_NO_MORE_FILES);
  EXPECT_TRUE(win::FindClose(h));
  return out;
}

TEST(FindFiles, ListsDotsThenNamesInUpperCaseOrderWithAttributes) {
  TempMachine m;
  m.WriteFile("C:\\pkg\\b.inf", "x");
  m.WriteFile("C:\\pkg\\A.inf", "x");
  m.WriteFile("C:\\pkg\\_under.txt", "x");
  m.WriteFile("C:\\pkg\\sub\\deep.inf", "x");
  using Entries = std::vector<std::pair<std::u16string, win::DWORD>>;
  // Names keep their stored case but sort as if upper-cased: _ (0x5F) comes after the S of SUB
  // (0x53), so _under.txt is last. Files report 0x20 (archive) and folders 0x10 (directory).
  // sub\deep.inf is absent because the search is not recursive.
  EXPECT_EQ(
      ListAll(u"c:\\PKG\\*"),
      (Entries{
          {u".", 0x10}, {u"..", 0x10}, {u"A.inf", 0x20}, {u"b.inf", 0x20}, {u"sub", 0x10}, {u"_under.txt", 0x20}}));
  EXPECT_EQ(ListAll(u"C:\\pkg\\*.INF"), (Entries{{u"A.inf", 0x20}, {u"b.inf", 0x20}}));
  // Forward slashes work, and a spec without wildcards returns the file under its stored name
  // A.inf.
  EXPECT_EQ(ListAll(u"C:/pkg/a.inf"), (Entries{{u"A.inf", 0x20}}));
  // A drive's root has no "." and "..".
  auto root = ListAll(u"C:\\*");
  ASSERT_FALSE(root.empty());
  EXPECT_NE(root.front().first, u".");
}

TEST(FindFiles, FailuresSetTheirErrors) {
  TempMachine m;
  m.WriteFile("C:\\pkg\\a.inf", "x");
  win::WIN32_FIND_DATAW data;
  // A missing folder gives ERROR_PATH_NOT_FOUND, and an existing folder with no match gives
  // ERROR_FILE_NOT_FOUND; a spec ending in a backslash counts as no match.
  EXPECT_EQ(win::FindFirstFileW(u"C:\\nowhere\\*.inf", &data), win::INVALID_HANDLE_VALUE);
  EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(win::FindFirstFileW(u"C:\\pkg\\*.sys", &data), win::INVALID_HANDLE_VALUE);
  EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(win::FindFirstFileW(u"C:\\pkg\\", &data), win::INVALID_HANDLE_VALUE);
  EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
  win::HANDLE h = win::FindFirstFileW(u"C:\\pkg\\*.inf", &data);
  ASSERT_NE(h, win::INVALID_HANDLE_VALUE);
  EXPECT_TRUE(win::FindClose(h));
  // After FindClose the handle is unknown: closing it again or searching on it fails with
  // ERROR_INVALID_HANDLE.
  EXPECT_FALSE(win::FindClose(h));
  EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);
  EXPECT_FALSE(win::FindNextFileW(h, &data));
  EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);
}

TEST(FindFiles, LongNamesAndPathsAreNotCut) {
  TempMachine m;
  std::string folder = "C:\\deep";
  // Twelve 30-letter folders and a 204-character name make a 584-character path, past the classic
  // 260-character limit, so any cut of the path or of cFileName fails the test.
  for (int i = 0; i < 12; ++i) folder += "\\" + std::string(30, static_cast<char>('a' + i));
  std::string name = std::string(200, 'n') + ".inf";
  m.WriteFile(folder + "\\" + name, "x");
  auto entries = ListAll(rtl::FromUtf8(folder + "\\*.inf"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].first, rtl::FromUtf8(name));
}

TEST(FileAttributes, KeptByTheMachineAndReportedByTheSearch) {
  TempMachine m;
  m.WriteFile("C:\\pkg\\a.inf", "x");
  m.WriteFile("C:\\pkg\\b.inf", "x");
  fs::create_directories(m.Host("C:\\pkg") / "hid");
  // Before anything is stored, a new file reports ARCHIVE alone and a folder made on the host
  // reports DIRECTORY alone.
  EXPECT_EQ(win::GetFileAttributesW(u"C:\\pkg\\a.inf"), win::FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(win::GetFileAttributesW(u"C:\\pkg\\hid"), win::FILE_ATTRIBUTE_DIRECTORY);

  ASSERT_TRUE(win::SetFileAttributesW(
      u"c:\\PKG\\A.INF", win::FILE_ATTRIBUTE_HIDDEN | win::FILE_ATTRIBUTE_SYSTEM | win::FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(win::SetFileAttributesW(u"C:\\pkg\\b.inf", win::FILE_ATTRIBUTE_NORMAL));
  ASSERT_TRUE(win::SetFileAttributesW(u"C:\\pkg\\hid", win::FILE_ATTRIBUTE_HIDDEN | win::FILE_ATTRIBUTE_DIRECTORY));
  // 0x07 is READONLY (1) | HIDDEN (2) | SYSTEM (4), set even though a.inf was named as
  // c:\PKG\A.INF. 0x12 is HIDDEN (2) | DIRECTORY (0x10), and NORMAL (0x80) stands alone.
  EXPECT_EQ(win::GetFileAttributesW(u"C:\\pkg\\a.inf"), 0x07u);
  EXPECT_EQ(win::GetFileAttributesW(u"C:\\pkg\\b.inf"), win::FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(win::GetFileAttributesW(u"C:\\pkg\\hid"), 0x12u);
  using Entries = std::vector<std::pair<std::u16string, win::DWORD>>;
  EXPECT_EQ(ListAll(u"C:\\pkg\\*"),
            (Entries{{u".", 0x10}, {u"..", 0x10}, {u"a.inf", 0x07}, {u"b.inf", 0x80}, {u"hid", 0x12}}));

  // Setting again replaces what was kept; the store is a text file a person can read.
  ASSERT_TRUE(win::SetFileAttributesW(u"C:\\pkg\\a.inf", win::FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(win::GetFileAttributesW(u"C:\\pkg\\a.inf"), win::FILE_ATTRIBUTE_ARCHIVE);
  std::string store;
  ASSERT_TRUE(win::ReadWholeFile(rtl::FromUtf8("Z:" + (m.Root() / "attributes.txt").string()), store));
  // The store holds one line per path: flag letters, a tab, then the path, with - for NORMAL. The
  // folder's line shows only H, and a.inf, set again last, has moved to the end.
  EXPECT_EQ(store, "-\tC:\\pkg\\b.inf\nH\tC:\\pkg\\hid\nA\tC:\\pkg\\a.inf\n");

  // A failed set keeps nothing, so the file still reads as missing.
  EXPECT_FALSE(win::SetFileAttributesW(u"C:\\pkg\\missing.inf", win::FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(win::GetFileAttributesW(u"C:\\pkg\\missing.inf"), win::INVALID_FILE_ATTRIBUTES);
}

TEST(FileAttributes, ChangesByAnotherProgramAreSeen) {
  TempMachine m;
  m.WriteFile("C:\\pkg\\a.inf", "x");
  EXPECT_EQ(win::GetFileAttributesW(u"C:\\pkg\\a.inf"), win::FILE_ATTRIBUTE_ARCHIVE);
  // The store is written directly, with flags HA and the path in another case; the next query
  // reads it and gives HIDDEN (2) | ARCHIVE (0x20) = 0x22.
  m.WriteFile("Z:" + (m.Root() / "attributes.txt").string(), "HA\tC:\\Pkg\\A.inf\n");
  EXPECT_EQ(win::GetFileAttributesW(u"C:\\pkg\\a.inf"), 0x22u);
}

TEST(FileAttributes, LinksAreReparsePoints) {
  TempMachine m;
  m.WriteFile("C:\\pkg\\real\\a.inf", "x");
  fs::create_directory_symlink(m.Host("C:\\pkg\\real"), m.Host("C:\\pkg") / "link");
  fs::create_symlink(m.Host("C:\\pkg\\real\\a.inf"), m.Host("C:\\pkg") / "alias.inf");
  // Host symbolic links add REPARSE_POINT (0x400) to the target's kind: the folder link is 0x410,
  // the file link is 0x420 with archive, and the real folder stays 0x10.
  EXPECT_EQ(win::GetFileAttributesW(u"C:\\pkg\\link"),
            win::FILE_ATTRIBUTE_DIRECTORY | win::FILE_ATTRIBUTE_REPARSE_POINT);
  using Entries = std::vector<std::pair<std::u16string, win::DWORD>>;
  EXPECT_EQ(ListAll(u"C:\\pkg\\*"),
            (Entries{{u".", 0x10}, {u"..", 0x10}, {u"alias.inf", 0x420}, {u"link", 0x410}, {u"real", 0x10}}));
}

TEST(WholeFiles, AFileBeingWrittenCannotBeReadDenyingWriters) {
  TempMachine m;
  m.WriteFile("C:\\pkg\\a.inf", "line");
  std::string bytes;
  {
    // The host file stays open for writing until the block ends. During that time the deny-write
    // read fails with ERROR_SHARING_VIOLATION, the plain read shares and still gets the bytes, and
    // LoadFromFile throws EFOpenError.
    testsupport::HeldForWriting writer(m.Host("C:\\pkg\\a.inf"));
    ASSERT_TRUE(writer.Held());
    EXPECT_FALSE(win::ReadWholeFileDenyWrite(u"C:\\pkg\\a.inf", bytes));
    EXPECT_EQ(win::GetLastError(), win::ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(win::ReadWholeFile(u"C:\\pkg\\a.inf", bytes));
    EXPECT_EQ(bytes, "line");
    TStringList lines;
    EXPECT_THROW(lines.LoadFromFile(u"C:\\pkg\\a.inf"), rtl::EFOpenError);
  }
  // Cleared so the next check cannot pass on the bytes read above.
  bytes.clear();
  EXPECT_TRUE(win::ReadWholeFileDenyWrite(u"C:\\pkg\\a.inf", bytes));
  EXPECT_EQ(bytes, "line");
  EXPECT_FALSE(win::ReadWholeFileDenyWrite(u"C:\\pkg", bytes));
  EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
  EXPECT_FALSE(win::ReadWholeFileDenyWrite(u"C:\\pkg\\none.inf", bytes));
  EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
}

TEST(WholeFiles, AStreamOpenedDenyingWritersTellsAMissingFileFromOneItCannotRead) {
  TempMachine m;
  m.WriteFile("C:\\pkg\\a.inf", "line one\r\nline two\r\n");
  // A FIFO stands where a file is looked for; opening one for reading can block until a writer
  // appears.
  ASSERT_EQ(::mkfifo(m.Host("C:\\pkg\\pipe").c_str(), 0644), 0);
  // An error of 0 skips the error check. A folder or FIFO sets missing even though it fails with
  // ERROR_ACCESS_DENIED, while a file held by a writer does not.
  struct Case {
    const char16_t* path;
    bool held;
    bool opens, missing;
    win::DWORD error;
  } cases[] = {
      {u"C:\\pkg\\a.inf", false, true, false, 0},
      {u"c:\\PKG\\A.INF", false, true, false, 0},  // found without regard to case
      {u"C:\\pkg\\a.inf", true, false, false, win::ERROR_SHARING_VIOLATION},
      {u"C:\\pkg\\none.inf", false, false, true, win::ERROR_FILE_NOT_FOUND},
      {u"C:\\none\\a.inf", false, false, true, 0},
      {u"C:\\pkg", false, false, true, win::ERROR_ACCESS_DENIED},        // a folder
      {u"C:\\pkg\\pipe", false, false, true, win::ERROR_ACCESS_DENIED},  // no file, and no wait for a writer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.path));
    std::optional<testsupport::HeldForWriting> writer;
    if (c.held) writer.emplace(m.Host("C:\\pkg\\a.inf"));
    win::FileReadStream stream;
    // Starting from the opposite of the expected flag proves that OpenDenyWrite sets it in every
    // case, success included.
    bool missing = !c.missing;
    EXPECT_EQ(stream.OpenDenyWrite(c.path, &missing), c.opens);
    EXPECT_EQ(missing, c.missing);
    if (c.error != 0) {
      EXPECT_EQ(win::GetLastError(), c.error);
    }
    if (!c.opens) continue;
    // The size as opened; reads and moves as a stream's.
    ASSERT_EQ(stream.Size(), 20);
    char text[32] = {};
    EXPECT_EQ(stream.Read(text, 4), 4u);
    EXPECT_EQ(stream.Position(), 4);
    // Of the 28 bytes asked for at position 4, only 16 remain; text was zeroed, so it ends as a C
    // string after them.
    EXPECT_EQ(stream.Read(text + 4, sizeof text - 4), 16u);
    EXPECT_EQ(std::string(text), "line one\r\nline two\r\n");
    EXPECT_EQ(stream.Read(text, 4), 0u);
    // Position 5 is the o of one; 5 bytes before the end is position 15, the t of two.
    stream.SetPosition(5);
    EXPECT_EQ(stream.Read(text, 3), 3u);
    EXPECT_EQ(std::string(text, 3), "one");
    EXPECT_EQ(stream.Seek(-5, rtl::TSeekOrigin::soEnd), 15);
    EXPECT_EQ(stream.Read(text, 3), 3u);
    EXPECT_EQ(std::string(text, 3), "two");
    EXPECT_EQ(stream.Seek(-100, rtl::TSeekOrigin::soCurrent), 0);  // clamped at the start
  }
}

TEST(WholeFiles, SavingOverAReadOnlyFileIsDenied) {
  TempMachine m;
  m.WriteFile("C:\\cfg\\a.ini", "old");
  // The read-only flag is kept in the attribute store. WriteWholeFile refuses because of it even
  // when the path is given in another case, and keeps the old bytes.
  ASSERT_TRUE(win::SetFileAttributesW(u"C:\\cfg\\a.ini", win::FILE_ATTRIBUTE_READONLY | win::FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_FALSE(win::WriteWholeFile(u"c:\\CFG\\A.INI", "new"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
  std::string bytes;
  ASSERT_TRUE(win::ReadWholeFile(u"C:\\cfg\\a.ini", bytes));
  EXPECT_EQ(bytes, "old");
  // Without the attribute the file is replaced.
  ASSERT_TRUE(win::SetFileAttributesW(u"C:\\cfg\\a.ini", win::FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_TRUE(win::WriteWholeFile(u"C:\\cfg\\a.ini", "new"));
  ASSERT_TRUE(win::ReadWholeFile(u"C:\\cfg\\a.ini", bytes));
  EXPECT_EQ(bytes, "new");
}

TEST(WholeFiles, AReplacementWrittenAsAStreamTakesThePlaceOfTheFileOnlyWhenCommitted) {
  TempMachine m;
  m.WriteFile("C:\\cfg\\a.ini", "old");
  // Pieces small and large, so that some gather in the stream's buffer and some pass it by.
  std::string expected;
  {
    win::FileReplaceStream file;
    ASSERT_TRUE(file.Open(u"C:\\cfg\\a.ini"));
    // Each piece takes its letter from the bytes written so far, mod 26, so a lost, doubled or
    // misplaced piece changes the result; the six sizes total 604008 bytes.
    for (size_t size : {size_t{1}, size_t{4000}, size_t{300000}, size_t{7}, size_t{200000}, size_t{100000}}) {
      const std::string piece(size, static_cast<char>('a' + expected.size() % 26));
      EXPECT_EQ(file.Write(piece.data(), piece.size()), piece.size());
      expected += piece;
    }
    EXPECT_EQ(file.Position(), static_cast<int64_t>(expected.size()));
    EXPECT_THROW(file.SetPosition(0), rtl::EWriteError);
    std::string bytes;
    ASSERT_TRUE(win::ReadWholeFile(u"C:\\cfg\\a.ini", bytes));
    EXPECT_EQ(bytes, "old");  // not before the commit
    // After the commit, the block's end destroys the stream, which must leave the new bytes in
    // place.
    ASSERT_TRUE(file.Commit());
  }
  std::string bytes;
  ASSERT_TRUE(win::ReadWholeFile(u"C:\\cfg\\a.ini", bytes));
  EXPECT_EQ(bytes, expected);

  // A stream dropped before its commit leaves the file as it was, and nothing beside it.
  {
    win::FileReplaceStream file;
    ASSERT_TRUE(file.Open(u"C:\\cfg\\a.ini"));
    file.Write("new", 3);
  }
  ASSERT_TRUE(win::ReadWholeFile(u"C:\\cfg\\a.ini", bytes));
  EXPECT_EQ(bytes, expected);
  const fs::path folder = m.Host("C:\\cfg");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(StringListFile, LoadsEveryLineEndAndEncoding) {
  TempMachine m;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"ANSI with CR LF, LF and CR", "a\xE9\r\nb\nc\rd"},
      {"UTF-8 with BOM",
       "\xEF\xBB\xBF"
       "a\xC3\xA9\r\nb\nc\rd\r\n"},
      {"UTF-16 LE with BOM", std::string("\xFF\xFE"
                                         "a\0\xE9\0\r\0\n\0b\0\n\0c\0\r\0d\0",
                                         20)},
      {"UTF-16 BE with BOM", std::string("\xFE\xFF\0a\0\xE9\0\r\0\n\0b\0\n\0c\0\r\0d", 20)},
  };
  // The UTF-16 rows give their length because of their zero bytes. Every encoding must give the
  // same four lines: CR LF, LF and a lone CR each end a line, a final line end adds no empty line,
  // and loading replaces the old entry.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m.WriteFile("C:\\t.txt", c.bytes);
    TStringList lines;
    lines.Add(u"old");
    lines.LoadFromFile(u"C:\\t.txt");
    ASSERT_EQ(lines.Count(), 4);
    EXPECT_EQ(lines[0], u"a\u00E9");
    EXPECT_EQ(lines[1], u"b");
    EXPECT_EQ(lines[2], u"c");
    EXPECT_EQ(lines[3], u"d");
  }
}

TEST(Files, ReadWriteAndDecode) {
  TempMachine m;
  ASSERT_TRUE(win::ForceDirectories(u"C:\\Data\\Sub"));
  const std::string utf16le(
      "\xFF\xFE"
      "a\0\xE9\0",
      6);
  // The BOM is stored as written; reading back under another case returns the bytes undecoded.
  ASSERT_TRUE(win::WriteWholeFile(u"C:\\Data\\Sub\\a.txt", utf16le));
  std::string bytes;
  ASSERT_TRUE(win::ReadWholeFile(u"c:\\data\\sub\\A.TXT", bytes));
  EXPECT_EQ(bytes, utf16le);
  // A file, as written or in another letter case; not a folder.
  EXPECT_TRUE(win::FileExists(u"C:\\Data\\Sub\\a.txt"));
  EXPECT_TRUE(win::FileExists(u"c:\\data\\sub\\A.TXT"));
  EXPECT_FALSE(win::FileExists(u"C:\\Data\\Sub"));
  EXPECT_FALSE(win::FileExists(u"c:\\data\\SUB"));
  // DecodeText chooses by a leading BOM (UTF-16 in either byte order, or UTF-8). Without a BOM it
  // takes each byte as one character, so byte 0xE9 becomes U+00E9.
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
