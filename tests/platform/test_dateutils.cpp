/*
 * Checks the rtl date and time routines. A date value counts days from an epoch, and the time of
 * day is its fraction. Decoding must undo encoding for every year tried, and text output and
 * parsing follow the format settings in force. Now() reads a clock that a test can set and
 * advance. The fixture resets the global format settings before each test, and ErrorOf turns an
 * EConvertError into its message so that refusals can be compared as text.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateUtils.h"

using namespace rtl;

namespace {

class Dates : public ::testing::Test {
 protected:
  // SetUp runs before each test, so one test's settings cannot leak into the next. The
  // default-constructed settings give the month/day/year, 12-hour output that the expected strings
  // below rely on.
  void SetUp() override { SetFormatSettings(TFormatSettings{}); }
  // Day-first order with '.' as the separator, a 24-hour clock and a decimal comma. The '/' in
  // ShortDateFormat comes out as DateSeparator, as the expected text 07.05.2013 shows.
  static TFormatSettings German() {
    TFormatSettings s;
    s.DateSeparator = u'.';
    s.ShortDateFormat = u"dd/MM/yyyy";
    s.LongTimeFormat = u"HH:mm:ss";
    s.DecimalSeparator = u',';
    return s;
  }
  // Returns the message of the EConvertError that f throws, or the marker text if f returns
  // normally. Any other exception type passes through and fails the test.
  template <typename F>
  static String ErrorOf(F&& f) {
    try {
      f();
    } catch (const EConvertError& e) {
      return e.Message();
    }
    return u"(no error)";
  }
};

TEST_F(Dates, EncodingCountsDaysFromTheEpochAndChecksTheCalendar) {
  // Day 0 is 1899-12-30, so 1900-01-01 is day 2. Noon is exactly half a day.
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(2000, 2, 29), 36585);
  EXPECT_EQ(EncodeDate(1, 1, 1), MinDateTime);
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  // Each triple is refused: February 29 in 2001, and in 1900, which is divisible by 100 but not by
  // 400; year 0 and year 10000; month 13; April 31; and day 0.
  for (auto date : {std::array<uint16_t, 3>{2001, 2, 29},
                    {1900, 2, 29},
                    {0, 1, 1},
                    {10000, 1, 1},
                    {2000, 13, 1},
                    {2000, 4, 31},
                    {2000, 1, 0}})
    EXPECT_EQ(ErrorOf([&] { EncodeDate(date[0], date[1], date[2]); }), u"Invalid argument to date encode");
  // Each field sits exactly one past the top of its range.
  for (auto time : {std::array<uint16_t, 4>{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}})
    EXPECT_EQ(ErrorOf([&] { EncodeTime(time[0], time[1], time[2], time[3]); }), u"Invalid argument to time encode");
}

TEST_F(Dates, DecodingReversesEncodingAlsoBeforeTheEpoch) {
  // Years before the epoch give negative day counts. The time 23:59:58.999 is close to the day's
  // end, so a rounding slip of one millisecond would show up as a wrong second or day.
  for (int year : {1, 1600, 1899, 1900, 1970, 2000, 2038, 9999}) {
    for (int month : {1, 2, 12}) {
      TDateTime value = ComposeDateTime(EncodeDate(year, month, 28), EncodeTime(23, 59, 58, 999));
      uint16_t y, m, d, h, n, s, ms;
      DecodeDateTime(value, y, m, d, h, n, s, ms);
      EXPECT_EQ(std::vector<int>({y, m, d, h, n, s, ms}), std::vector<int>({year, month, 28, 23, 59, 58, 999}))
          << year << "-" << month;
    }
  }
  uint16_t y, m, d;
  // NaN, and 1e9 days (far past year 9999), are refused rather than decoded.
  EXPECT_EQ(ErrorOf([&] { DecodeDate(std::numeric_limits<double>::quiet_NaN(), y, m, d); }),
            u"Invalid date-time value");
  EXPECT_EQ(ErrorOf([&] { DecodeDate(1e9, y, m, d); }), u"Invalid date-time value");
}

TEST_F(Dates, TextFollowsTheRegionalSettings) {
  const TDateTime value = EncodeDate(2013, 5, 7) + EncodeTime(20, 9, 10, 0);
  EXPECT_EQ(DateTimeToStr(value), u"5/7/2013 8:09:10 PM");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2013, 5, 7)), u"5/7/2013");
  // Half past midnight shows hour 12 with AM. A value with no fraction prints as the date alone.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2013, 5, 7) + EncodeTime(0, 30, 0, 0)), u"5/7/2013 12:30:00 AM");
  EXPECT_EQ(DateTimeToStr(value, German()), u"07.05.2013 20:09:10");
  // 0.005 / 86400 days adds five milliseconds, which zzz shows. The quoted 'at' is copied
  // literally.
  EXPECT_EQ(FormatDateTime(u"dddd d MMMM yy 'at' H:mm:ss.zzz", value + 0.005 / 86400),
            u"Tuesday 7 May 13 at 20:09:10.005");
}

TEST_F(Dates, TextReadsBackAndBadTextIsRefused) {
  const TDateTime value = EncodeDate(2013, 5, 7) + EncodeTime(20, 9, 10, 0);
  EXPECT_EQ(StrToDateTime(u"5/7/2013 8:09:10 PM"), value);
  EXPECT_EQ(StrToDateTime(u"07.05.2013 20:09:10", German()), value);
  EXPECT_EQ(StrToDateTime(u"5/7/2013"), EncodeDate(2013, 5, 7));
  // 12:00 AM is midnight, so the value equals the bare date.
  EXPECT_EQ(StrToDateTime(u"5/7/13 12:00 AM"), EncodeDate(2013, 5, 7));
  EXPECT_EQ(StrToDateTime(u"5/7/99"), EncodeDate(1999, 5, 7));
  // Before the epoch the date is negative, so 06:00 moves the value further from zero. The result
  // is the date minus 0.25, not plus.
  EXPECT_EQ(StrToDateTime(u"1/1/1899 06:00"), EncodeDate(1899, 1, 1) - 0.25);
  // In order: empty text, no year, February 30, the wrong separator, hour 25, an unknown AM/PM
  // marker, hour 13 with PM, and trailing text. Each is refused with a message that quotes the
  // input.
  for (const char16_t* bad : {u"", u"5/7", u"2/30/2013", u"5-7-2013", u"5/7/2013 25:00", u"5/7/2013 8:09 XM",
                              u"5/7/2013 13:00 PM", u"5/7/2013x"})
    EXPECT_EQ(ErrorOf([&] { StrToDateTime(bad); }), u"'" + String(bad) + u"' is not a valid date and time")
        << ToUtf8(bad);
}

}  // namespace

TEST(DateNow, ComesFromTheReplaceableClockAndMovesOnWithIt) {
  ScopedManualClock clock;
  clock->SetLocalDateTime(ComposeDateTime(EncodeDate(2024, 2, 29), EncodeTime(23, 59, 58, 0)));
  uint16_t y, mo, d, h, mi, s, ms;
  DecodeDateTime(Now(), y, mo, d, h, mi, s, ms);
  EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({2024, 2, 29, 23, 59, 58}));
  // Advance(3000) moves the clock by 3000 ms, so 23:59:58 on the leap day becomes 00:00:01 on
  // March 1.
  clock->Advance(3000);  // across midnight
  DecodeDateTime(Now(), y, mo, d, h, mi, s, ms);
  EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({2024, 3, 1, 0, 0, 1}));
}
