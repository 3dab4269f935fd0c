#include "tools/Vidpidtools.h"

bool operator==(const HARDWARE_ID& a, const HARDWARE_ID& b) {
  return a.busType == b.busType && a.vid == b.vid && a.pid == b.pid && a.subsys == b.subsys && a.mi == b.mi;
}

int hexPieceToInt(std::u16string_view piece) {
  return rtl::StrToIntDef(u"0x" + String(piece), 0);
}

namespace {

// The characters from a 0-based position, as many as the text still has.
std::u16string_view Piece(std::u16string_view text, size_t from, size_t count) {
  return from >= text.size() ? std::u16string_view() : text.substr(from, count);
}

// The position of the first marker present, or npos.
size_t FindMarker(const String& text, std::u16string_view marker, std::u16string_view fallback = {}) {
  size_t p = text.find(marker);
  if (p == String::npos && !fallback.empty()) p = text.find(fallback);
  return p;
}

}  // namespace

HARDWARE_ID parseHardwareId(String text) {
  HARDWARE_ID result;
  const String upper = rtl::UpperCase(text);
  if (upper.find(u"USB") != String::npos) {
    result.busType = 1;
    result.id = u"USB\\";
  } else if (upper.find(u"PCI") != String::npos) {
    result.busType = 0;
    result.id = u"PCI\\";
  }
  // Each part: marker length, how many characters go to the text, where the number starts and
  // how many digits it has.
  struct Part {
    std::u16string_view marker, fallback;
    size_t textLength, digitsFrom, digits;
    const char16_t* separator;
    int HARDWARE_ID::*field;
  };
  static constexpr Part kParts[] = {
      {u"VID_", u"VEN_", 8, 4, 4, u"", &HARDWARE_ID::vid},
      {u"PID_", u"DEV_", 8, 4, 4, u"&", &HARDWARE_ID::pid},
      {u"SUBSYS_", {}, 15, 7, 8, u"&", &HARDWARE_ID::subsys},
      {u"MI_", {}, 5, 3, 2, u"&", &HARDWARE_ID::mi},
  };
  for (const auto& part : kParts) {
    size_t p = FindMarker(upper, part.marker, part.fallback);
    if (p == String::npos) continue;
    result.id += part.separator;
    result.id += Piece(upper, p, part.textLength);
    result.*part.field = hexPieceToInt(Piece(upper, p + part.digitsFrom, part.digits));
  }
  return result;
}
