/*
 * Converts between TDateTime values and calendar fields, and formats and parses them with
 * TFormatSettings. Encoding and decoding go through day counts from 1970-01-01, worked out in
 * 400-year eras and shifted by kEpochDays. Split is where each decode starts: it checks that the
 * value is valid, then separates the whole day from the time of day, rounded to milliseconds.
 * FormatDateTime walks the pattern in runs of equal characters. TryStrToDateTime reads the numbers
 * in the order the short date pattern gives, then an optional time and AM/PM text.
 */
#include "platform/rtl/DateUtils.h"

#include <charconv>
#include <cmath>

#include "platform/rtl/Clock.h"

namespace rtl {

namespace {

constexpr int64_t kMSecsPerDay = 86400000;

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Callers check first that month is 1 to 12, because the table is indexed by month - 1.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counts years from March, so that a leap day falls at the end of its year.
  y -= m <= 2;
  // Floors for negative years: year -1 falls in era -1, not era 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from 1 March: 1 April gives (153 + 2) / 5 = 31.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 (y 1969, era 4, yoe 369, doy 306) this gives 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // A January or February date belongs to the next calendar year, since years here begin in March.
  year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

// -25569, since 1899 comes before 1970: TDateTime day n is day n + kEpochDays counted from
// 1970-01-01.
const int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

// Splits a valid value into its day number and the milliseconds of its time of day.
void Split(TDateTime value, int64_t& days, int64_t& msec) {
  if (!IsValidDateTime(value)) throw EConvertError(u"Invalid date-time value");
  double whole = std::trunc(value);
  days = static_cast<int64_t>(whole);
  // The fraction is taken away from zero: -1.25 gives day -1 and 21600000 ms, which is 06:00.
  msec = std::llround(std::fabs(value - whole) * kMSecsPerDay);
  if (msec >= kMSecsPerDay) {  // rounded up to the next midnight
    msec = 0;
    days += value < 0 ? -1 : 1;
  }
}

const char16_t* const kShortDays[7] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
const char16_t* const kLongDays[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                      u"Thursday", u"Friday", u"Saturday"};
const char16_t* const kShortMonths[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                          u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
const char16_t* const kLongMonths[12] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                         u"July",    u"August",   u"September", u"October", u"November", u"December"};

String Padded(int value, int width) {
  String digits = IntToStr(value);
  // Pads with leading zeros only: Padded(7, 2) gives 07, and a wider number stays whole.
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), u'0');
  return digits;
}

bool StartsWithText(std::u16string_view text, size_t at, std::u16string_view what) {
  // Compares with SameText. An empty what never matches, so an empty AM string is never found.
  return !what.empty() && text.size() - at >= what.size() && SameText(text.substr(at, what.size()), what);
}

bool HasAmPm(std::u16string_view pattern) {
  return PosText(u"AMPM", pattern) > 0 || PosText(u"AM/PM", pattern) > 0 || PosText(u"tt", pattern) > 0;
}

// Reads an unsigned decimal number of at most maxDigits digits at pos.
bool ReadNumber(std::u16string_view text, size_t& pos, int& value, size_t& digits, size_t maxDigits = 4) {
  size_t start = pos;
  int64_t v = 0;
  // Stops at maxDigits: 2024 read with maxDigits 2 gives 20 and leaves pos at 24.
  while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9' && pos - start < maxDigits) {
    v = v * 10 + (text[pos] - u'0');
    ++pos;
  }
  digits = pos - start;
  value = static_cast<int>(v);
  return digits > 0;
}

void SkipBlanks(std::u16string_view text, size_t& pos) {
  while (pos < text.size() && text[pos] == u' ') ++pos;
}

}  // namespace

bool TryEncodeDate(uint16_t year, uint16_t month, uint16_t day, TDateTime& value) {
  // month is checked before DaysInMonth is called, so the table index stays in range.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  value = static_cast<double>(DaysFromCivil(year, month, day) - kEpochDays);
  return true;
}

bool TryEncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t msec, TDateTime& value) {
  if (hour >= 24 || minute >= 60 || second >= 60 || msec >= 1000) return false;
  // 12:00:00.000 gives 43200000 / 86400000 = 0.5.
  value = static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + msec) / kMSecsPerDay;
  return true;
}

TDateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day) {
  TDateTime value;
  if (!TryEncodeDate(year, month, day, value)) throw EConvertError(u"Invalid argument to date encode");
  return value;
}

TDateTime EncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t msec) {
  TDateTime value;
  if (!TryEncodeTime(hour, minute, second, msec, value)) throw EConvertError(u"Invalid argument to time encode");
  return value;
}

