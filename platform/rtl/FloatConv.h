// The run-time library's float and currency conversions: text in the user's regional settings,
// on std::to_chars/from_chars so that the host's C locale never takes part.
#pragma once

#include <cstdint>

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

// A fixed-point amount in units of 1/10000, as the class library's currency type.
struct Currency {
  int64_t Value = 0;  // the amount times 10000

  static constexpr Currency FromUnits(int64_t units) { return Currency{units}; }
  friend bool operator==(Currency a, Currency b) { return a.Value == b.Value; }
  double ToDouble() const { return static_cast<double>(Value) / 10000.0; }
};

// The general form with 15 significant digits: plain notation while at most 15 digits stand
// before the separator and the magnitude is at least 0.0001, else "1.5E20" / "1E-5";
// "NAN", "INF", "-INF" for the values that are no numbers.
String FloatToStr(double value, const TFormatSettings& settings = FormatSettings());
// Blanks, sign, digits with the settings' decimal separator, an optional exponent, blanks.
// Raises EConvertError "'%s' is not a valid floating point value" (also for out-of-range values).
double StrToFloat(std::u16string_view text, const TFormatSettings& settings = FormatSettings());
bool TryStrToFloat(std::u16string_view text, double& value, const TFormatSettings& settings = FormatSettings());

// Up to four decimals, no thousands separators, no currency symbol.
String CurrToStr(Currency value, const TFormatSettings& settings = FormatSettings());
// The float text form, rounded to four decimals (halves to even); "'%s' is not a valid floating
// point value" for other text and for amounts outside the currency range.
Currency StrToCurr(std::u16string_view text, const TFormatSettings& settings = FormatSettings());
bool TryStrToCurr(std::u16string_view text, Currency& value, const TFormatSettings& settings = FormatSettings());
// False for NaN, infinities and amounts outside the currency range.
bool TryFloatToCurr(double value, Currency& result);

// Rounds to the nearest integer, halves to the even neighbour; false for NaN, infinities and
// results outside the 64-bit range.
bool TryRoundToInt64(double value, int64_t& result);

}  // namespace rtl

using rtl::Currency;
