/*
 * Checks that a value text reads back unchanged through every accessor, copy, move and assignment,
 * both as first stored and after WideData widens it in place. One parameterized round of reads
 * runs over edge texts: empty, control characters and NUL, the first character above 255, a wide
 * one after sixteen narrow ones, surrogate pairs and long texts. Two plain tests cover equality
 * across forms and assigning a slice of the value's own characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/rtl/Strings.h"
#include "storage/ValueText.h"

namespace {

// The name becomes the test's suffix through the lambda given to INSTANTIATE_TEST_SUITE_P.
struct TextCase {
  const char* name;
  String text;
};

class ValueTextCases : public ::testing::TestWithParam<TextCase> {};

String Repeat(std::u16string_view piece, size_t times) {
  String out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Every way of reading the text gives it back, whether it is kept one byte per character or in
// UTF-16, and before and after it is widened in place.
TEST_P(ValueTextCases, EveryReadGivesTheTextBack) {
  const String& text = GetParam().text;
  TrsValueText value(text);
  EXPECT_EQ(value.size(), text.size());
  EXPECT_EQ(value.empty(), text.empty());
  EXPECT_EQ(value.Str(), text);
  EXPECT_TRUE(value == text);
  String out = u"x=";
  value.AppendTo(out);
  EXPECT_EQ(out, u"x=" + text);
  EXPECT_EQ(value.WithWide([](std::u16string_view wide) { return String(wide); }), text);
  EXPECT_EQ(value.VisitChars([](auto chars) { return String(chars.begin(), chars.end()); }), text);

  // Taken before widening, so the later comparisons set the widened value against a copy in its
  // first form.
  const TrsValueText copy(value);
  const char16_t* wide = value.WideData();
  EXPECT_EQ(std::u16string_view(wide, text.size()), text);
  EXPECT_EQ(wide[text.size()], u'\0');
  EXPECT_EQ(value.WideData(), wide);  // widened once, then kept
  EXPECT_EQ(value.Str(), text);
  EXPECT_TRUE(value == copy);
  EXPECT_TRUE(copy == value);
  EXPECT_TRUE(value == text);

  TrsValueText moved(std::move(value));
  EXPECT_TRUE(moved == copy);
  EXPECT_TRUE(value.empty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty
  value = moved;
  EXPECT_TRUE(value == text);
  value = std::u16string_view(u"other");
  EXPECT_EQ(value.Str(), u"other");
  EXPECT_FALSE(value == copy);
  EXPECT_EQ(moved.Str(), text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ValueTextCases,
    ::testing::Values(TextCase{"Empty", u""}, TextCase{"OneChar", u"a"},
                      TextCase{"Ascii", u"\"C:\\Program Files\\Maker\\Driver 12\\DPInstFile.exe\" /S"},
                      TextCase{"Latin1High", u"\u0080\u00A0\u00E9\u00FF"},
                      TextCase{"ControlAndNul", String(u"a\0b\x01\x1F", 5)}, TextCase{"FirstWideChar", u"abc\u0100"},
                      TextCase{"WideCharAfterSixteenNarrow", String(16, u'\u00FF') + u"\u0100"},
                      TextCase{"Wide", u"\u00E9\u20AC\u03A9\uFFFF"}, TextCase{"Surrogates", u"x\U0001F600y"},
                      TextCase{"LongNarrow", Repeat(u"\u00FFz", 300)}, TextCase{"LongWide", Repeat(u"\u20ACz", 300)}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(ValueText, EqualityComparesCharactersNotTheirForm) {
  TrsValueText a(u"\u00E9t\u00E9"), b(u"\u00E9t\u00E9"), c(u"\u00E9t\u00E8"), shorter(u"\u00E9t");
  // Only b is widened, so a == b compares a one-byte form with a UTF-16 form.
  b.WideData();
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  c.WideData();
  EXPECT_FALSE(b == c);
  EXPECT_FALSE(a == shorter);
  EXPECT_TRUE(TrsValueText() == TrsValueText(u""));
  EXPECT_TRUE(TrsValueText() == std::u16string_view());
  // A default text still gives a pointer to an empty, NUL-ended string.
  EXPECT_EQ(TrsValueText().WideData(), std::u16string_view(u""));
}

TEST(ValueText, AssigningAPartOfItsOwnTextKeepsIt) {
  TrsValueText value(u"\u20ACabcdef");
  value = std::u16string_view(value.WideData() + 1, 3);
  EXPECT_EQ(value.Str(), u"abc");
  value = std::u16string_view(value.WideData(), 2);
  EXPECT_EQ(value.Str(), u"ab");
}

}  // namespace