TDateTime Now() {
  return CurrentClock().LocalDateTime();
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
  // Date -2 (1899-12-28) with 06:00 (0.25) gives -2.25, whose fraction Split reads as 06:00.
  return date < 0 ? date - time : date + time;
}

bool IsValidDateTime(TDateTime value) {
  // The lower bound leaves room for a time of day on the first day, counted away from zero.
  return std::isfinite(value) && value >= MinDateTime - 0.99999999 && value <= MaxDateTime;
}

void DecodeDate(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day) {
  int64_t days, msec;
  Split(value, days, msec);
  int y, m, d;
  CivilFromDays(days + kEpochDays, y, m, d);
  year = static_cast<uint16_t>(y);
  month = static_cast<uint16_t>(m);
  day = static_cast<uint16_t>(d);
}

void DecodeTime(TDateTime value, uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& msec) {
  int64_t days, ms;
  Split(value, days, ms);
  msec = static_cast<uint16_t>(ms % 1000);
  second = static_cast<uint16_t>(ms / 1000 % 60);
  minute = static_cast<uint16_t>(ms / 60000 % 60);
  hour = static_cast<uint16_t>(ms / 3600000);
}

void DecodeDateTime(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& hour, uint16_t& minute,
                    uint16_t& second, uint16_t& msec) {
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
}

