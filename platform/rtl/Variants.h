// The class library's variant, in the small form the configuration storage needs: a type code
// with one value, or a one-dimensional array of variants.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FloatConv.h"
#include "platform/rtl/Strings.h"

namespace rtl {

// Variant type codes.
enum : uint16_t {
  varEmpty = 0,
  varNull = 1,
  varSmallint = 2,
  varInteger = 3,
  varSingle = 4,
  varDouble = 5,
  varCurrency = 6,
  varDate = 7,
  varOleStr = 8,
  varBoolean = 11,
  varVariant = 12,
  varByte = 17,
  varInt64 = 20,
  varString = 256,   // 8-bit text
  varUString = 258,  // the platform's string
  varArray = 0x2000,
};

class Variant {
 public:
  Variant() = default;
  Variant(int32_t v) : m_type(varInteger), m_int(v) {}
  Variant(int16_t v) : m_type(varSmallint), m_int(v) {}
  Variant(uint8_t v) : m_type(varByte), m_int(v) {}
  Variant(int64_t v) : m_type(varInt64), m_int(v) {}
  Variant(float v) : m_type(varSingle), m_double(v) {}
  Variant(double v) : m_type(varDouble), m_double(v) {}
  Variant(Currency v) : m_type(varCurrency), m_int(v.Value) {}
  Variant(bool v) : m_type(varBoolean), m_int(v ? 1 : 0) {}
  Variant(const String& v) : m_type(varOleStr), m_text(v) {}
  Variant(const char16_t* v) : m_type(varOleStr), m_text(v) {}
  Variant(const AnsiString& v) : m_type(varString), m_text(AnsiToString(v)) {}

  static Variant Null();
  static Variant Date(TDateTime value);
  // Text of the given text type (varOleStr, varString or varUString).
  static Variant Text(const String& value, uint16_t type);
  // A one-dimensional array of variants with bounds low .. low + count - 1.
  static Variant Array(std::vector<Variant> elements, int32_t low = 0);

  uint16_t VarType() const { return m_type; }
  bool IsEmpty() const { return m_type == varEmpty; }
  bool IsArray() const { return (m_type & varArray) != 0; }

  // The value by its kind: integers, booleans (1 or 0) and currency units; floats and dates;
  // text of any of the three text types.
  int64_t IntValue() const { return m_int; }
  double FloatValue() const { return m_double; }
  Currency CurrencyValue() const { return Currency{m_int}; }
  bool BoolValue() const { return m_int != 0; }
  const String& TextValue() const { return m_text; }

  int32_t LowBound() const { return m_low; }
  int32_t HighBound() const { return m_low + static_cast<int32_t>(m_elements.size()) - 1; }
  const std::vector<Variant>& Elements() const { return m_elements; }

  friend bool operator==(const Variant& a, const Variant& b);

 private:
  uint16_t m_type = varEmpty;
  int64_t m_int = 0;
  double m_double = 0;
  String m_text;
  int32_t m_low = 0;
  std::vector<Variant> m_elements;
};

}  // namespace rtl

using rtl::Variant;
