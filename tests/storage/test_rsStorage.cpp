/*
 * Exercises TrsStorage through the StorageTest fixture. Each test drives the fixture's storage
 * object with paths, key writes and reads, section moves, iteration and event handlers, then
 * checks the resulting state through accessors and the SectionOrder and KeyOrder helpers. The
 * tests pin the rules the store keeps: names compare without letter case but keep the case of
 * their first writing, and paths accept either delimiter. Sections and keys stay sorted, and
 * refused names create nothing. Later groups check iteration cursors, key events and client
 * notifications, including handlers that change the store or leave the client list while they are
 * being called.
 */
#include <gtest/gtest.h>

#include "tests/support/storage/StorageTestSupport.h"

using namespace storagetest;

namespace {

// Gives every test here the suite name Store while using the storage member inherited from
// StorageTest.
class Store : public StorageTest {};

// ---- the program's road: RootSection, Read/Write String/Integer, SectionDelete ------------

TEST_F(Store, RootSectionCreatesTheSectionAndKeepsTheCaseOfItsFirstWriting) {
  // Selecting a missing path creates it. The first section gets id 1 and index 0, while id 0
  // stands for the root, as the checks further down show.
  storage.SetRootSection(u"InstallData");
  ASSERT_EQ(storage.GetSectionItemCount(), 1);
  EXPECT_EQ(storage.GetSectionItem(0)->Id, 1);
  EXPECT_EQ(storage.SectionName(), u"InstallData");
  EXPECT_EQ(storage.SectionIdx(), 0);

  // A second writing that differs only in case finds the existing section: no item is added and
  // the stored name is unchanged, but RootSection echoes the text exactly as it was passed.
  storage.SetRootSection(u"installdata");
  EXPECT_EQ(storage.GetSectionItemCount(), 1);
  EXPECT_EQ(storage.SectionName(), u"InstallData");
  EXPECT_EQ(storage.RootSection(), u"installdata");
}

TEST_F(Store, PathsWithEitherDelimiterAndOuterDelimitersNameTheSameSection) {
  // Outer delimiters are trimmed, so this creates A and A\B. The empty path then returns to the
  // root before the slash form is tried.
  storage.SetRootSection(u"\\A\\B\\");
  const int32_t id = storage.CurrentSectionId();
  storage.SetRootSection(u"");
  storage.SetRootSection(u"A/B");
  EXPECT_EQ(storage.CurrentSectionId(), id);
  // Only two sections, A and A\B, exist, which proves the slash path reused them instead of adding
  // more.
  EXPECT_EQ(storage.GetSectionItemCount(), 2);
  EXPECT_EQ(storage.RootSection(), u"A/B");
}

TEST_F(Store, TwoDelimitersInARowCreateTheSectionsBeforeThemAndLeaveTheRootCurrent) {
  // The empty segment between the two backslashes stops resolution: A is created and B never is.
  // The root becomes current (id 0, index -1), while the raw text is still kept.
  storage.SetRootSection(u"A\\\\B");
  EXPECT_EQ(SectionOrder(storage), Strings({"A"}));
  EXPECT_EQ(storage.CurrentSectionId(), 0);
  EXPECT_EQ(storage.SectionIdx(), -1);
  EXPECT_EQ(storage.RootSection(), u"A\\\\B");
}

TEST_F(Store, PathOfDelimitersOnlySelectsTheRoot) {
  storage.SetRootSection(u"A");
  // A path made only of delimiters trims to nothing, which selects the root. The root itself
  // cannot be found as a section under either delimiter.
  storage.SetRootSection(u"\\");
  EXPECT_EQ(storage.CurrentSectionId(), 0);
  EXPECT_FALSE(storage.SectionExist(u"\\"));
  EXPECT_EQ(storage.FindSection(u"//", true), -1);
}

// One row of the parameterised test: the section to select, the key path to write, and the
// expected key list in storage order.
struct KeyPathCase {
  const char16_t* current;
  const char16_t* key;
  std::vector<std::string> keys;  // "section:key" afterwards
};

class KeyPaths : public StorageTest, public ::testing::WithParamInterface<KeyPathCase> {};

// Each row selects its section, writes one string key and compares the whole key list. A row with
// an empty list therefore proves that the write made no key at all.
TEST_P(KeyPaths, KeyNamesResolveAgainstTheCurrentSectionOrTheRoot) {
  const KeyPathCase& c = GetParam();
  storage.SetRootSection(c.current);
  storage.WriteString(c.key, u"v");
  EXPECT_EQ(KeyOrder(storage), c.keys);
}

// The rows cover relative paths resolved under S (which create sections), a leading delimiter
// (which resolves from the root), an empty key name, mixed delimiters and a current root. The key
// name is always the text after the last delimiter.
INSTANTIATE_TEST_SUITE_P(
    Store, KeyPaths,
    ::testing::Values(KeyPathCase{u"S", u"A\\B\\K", {"S\\A\\B:K"}},  // relative section part, created
                      KeyPathCase{u"S", u"\\A\\K", {"A:K"}},         // from the root
                      KeyPathCase{u"S", u"\\K", {":K"}},             // a key of the root
                      KeyPathCase{u"S", u"\\\\K", {}},               // section part names the root: nothing
                      KeyPathCase{u"S", u"A\\", {"S\\A:"}},          // empty key name in section A
                      KeyPathCase{
                          u"S", u"A\\\\K", {"S\\A:K"}},  // split at the last delimiter: section "A" + one delimiter
                      KeyPathCase{u"", u"K", {":K"}},    // the root is current
                      KeyPathCase{u"S", u"a/b/K", {"S\\a\\b:K"}}));

// The doubled delimiter leaves an empty section segment, so the key cannot be placed. S\A, the
// part before that segment, is still created, unlike the line-break names further down, which
// create nothing.
TEST_F(Store, UnresolvableWriteStillCreatesTheSectionsBeforeTheEmptyName) {
  storage.SetRootSection(u"S");
  storage.WriteInteger(u"A\\\\B\\K", 1);
  EXPECT_EQ(SectionOrder(storage), Strings({"S", "S\\A"}));
  EXPECT_EQ(storage.GetKeyItemCount(), 0);
}

// Reads never create anything: the default comes back for a missing key or a missing section part,
// and neither X nor the key exists afterwards.
TEST_F(Store, ReadsOfMissingKeysGiveTheDefaultAndCreateNothing) {
  storage.SetRootSection(u"S");
  EXPECT_EQ(storage.ReadString(u"Missing", u"def"), u"def");
  EXPECT_EQ(storage.ReadInteger(u"Missing", 42), 42);
  EXPECT_EQ(storage.ReadInteger(u"X\\Missing", 7), 7);
  EXPECT_FALSE(storage.KeyExist(u"Missing"));
  EXPECT_FALSE(storage.SectionExist(u"X"));
  EXPECT_EQ(storage.GetKeyItemCount(), 0);
}

TEST_F(Store, WritesOverwriteWithTheirOwnTypeAndNamesIgnoreCase) {
  storage.SetRootSection(u"InstallData");
  // The next write differs only in case, so it overwrites this same key and changes its type to
  // integer, while this first spelling stays as the name.
  storage.WriteString(u"MaxStepCount", u"abc");
  storage.WriteInteger(u"maxstepcount", -5);
  EXPECT_EQ(storage.KeyCount(), 1);
  EXPECT_EQ(storage.GetKeyType(u"MAXSTEPCOUNT"), kvtInteger);
  // Reading an integer key as a string converts it, so -5 gives "-5". The later read shows the
  // reverse, with "6" read back as the integer 6.
  EXPECT_EQ(storage.ReadString(u"MaxStepCount", u""), u"-5");
  EXPECT_EQ(storage.GetKeyItem(0)->Name(), u"MaxStepCount");
  storage.WriteString(u"MaxStepCount", u"6");
  EXPECT_EQ(storage.GetKeyType(u"MaxStepCount"), kvtString);
  EXPECT_EQ(storage.ReadInteger(u"MaxStepCount", 0), 6);
}

TEST_F(Store, SectionsAndKeysStaySortedWhateverTheOrderOfWriting) {
  // Four sections, each with four keys, are written in a scrambled order, so any sorting seen
  // afterwards comes from the store itself.
  for (const char16_t* section : {u"Step_2", u"step_10", u"Step_1", u"InstallData"}) {
    storage.SetRootSection(section);
    for (const char16_t* key : {u"Zeta", u"alpha", u"Beta", u"_x"}) storage.WriteInteger(key, 1);
  }
  // Names compare character by character without case: Step_1 is a prefix of step_10 and so comes
  // first, and step_10 precedes Step_2 because '1' sorts before '2'.
  EXPECT_EQ(SectionOrder(storage), Strings({"InstallData", "Step_1", "step_10", "Step_2"}));
  storage.SetRootSection(u"Step_1");
  TStringList keys;
  storage.KeyList(keys);
  ASSERT_EQ(keys.Count(), 4);
  // Each adjacent pair must compare strictly less, so a duplicate name would fail here as well.
  for (int i = 1; i < keys.Count(); ++i) EXPECT_LT(CompareNames(keys[i - 1], keys[i]), 0) << i;
  // Keys are grouped by section in id order: the section created first comes first.
  EXPECT_EQ(KeyOrder(storage).front().substr(0, 7), "Step_2:");
}

TEST_F(Store, NamesThatDifferByMoreThanLetterCaseAreDifferentKeys) {
  storage.SetRootSection(u"S");
  storage.WriteInteger(u"\uFF21", 1);  // full-width A
  storage.WriteInteger(u"a", 2);
  storage.WriteInteger(u"A", 3);       // the same name as a
  storage.WriteInteger(u"\uFB01", 4);  // the ligature fi
  storage.WriteInteger(u"FI", 5);
  EXPECT_EQ(KeyOrder(storage), Strings({"S:a", "S:\xEF\xBC\xA1", "S:FI", "S:\xEF\xAC\x81"}));
  EXPECT_EQ(storage.ReadInteger(u"\uFF21", 0), 1);
  // Reading a returns 3, the value written through A, which shows that those two spellings share
  // one key.
  EXPECT_EQ(storage.ReadInteger(u"a", 0), 3);
  storage.SetRootSection(u"\uFF33");  // full-width S: another section
  EXPECT_EQ(SectionOrder(storage), Strings({"S", "\xEF\xBC\xB3"}));
}

TEST_F(Store, KeyNamesThatTheFileCannotKeepAreRefused) {
  storage.SetRootSection(u"S");
  // Each row pairs the full path that is written with the key part that must appear quoted in the
  // error. In the last two rows the section part before the delimiter is not part of that quote.
  const struct {
    String name, keyPart;
  } refused[] = {
      {u"a=b", u"a=b"},     {u";note", u";note"},
      {u"#also", u"#also"}, {u" padded ", u" padded "},
      {u"\tx", u"\tx"},     {u"line\r\nbreak", u"line\r\nbreak"},
      {u"cr\rx", u"cr\rx"}, {String(u"nul\0x", 5), String(u"nul\0x", 5)},
      {u"T\\;k", u";k"},  // a key part after a section
      {u"T/ k", u" k"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(rtl::ToUtf8(c.name));
    try {
      storage.WriteString(c.name, u"v");
      ADD_FAILURE() << "created";
    } catch (const TrsException& e) {
      // The message must quote the refused key part and must begin with the fixed prefix, which
      // rfind checks at position 0.
      EXPECT_NE(e.Message().find(u"\"" + c.keyPart + u"\""), String::npos) << rtl::ToUtf8(e.Message());
      EXPECT_EQ(e.Message().rfind(u"TrsStorage set key value error: ", 0), 0u);
    }
  }
  // Nothing was made for them, not even the section of a refused key.
  EXPECT_EQ(storage.GetKeyItemCount(), 0);
  // Only S remains, so a refused path such as T\;k does not leave its section T behind.
  EXPECT_EQ(SectionOrder(storage), Strings({"S"}));
  // Every way of making a key refuses them.
  storage.WriteInteger(u"K", 1);
  // Renaming to a refused name and setting a value under one both throw, and the existing key K is
  // left alone.
  EXPECT_THROW(storage.KeyRename(u"K", u"#K"), TrsException);
  EXPECT_THROW(storage.SetValue(u"x=y", Variant(int32_t{1})), TrsException);
  EXPECT_EQ(KeyOrder(storage), Strings({"S:K"}));
  // Names that a key line keeps are taken.
  for (const char16_t* name : {u"[x]", u"a;b", u"a#b", u"trailing ", u"x\ty", u"T\\", u"\uFF21"})
    storage.WriteInteger(name, 2);
  EXPECT_EQ(storage.GetKeyItemCount(), 8);
}

// A header is one line of the file: a section name with a line break would be saved as other
// sections and keys. Every way of making a section refuses it and makes nothing.
TEST_F(Store, SectionNamesWithALineBreakAreRefused) {
  // Two sections with keys give a rename source and a known state to compare against once
  // everything has been refused.
  storage.WriteInteger(u"P\\K", 1);
  storage.WriteInteger(u"R\\K", 2);
  try {
    // The section part A\nB is refused before anything is made, with this exact message.
    storage.WriteInteger(u"A\nB\\K", 1);
    ADD_FAILURE() << "created";
  } catch (const TrsException& e) {
    EXPECT_EQ(e.Message(),
              u"Storage library error: Can't create section \"A\nB\": the configuration file cannot "
              u"keep a section name that holds a line break.");
  }
  // The paths put a line break first, in a nested segment or between slashes, or carry a NUL. Each
  // one is tried as a key's section, as the selected section and as a rename target.
  for (const String& path : {String(u"A\r\nB"), String(u"P\\X\\a\rb"), String(u"P/x\ny/Z"), String(u"nul\0x", 5)}) {
    SCOPED_TRACE(rtl::ToUtf8(path));
    EXPECT_THROW(storage.WriteString(path + u"\\K", u"v"), TrsException);
    EXPECT_THROW(storage.SetRootSection(path), TrsException);
    EXPECT_THROW(storage.SectionRename(u"R", path), TrsException);
  }
  storage.SetRootSection(u"P");
  // A relative path under the current section P is refused as well.
  EXPECT_THROW(storage.WriteInteger(u"Sub\n\\K", 1), TrsException);
  // Nothing was made, not even the parents of a refused section; the current section stays.
  EXPECT_EQ(SectionOrder(storage), Strings({"P", "R"}));
  EXPECT_EQ(KeyOrder(storage), Strings({"P:K", "R:K"}));
  // P stays current, so the failed SetRootSection calls did not move the current section.
  EXPECT_EQ(storage.SectionName(), u"P");
}

TEST_F(Store, SubsectionsFollowTheCreationOrderOfTheirParents) {
  // Subsections are listed after all top-level sections and are grouped by their parent's id. B
  // was created first, so B\Y precedes A\Z.
  for (const char16_t* path : {u"B", u"A", u"A\\Z", u"B\\Y"}) storage.SectionAdd(path);
  EXPECT_EQ(SectionOrder(storage), Strings({"A", "B", "B\\Y", "A\\Z"}));

  // Read back in that order, the parents get new ids and the order changes.
  TrsStorage reloaded;
  // Recreating the sections in listed order gives A a smaller id than B, so A\Z now comes before
  // B\Y. The listing is therefore not kept across a reload by path.
  for (const std::string& path : SectionOrder(storage)) reloaded.SetRootSection(rtl::FromUtf8(path));
  EXPECT_EQ(SectionOrder(reloaded), Strings({"A", "B", "A\\Z", "B\\Y"}));
}

TEST_F(Store, SectionDeleteRemovesTheSubtreeAndMovesTheCurrentSectionToTheRoot) {
  storage.SetRootSection(u"A\\B");
  storage.WriteInteger(u"K", 1);
  storage.WriteInteger(u"C\\K", 2);
  storage.WriteInteger(u"\\Other\\K", 3);
  // Deleting A removes A, A\B and A\B\C with their keys. Because the current section was inside A,
  // the root becomes current and RootSection becomes empty.
  storage.SectionDelete(u"\\A");
  EXPECT_EQ(SectionOrder(storage), Strings({"Other"}));
  EXPECT_EQ(KeyOrder(storage), Strings({"Other:K"}));
  EXPECT_EQ(storage.RootSection(), u"");
  EXPECT_EQ(storage.CurrentSectionId(), 0);
}

TEST_F(Store, DeletingASectionElsewhereKeepsTheCurrentOne) {
  storage.SetRootSection(u"B");
  storage.WriteInteger(u"K", 1);
  storage.SectionAdd(u"\\A");
  // A sorts before B, so adding and deleting A leaves B back at index 0 with its key still
  // readable.
  storage.SectionDelete(u"\\A");
  EXPECT_EQ(storage.RootSection(), u"B");
  EXPECT_EQ(storage.ReadInteger(u"K", 0), 1);
  EXPECT_EQ(storage.SectionIdx(), 0);
}

TEST_F(Store, DeletingTheLastSectionRestartsTheIds) {
  storage.SetRootSection(u"A");
  storage.SetRootSection(u"B");
  storage.SetRootSection(u"");
  storage.SectionDelete(u"A");
  storage.SectionDelete(u"B");
  // Once no section is left the maximum id drops to 0, so the next section gets id 1 again instead
  // of 3.
  EXPECT_EQ(storage.SectionMaxId(), 0);
  storage.SetRootSection(u"C");
  EXPECT_EQ(storage.CurrentSectionId(), 1);
}

// ---- sections ---------------------------------------------------------------------------------

TEST_F(Store, ChangeDownAndUpMoveTheCurrentSectionAndItsText) {
  // Creates A, A\B and A\B\C in one call.
  storage.SectionAdd(u"A\\B\\C");
  storage.SetRootSection(u"A");
  // Moving down to a missing child fails and leaves A current.
  EXPECT_FALSE(storage.ChangeDownRootSection(u"Missing"));
  EXPECT_TRUE(storage.ChangeDownRootSection(u"B"));
  EXPECT_EQ(storage.RootSection(), u"A\\B");
  EXPECT_EQ(storage.SectionName(), u"B");

  storage.SetRootSection(u"A\\B\\");
  // After moving up from B the text still reads A\B while A is current. The second move up reaches
  // the root with empty text, and a third move fails.
  EXPECT_TRUE(storage.ChangeUpRootSection());
  EXPECT_EQ(storage.SectionName(), u"A");
  EXPECT_EQ(storage.RootSection(), u"A\\B");
  EXPECT_TRUE(storage.ChangeUpRootSection());
  EXPECT_EQ(storage.RootSection(), u"");
  EXPECT_FALSE(storage.ChangeUpRootSection());

  // From the root, moving down sets the text to the child name alone.
  EXPECT_TRUE(storage.ChangeDownRootSection(u"A"));
  EXPECT_EQ(storage.RootSection(), u"A");
}

TEST_F(Store, ClearEmptiesTheCurrentSectionOnly) {
  storage.SetRootSection(u"A");
  storage.WriteInteger(u"K", 1);
  storage.WriteInteger(u"Sub\\K", 1);
  storage.WriteInteger(u"\\B\\K", 1);
  // Clear removes the current section's keys and subsections (A\Sub) but keeps A itself and the
  // keys of other sections.
  storage.Clear();
  EXPECT_EQ(SectionOrder(storage), Strings({"A", "B"}));
  EXPECT_EQ(KeyOrder(storage), Strings({"B:K"}));
  EXPECT_EQ(storage.KeyCount(), 0);
  EXPECT_EQ(storage.SectionCount(), 0);
}

TEST_F(Store, SectionClearOfAnAncestorRecreatesTheCurrentPathEmpty) {
  storage.SetRootSection(u"A\\B");
  storage.WriteInteger(u"K", 1);
  // Clearing the ancestor A drops A\B and its key, yet the current path is recreated empty, so the
  // current name and text survive.
  storage.SectionClear(u"A");
  EXPECT_EQ(storage.RootSection(), u"A\\B");
  EXPECT_EQ(storage.SectionName(), u"B");
  EXPECT_EQ(storage.KeyCount(), 0);
  EXPECT_EQ(SectionOrder(storage), Strings({"A", "A\\B"}));
}

TEST_F(Store, SectionListAndCountCoverDirectSubsectionsInStoredOrder) {
  storage.SectionAdd(u"P\\b");
  storage.SectionAdd(u"P\\A\\deep");
  storage.SectionAdd(u"Q");
  storage.SetRootSection(u"P");
  TStringList names;
  // Only direct children of P are counted: A, made as the parent of deep, and b. They come out
  // sorted without case, A before b.
  storage.SectionList(names);
  EXPECT_EQ(storage.SectionCount(), 2);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names[0], u"A");
  EXPECT_EQ(names[1], u"b");
}

TEST_F(Store, SectionRenameMovesTheSubtreeAndMergesIntoAnExistingTarget) {
  storage.WriteInteger(u"\\Old\\K1", 1);
  storage.WriteInteger(u"\\Old\\Sub\\K2", 2);
  storage.WriteInteger(u"\\New\\K1", 9);
  storage.WriteInteger(u"\\New\\Keep", 3);
  // K1 exists on both sides, so the moved value 1 replaces the target's 9. Keep, which exists only
  // in the target, survives, and Sub moves along with its source.
  storage.SectionRename(u"Old", u"New");
  EXPECT_EQ(SectionOrder(storage), Strings({"New", "New\\Sub"}));
  storage.SetRootSection(u"New");
  EXPECT_EQ(storage.ReadInteger(u"K1", 0), 1);
  EXPECT_EQ(storage.ReadInteger(u"Keep", 0), 3);
  EXPECT_EQ(storage.ReadInteger(u"Sub\\K2", 0), 2);
}

TEST_F(Store, SectionRenameIntoItsOwnSubtreeOrOntoItselfChangesNothing) {
  storage.WriteInteger(u"\\A\\K", 1);
  storage.WriteInteger(u"\\A\\B\\K", 2);
  // Targets inside A's own subtree, A itself in another case, and A with outer slashes are all
  // ignored without an error.
  for (const char16_t* target : {u"A\\B", u"a\\C\\D", u"A", u"/a/"}) {
    storage.SectionRename(u"A", target);
    EXPECT_EQ(SectionOrder(storage), Strings({"A", "A\\B"})) << rtl::ToUtf8(target);
    EXPECT_EQ(KeyOrder(storage), Strings({"A:K", "A\\B:K"}));
  }
  // Merging A\B into A replaces A's K value of 1 with B's 2 and removes the child.
  storage.SectionRename(u"A\\B", u"A");  // out of the subtree into its parent: allowed
  EXPECT_EQ(SectionOrder(storage), Strings({"A"}));
  EXPECT_EQ(storage.ReadInteger(u"\\A\\K", 0), 2);
}

// ---- keys -----------------------------------------------------------------------------------------

TEST_F(Store, KeyRenameMovesValueAndOptions) {
  storage.SetRootSection(u"S");
  storage.WriteString(u"Old", u"text");
  // Stores option value 7 on the key; the rename must carry it over with the value.
  storage.SetKeyOptions(u"Old", 7);
  storage.KeyRename(u"Old", u"New");
  EXPECT_FALSE(storage.KeyExist(u"Old"));
  EXPECT_EQ(storage.ReadString(u"New", u""), u"text");
  EXPECT_EQ(storage.GetKeyOptions(u"New"), 7);

  storage.KeyRename(u"Missing", u"Other");  // nothing is left behind
  EXPECT_FALSE(storage.KeyExist(u"Other"));
  // Case-only renames resolve to the key itself, so a single key remains.
  storage.KeyRename(u"New", u"NEW");  // the same key
  EXPECT_EQ(storage.ReadString(u"New", u""), u"text");
  EXPECT_EQ(storage.KeyCount(), 1);
}

TEST_F(Store, KeyTypeAndOptionsOfMissingKeys) {
  // A missing key reports type -1 and options 0, and setting either one does not create the key.
  EXPECT_EQ(storage.GetKeyType(u"K"), -1);
  EXPECT_EQ(storage.GetKeyOptions(u"K"), 0);
  storage.SetKeyType(u"K", kvtInteger);
  storage.SetKeyOptions(u"K", 1);
  EXPECT_FALSE(storage.KeyExist(u"K"));
}

TEST_F(Store, ChangingTheTypeCodeBetweenTextAndOtherTypesResetsTheValue) {
  storage.WriteString(u"S", u"text");
  // Moving between text and a numeric type clears the value: the string becomes integer 0 and the
  // integer becomes an empty string, then a buffer of length 0.
  storage.SetKeyType(u"S", kvtInteger);
  EXPECT_EQ(storage.ReadInteger(u"S", -1), 0);
  storage.WriteInteger(u"I", 12345);
  storage.SetKeyType(u"I", kvtString);
  EXPECT_EQ(storage.ReadString(u"I", u"x"), u"");
  storage.SetKeyType(u"I", kvtBuffer);
  EXPECT_EQ(storage.ReadBuffer(u"I", nullptr, 0), 0);
  // Between two types of the value area the bits stay.
  storage.WriteInteger(u"N", 7);
  // The 32-bit 7 reads back as the 64-bit 7.
  storage.SetKeyType(u"N", kvtInt64);
  EXPECT_EQ(storage.ReadInt64(u"N", 0), 7);
}

TEST_F(Store, KeyCountAndListCoverTheCurrentSection) {
  // These are written with a leading delimiter while the root is current: one root key, plus B and
  // a under S.
  storage.WriteInteger(u"\\RootKey", 1);
  storage.WriteInteger(u"\\S\\B", 1);
  storage.WriteInteger(u"\\S\\a", 1);
  // KeyCount counts only the keys of the current section (the root here), so the result is 1, not
  // 3.
  EXPECT_EQ(storage.KeyCount(), 1);
  storage.SetRootSection(u"S");
  TStringList keys;
  storage.KeyList(keys);
  ASSERT_EQ(keys.Count(), 2);
  EXPECT_EQ(keys[0], u"a");
  EXPECT_EQ(keys[1], u"B");
  int32_t begin, end;
  // The range is half-open over the global key list. The root key holds index 0, so S's two keys
  // sit at 1 and 2 and end is 3.
  ASSERT_TRUE(storage.CurrentKeyRange(begin, end));
  EXPECT_EQ(begin, 1);
  EXPECT_EQ(end, 3);
  // An unknown section id fails and sets both bounds to -1.
  EXPECT_FALSE(storage.GetKeyRange(99, begin, end));
  EXPECT_EQ(begin, -1);
  EXPECT_EQ(end, -1);
}

// ---- iteration ------------------------------------------------------------------------------------

TEST_F(Store, KeyIterationAtTheRootVisitsEveryKeyButASingleDelimiterOnlyTheRootKeys) {
  storage.WriteInteger(u"\\R", 1);
  storage.WriteInteger(u"\\S\\K1", 1);
  storage.WriteInteger(u"\\S\\K2", 1);
  // Collects key names by stepping the cursor until it returns a negative index.
  auto visit = [&] {
    Strings names;
    for (int32_t i = storage.KeyFirst(); i >= 0; i = storage.KeyNext())
      names.push_back(rtl::ToUtf8(storage.KeyWrapper().Name()));
    return names;
  };
  // With the root current, iteration walks every key in the store. The single-delimiter path
  // narrows it to the keys of the root itself.
  EXPECT_EQ(visit(), Strings({"R", "K1", "K2"}));
  storage.SetRootSection(u"\\");
  EXPECT_EQ(visit(), Strings({"R"}));
  storage.SetRootSection(u"S");
  EXPECT_EQ(visit(), Strings({"K1", "K2"}));
  // KeyLast gives global index 2 for K2, and stepping back reaches K1 at 1 and then -1. Once the
  // cursor has fallen off the start, KeyNext also returns -1.
  EXPECT_EQ(storage.KeyLast(), 2);
  EXPECT_EQ(storage.KeyPrior(), 1);
  EXPECT_EQ(storage.KeyPrior(), -1);
  EXPECT_EQ(storage.KeyNext(), -1);
  storage.SetRootSection(u"Empty");
  EXPECT_EQ(storage.KeyFirst(), -1);
}

TEST_F(Store, SectionIterationWalksTheWholeListWithTheWrapper) {
  storage.SectionAdd(u"B\\C");
  storage.SectionAdd(u"A");
  Strings seen;
  // Visits sections in stored order, with Level counting the path segments of each full name.
  for (int32_t i = storage.SectionFirst(); i >= 0; i = storage.SectionNext()) {
    const TrsSectionWrapper& w = storage.SectionWrapper();
    seen.push_back(rtl::ToUtf8(w.FullName()) + "/" + std::to_string(w.Level()));
  }
  EXPECT_EQ(seen, Strings({"A/1", "B/1", "B\\C/2"}));
  // After the loop the wrapper designates nothing, so its name is empty and its level is 0.
  EXPECT_EQ(storage.SectionWrapper().FullName(), u"");
  EXPECT_EQ(storage.SectionWrapper().Level(), 0);
  EXPECT_EQ(storage.SectionLast(), 2);
  EXPECT_EQ(storage.SectionPrior(), 1);
}

TEST_F(Store, KeyWrapperNamesItsKeyAndSection) {
  storage.WriteInteger(u"\\A\\B\\Key", 1);
  // FindKey with a full path places the KeyWrapper cursor on that key.
  ASSERT_GE(storage.FindKey(u"\\A\\B\\Key", false), 0);
  TrsKeyWrapper& key = storage.KeyWrapper();
  EXPECT_EQ(key.FullName(), u"\\A\\B\\Key");
  EXPECT_EQ(key.SectionName(), u"B");
  EXPECT_EQ(key.SectionFullName(), u"A\\B");
  EXPECT_EQ(key.SectionLevel(), 2);
  storage.WriteInteger(u"\\RootKey", 1);
  // After the root key is written, the wrapper shows that key. Its empty section part gives the
  // doubled leading delimiter and level 0.
  EXPECT_EQ(key.FullName(), u"\\\\RootKey");
  EXPECT_EQ(key.SectionLevel(), 0);
}

TEST_F(Store, ACursorOnARemovedKeyDesignatesNothingInsteadOfDangling) {
  storage.WriteInteger(u"K", 1);
  ASSERT_EQ(storage.FindKey(u"K", false), 0);
  TrsKeyWrapper& key = storage.KeyWrapper();
  storage.SetRootSection(u"");
  storage.Clear();
  // Clearing the root removes K while the wrapper still refers to it. The wrapper then gives a
  // null item, and reading it throws instead of reaching the removed key.
  EXPECT_EQ(key.Item(), nullptr);
  EXPECT_THROW(key.AsInteger(), TrsException);
}

// ---- events and notifications ---------------------------------------------------------------------

struct Recorder : TrsStorageClient {
  // The returned mask decides which notifications reach this client. Each one received is logged
  // as its number and its wParam text.
  TrsClientNotifications Notifications() const override { return 0xFFF; }
  void StorageNotification(TrsClientNotification value, const String& wParam, intptr_t) override {
    log.push_back(std::to_string(value) + ":" + rtl::ToUtf8(wParam));
  }
  Strings log;
};

TEST_F(Store, KeyEventsAndNotificationsComeInTheirOrder) {
  Recorder client;
  storage.ClientList().Add(&client);
  Strings events;
  storage.SetOnKeyAdd([&](TrsStorage*, const String& key) { events.push_back("add " + rtl::ToUtf8(key)); });
  storage.SetOnKeyDeletion([&](TrsStorage*, const String& key) { events.push_back("del " + rtl::ToUtf8(key)); });

  // Rewriting K1 and deleting a missing section add nothing to either log. Removing A raises the
  // deletion events deepest key first, and the root becomes current before the deletion's own
  // entry.
  storage.SetRootSection(u"A");
  storage.WriteInteger(u"K1", 1);
  storage.WriteInteger(u"K1", 2);  // no second creation
  storage.WriteInteger(u"Sub\\K2", 1);
  storage.SectionAdd(u"\\A");
  storage.SectionDelete(u"\\Missing");
  storage.SectionDelete(u"\\A");

  EXPECT_EQ(events, Strings({"add K1", "add K2", "del K2", "del K1"}));
  EXPECT_EQ(client.log, Strings({"7:A", "8:K1", "8:K2", "3:A", "9:K2", "9:K1", "7:", "4:A"}));
}

TEST_F(Store, ClearSendsOnlyItsOwnNotificationButStillRaisesKeyEvents) {
  storage.WriteInteger(u"\\A\\K", 1);
  storage.SetRootSection(u"A");
  Recorder client;
  storage.ClientList().Add(&client);
  int deletions = 0;
  storage.SetOnKeyDeletion([&](TrsStorage*, const String&) { ++deletions; });
  storage.Clear();
  // Clear still raises one key deletion event for K, but the client gets a single entry for the
  // clear itself.
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(client.log, Strings({"6:A"}));
}

TEST_F(Store, AHandlerThatChangesTheStoreDuringARemovalLoopBreaksNothing) {
  for (const char16_t* key : {u"\\A\\K1", u"\\A\\K2", u"\\A\\K3", u"\\A\\B\\K"}) storage.WriteInteger(key, 1);
  Strings deleted;
  // The handler runs only once: it unhooks itself, deletes K3 ahead of the loop and adds Z\New.
  // The loop must then skip the vanished key, and the new section must survive.
  storage.SetOnKeyDeletion([&](TrsStorage* sender, const String& key) {
    deleted.push_back(rtl::ToUtf8(key));
    sender->SetOnKeyDeletion(nullptr);  // no recursion from the nested removal
    sender->KeyDelete(u"\\A\\K3");      // removes a key that the loop has yet to reach
    sender->WriteInteger(u"\\Z\\New", 1);
  });
  storage.SectionDelete(u"A");
  EXPECT_EQ(deleted, Strings({"K"}));
  EXPECT_EQ(SectionOrder(storage), Strings({"Z"}));
  EXPECT_EQ(KeyOrder(storage), Strings({"Z:New"}));
}

TEST_F(Store, AClientMayLeaveWhileItIsNotified) {
  struct Leaver : Recorder {
    TrsClientList* list = nullptr;
    void StorageNotification(TrsClientNotification value, const String& w, intptr_t l) override {
      Recorder::StorageNotification(value, w, l);
      // Leaves the list on its first notification, so it logs one entry while the second client
      // still gets both.
      list->Remove(this);
    }
  } first;
  Recorder second;
  first.list = &storage.ClientList();
  storage.ClientList().Add(&first);
  storage.ClientList().Add(&second);
  // Adding a client that is already present returns its existing index, 1, instead of adding a
  // second entry.
  EXPECT_EQ(storage.ClientList().Add(&second), 1);  // not twice
  storage.SetRootSection(u"A");
  storage.SetRootSection(u"B");
  EXPECT_EQ(first.log.size(), 1u);
  EXPECT_EQ(second.log, Strings({"7:A", "7:B"}));
  // After the first client has left, the list cannot both hold two clients and report interest in
  // scnKeyAdd.
  EXPECT_FALSE(storage.ClientList().NotificationExist(scnKeyAdd) && storage.ClientList().Count() == 2);
}

TEST_F(Store, ClearAllRemovesEveryKeyWithItsEventAndRestartsTheIds) {
  storage.WriteInteger(u"\\A\\K", 1);
  storage.WriteInteger(u"\\R", 1);
  storage.SetRootSection(u"A");
  Recorder client;
  storage.ClientList().Add(&client);
  Strings events;
  storage.SetOnKeyDeletion([&](TrsStorage*, const String& key) { events.push_back(rtl::ToUtf8(key)); });
  // ClearAll raises deletion events for the root key and then K, sends one entry with empty text,
  // empties the section list and restarts the ids at 1.
  storage.ClearAll();
  EXPECT_EQ(events, Strings({"R", "K"}));
  EXPECT_EQ(client.log, Strings({"1:"}));
  EXPECT_EQ(storage.GetSectionItemCount(), 0);
  EXPECT_EQ(storage.RootSection(), u"");
  storage.SetRootSection(u"New");
  EXPECT_EQ(storage.CurrentSectionId(), 1);
}

// The keys go with the storage without a key event or a notification: whoever handles them may
// be gone already.
TEST(StoreLifetime, AStorageBeingDestroyedRaisesNoKeyEvents) {
  Strings events;
  Recorder client;
  {
    // The storage goes out of scope with the handler and the client still attached, which is
    // exactly the case under test.
    TrsStorage storage;
    storage.WriteInteger(u"\\A\\K", 1);
    storage.WriteInteger(u"\\R", 1);
    storage.SetOnKeyDeletion([&](TrsStorage*, const String& key) { events.push_back(rtl::ToUtf8(key)); });
    storage.ClientList().Add(&client);
  }
  EXPECT_EQ(events, Strings{});
  EXPECT_EQ(client.log, Strings{});
}

}  // namespace