String FormatDateTime(std::u16string_view pattern, TDateTime value, const TFormatSettings& settings) {
  uint16_t year, month, day, hour, minute, second, msec;
  DecodeDateTime(value, year, month, day, hour, minute, second, msec);
  int64_t days, ms;
  Split(value, days, ms);
  // Adding 7 keeps a negative remainder in range: day -1 (1969-12-31) gives (-1 + 7 + 4) % 7 = 3,
  // Wednesday in kShortDays.
  const int weekday = static_cast<int>(((days + kEpochDays) % 7 + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  const bool twelveHour = HasAmPm(pattern);
  String out;
  size_t i = 0;
  while (i < pattern.size()) {
    char16_t c = pattern[i];
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    auto emitAmPm = [&](size_t length, const String& am, const String& pm) {
      out += hour < 12 ? am : pm;
      i += length;
    };
    // Quoted text is copied without its quotes, and an unclosed quote takes the rest of the
    // pattern.
    if (c == u'\'' || c == u'"') {
      size_t end = pattern.find(c, i + 1);
      if (end == std::u16string_view::npos) end = pattern.size();
      out += pattern.substr(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    // Checked before the letter switch, so that the M in AMPM is not read as a month.
    if (StartsWithText(pattern, i, u"AMPM")) {
      emitAmPm(4, settings.TimeAMString, settings.TimePMString);
      continue;
    }
    if (StartsWithText(pattern, i, u"AM/PM")) {
      // AM/PM always writes the fixed AM and PM, not the settings' strings.
      emitAmPm(5, u"AM", u"PM");
      continue;
    }
    // A single t is not an AM/PM marker, so the default case copies it as it stands.
    if (c == u't' && run >= 2) {
      emitAmPm(run, settings.TimeAMString, settings.TimePMString);
      continue;
    }
    switch (c) {
      case u'd':
        // d and dd give the day number, ddd the short day name, and four or more d the long name.
        if (run == 1 || run == 2)
          out += Padded(day, static_cast<int>(run));
        else
          out += run == 3 ? kShortDays[weekday] : kLongDays[weekday];
        break;
      case u'M':
        if (run == 1 || run == 2)
          out += Padded(month, static_cast<int>(run));
        else
          out += run == 3 ? kShortMonths[month - 1] : kLongMonths[month - 1];
        break;
      // One or two y give the last two digits (2026 gives 26); three or more give four digits.
      case u'y': out += run <= 2 ? Padded(year % 100, 2) : Padded(year, 4); break;
      case u'h': {
        // In 12-hour form hour 0 reads as 12 and hour 13 as 1.
        int h = twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
        out += Padded(h, run >= 2 ? 2 : 1);
        break;
      }
      case u'H': out += Padded(hour, run >= 2 ? 2 : 1); break;
      case u'm':
      case u'n': out += Padded(minute, run >= 2 ? 2 : 1); break;
      case u's': out += Padded(second, run >= 2 ? 2 : 1); break;
      // z and zz give at least one digit, zzz or more at least three: 5 ms prints as 5 or 005.
      case u'z': out += Padded(msec, run >= 3 ? 3 : 1); break;
      case u'/': out.append(run, settings.DateSeparator); break;
      case u':': out.append(run, settings.TimeSeparator); break;
      default: out.append(run, c); break;
    }
    i += run;
  }
  return out;
}

String DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
  String text = FormatDateTime(settings.ShortDateFormat, value, settings);
  int64_t days, ms;
  Split(value, days, ms);
  // The test uses the rounded ms, so a value within half a millisecond of midnight prints no time.
  if (ms != 0) text += u" " + FormatDateTime(settings.LongTimeFormat, value, settings);
  return text;
}

bool TryStrToDateTime(std::u16string_view text, TDateTime& value, const TFormatSettings& settings) {
  // The order of day, month and year is that of their first letters in the short date pattern.
  char order[3];
  int found = 0;
  for (char16_t c : settings.ShortDateFormat) {
    // Keeps the first occurrence of each letter: dd/MM/yyyy gives d, M, y.
    char letter = c == u'd' ? 'd' : c == u'M' ? 'M' : c == u'y' ? 'y' : 0;
    if (!letter) continue;
    bool seen = false;
    for (int k = 0; k < found; ++k) seen |= order[k] == letter;
    if (!seen && found < 3) order[found++] = letter;
  }
  // A pattern that lacks any of the three letters falls back to month, day, year.
  if (found != 3) {
    order[0] = 'M';
    order[1] = 'd';
    order[2] = 'y';
  }
  size_t pos = 0;
  SkipBlanks(text, pos);
  int numbers[3];
  size_t yearDigits = 0;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      // Each separator must be the date separator exactly, with no blanks beside it.
      if (pos >= text.size() || text[pos] != settings.DateSeparator) return false;
      ++pos;
    }
    size_t digits;
    if (!ReadNumber(text, pos, numbers[k], digits)) return false;
    if (order[k] == 'y') yearDigits = digits;
  }
  int year = 0, month = 0, day = 0;
  for (int k = 0; k < 3; ++k) {
    if (order[k] == 'y')
      year = numbers[k];
    else if (order[k] == 'M')
      month = numbers[k];
    else
      day = numbers[k];
  }
  // Up to two digits: 49 gives 2049 and 50 gives 1950, while 0049 stays year 49.
  if (yearDigits <= 2) year += year < 50 ? 2000 : 1900;
  TDateTime date;
  if (!TryEncodeDate(static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day), date))
    return false;
  SkipBlanks(text, pos);
  TDateTime time = 0;
  if (pos < text.size()) {
    int part[4] = {0, 0, 0, 0};
    size_t digits;
    if (!ReadNumber(text, pos, part[0], digits, 2)) return false;
    // Reads up to hours, minutes and seconds, each of at most two digits. Milliseconds are read
    // only after the seconds.
    for (int k = 1; k < 3 && pos < text.size() && text[pos] == settings.TimeSeparator; ++k) {
      ++pos;
      if (!ReadNumber(text, pos, part[k], digits, 2)) return false;
      if (k == 2 && pos < text.size() && text[pos] == settings.DecimalSeparator) {
        ++pos;
        if (!ReadNumber(text, pos, part[3], digits, 3)) return false;
      }
    }
    SkipBlanks(text, pos);
    int hour = part[0];
    auto suffix = [&](const String& word) {
      if (!StartsWithText(text, pos, word)) return false;
      pos += word.size();
      return true;
    };
    // The settings' text is tried before the literal one: 12 AM gives 0, 12 PM gives 12, 1 PM
    // gives 13.
    if (suffix(settings.TimeAMString) || suffix(u"AM")) {
      if (hour < 1 || hour > 12) return false;
      hour %= 12;
    } else if (suffix(settings.TimePMString) || suffix(u"PM")) {
      if (hour < 1 || hour > 12) return false;
      hour = hour % 12 + 12;
    }
    SkipBlanks(text, pos);
    // Anything left after the time and its suffix rejects the whole text.
    if (pos != text.size()) return false;
    if (!TryEncodeTime(static_cast<uint16_t>(hour), static_cast<uint16_t>(part[1]), static_cast<uint16_t>(part[2]),
                       static_cast<uint16_t>(part[3]), time))
      return false;
  }
  value = ComposeDateTime(date, time);
  return true;
}

TDateTime StrToDateTime(std::u16string_view text, const TFormatSettings& settings) {
  TDateTime value;
  if (!TryStrToDateTime(text, value, settings))
    throw EConvertError(Format(u"'%s' is not a valid date and time", {String(text)}));
  return value;
}

}  // namespace rtl
