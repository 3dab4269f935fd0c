#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>

#include <random>
#include <string>
#include <vector>

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

using namespace rtl;

namespace {

class CodePage : public ::testing::Test {
 protected:
  void SetUp() override { SetAnsiCodePage(1252); }
};

TEST_F(CodePage, Windows1252RoundTripsItsOwnCharacters) {
  AnsiString bytes = "caf\xE9 \x80 \x93x\x94";
  String text = AnsiToString(bytes);
  EXPECT_EQ(text, u"caf\u00E9 \u20AC \u201Cx\u201D");
  EXPECT_EQ(StringToAnsi(text), bytes);
}

TEST_F(CodePage, UnmappableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(StringToAnsi(u"a\u4E2Db"), "a?b");
}

TEST_F(CodePage, OtherCodePagesFollowTheSetting) {
  SetAnsiCodePage(1251);
  EXPECT_EQ(AnsiToString("\xC0"), u"\u0410");
  SetAnsiCodePage(1252);
  EXPECT_EQ(AnsiToString("\xC0"), u"\u00C0");
}

// The converter's own reading of the bytes, as the code page's text was read before any of it
// was taken without the converter.
String ConverterReading(std::string_view bytes, int codePage) {
  for (const std::string& name :
       {"windows-" + std::to_string(codePage), "cp" + std::to_string(codePage), "ibm-" + std::to_string(codePage)}) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status)) continue;
    ucnv_setSubstChars(conv, "?", 1, &status);  // as the program's converters have it
    String out(bytes.size() * 2 + 4, u'\0');
    status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(conv, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                                    static_cast<int32_t>(bytes.size()), &status);
    ucnv_close(conv);
    out.resize(U_SUCCESS(status) ? static_cast<size_t>(n) : 0);
    return out;
  }
  return u"no converter";
}

TEST(CodePages, TextReadsAsItsConverterReadsItWhateverMixOfBytesItHas) {
  // One-byte code pages (Latin, Cyrillic, DOS, and EBCDIC, whose ASCII bytes differ), multi-byte
  // ones whose second bytes may lie in the ASCII range, and UTF-8.
  const int codePages[] = {1252, 1250, 1251, 1253, 1255, 437, 866, 37, 932, 936, 949, 950, 65001};
  std::vector<std::string> texts = {"", "plain ASCII that is longer than sixteen bytes, and so on", "\x80", "A\0B"};
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  texts.push_back(everyByte);
  texts.push_back("\x83\x5C\x83\x7E name \x93\xFA\x96\x7B\x8C\xEA ASCII run after it, sixteen+ \xE9");
  texts.push_back(std::string(40, 'a') + "\x82\xA0" + std::string(17, 'b') + "\xC3\xA9" + "\xFF");
  uint32_t seed = 12345;
  for (int i = 0; i < 40; ++i) {
    std::string text;
    for (int j = 0; j < 1 + i * 7; ++j) {
      seed = seed * 1103515245 + 12345;
      text += static_cast<char>((seed >> 16) % 3 == 0 ? 0x80 + (seed >> 8) % 128 : 0x20 + (seed >> 8) % 95);
    }
    texts.push_back(text);
  }
  TextBuffer buffer;  // one buffer for all: a longer text and then a shorter one
  for (int codePage : codePages) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(std::to_string(codePage) + ": " + text);
      const String expected = ConverterReading(text, codePage);
      EXPECT_EQ(CodePageToString(text, codePage), expected);
      EXPECT_EQ(String(CodePageToUtf16(text, codePage, buffer)), expected);
    }
  }
}

