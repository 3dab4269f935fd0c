// The run-time library's date-time values: days since 30 December 1899 with the time of day as
// the fraction; encoding, decoding, and the text forms of the user's regional settings.
#pragma once

#include <cstdint>

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

using TDateTime = double;

// 0001-01-01 and the last moment of 9999-12-31: the range every routine here accepts.
constexpr TDateTime MinDateTime = -693593.0;
constexpr TDateTime MaxDateTime = 2958465.99999999;

// Raise EConvertError "Invalid argument to date encode" / "Invalid argument to time encode".
TDateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day);
TDateTime EncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t msec);
bool TryEncodeDate(uint16_t year, uint16_t month, uint16_t day, TDateTime& value);
bool TryEncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t msec, TDateTime& value);
// The date plus the time of day; before 30 December 1899 the time is counted away from zero,
// so that the fraction is always the time of day.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

// The local date and time now, from the current clock (which tests replace).
TDateTime Now();

// True for a finite value inside [MinDateTime, MaxDateTime].
bool IsValidDateTime(TDateTime value);
// Raise EConvertError "Invalid date-time value" for a value outside that range (NaN included).
void DecodeDate(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day);
void DecodeTime(TDateTime value, uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& msec);
void DecodeDateTime(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& hour, uint16_t& minute,
                    uint16_t& second, uint16_t& msec);

// Formats by a pattern of the regional settings' kind: d dd ddd dddd, M MM MMM MMMM, yy yyyy,
// h hh (12-hour when the pattern has AMPM, AM/PM or tt), H HH, m mm (n nn), s ss, z zzz,
// AMPM / AM/PM / tt, "/" and ":" as the settings' separators, quoted text as it stands.
String FormatDateTime(std::u16string_view pattern, TDateTime value, const TFormatSettings& settings = FormatSettings());

// The short date, then a blank and the long time unless the time is exactly midnight.
String DateTimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());

// Reads a date in the order of the short date pattern (day, month and year numbers separated by
// the date separator; a two-digit year lies in 1950-2049), optionally followed by a time
// (hours[:minutes[:seconds[.milliseconds]]] with the time separator, and the AM or PM text).
// Raises EConvertError "'%s' is not a valid date and time".
TDateTime StrToDateTime(std::u16string_view text, const TFormatSettings& settings = FormatSettings());
bool TryStrToDateTime(std::u16string_view text, TDateTime& value, const TFormatSettings& settings = FormatSettings());

}  // namespace rtl
