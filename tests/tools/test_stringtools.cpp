/*
 * Tests charToString and splitString, which replaces the list's lines with the trimmed pieces of a
 * text cut at one delimiter and returns their count. Empty pieces, as at the ends or between two
 * delimiters, are dropped. A piece of spaces only, however, is kept as an empty string.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tools/Stringtools.h"

namespace {

struct SplitCase {
  const char16_t* text;
  char delimiter;
  std::vector<std::u16string> parts;
};

class SplitStringCases : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitStringCases, GivesTheTrimmedNonEmptyRuns) {
  const auto& c = GetParam();
  TStringList list;
  list.Add(u"left over");
  // 'left over' must be gone, so the count equals the list size.
  int count = splitString(c.text, &list, c.delimiter);
  ASSERT_EQ(count, static_cast<int>(c.parts.size()));
  ASSERT_EQ(list.Count(), count);
  for (int i = 0; i < count; ++i) EXPECT_EQ(list[i], c.parts[static_cast<size_t>(i)]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitStringCases,
    ::testing::Values(SplitCase{u"", ';', {}}, SplitCase{u"a;b", ';', {u"a", u"b"}},
                      SplitCase{u";a;;b;", ';', {u"a", u"b"}}, SplitCase{u"  a ; b\t", ';', {u"a", u"b"}},
                      SplitCase{u"a; ;b", ';', {u"a", u"", u"b"}}, SplitCase{u"/S  /F2x", ' ', {u"/S", u"/F2x"}},
                      SplitCase{u"1.2.3", '.', {u"1", u"2", u"3"}}, SplitCase{u"a,b", ';', {u"a,b"}}));

TEST(CharToString, OneCharacter) {
  EXPECT_EQ(charToString(';'), u";");
}

}  // namespace