TEST(Utf8, RoundTripIncludingSurrogatePairs) {
  String text = u"a\u00E9\u20AC\U0001F600";
  EXPECT_EQ(ToUtf8(text), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  EXPECT_EQ(FromUtf8("a\xFF"), u"a\uFFFD");
}

TEST(Utf8, DecodedIntoABufferAsIntoAString) {
  TextBuffer buffer;
  for (const char* text : {"a longer text with \xC3\xA9 and \xF0\x9F\x98\x80 in it", "short", "a\xFF", ""}) {
    EXPECT_EQ(String(Utf8ToUtf16(text, buffer)), FromUtf8(text)) << text;
  }
}

TEST(Utf8, LongAsciiRunsDecodeAroundOtherCharactersWhereverTheyFall) {
  // ASCII is taken many bytes at a time: a character of more bytes at any place of such a run,
  // or a run of any length, decodes the same as one character at a time.
  for (size_t length = 0; length <= 40; ++length) {
    String ascii;
    for (size_t i = 0; i < length; ++i) ascii += static_cast<char16_t>(u'!' + i % 90);
    EXPECT_EQ(FromUtf8(ToUtf8(ascii)), ascii);
    for (size_t at = 0; at <= length; ++at) {
      for (const char16_t* other : {u"\u00E9", u"\u20AC", u"\U0001F600"}) {
        const String text = ascii.substr(0, at) + other + ascii.substr(at) + other;
        EXPECT_EQ(FromUtf8(ToUtf8(text)), text) << length << " " << at;
      }
    }
  }
}

TEST(Case, UpperCaseNeverChangesTheLength) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"abc", u"ABC"},
      {u"stra\u00DFe", u"STRA\u00DFE"},  // sharp s has no one-character upper case
      {u"\uFB00", u"\uFB00"},            // the ff ligature stays
      {u"\u00E9t\u00E9", u"\u00C9T\u00C9"},
      {u"\U00010428", u"\U00010400"},  // Deseret: a pair maps to a pair
      {u"", u""},
  };
  for (const auto& c : cases) {
    String up = UpperCase(c.in);
    EXPECT_EQ(up, c.out);
    EXPECT_EQ(up.size(), c.in.size());
  }
}

TEST(Case, OnlyTheAsciiLettersChangeAmongAsciiCharacters) {
  String all, upper, lower;
  for (char16_t c = 0; c < 0x80; ++c) {
    all += c;
    upper += c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    lower += c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    EXPECT_EQ(UpCaseChar(c), upper.back());
  }
  EXPECT_EQ(UpperCase(all), upper);
  EXPECT_EQ(LowerCase(all), lower);
  EXPECT_EQ(LowerCase(u"\u00C9T\u00C9 Stra\u00DFe"), u"\u00E9t\u00E9 stra\u00DFe");
}

TEST(Case, SameTextAndContainsTextIgnoreCase) {
  EXPECT_TRUE(SameText(u"Driver", u"dRIVER"));
  EXPECT_FALSE(SameText(u"Driver", u"Drivers"));
  EXPECT_TRUE(ContainsText(u"VID_1234&PID_5678", u"pid_5678"));
  EXPECT_FALSE(ContainsText(u"VID_1234", u"PID"));
  EXPECT_EQ(PosText(u"b", u"aAbB"), 3);
  EXPECT_EQ(Pos(u"b", u"aAbB"), 3);
  EXPECT_EQ(Pos(u"x", u"abc"), 0);
}

TEST(Compare, LocaleComparisonIgnoresCaseButNotAccents) {
  EXPECT_EQ(CompareTextLocale(u"InstallData", u"INSTALLDATA"), 0);
  EXPECT_LT(CompareTextLocale(u"apple", u"Banana"), 0);
  EXPECT_GT(CompareTextLocale(u"b", u"A"), 0);
  EXPECT_NE(CompareTextLocale(u"e", u"\u00E9"), 0);
  EXPECT_NE(CompareStrLocale(u"abc", u"ABC"), 0);
}

