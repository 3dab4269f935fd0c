/*
 * Checks the storage library's small utilities on the StorageTest fixture: number-text classes,
 * the hex codec and its line breaking, ISO date text, quoting and path splitting, name comparison
 * and sort keys, byte swapping, and the numbers handed out to stored names. The parameterised
 * suites run each ASCII case through both the narrow and the wide overload and expect one result
 * from both. One test changes the process's format settings through rtl::SetFormatSettings, and
 * the stored-name test runs four threads against the shared table of names.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/storage/StorageTestSupport.h"

using namespace storagetest;

namespace {

class Utils : public StorageTest {};

// ---- numeric test ---------------------------------------------------------------------------

struct NumberCase {
  // Only ASCII text, so widening each char gives the same code units.
  const char* text;
  // As the cases show: 0 is refused, 1 is an integer within int32, 2 has a decimal separator, and
  // 3 is an integer past int32 that still fits int64.
  int32_t expected;
};

class Classify : public Utils, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(Classify, GivesTheSameClassInBothWidths) {
  const NumberCase& c = GetParam();
  const std::string ansi = c.text;
  // Each char becomes one code unit, which holds only because every case is ASCII.
  const String wide(ansi.begin(), ansi.end());
  EXPECT_EQ(ClassifyNumberText(ansi.data(), static_cast<int32_t>(ansi.size())), c.expected);
  EXPECT_EQ(ClassifyNumberText(wide.data(), static_cast<int32_t>(wide.size())), c.expected);
}

// The boundaries are pinned from both sides: 2147483647 gives 1 and 2147483648 gives 3, and
// 9223372036854775807 gives 3 and 9223372036854775808 gives 0. Length counts as well as value:
// "0000000001" gives 1, while the twenty-digit "00000000000000000001" is refused.
INSTANTIATE_TEST_SUITE_P(
    Utils, Classify,
    ::testing::Values(NumberCase{"12", 1}, NumberCase{"-12", 1}, NumberCase{"+7", 1}, NumberCase{"1.5", 2},
                      NumberCase{".5", 2}, NumberCase{"-.5", 2}, NumberCase{"5.", 2}, NumberCase{"1.2.3", 0},
                      NumberCase{"1e5", 0}, NumberCase{"1E5", 0}, NumberCase{"-", 0}, NumberCase{"+", 0},
                      NumberCase{".", 0}, NumberCase{"", 0}, NumberCase{"1-2", 0}, NumberCase{"1,5", 0},
                      NumberCase{" 1", 0}, NumberCase{"123456789", 1}, NumberCase{"2147483647", 1},
                      NumberCase{"2147483648", 3}, NumberCase{"-2147483648", 1}, NumberCase{"-2147483649", 3},
                      NumberCase{"+2147483648", 3}, NumberCase{"0000000001", 1}, NumberCase{"9500000000", 3},
                      NumberCase{"95000000000", 3}, NumberCase{"123456789012345678", 3},
                      NumberCase{"9223372036854775807", 3}, NumberCase{"9223372036854775808", 0},
                      NumberCase{"-9223372036854775808", 3}, NumberCase{"-9223372036854775809", 0},
                      NumberCase{"12345678901234567890", 0}, NumberCase{"00000000000000000001", 0}));

// The class follows the current decimal separator in both widths: with a comma set, "1,5" is a
// decimal and "1.5" is refused.
TEST_F(Utils, TheSeparatorIsTheRegionalOne) {
  rtl::TFormatSettings comma;
  comma.DecimalSeparator = u',';
  rtl::SetFormatSettings(comma);
  EXPECT_EQ(ClassifyNumberText(u"1,5", 3), 2);
  EXPECT_EQ(ClassifyNumberText("1,5", 3), 2);
  EXPECT_EQ(ClassifyNumberText(u"1.5", 3), 0);
}

// ---- hex codec ------------------------------------------------------------------------------

struct HexCase {
  const char* text;
  // Raw bytes; an empty string is what every refused text decodes to.
  std::string bytes;
};

class HexDecode : public Utils, public ::testing::WithParamInterface<HexCase> {};

TEST_P(HexDecode, ReadsPairsAndSkipsSeparators) {
  const HexCase& c = GetParam();
  const std::string ansi = c.text;
  const String wide(ansi.begin(), ansi.end());
  EXPECT_EQ(HexTextToBytes(ansi.data(), static_cast<int32_t>(ansi.size())), c.bytes);
  EXPECT_EQ(HexTextToBytes(wide.data(), static_cast<int32_t>(wide.size())), c.bytes);
}

// Commas, spaces, CR LF and the backslash continuation separate pairs, and digits may be of either
// case. A lone digit, a non-hex digit, a semicolon, or a space inside a pair makes the whole
// result empty.
INSTANTIATE_TEST_SUITE_P(Utils, HexDecode,
                         ::testing::Values(HexCase{"0A,ff", "\x0A\xFF"}, HexCase{"0A ff", "\x0A\xFF"},
                                           HexCase{"0A\r\nff", "\x0A\xFF"}, HexCase{"0A,\\\r\n  ff", "\x0A\xFF"},
                                           HexCase{"0aFF", "\x0A\xFF"}, HexCase{"0A,f", ""}, HexCase{"0G", ""},
                                           HexCase{"0A;ff", ""}, HexCase{"", ""}, HexCase{"0 A", ""}));

TEST_F(Utils, HexDecodeRefusesWideCharacters) {
  // U+0130 is outside ASCII, so the whole text is refused rather than narrowed to a byte.
  const String text = u"0A,\u0130F";
  EXPECT_EQ(HexTextToBytes(text.data(), static_cast<int32_t>(text.size())), "");
}

// Bytes per line of an encoded value.
std::vector<size_t> LineLengths(const AnsiString& text, const AnsiString& lineBreak) {
  std::vector<size_t> bytes;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(lineBreak, start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Each byte takes three characters with its comma and the last byte has none, so adding one
    // and dividing by three counts bytes either way: 78 characters give 26, and 23 give 8.
    bytes.push_back((line.size() + 1) / 3);
    if (end == std::string::npos) break;
    start = end + lineBreak.size();
  }
  return bytes;
}

TEST_F(Utils, HexEncodeBreaksLinesByTheColumnsOfItsSettings) {
  std::vector<uint8_t> data(80);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  auto encode = [&](int32_t count, const THexTextSettings& s) { return BytesToHexText(data.data(), count, s); };

  const THexTextSettings plain;  // CR LF, column 0: 26 bytes, 78 characters with the comma
  AnsiString text = encode(60, plain);
  EXPECT_EQ(LineLengths(text, "\r\n"), (std::vector<size_t>{26, 26, 8}));
  EXPECT_EQ(text.substr(0, text.find("\r\n")).size(), 78u);
  EXPECT_EQ(LineLengths(encode(27, plain), "\r\n"), (std::vector<size_t>{27}));  // one byte left: no break
  // Two bytes left over do get a line of their own.
  EXPECT_EQ(LineLengths(encode(28, plain), "\r\n"), (std::vector<size_t>{26, 2}));

  // The file writer's continuation under a four-character name: 22 bytes, then 25 per line.
  const THexTextSettings writer{"\\\r\n  ", 4 + 6, false};
  text = encode(25, writer);
  EXPECT_EQ(LineLengths(text, "\\\r\n  "), (std::vector<size_t>{22, 3}));
  // 22 + 25 + 25 + 8 = 80: only the first line loses room to the starting column.
  EXPECT_EQ(LineLengths(encode(80, writer), "\\\r\n  "), (std::vector<size_t>{22, 25, 25, 8}));
  // The first line ends with its last byte's comma and then the continuation's backslash.
  EXPECT_EQ(std::string("Name=hex:") + text.substr(0, text.find('\\') + 1),
            "Name=hex:00,01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F,10,11,12,13,14,15,\\");
}

// Zero bytes give empty text and the last byte has no trailing comma. With the third setting true,
// commas and line breaks are both dropped: 100 bytes give 200 characters on one line.
TEST_F(Utils, HexEncodeSmallAndCompactForms) {
  const uint8_t bytes[] = {0x0A, 0xFF, 0x00};
  EXPECT_EQ(BytesToHexText(bytes, 0), "");
  EXPECT_EQ(BytesToHexText(bytes, 1), "0A");
  EXPECT_EQ(BytesToHexText(bytes, 3), "0A,FF,00");
  std::vector<uint8_t> many(100, 0xAB);
  AnsiString compact = BytesToHexText(many.data(), 100, THexTextSettings{"\r\n", 0, true});
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += "AB";
  EXPECT_EQ(compact, expected);
}

// ---- ISO date text ----------------------------------------------------------------------------

TEST_F(Utils, IsoTextRoundTripsWithThePlainMillisecondNumber) {
  // Five milliseconds are written as ".5", a plain number rather than the zero-padded ".005".
  const rtl::TDateTime value = rtl::EncodeDate(2013, 5, 7) + rtl::EncodeTime(8, 9, 10, 5);
  EXPECT_EQ(DateTimeToIsoText(value), u"2013-05-07T08:09:10.5");
  rtl::TDateTime back = 0;
  ASSERT_TRUE(IsoTextToDateTime(u"2013-05-07T08:09:10.5", back));
  // The round trip through a day fraction is compared within SameFloatValue's millisecond
  // tolerance.
  EXPECT_TRUE(SameFloatValue(back, value));
  // Before day zero (1899-12-30) the time fraction still counts forward: one day back plus a
  // quarter day for 06:00 is -1.25, not -0.75.
  ASSERT_TRUE(IsoTextToDateTime(u"1899-12-29T06:00:00.0", back));
  EXPECT_EQ(back, -1.25);
  EXPECT_EQ(DateTimeToIsoText(back), u"1899-12-29T06:00:00.0");
}

TEST_F(Utils, IsoTextRefusesOtherFormsAndLeavesTheValue) {
  // Wrong separators, a missing or empty millisecond field, non-digits, a sign, five millisecond
  // digits and empty text are all refused.
  for (const char16_t* text : {u"2013/05/07T08:09:10.5", u"2013-05-07 08:09:10.5", u"2013-05-07T08:09:10.",
                               u"2013-05-07T08:09:10", u"2013-05-07T08-09:10.5", u"2013-0a-07T08:09:10.5",
                               u"2013-05-07T08:09:10.-5", u"2013-05-07T08:09:10.40000", u""}) {
    rtl::TDateTime value = 123;
    EXPECT_FALSE(IsoTextToDateTime(text, value)) << rtl::ToUtf8(text);
    // A refused text leaves the output value untouched.
    EXPECT_EQ(value, 123);
  }
}

// Text of the right form whose fields fail the calendar throws EConvertError instead of returning
// false: February 30 fails the date encode, and hour 24 fails the time encode.
TEST_F(Utils, IsoFieldsOutsideTheCalendarRaiseTheEncodeErrors) {
  rtl::TDateTime value;
  try {
    IsoTextToDateTime(u"2013-02-30T08:09:10.5", value);
    FAIL();
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Invalid argument to date encode");
  }
  try {
    IsoTextToDateTime(u"2013-02-03T24:09:10.5", value);
    FAIL();
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Invalid argument to time encode");
  }
}

// ---- small helpers ----------------------------------------------------------------------------

TEST_F(Utils, QuoteTextAddsQuotesUnlessTheyAreThere) {
  // Text counts as quoted when its first and last characters are both quotes, so a lone quote is
  // left as it is and "\"a" is wrapped again.
  EXPECT_EQ(QuoteText(u""), u"");
  EXPECT_EQ(QuoteText(u"\""), u"\"");
  EXPECT_EQ(QuoteText(u"\"a\""), u"\"a\"");
  EXPECT_EQ(QuoteText(u"\"a"), u"\"\"a\"");
  EXPECT_EQ(QuoteText(u"a b"), u"\"a b\"");
}

TEST_F(Utils, NextPathPartStopsOnTheDelimiter) {
  // Positions are 1-based. The returned part ends before the delimiter and pos stops on the
  // delimiter itself, so a second call returns "" without moving, and the caller steps past it
  // (pos = 3). At the end, pos becomes the length plus one.
  int32_t pos = 1;
  EXPECT_EQ(NextPathPart(u"A\\B", pos), u"A");
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(NextPathPart(u"A\\B", pos), u"");
  EXPECT_EQ(pos, 2);
  pos = 3;
  EXPECT_EQ(NextPathPart(u"A\\B", pos), u"B");
  EXPECT_EQ(pos, 4);
  pos = 1;
  // A forward slash delimits as well as a backslash.
  EXPECT_EQ(NextPathPart(u"ab/cd", pos), u"ab");
  EXPECT_EQ(pos, 3);
}

// Two names are one name exactly when simple case mapping makes them equal; the locale's
// comparison orders names but decides no equality.
struct NamePairCase {
  // Becomes the test's name through the generator below.
  const char* what;
  const char16_t *a, *b;
  bool same;
};

class NamePairs : public Utils, public ::testing::WithParamInterface<NamePairCase> {};

TEST_P(NamePairs, AreOneNameExactlyWhenEqualAfterSimpleCaseMapping) {
  const NamePairCase& c = GetParam();
  EXPECT_EQ(CompareNames(c.a, c.b) == 0, c.same);
  EXPECT_EQ(NameSortKey(c.a) == NameSortKey(c.b), c.same);
  // One total order, the same by comparison and by key.
  const int ab = CompareNames(c.a, c.b), ba = CompareNames(c.b, c.a);
  // Swapping the arguments must flip the sign.
  EXPECT_EQ(ab<0, ba> 0);
  // The sort key must order names the same way the comparison does.
  EXPECT_EQ(ab < 0, NameSortKey(c.a) < NameSortKey(c.b));
}

// Case pairs, including accented and Greek letters, are one name. Compatibility forms (full width,
// ligature, circled digit, superscript), ignorable characters and accents all keep names distinct.
INSTANTIATE_TEST_SUITE_P(Table, NamePairs,
                         ::testing::Values(NamePairCase{"letter case", u"InstallData", u"INSTALLDATA", true},
                                           NamePairCase{"accented letter case", u"\u00E9t\u00E9", u"\u00C9T\u00C9",
                                                        true},
                                           NamePairCase{"greek letter case", u"\u03C3", u"\u03A3", true},
                                           NamePairCase{"full width", u"\uFF21", u"a", false},
                                           NamePairCase{"ligature", u"\uFB01le", u"file", false},
                                           NamePairCase{"circled digit", u"step\u2460", u"step1", false},
                                           NamePairCase{"superscript", u"x\u00B2", u"x2", false},
                                           NamePairCase{"soft hyphen", u"a\u00ADb", u"ab", false},
                                           NamePairCase{"control character", u"a\u0001b", u"ab", false},
                                           NamePairCase{"accent", u"e", u"\u00E9", false}),
                         [](const auto& info) {
                           // gtest accepts only alphanumerics and underscores in parameter names,
                           // so every other character becomes '_'.
                           std::string name;
                           for (char c : std::string(info.param.what))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST_F(Utils, NamesKeepTheLocaleOrderAndTheCodeUnitsBreakItsTies) {
  // The locale order comes first: "apple" sorts before "Banana" even though 'a' follows 'B' in
  // code units.
  EXPECT_LT(CompareNames(u"apple", u"Banana"), 0);
  EXPECT_LT(CompareNames(u"step_10", u"Step_2"), 0);
  // The locale takes these as equal: the code units of their upper-case forms decide.
  EXPECT_LT(CompareNames(u"a", u"\uFF21"), 0);
  EXPECT_LT(CompareNames(u"a\u0001b", u"ab"), 0);
  // U+FF21 takes the locale's place beside 'a', so it still sorts before "b".
  EXPECT_LT(CompareNames(u"\uFF21", u"b"), 0);
}

TEST_F(Utils, ComparisonsOfNamesAndPrefixes) {
  EXPECT_EQ(CompareNames(u"InstallData", u"INSTALLDATA"), 0);
  EXPECT_LT(CompareNames(u"a", u"B"), 0);
  EXPECT_GT(CompareNames(u"b", u"A"), 0);
  EXPECT_EQ(NameSortKey(u"Key") == NameSortKey(u"kEY"), true);
  EXPECT_LT(NameSortKey(u"a"), NameSortKey(u"B"));

  // Only the first n characters are compared, with a-z folded, in both widths.
  EXPECT_EQ(CompareTextPrefix(u"curr:1", u"CURR:", 5), 0);
  EXPECT_EQ(CompareTextPrefix("Hex:AB", "HEX:", 4), 0);
  EXPECT_LT(CompareTextPrefix(u"cu", u"CURR:", 5), 0);       // ends at the first's zero character
  EXPECT_NE(CompareTextPrefix(u"\u00E9", u"\u00C9", 1), 0);  // only a-z are folded
  EXPECT_EQ(UpCaseAscii(u'q'), u'Q');
  EXPECT_EQ(UpCaseAscii(u'\u00E9'), u'\u00E9');
}

TEST_F(Utils, WideCharactersByteSwappingAndTheMillisecondTolerance) {
  EXPECT_FALSE(HasWideChars(u""));
  // U+00E9 still fits a byte; only units above U+00FF count as wide.
  EXPECT_FALSE(HasWideChars(u"caf\u00E9"));
  EXPECT_TRUE(HasWideChars(u"\u0100"));

  char16_t text[] = {0x4100, 0x0042, 0, 0x1234};
  // Swapping stops at the zero unit, so the unit after it keeps its bytes.
  SwapWideBytes(text, 4);
  EXPECT_EQ(text[0], 0x0041);
  EXPECT_EQ(text[1], 0x4200);
  EXPECT_EQ(text[3], 0x1234);  // after the zero unit
  char16_t unterminated[] = {0x4100, 0x4100};
  // A count of 1 swaps only the first unit even without a terminator.
  SwapWideBytes(unterminated, 1);
  EXPECT_EQ(unterminated[1], 0x4100);

  // One millisecond as a fraction of a day; the tolerance must lie between 0.9 and 1.1 of it.
  const double ms = 1.0 / 86400000.0;
  EXPECT_TRUE(SameFloatValue(1.0, 1.0 + ms * 0.9));
  EXPECT_FALSE(SameFloatValue(1.0, 1.0 + ms * 1.1));
}

// ---- stored names' numbers --------------------------------------------------------------------

// Names made and dropped on several threads at once: every live name's number leads to its own
// sort key, however the numbers of names gone were given out again.
TEST_F(Utils, EveryLiveStoredNameIsFoundByItsNumberWhileNamesComeAndGoOnSeveralThreads) {
  // Compares data pointers, so the number must lead to the name's own stored key, not an equal
  // copy.
  auto keyFound = [](const StoredName& name) { return SortKeyOfNumber(name.Number).data() == name.SortKey.data(); };
  auto make = [](std::string key) { return std::make_shared<const StoredName>(u"", std::move(key), true); };
  auto a = make("a"), b = make("b");
  EXPECT_NE(a->Number, b->Number);
  const uint32_t dropped = a->Number;
  a.reset();
  auto c = make("c");
  // Dropping the last reference to a name frees its number for the next one made.
  EXPECT_EQ(c->Number, dropped) << "a gone name's number is given out again";
  EXPECT_TRUE(keyFound(*b) && keyFound(*c));

  std::atomic<int> lost{0};
  std::vector<std::thread> threads;
  // Four threads make 20000 names each and drop two of every three at once, so freed numbers are
  // reused constantly while the rest must keep resolving.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      std::vector<std::shared_ptr<const StoredName>> kept;
      for (int i = 0; i < 20000; ++i) {
        auto name = make(std::to_string(t) + "/" + std::to_string(i));
        if (i % 3 == 0) kept.push_back(name);  // the rest go at once
        if (!keyFound(*name)) ++lost;
      }
      for (const auto& name : kept)
        if (!keyFound(*name) || SortKeyOfNumber(name->Number).substr(0, 2) != std::to_string(t) + "/") ++lost;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(lost.load(), 0);
  EXPECT_TRUE(keyFound(*b) && keyFound(*c));
}

TEST_F(Utils, StorageErrorsCarryTheirKindsPrefix) {
  struct {
    int kind;
    const char16_t* prefix;
  } kinds[] = {{0, u"TrsStorage get key value error:"},
               {1, u"TrsXMLData parser error:"},
               {2, u"TrsStorage set key value error:"},
               {3, u"TrsSearch prepare search error:"},
               {4, u"TrsSearch error:"},
               {5, u"TrsRegData error:"},
               {9, u"Storage library error:"}};
  for (auto k : kinds) {
    try {
      RaiseStorageError(static_cast<TrsErrorKind>(k.kind), u"detail");
      FAIL();
    } catch (const TrsException& e) {
      EXPECT_EQ(e.Message(), String(k.prefix) + u" detail");
    }
  }
}

}  // namespace
