/*
 * Compares GUIDs field by field, parses the registry text form into a GUID, and writes a GUID back
 * as that text in braces. ParseGuid first checks the length and the four dash positions, then
 * reads each hexadecimal group with ReadHex. GuidToString writes the same groups in the same
 * order, in the chosen digit case.
 */
#include "platform/win/Guid.h"

#include <cstring>

namespace win {

bool operator==(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` hexadecimal digits at pos; false on any other character.
bool ReadHex(std::string_view text, size_t pos, int digits, uint64_t& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    int d = HexDigit(text[pos + static_cast<size_t>(i)]);
    if (d < 0) return false;
    value = value * 16 + static_cast<uint64_t>(d);
  }
  return true;
}

}  // namespace

std::optional<GUID> ParseGuid(std::string_view text) {
  // A 38-character braced form is cut to its inner 36 characters; other lengths are left for the
  // check below to reject.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
    return std::nullopt;
  }
  GUID g;
  uint64_t v = 0;
  if (!ReadHex(text, 0, 8, v)) return std::nullopt;
  g.Data1 = static_cast<uint32_t>(v);
  if (!ReadHex(text, 9, 4, v)) return std::nullopt;
  g.Data2 = static_cast<uint16_t>(v);
  if (!ReadHex(text, 14, 4, v)) return std::nullopt;
  g.Data3 = static_cast<uint16_t>(v);
  // The first two bytes of Data4 stand before the fourth dash (19, 21) and the other six after it
  // (24 to 34), each two digits wide.
  const size_t bytePos[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(text, bytePos[i], 2, v)) return std::nullopt;
    g.Data4[i] = static_cast<uint8_t>(v);
  }
  return g;
}

std::string GuidToString(const GUID& g, bool lowerCase) {
  const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string out = "{";
  auto put = [&](uint64_t value, int count) {
    // Writes the most significant digit first: 0x2A with count 2 gives "2A".
    for (int i = count - 1; i >= 0; --i) out += digits[(value >> (4 * i)) & 0xF];
  };
  put(g.Data1, 8);
  out += '-';
  put(g.Data2, 4);
  out += '-';
  put(g.Data3, 4);
  out += '-';
  put(g.Data4[0], 2);
  put(g.Data4[1], 2);
  out += '-';
  for (int i = 2; i < 8; ++i) put(g.Data4[i], 2);
  out += '}';
  return out;
}

}  // namespace win
