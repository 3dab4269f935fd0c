// The GUID record and its registry text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace win {

struct GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};

  friend bool operator==(const GUID& a, const GUID& b);
};

// Parses the text form, with or without braces, digits in either case.
std::optional<GUID> ParseGuid(std::string_view text);
// The text form in braces; lower-case digits as device-interface paths carry them, else upper.
std::string GuidToString(const GUID& guid, bool lowerCase = false);

}  // namespace win