// The collator that has always ordered texts (the locale's, letter case ignored), opened here as
// the reference for what the library does without it: ASCII texts' keys and comparisons.
class Collation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    UErrorCode status = U_ZERO_ERROR;
    s_collator = ucol_open("en_US", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    ucol_setStrength(s_collator, UCOL_SECONDARY);
  }
  static void TearDownTestSuite() { ucol_close(s_collator); }

  // The collator's key, without its closing zero byte.
  static std::string Key(std::u16string_view text) {
    std::string key(4 * text.size() + 16, '\0');
    const int32_t n = ucol_getSortKey(s_collator, text.data(), static_cast<int32_t>(text.size()),
                                      reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    key.resize(static_cast<size_t>(n) - 1);
    return key;
  }
  static int Order(std::u16string_view a, std::u16string_view b) {
    return ucol_strcoll(s_collator, a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()));
  }
  static int Sign(int n) { return (n > 0) - (n < 0); }

  // Both ways of comparing, and the keys, against the collator.
  static void ExpectAsTheCollator(std::u16string_view a, std::u16string_view b) {
    const int order = Order(a, b);
    EXPECT_EQ(Sign(CompareTextLocale(a, b)), order) << ToUtf8(a) << " / " << ToUtf8(b);
    EXPECT_EQ(Sign(CompareTextLocaleKey(a).compare(CompareTextLocaleKey(b))), order) << ToUtf8(a) << " / " << ToUtf8(b);
  }

  static UCollator* s_collator;
};
UCollator* Collation::s_collator = nullptr;

TEST_F(Collation, EveryAsciiCharacterAndPairHasTheCollatorsKeyAndOrder) {
  for (char16_t a = 0; a < 128; ++a) {
    EXPECT_EQ(CompareTextLocaleKey(std::u16string(1, a)), Key(std::u16string(1, a))) << int(a);
    for (char16_t b = 0; b < 128; ++b) {
      const std::u16string pair{a, b};
      ASSERT_EQ(CompareTextLocaleKey(pair), Key(pair)) << int(a) << " " << int(b);
      // One character against another, inside a name and at its end.
      ExpectAsTheCollator(std::u16string(1, a), std::u16string(1, b));
      ExpectAsTheCollator(u"step" + std::u16string(1, a) + u"1", u"STEP" + std::u16string(1, b) + u"0");
    }
  }
  EXPECT_EQ(CompareTextLocaleKey(u""), Key(u""));
}

TEST_F(Collation, RandomNamesHaveTheCollatorsKeysAndOrder) {
  // Names of printable ASCII in mixed case with punctuation and digits, some with a control
  // character, some with a character beyond ASCII (accents, ligature, full width, soft hyphen, a
  // combining accent, Cyrillic, Han), of every length up to where the collator's key packs its
  // second level differently.
  const std::u16string wide = u"\u00E9\u00C9\u00DF\uFB01\uFF21\u00AD\u0301\u0416\u4E2D\u00E0";
  std::mt19937 random(41);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  auto name = [&] {
    std::u16string text(pick(4) == 0 ? pick(80) : pick(12), u' ');
    for (char16_t& c : text) c = static_cast<char16_t>(u' ' + pick(95));
    if (!text.empty() && pick(4) == 0) text[pick(text.size())] = pick(2) ? u'\t' : u'\x01';
    if (!text.empty() && pick(3) == 0) text[pick(text.size())] = wide[pick(wide.size())];
    return text;
  };
  std::vector<std::u16string> names(20000);
  for (auto& n : names) n = name();
  for (const auto& n : names) ASSERT_EQ(CompareTextLocaleKey(n), Key(n)) << ToUtf8(n);
  for (int i = 0; i < 50000; ++i) ExpectAsTheCollator(names[pick(names.size())], names[pick(names.size())]);
  // Names that begin other names, ASCII or not, and the same names in another case.
  for (int i = 0; i < 20000; ++i) {
    const std::u16string& a = names[pick(names.size())];
    const std::u16string longer = a + names[pick(names.size())].substr(0, 1 + pick(3));
    ExpectAsTheCollator(a, longer);
    ExpectAsTheCollator(longer, a);
    ExpectAsTheCollator(a, UpperCase(a));
    ExpectAsTheCollator(a, a + wide[pick(wide.size())]);
  }
}

