/*
 * Builds the variants the plain constructors cannot: null, date, text of a chosen text type, and
 * arrays.
 */
#include "platform/rtl/Variants.h"

namespace rtl {

Variant Variant::Null() {
  Variant v;
  v.m_type = varNull;
  return v;
}

Variant Variant::Date(TDateTime value) {
  Variant v(value);
  v.m_type = varDate;
  return v;
}

Variant Variant::Text(const String& value, uint16_t type) {
  Variant v(value);
  v.m_type = type;
  return v;
}

Variant Variant::Array(std::vector<Variant> elements, int32_t low) {
  Variant v;
  v.m_type = varArray | varVariant;
  v.m_low = low;
  v.m_elements = std::move(elements);
  return v;
}

// Compares every field, so integer 1 and boolean true differ, and arrays differ in bounds or any
// element.
bool operator==(const Variant& a, const Variant& b) {
  return a.m_type == b.m_type && a.m_int == b.m_int && a.m_double == b.m_double && a.m_text == b.m_text &&
         a.m_low == b.m_low && a.m_elements == b.m_elements;
}

}  // namespace rtl
