/*
 * Tests the rtl TStringList and the command-line splitting helpers. The list is checked in
 * unsorted and sorted mode, with duplicate handling, ownership of attached objects and splitting
 * of text into lines. The command-line tests check quote handling and parameter indexing.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Classes.h"
#include "platform/rtl/CmdLine.h"

using namespace rtl;

namespace {

// Counts live instances in the referenced int, so a test can see when a list frees an object.
struct Counted : TObject {
  explicit Counted(int& n) : count(n) { ++count; }
  ~Counted() override { --count; }
  int& count;
};

// IndexOf ignores case, Text ends every line with CRLF including the last one, and an index past
// the end throws.
TEST(StringList, UnsortedKeepsOrderAndFindsWithoutCase) {
  TStringList list;
  list.Add(u"beta");
  list.Add(u"Alpha");
  list.Insert(0, u"gamma");
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0], u"gamma");
  EXPECT_EQ(list.IndexOf(u"ALPHA"), 2);
  EXPECT_EQ(list.IndexOf(u"delta"), -1);
  list.Delete(0);
  EXPECT_EQ(list.Text(), u"beta\r\nAlpha\r\n");
  EXPECT_THROW(list[5], EStringListError);
}

// In sorted mode Add ignores case both for placing strings and for spotting duplicates, which are
// dropped by default. A failed Find still sets the insertion index: "bb" would go at 2.
TEST(StringList, SortedInsertsInPlaceAndHandlesDuplicates) {
  TStringList list;
  list.SetSorted(true);
  for (auto s : {u"c", u"A", u"b", u"a"}) list.Add(s);
  ASSERT_EQ(list.Count(), 3);  // "a" is a duplicate of "A", ignored
  EXPECT_EQ(list[0], u"A");
  EXPECT_EQ(list[2], u"c");
  int index = -1;
  EXPECT_TRUE(list.Find(u"B", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.Find(u"bb", index));
  EXPECT_EQ(index, 2);
  // With dupError a duplicate Add throws, and so does Insert into a sorted list.
  list.SetDuplicates(TDuplicates::dupError);
  EXPECT_THROW(list.Add(u"C"), EStringListError);
  EXPECT_THROW(list.Insert(0, u"x"), EStringListError);
}

TEST(StringList, OwnedObjectsAreFreedOnDeleteClearAndDestruction) {
  int alive = 0;
  {
    TStringList list(true);
    list.AddObject(u"a", new Counted(alive));
    list.AddObject(u"b", new Counted(alive));
    list.AddObject(u"c", new Counted(alive));
    EXPECT_EQ(alive, 3);
    list.Delete(0);
    EXPECT_EQ(alive, 2);
    // Replacing an object in an owning list frees the old one, so the count stays at 2.
    list.SetObject(0, new Counted(alive));
    EXPECT_EQ(alive, 2);
  }
  EXPECT_EQ(alive, 0);
  // A list built without true does not free its objects on Clear.
  TStringList borrowed;
  Counted kept(alive);
  borrowed.AddObject(u"x", &kept);
  borrowed.Clear();
  EXPECT_EQ(alive, 1);
}

TEST(StringList, TextSplitsAtEveryLineEnd) {
  TStringList list;
  list.SetText(u"a\r\nb\nc\rd");
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list[3], u"d");
  // CR, LF and CRLF each end a line. A trailing line end adds no line, but the empty line between
  // the two ends counts.
  list.SetText(u"a\r\n\r\n");
  EXPECT_EQ(list.Count(), 2);
}

TEST(CommandLine, ParamStrFollowsTheQuoteRules) {
  // Quotes group spaces and are removed even inside a word. An empty "" yields nothing, and runs
  // of spaces only separate parameters.
  auto p = SplitParams(u"\"C:\\Program Files\\Vornel.exe\" /S  -f2\"C:\\out dir\\r.txt\" \"\" x\"y z\"w");
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0], u"C:\\Program Files\\Vornel.exe");
  EXPECT_EQ(p[1], u"/S");
  EXPECT_EQ(p[2], u"-f2C:\\out dir\\r.txt");
  EXPECT_EQ(p[3], u"xy zw");
  SetCommandLine(u"prog.exe 1 /X");
  EXPECT_EQ(CmdLine(), u"prog.exe 1 /X");
  // ParamCount leaves out the program name, and an index past the count gives an empty string.
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(2), u"/X");
  EXPECT_EQ(ParamStr(3), u"");
}

}  // namespace