TEST(CodePageAscii, TheCodePagesReadWithoutAConverterReadAndWriteEveryAsciiByteAsItself) {
  int found = 0;
  for (int codePage = 0; codePage < 70000; ++codePage) {
    if (!CodePageReadsAsciiAsIs(codePage)) continue;
    ++found;
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(("windows-" + std::to_string(codePage)).c_str(), &status);
    ASSERT_TRUE(U_SUCCESS(status)) << codePage;
    char bytes[128];
    for (int i = 0; i < 128; ++i) bytes[i] = static_cast<char>(i);
    char16_t units[256];
    // All of them in a row, and each alone.
    int32_t n = ucnv_toUChars(conv, units, 256, bytes, 128, &status);
    ASSERT_EQ(n, 128) << codePage;
    for (int i = 0; i < 128; ++i) EXPECT_EQ(units[i], i) << codePage;
    for (int i = 0; i < 128; ++i) {
      ucnv_reset(conv);
      n = ucnv_toUChars(conv, units, 256, bytes + i, 1, &status);
      EXPECT_TRUE(n == 1 && units[0] == i) << codePage << " " << i;
    }
    // And the other way: each ASCII character is written as its own byte.
    for (int i = 0; i < 128; ++i) {
      const char16_t unit = static_cast<char16_t>(i);
      char out[8];
      ucnv_reset(conv);
      n = ucnv_fromUChars(conv, out, sizeof out, &unit, 1, &status);
      EXPECT_TRUE(U_SUCCESS(status) && n == 1 && out[0] == static_cast<char>(i)) << codePage << " " << i;
    }
    ucnv_close(conv);
  }
  EXPECT_EQ(found, 13);
}

TEST(Trim, RemovesBlanksAndControlCharacters) {
  EXPECT_EQ(Trim(u" \t a b \r\n"), u"a b");
  EXPECT_EQ(TrimLeft(u"  a "), u"a ");
  EXPECT_EQ(TrimRight(u"  a "), u"  a");
  EXPECT_EQ(Trim(u"   "), u"");
  EXPECT_EQ(Trim(std::string_view(" x ")), "x");
}

struct IntCase {
  const char16_t* text;
  bool ok;
  int32_t value;
};

class StrToIntCases : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntCases, ParsesOrRaisesTheConversionError) {
  const auto& c = GetParam();
  if (c.ok) {
    EXPECT_EQ(StrToInt(c.text), c.value);
    EXPECT_EQ(StrToIntDef(c.text, -77), c.value);
  } else {
    try {
      StrToInt(c.text);
      FAIL() << "no error for " << ToUtf8(c.text);
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"'" + String(c.text) + u"' is not a valid integer value");
    }
    EXPECT_EQ(StrToIntDef(c.text, -77), -77);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, StrToIntCases,
                         ::testing::Values(IntCase{u"0", true, 0}, IntCase{u"42", true, 42}, IntCase{u"-42", true, -42},
                                           IntCase{u"+7", true, 7}, IntCase{u"  12", true, 12},
                                           IntCase{u"2147483647", true, 2147483647},
                                           IntCase{u"-2147483648", true, INT32_MIN}, IntCase{u"$1F", true, 31},
                                           IntCase{u"0x1f", true, 31}, IntCase{u"0X10", true, 16},
                                           IntCase{u"$FFFFFFFF", true, -1}, IntCase{u"2147483648", false, 0},
                                           IntCase{u"12 ", false, 0}, IntCase{u"", false, 0}, IntCase{u"abc", false, 0},
                                           IntCase{u"1.5", false, 0}, IntCase{u"$", false, 0},
                                           IntCase{u"$100000000", false, 0}, IntCase{u"-", false, 0}));

TEST(Integers, Int64AndTextForms) {
  EXPECT_EQ(StrToInt64(u"9223372036854775807"), INT64_MAX);
  EXPECT_THROW(StrToInt64(u"9223372036854775808"), EConvertError);
  EXPECT_EQ(IntToStr(-123), u"-123");
  EXPECT_EQ(IntToStr(INT64_MIN), u"-9223372036854775808");
  EXPECT_EQ(IntToHex(255, 4), u"00FF");
}

}  // namespace
