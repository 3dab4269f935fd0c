// A method closure as the class library has it: an object and one of its methods, called
// together. Two closures are equal when they hold the same object and the same method, so a
// handler registered with one closure can be removed with another made the same way.
#pragma once

#include <array>
#include <cstring>
#include <typeindex>
#include <typeinfo>

namespace rtl {

template <class... Args>
class TMethodClosure {
 public:
  TMethodClosure() = default;

  template <class T>
  TMethodClosure(T* object, void (T::*method)(Args...)) : m_object(object), m_type(typeid(T)) {
    static_assert(sizeof(method) <= sizeof(m_method), "method pointer too large for a closure");
    std::memcpy(m_method.data(), &method, sizeof(method));
    m_call = [](void* o, const unsigned char* m, Args... args) {
      void (T::*pm)(Args...);
      std::memcpy(&pm, m, sizeof(pm));
      (static_cast<T*>(o)->*pm)(args...);
    };
  }

  void operator()(Args... args) const {
    if (m_call) m_call(m_object, m_method.data(), args...);
  }
  explicit operator bool() const { return m_call != nullptr; }

  friend bool operator==(const TMethodClosure& a, const TMethodClosure& b) {
    return a.m_object == b.m_object && a.m_type == b.m_type && a.m_method == b.m_method;
  }

 private:
  struct Unknown {};
  void* m_object = nullptr;
  std::type_index m_type = typeid(Unknown);
  std::array<unsigned char, 2 * sizeof(void*)> m_method{};
  void (*m_call)(void*, const unsigned char*, Args...) = nullptr;
};

}  // namespace rtl
