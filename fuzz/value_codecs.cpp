// The value text codecs on any text, each with its round trip: hex byte texts (laid out in lines
// and compact), ISO date-time texts, float and currency texts and regional date-time texts in
// three regional settings. The input's first byte chooses the settings, the rest is the text.
#include <cmath>
#include <exception>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FloatConv.h"
#include "platform/rtl/Strings.h"
#include "storage/rsUtils.h"

namespace {

// The choice is taken modulo 3: 0 keeps the defaults, 1 gives the German settings and 2 the
// year-first ones. For example, a first byte of 4 gives 4 % 3 = 1 and a comma as decimal
// separator.
rtl::TFormatSettings Settings(uint8_t choice) {
  rtl::TFormatSettings s;  // United States
  if (choice % 3 == 1) {   // Germany
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'.';
    s.DateSeparator = u'.';
    s.ShortDateFormat = u"dd.MM.yyyy";
    s.LongTimeFormat = u"HH:mm:ss";
    s.CurrencyString = u"€";
    s.CurrencyFormat = 3;
    s.NegCurrFormat = 8;
  } else if (choice % 3 == 2) {  // year first, two-digit years, no currency decimals
    s.DateSeparator = u'-';
    s.TimeSeparator = u'.';
    s.ShortDateFormat = u"yy-M-d";
    s.LongTimeFormat = u"H.mm.ss";
    s.CurrencyDecimals = 0;
  }
  return s;
}

void HexRoundTrip(const std::string& bytes) {
  const auto* raw = reinterpret_cast<const uint8_t*>(bytes.data());
  THexTextSettings lines;
  // The line layout starts at a column taken from the size, so 85 bytes start at column 5, and
  // different inputs exercise line breaks at different places.
  lines.StartColumn = static_cast<int32_t>(bytes.size() % 80);
  THexTextSettings compact;
  compact.Compact = true;
  for (const THexTextSettings* layout : {&lines, &compact}) {
    const AnsiString hex = BytesToHexText(raw, static_cast<int32_t>(bytes.size()), *layout);
    const std::string back = HexTextToBytes(hex.data(), static_cast<int32_t>(hex.size()));
    FUZZ_CHECK(back == bytes, fuzz::Printable(bytes) + " -> " + hex);
  }
}

// A text that is rejected, whether by a false return or by EConvertError, is skipped. An accepted
// one is written, read back and written again, and the two texts must match.
void IsoRoundTrip(const String& text) {
  rtl::TDateTime value = 0;
  try {
    if (!IsoTextToDateTime(text, value)) return;
  } catch (const rtl::EConvertError&) {
    return;
  }
  const String written = DateTimeToIsoText(value);
  rtl::TDateTime again = 0;
  FUZZ_CHECK(IsoTextToDateTime(written, again), rtl::ToUtf8(written));
  FUZZ_CHECK(DateTimeToIsoText(again) == written, rtl::ToUtf8(text) + " -> " + rtl::ToUtf8(written));
}

// The texts are compared after one write, and the values within a relative 1e-14. For a value of
// 100, the value read back may differ by at most 1e-12, and a NaN must read back as NaN.
void FloatRoundTrip(const String& text, const rtl::TFormatSettings& settings) {
  double value = 0;
  if (!rtl::TryStrToFloat(text, value, settings)) return;
  const String written = rtl::FloatToStr(value, settings);
  double again = 0;
  FUZZ_CHECK(rtl::TryStrToFloat(written, again, settings), rtl::ToUtf8(text) + " -> " + rtl::ToUtf8(written));
  FUZZ_CHECK(rtl::FloatToStr(again, settings) == written, rtl::ToUtf8(text) + " -> " + rtl::ToUtf8(written));
  // Within the value's fifteen significant digits.
  FUZZ_CHECK(
      std::isnan(value) ? std::isnan(again) : (value == again || std::fabs(value - again) <= std::fabs(value) * 1e-14),
      rtl::ToUtf8(text) + " -> " + rtl::ToUtf8(written));
}

// Here the values must be equal exactly, so the written text must carry the whole value, including
// in the settings with no currency decimals.
void CurrencyRoundTrip(const String& text, const rtl::TFormatSettings& settings) {
  rtl::Currency value{};
  if (!rtl::TryStrToCurr(text, value, settings)) return;
  const String written = rtl::CurrToStr(value, settings);
  rtl::Currency again{};
  FUZZ_CHECK(rtl::TryStrToCurr(written, again, settings), rtl::ToUtf8(text) + " -> " + rtl::ToUtf8(written));
  FUZZ_CHECK(again == value, rtl::ToUtf8(text) + " -> " + rtl::ToUtf8(written));
}

// Only the written texts are compared, not the values, so a date text that loses part of the
// parsed value still passes if it rewrites identically.
void DateRoundTrip(const String& text, const rtl::TFormatSettings& settings) {
  rtl::TDateTime value = 0;
  if (!rtl::TryStrToDateTime(text, value, settings)) return;
  const String written = rtl::DateTimeToStr(value, settings);
  rtl::TDateTime again = 0;
  FUZZ_CHECK(rtl::TryStrToDateTime(written, again, settings), rtl::ToUtf8(text) + " -> " + rtl::ToUtf8(written));
  FUZZ_CHECK(rtl::DateTimeToStr(again, settings) == written, rtl::ToUtf8(text) + " -> " + rtl::ToUtf8(written));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An empty input has no byte to choose the settings and is skipped.
  if (size == 0) return 0;
  const rtl::TFormatSettings settings = Settings(data[0]);
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const String text = rtl::FromUtf8(bytes);

  HexRoundTrip(bytes);
  // The raw bytes decoded as hex through the byte overload must give what the UTF-16 overload
  // gives on the same text decoded from UTF-8.
  const std::string fromHex = HexTextToBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
  FUZZ_CHECK(fromHex == HexTextToBytes(text.data(), static_cast<int32_t>(text.size())), fuzz::Printable(bytes));
  // The decoded bytes are round-tripped too, so the encoder also sees the arbitrary byte values
  // that hex text decodes to.
  HexRoundTrip(fromHex);

  // The results are not used; the calls only run the classifier on any text in both character
  // widths, which must not crash.
  ClassifyNumberText(text.data(), static_cast<int32_t>(text.size()));
  ClassifyNumberText(bytes.data(), static_cast<int32_t>(bytes.size()));
  IsoRoundTrip(text);
  rtl::TDateTime outside = 0;
  // An out-of-calendar text that is accepted must be written, read back and written again to the
  // same text.
  if (TryOutOfCalendarText(text, outside, settings)) {
    const String written = OutOfCalendarText(outside, settings);
    rtl::TDateTime again = 0;
    FUZZ_CHECK(TryOutOfCalendarText(written, again, settings), rtl::ToUtf8(written));
    FUZZ_CHECK(OutOfCalendarText(again, settings) == written, rtl::ToUtf8(written));
  }
  FloatRoundTrip(text, settings);
  CurrencyRoundTrip(text, settings);
  DateRoundTrip(text, settings);
  return 0;
}
