#include "platform/rtl/FloatConv.h"

#include <charconv>
#include <cmath>
#include <string>

namespace rtl {

namespace {

// The parts of a float text: sign, integer digits, fraction digits and a decimal exponent.
struct NumberText {
  bool negative = false;
  std::string intDigits;
  std::string fracDigits;
  bool hasExponent = false;
  int exponent = 0;
};

// Accepts "1." and ".5" but rejects a lone sign or separator. Any character left over after the
// trailing blanks, as in "1.5x", makes it return false.
bool ParseNumberText(std::u16string_view text, char16_t separator, NumberText& n) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) n.negative = text[i++] == u'-';
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') n.intDigits.push_back(static_cast<char>(text[i++]));
  if (i < text.size() && text[i] == separator) {
    ++i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') n.fracDigits.push_back(static_cast<char>(text[i++]));
  }
  if (n.intDigits.empty() && n.fracDigits.empty()) return false;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    bool negExp = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negExp = text[i++] == u'-';
    size_t start = i;
    int64_t e = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
      // Stops accumulating once e reaches 100000, so a long run of exponent digits cannot overflow
      // e.
      if (e < 100000) e = e * 10 + (text[i] - u'0');
      ++i;
    }
    if (i == start) return false;
    n.hasExponent = true;
    n.exponent = static_cast<int>(negExp ? -e : e);
  }
  while (i < text.size() && text[i] == u' ') ++i;
  return i == text.size();
}

bool ToDouble(const NumberText& n, double& value) {
  // A missing integer part becomes "0", so ".5" is passed as "0.5". The separator is always
  // written as '.', whatever the settings use.
  std::string ascii = n.intDigits.empty() ? "0" : n.intDigits;
  if (!n.fracDigits.empty()) ascii += "." + n.fracDigits;
  if (n.hasExponent) ascii += "e" + std::to_string(n.exponent);
  double v = 0;
  auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v, std::chars_format::general);
  // Range errors and infinite results are rejected, so "1e400" is reported as not a valid float
  // rather than yielding INF.
  if (r.ec != std::errc() || r.ptr != ascii.data() + ascii.size() || !std::isfinite(v)) return false;
  value = n.negative ? -v : v;
  return true;
}

[[noreturn]] void RaiseNotFloat(std::u16string_view text) {
  throw EConvertError(Format(u"'%s' is not a valid floating point value", {String(text)}));
}

// Unlike INT64_MAX, 2^63 is exactly representable as a double, so it can serve as the exclusive
// upper bound.
constexpr double kInt64Limit = 9223372036854775808.0;  // 2^63

}  // namespace

String FloatToStr(double value, const TFormatSettings& settings) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
  if (value == 0) return u"0";
  char buf[64];
  // Fourteen digits after the point give 15 significant digits.
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  std::string sci(buf, r.ptr);  // [-]d.ddddddddddddddde[+-]xx
  bool negative = sci[0] == '-';
  if (negative) sci.erase(0, 1);
  size_t e = sci.find('e');
  int exponent = std::stoi(sci.substr(e + 1));
  // Keeps the mantissa digits without the point. For example, 1234.5 gives "1.23450000000000e+03",
  // which becomes digits "12345" and exponent 3 after trimming.
  std::string digits = sci.substr(0, 1) + sci.substr(2, e - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // to_chars may round up to 10.000...: the digits then are "1" and the exponent already moved.
  std::string out = negative ? "-" : "";
  String sep(1, settings.DecimalSeparator);
  String text;
  // For example, 1.5e20 prints as "1.5E20" and 0.00001 as "1E-5".
  if (exponent + 1 > 15 || exponent < -4) {
    text = FromUtf8(out + digits.substr(0, 1));
    if (digits.size() > 1) text += sep + FromUtf8(digits.substr(1));
    text += u"E" + IntToStr(exponent);
    return text;
  }
  if (exponent >= 0) {
    size_t intLen = static_cast<size_t>(exponent) + 1;
    // Pads with zeros up to the integer length, so 1e14 (digits "1", intLen 15) prints as
    // "100000000000000".
    if (digits.size() < intLen) digits.append(intLen - digits.size(), '0');
    text = FromUtf8(out + digits.substr(0, intLen));
    if (digits.size() > intLen) text += sep + FromUtf8(digits.substr(intLen));
  } else {
    // For example, 0.00123 has exponent -3, which gives "0", the separator, "00" and then "123".
    text = FromUtf8(out + "0") + sep + FromUtf8(std::string(static_cast<size_t>(-exponent - 1), '0') + digits);
  }
  return text;
}

