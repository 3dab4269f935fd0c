/*
 * Checks conversions between numbers and text: doubles printed with 15 significant digits and
 * parsed with a quoted error message, currency held as ten-thousandths with half-to-even rounding,
 * and range-checked rounding. Comma() builds settings with a comma decimal separator for the cases
 * that pass one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/FloatConv.h"

using namespace rtl;

namespace {

class FloatText : public ::testing::Test {
 protected:
  // Each test starts from default settings, so a separator set elsewhere cannot change the
  // expected texts.
  void SetUp() override { SetFormatSettings(TFormatSettings{}); }
  static TFormatSettings Comma() {
    TFormatSettings s;
    s.DecimalSeparator = u',';
    return s;
  }
};

// Values are rounded to 15 significant digits first, so 0.1 + 0.2 prints 0.3 and 9.999999999999999
// prints 10. A 16-digit integer or a value below 0.0001 switches to the E form.
TEST_F(FloatText, GeneralFormWithFifteenDigits) {
  struct {
    double value;
    const char16_t* text;
  } cases[] = {{0, u"0"},
               {1, u"1"},
               {0.5, u"0.5"},
               {-2.25, u"-2.25"},
               {0.1 + 0.2, u"0.3"},
               {1.0 / 3, u"0.333333333333333"},
               {123456789012345.0, u"123456789012345"},
               {1234567890123456.0, u"1.23456789012346E15"},
               {1e20, u"1E20"},
               {-1.5e300, u"-1.5E300"},
               {0.0001, u"0.0001"},
               {0.00001, u"1E-5"},
               {0.000123, u"0.000123"},
               {9.999999999999999, u"10"},
               {std::numeric_limits<double>::quiet_NaN(), u"NAN"},
               {std::numeric_limits<double>::infinity(), u"INF"},
               {-std::numeric_limits<double>::infinity(), u"-INF"}};
  for (auto c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
  EXPECT_EQ(FloatToStr(1.5, Comma()), u"1,5");
  EXPECT_EQ(FloatToStr(2e-7, Comma()), u"2E-7");
}

TEST_F(FloatText, ParsingFollowsTheSeparatorAndReportsBadText) {
  struct {
    const char16_t* text;
    double value;
  } good[] = {{u"1.5", 1.5},
              {u" 1.5 ", 1.5},
              {u"-1e3", -1000},
              {u".5", 0.5},
              {u"5.", 5},
              {u"+2E-2", 0.02},
              {u"1.23456789012346E15", 1234567890123460.0}};
  for (auto c : good) EXPECT_EQ(StrToFloat(c.text), c.value) << ToUtf8(c.text);
  // NAN is refused although FloatToStr prints it; 1e400 overflows a double.
  for (const char16_t* bad : {u"", u"abc", u"1,5", u"1e", u"1e400", u"--1", u".", u"1.5x", u"NAN"}) {
    try {
      StrToFloat(bad);
      ADD_FAILURE() << ToUtf8(bad);
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"'" + String(bad) + u"' is not a valid floating point value");
    }
  }
  EXPECT_EQ(StrToFloat(u"1,5", Comma()), 1.5);
  double v = 7;
  // On failure the output keeps its value.
  EXPECT_FALSE(TryStrToFloat(u"1.5", v, Comma()));
  EXPECT_EQ(v, 7);
}

TEST_F(FloatText, CurrencyTextIsExactToFourDecimals) {
  EXPECT_EQ(CurrToStr(Currency{15000}), u"1.5");
  EXPECT_EQ(CurrToStr(Currency{20000}), u"2");
  EXPECT_EQ(CurrToStr(Currency{-1}), u"-0.0001");
  EXPECT_EQ(CurrToStr(Currency{INT64_MIN}), u"-922337203685477.5808");
  EXPECT_EQ(CurrToStr(Currency{12345}, Comma()), u"1,2345");

  // Past four decimals, a half goes to the even unit: 1.23455 is 12345.5 units and becomes 12346,
  // 1.23465 is 12346.5 and stays 12346, and 1.234651 passes the half and becomes 12347.
  struct {
    const char16_t* text;
    int64_t units;
  } cases[] = {{u"1.5", 15000},
               {u"1.23455", 12346},
               {u"1.23465", 12346},
               {u"1.234651", 12347},
               {u"-1.23455", -12346},
               {u"1e2", 1000000},
               {u" 7 ", 70000},
               {u"922337203685477.5807", INT64_MAX},
               {u"-922337203685477.5808", INT64_MIN}};
  for (auto c : cases) EXPECT_EQ(StrToCurr(c.text).Value, c.units) << ToUtf8(c.text);
  // The first text is one unit past the largest Currency.
  for (const char16_t* bad : {u"922337203685477.5808", u"1e20", u"x", u""}) {
    try {
      StrToCurr(bad);
      ADD_FAILURE() << ToUtf8(bad);
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"'" + String(bad) + u"' is not a valid floating point value");
    }
  }
}

TEST_F(FloatText, RoundingChecksItsRange) {
  int64_t r = 0;
  // Halves go to the even neighbour: 2.5 to 2, and -3.5 to -4.
  EXPECT_TRUE(TryRoundToInt64(2.5, r));
  EXPECT_EQ(r, 2);
  EXPECT_TRUE(TryRoundToInt64(-3.5, r));
  EXPECT_EQ(r, -4);
  EXPECT_FALSE(TryRoundToInt64(std::numeric_limits<double>::quiet_NaN(), r));
  // 9.3e18 exceeds INT64_MAX (about 9.22e18), while -2^63 is exactly INT64_MIN.
  EXPECT_FALSE(TryRoundToInt64(9.3e18, r));
  EXPECT_TRUE(TryRoundToInt64(-9223372036854775808.0, r));
  EXPECT_EQ(r, INT64_MIN);
  Currency c;
  // 1e15 needs 1e19 ten-thousandths, which is beyond int64.
  EXPECT_FALSE(TryFloatToCurr(1e15, c));
  EXPECT_TRUE(TryFloatToCurr(1.00005, c));
}

}  // namespace
