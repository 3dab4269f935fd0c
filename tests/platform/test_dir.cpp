/*
 * Tests the rtl directory search and path splitting on files of a temporary machine. findfirst and
 * findnext walk the entries that match a spec, keeping only those the attribute mask lets through,
 * and findclose ends the search. fnsplit cuts a path into drive, directory, name and extension and
 * returns flags for the parts it found. fnmerge must rebuild the same path from those parts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/rtl/Dir.h"
#include "platform/win/Files.h"
#include "tests/support/TempMachine.h"

using testsupport::TempMachine;

namespace {

// Collects every name the search yields. The loop stops at the first non-zero result, and
// findclose runs whether or not anything was found.
std::set<std::u16string> Found(const std::u16string& spec, int mask) {
  std::set<std::u16string> names;
  rtl::ffblk blk;
  for (int r = rtl::findfirst(spec, &blk, mask); r == 0; r = rtl::findnext(&blk)) names.insert(blk.ff_name);
  rtl::findclose(&blk);
  return names;
}

TEST(FindFirst, TheAttributeMaskFiltersHiddenSystemAndDirectoryEntries) {
  TempMachine m;
  for (const char* f : {"plain.txt", "normal.txt", "ro.txt", "hidden.txt", "system.txt"})
    m.WriteFile(std::string("C:\\d\\") + f, "x");
  std::filesystem::create_directories(m.Host("C:\\d") / "plaindir");
  std::filesystem::create_directories(m.Host("C:\\d") / "hiddendir");
  win::SetFileAttributesW(u"C:\\d\\normal.txt", win::FILE_ATTRIBUTE_NORMAL);
  win::SetFileAttributesW(u"C:\\d\\ro.txt", win::FILE_ATTRIBUTE_READONLY);
  win::SetFileAttributesW(u"C:\\d\\hidden.txt", win::FILE_ATTRIBUTE_HIDDEN | win::FILE_ATTRIBUTE_ARCHIVE);
  win::SetFileAttributesW(u"C:\\d\\system.txt", win::FILE_ATTRIBUTE_SYSTEM);
  win::SetFileAttributesW(u"C:\\d\\hiddendir", win::FILE_ATTRIBUTE_HIDDEN);

  using Names = std::set<std::u16string>;
  // Files with no attribute set, NORMAL or READONLY pass every mask, even 0.
  const Names plainFiles = {u"plain.txt", u"normal.txt", u"ro.txt"};
  auto with = [&](Names more) {
    more.insert(plainFiles.begin(), plainFiles.end());
    return more;
  };
  // Each mask adds hidden, system or directory entries to the plain files. '.' and '..' appear
  // only under masks that let directories through. hiddendir is both hidden and a directory, so it
  // shows under FA_DIREC or FA_HIDDEN alone. -1 lets everything through.
  struct Case {
    int mask;
    Names names;
  } cases[] = {
      {0x00, plainFiles},
      {rtl::FA_DIREC, with({u".", u"..", u"plaindir", u"hiddendir"})},
      {0x27, with({u"hidden.txt", u"system.txt", u"hiddendir"})},
      {rtl::FA_HIDDEN, with({u"hidden.txt", u"hiddendir"})},
      {0x16, with({u".", u"..", u"hidden.txt", u"system.txt", u"plaindir", u"hiddendir"})},
      {-1, with({u".", u"..", u"hidden.txt", u"system.txt", u"plaindir", u"hiddendir"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(Found(u"C:\\d\\*.*", c.mask), c.names);
  }
}

TEST(FindFirst, NoEntryLeftAfterTheFilterEndsTheSearch) {
  TempMachine m;
  m.WriteFile("C:\\d\\h.inf", "x");
  win::SetFileAttributesW(u"C:\\d\\h.inf", win::FILE_ATTRIBUTE_HIDDEN);
  rtl::ffblk blk;
  // With mask 0 the only match is filtered out, so findfirst returns -1, and findclose then
  // returns -1 as well.
  EXPECT_EQ(rtl::findfirst(u"C:\\d\\*.inf", &blk, 0), -1);
  EXPECT_EQ(rtl::findclose(&blk), -1);
  EXPECT_EQ(rtl::findfirst(u"C:\\d\\*.inf", &blk, rtl::FA_HIDDEN), 0);
  EXPECT_EQ(blk.ff_name, u"h.inf");
  // ff_attrib carries exactly the attribute bits that were set.
  EXPECT_EQ(blk.ff_attrib, win::FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(rtl::findnext(&blk), -1);
  // A missing directory fails the same way as a search with no match.
  EXPECT_EQ(rtl::findfirst(u"C:\\missing\\*", &blk, 0x37), -1);
}

// One row: the path, the four parts fnsplit should give, and the flags it should return.
struct SplitCase {
  const char16_t* path;
  const char16_t *drive, *dir, *name, *ext;
  int flags;
};

class PathSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PathSplit, GivesTheFourPartsAndMergesBack) {
  const auto& c = GetParam();
  String drive, dir, name, ext;
  EXPECT_EQ(rtl::fnsplit(c.path, &drive, &dir, &name, &ext), c.flags);
  EXPECT_EQ(drive, c.drive);
  EXPECT_EQ(dir, c.dir);
  EXPECT_EQ(name, c.name);
  EXPECT_EQ(ext, c.ext);
  // Merging the split parts must give back the original path exactly.
  EXPECT_EQ(rtl::fnmerge(drive, dir, name, ext), c.path);
}

using namespace rtl;
// The rows cover a full path; a bare name; a wildcard name, which adds WILDCARDS; forward slashes
// with two dots, where only the last dot starts the extension; a dot in a directory name, which is
// not an extension; a drive with no directory; a leading-dot name, taken wholly as the extension;
// and a trailing separator with no name.
INSTANTIATE_TEST_SUITE_P(
    Table, PathSplit,
    ::testing::Values(SplitCase{u"C:\\a\\b\\name.ext", u"C:", u"\\a\\b\\", u"name", u".ext",
                                DRIVE | DIRECTORY | FILENAME | EXTENSION},
                      SplitCase{u"name", u"", u"", u"name", u"", FILENAME},
                      SplitCase{u"C:\\drv\\*.inf", u"C:", u"\\drv\\", u"*", u".inf",
                                DRIVE | DIRECTORY | FILENAME | EXTENSION | WILDCARDS},
                      SplitCase{u"pkg/sub/file.tar.gz", u"", u"pkg/sub/", u"file.tar", u".gz",
                                DIRECTORY | FILENAME | EXTENSION},
                      SplitCase{u"C:\\dir.x\\file", u"C:", u"\\dir.x\\", u"file", u"", DRIVE | DIRECTORY | FILENAME},
                      SplitCase{u"C:file.txt", u"C:", u"", u"file", u".txt", DRIVE | FILENAME | EXTENSION},
                      SplitCase{u"\\.hidden", u"", u"\\", u"", u".hidden", DIRECTORY | EXTENSION},
                      SplitCase{u"C:\\a\\", u"C:", u"\\a\\", u"", u"", DRIVE | DIRECTORY}));

// Parts of 300 characters come through uncut, and null pointers skip the drive and the extension.
// fnmerge adds the ':' after a bare drive letter, the '\' after a directory that lacks one, and
// the '.' before an extension. All-empty parts give an empty path.
TEST(PathSplit, NothingIsCutAndMergeAddsTheSeparators) {
  String longDir = u"\\" + String(300, u'd') + u"\\";
  String longName = String(300, u'n');
  String dir, name;
  rtl::fnsplit(u"C:" + longDir + longName + u".inf", nullptr, &dir, &name, nullptr);
  EXPECT_EQ(dir, longDir);
  EXPECT_EQ(name, longName);
  EXPECT_EQ(rtl::fnmerge(u"C", u"\\a", u"*", u"*"), u"C:\\a\\*.*");
  EXPECT_EQ(rtl::fnmerge(u"", u"", u"", u""), u"");
}

}  // namespace