bool TryStrToFloat(std::u16string_view text, double& value, const TFormatSettings& settings) {
  NumberText n;
  return ParseNumberText(text, settings.DecimalSeparator, n) && ToDouble(n, value);
}

double StrToFloat(std::u16string_view text, const TFormatSettings& settings) {
  double value;
  if (!TryStrToFloat(text, value, settings)) RaiseNotFloat(text);
  return value;
}

bool TryRoundToInt64(double value, int64_t& result) {
  if (!std::isfinite(value)) return false;
  double r = std::nearbyint(value);  // the default rounding mode: halves to even
  // A value of r at 2^63 or above would overflow the cast to int64_t.
  if (r < -kInt64Limit || r >= kInt64Limit) return false;
  result = static_cast<int64_t>(r);
  return true;
}

bool TryFloatToCurr(double value, Currency& result) {
  int64_t units;
  if (!TryRoundToInt64(value * 10000.0, units)) return false;
  result.Value = units;
  return true;
}

String CurrToStr(Currency value, const TFormatSettings& settings) {
  bool negative = value.Value < 0;
  // Negating in unsigned arithmetic keeps the minimum int64 value from overflowing.
  uint64_t magnitude = negative ? uint64_t(0) - static_cast<uint64_t>(value.Value) : static_cast<uint64_t>(value.Value);
  String text = negative ? u"-" : u"";
  text += IntToStr(static_cast<int64_t>(magnitude / 10000));
  uint64_t frac = magnitude % 10000;
  if (frac != 0) {
    // Adding 10000 and dropping the first character pads to four digits. For example, frac 500
    // becomes "0500", is trimmed to "05", and prints as ".05".
    std::string digits = std::to_string(frac + 10000).substr(1);
    while (digits.back() == '0') digits.pop_back();
    text += String(1, settings.DecimalSeparator) + FromUtf8(digits);
  }
  return text;
}

bool TryStrToCurr(std::u16string_view text, Currency& value, const TFormatSettings& settings) {
  NumberText n;
  if (!ParseNumberText(text, settings.DecimalSeparator, n)) return false;
  if (n.hasExponent) {
    double d;
    return ToDouble(n, d) && TryFloatToCurr(d, value);
  }
  // Plain text is converted exactly: the units, then the fifth decimal and beyond for rounding.
  unsigned __int128 units = 0;
  // Negative amounts may reach one more unit, because the minimum currency value has magnitude
  // 2^63.
  const unsigned __int128 limit = static_cast<unsigned __int128>(INT64_MAX) + (n.negative ? 1 : 0);
  // For example, "1.5" becomes "1" plus "5000", giving 15000 units.
  std::string digits = n.intDigits + (n.fracDigits + "0000").substr(0, 4);
  for (char c : digits) {
    units = units * 10 + static_cast<unsigned>(c - '0');
    // Stops long digit strings from overflowing the accumulator. The range check after rounding
    // makes the final decision.
    if (units > limit + 1) return false;
  }
  if (n.fracDigits.size() > 4) {
    char first = n.fracDigits[4];
    bool rest = n.fracDigits.find_first_not_of('0', 5) != std::string::npos;
    // Rounds half to even. For example, "0.00005" stays 0 because the units are even, while
    // "0.00015" rounds up from 1 to 2.
    if (first > '5' || (first == '5' && (rest || (units & 1)))) ++units;
  }
  if (units > limit) return false;
  // Negating in unsigned arithmetic turns 2^63 units into the minimum int64 value.
  value.Value = n.negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(units)) : static_cast<int64_t>(units);
  return true;
}

Currency StrToCurr(std::u16string_view text, const TFormatSettings& settings) {
  Currency value;
  if (!TryStrToCurr(text, value, settings)) RaiseNotFloat(text);
  return value;
}

}  // namespace rtl
