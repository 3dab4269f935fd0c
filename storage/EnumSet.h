// A set of members of a small enumeration, as the class library's set types
// (storage options, storage states, back-end options).
#pragma once

#include <cstdint>
#include <initializer_list>

template <typename E>
class EnumSet {
 public:
  constexpr EnumSet() = default;
  constexpr EnumSet(std::initializer_list<E> members) {
    for (E m : members) Include(m);
  }
  constexpr bool Contains(E m) const { return (m_bits & Bit(m)) != 0; }
  constexpr bool Empty() const { return m_bits == 0; }
  constexpr void Include(E m) { m_bits |= Bit(m); }
  constexpr void Exclude(E m) { m_bits &= ~Bit(m); }
  friend constexpr bool operator==(EnumSet, EnumSet) = default;

 private:
  static constexpr uint32_t Bit(E m) { return uint32_t(1) << static_cast<unsigned>(m); }
  uint32_t m_bits = 0;
};
