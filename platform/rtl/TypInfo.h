// Published properties: each persistent class declares its own once, in one table that inherits
// its parent's (name, kind, read and write access, default), and the component streaming reads and
// writes objects through these tables alone. Kinds: ordinal (integers, with optional named values),
// enumeration, set, floating point, string, event (bound to a handler by name), sub-object,
// string list, collection, and reference to another component by name.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/rtl/Classes.h"

namespace rtl {

enum class TPropKind { Ordinal, Enumeration, Set, Float, String, Event, Object, Strings, Collection, Component };

// A handler found by name for an event property: Assign fills an event slot of type Signature
// (a std::function type) with a call of the handler.
struct TMethodRef {
  std::type_index Signature = typeid(void);
  std::function<void(void* event)> Assign;
};

struct TPropInfo {
  std::string Name;
  TPropKind Kind = TPropKind::Ordinal;
  // Where the writer puts it: 0 the position and size, 1 the others, 2 the events; by name within.
  int Group = 1;
  // Ordinal, enumeration and set: written only when the value differs (no default: always written).
  std::optional<int64_t> Default;
  // Enumeration values and set elements, by their ordinal.
  std::vector<std::string> Names;
  // Ordinal values that are written by name (colours).
  std::vector<std::pair<std::string, int64_t>> Idents;
  // A string written only when it differs from this.
  String StringDefault;

  std::function<int64_t(TPersistent&)> GetOrd;
  std::function<void(TPersistent&, int64_t)> SetOrd;
  std::function<double(TPersistent&)> GetFloat;
  std::function<void(TPersistent&, double)> SetFloat;
  std::function<String(TPersistent&)> GetString;
  std::function<void(TPersistent&, const String&)> SetString;
  // Event: the std::function type of the slot, and the slot.
  std::type_index EventType = typeid(void);
  std::function<void*(TPersistent&)> EventSlot;
  std::function<bool(TPersistent&)> HasEvent;
  // Sub-object whose own properties are written as "Name.Sub".
  std::function<TPersistent*(TPersistent&)> GetObject;
  // String list, written as "Name.Strings".
  std::function<TStringList*(TPersistent&)> GetStrings;
  // Collection of items of one class.
  std::function<int(TPersistent&)> CollectionCount;
  std::function<TPersistent*(TPersistent&, int)> CollectionItem;
  std::function<void(TPersistent&)> CollectionClear;
  std::function<TPersistent*(TPersistent&)> CollectionAdd;
  // Reference to a component of the same root, by name.
  std::function<TComponent*(TPersistent&)> GetComponent;
  std::function<void(TPersistent&, TComponent*)> SetComponent;
};

// One class's table: its name, its parent's table, how to make a component of it, and its
// properties (the parent's first; a class may redeclare or hide one of its parent's).
class TClassInfo {
 public:
  using Creator = TComponent* (*)(TComponent* owner);
  TClassInfo(std::string name, const TClassInfo* parent, Creator create);
  TClassInfo(TClassInfo&&) = default;

  const std::string& ClassName() const { return m_name; }
  const TClassInfo* Parent() const { return m_parent; }
  bool InheritsFrom(const TClassInfo& other) const;
  // Every published property, in the order the writer writes them.
  const std::vector<const TPropInfo*>& Properties() const { return m_all; }
  // The property of that name (ASCII case ignored), or null.
  const TPropInfo* FindProperty(std::string_view name) const;
  // Makes a component of this class owned by owner; raises EClassNotFound for a class that
  // cannot be made from a stream.
  TComponent* CreateInstance(TComponent* owner) const;

 private:
  template <class T>
  friend class TClassBuilder;
  void Finish(std::vector<std::string> hidden);

  std::string m_name;
  const TClassInfo* m_parent;
  Creator m_create;
  std::vector<std::unique_ptr<TPropInfo>> m_own;
  std::vector<const TPropInfo*> m_all;
};

// Makes a class known to the readers by its name; FindClass gives it back (null when unknown).
void RegisterClass(const TClassInfo& info);
// The same for a class whose table is built (by build, its StaticClassInfo) when a reader first
// looks for it: a program that never reads one pays nothing for its table.
void RegisterClass(std::string_view className, const TClassInfo& (*build)());
const TClassInfo* FindClass(std::string_view className);

// Builds the table of class T:
//   static const TClassInfo info = TClassBuilder<TButton>("TButton", TWinControl::StaticClassInfo())
//       .Bool("Default", &TButton::Default, false)
//       .Event("OnClick", &TButton::OnClick)
//       .Build();
// Accessors are member pointers or callables taking T& (and the value for a setter).
template <class T>
class TClassBuilder {
 public:
  TClassBuilder(std::string name, const TClassInfo* parent) : m_info(std::move(name), parent, nullptr) {}
  TClassBuilder(std::string name, const TClassInfo& parent) : TClassBuilder(std::move(name), &parent) {}

  template <class M, class C>
  TClassBuilder& Ordinal(std::string name, M C::*field, std::optional<int64_t> def) {
    return Ordinal(std::move(name), Getter(field), Setter(field), def);
  }
  template <class G, class S>
  TClassBuilder& Ordinal(std::string name, G get, S set, std::optional<int64_t> def) {
    TPropInfo& p = Add(std::move(name), TPropKind::Ordinal);
    p.Default = def;
    p.GetOrd = [get](TPersistent& o) { return static_cast<int64_t>(get(static_cast<T&>(o))); };
    p.SetOrd = [set](TPersistent& o, int64_t v) { set(static_cast<T&>(o), v); };
    return *this;
  }
  // Ordinal values written by name, for the last property added.
  TClassBuilder& Idents(std::vector<std::pair<std::string, int64_t>> idents) {
    m_info.m_own.back()->Idents = std::move(idents);
    return *this;
  }
  template <class M, class C>
  TClassBuilder& Enum(std::string name, M C::*field, std::vector<std::string> names, std::optional<int64_t> def) {
    return Enum(std::move(name), Getter(field), Setter(field), std::move(names), def);
  }
  template <class G, class S>
  TClassBuilder& Enum(std::string name, G get, S set, std::vector<std::string> names, std::optional<int64_t> def) {
    Ordinal(std::move(name), get, set, def);
    m_info.m_own.back()->Kind = TPropKind::Enumeration;
    m_info.m_own.back()->Names = std::move(names);
    return *this;
  }
  template <class... A>
  TClassBuilder& Bool(std::string name, A... access) {
    return BoolImpl(std::move(name), access...);
  }
  // A set held as a bit mask (bit n is element n).
  template <class G, class S>
  TClassBuilder& Set(std::string name, G get, S set, std::vector<std::string> names, int64_t def) {
    Enum(std::move(name), get, set, std::move(names), def);
    m_info.m_own.back()->Kind = TPropKind::Set;
    return *this;
  }
  template <class G, class S>
  TClassBuilder& Float(std::string name, G get, S set) {
    TPropInfo& p = Add(std::move(name), TPropKind::Float);
    p.GetFloat = [get](TPersistent& o) { return static_cast<double>(get(static_cast<T&>(o))); };
    p.SetFloat = [set](TPersistent& o, double v) { set(static_cast<T&>(o), v); };
    return *this;
  }
  template <class C>
  TClassBuilder& String(std::string name, rtl::String C::*field, rtl::String def = {}) {
    return String(std::move(name), Getter(field), Setter(field), std::move(def));
  }
  template <class G, class S>
  requires(!std::is_member_pointer_v<G>) TClassBuilder& String(std::string name, G get, S set, rtl::String def = {}) {
    TPropInfo& p = Add(std::move(name), TPropKind::String);
    p.StringDefault = std::move(def);
    p.GetString = [get](TPersistent& o) { return rtl::String(get(static_cast<T&>(o))); };
    p.SetString = [set](TPersistent& o, const rtl::String& v) { set(static_cast<T&>(o), v); };
    return *this;
  }
  template <class F, class C>
  TClassBuilder& Event(std::string name, std::function<F> C::*field) {
    TPropInfo& p = Add(std::move(name), TPropKind::Event);
    p.Group = 2;
    p.EventType = typeid(std::function<F>);
    p.EventSlot = [field](TPersistent& o) -> void* { return &(static_cast<T&>(o).*field); };
    p.HasEvent = [field](TPersistent& o) { return static_cast<bool>(static_cast<T&>(o).*field); };
    return *this;
  }
  // An event kept elsewhere than in a public member: slot(T&) gives a pointer to its std::function.
  template <class G>
  requires(!std::is_member_pointer_v<G>) TClassBuilder& Event(std::string name, G slot) {
    using F = std::remove_pointer_t<decltype(slot(std::declval<T&>()))>;
    TPropInfo& p = Add(std::move(name), TPropKind::Event);
    p.Group = 2;
    p.EventType = typeid(F);
    p.EventSlot = [slot](TPersistent& o) -> void* { return slot(static_cast<T&>(o)); };
    p.HasEvent = [slot](TPersistent& o) { return static_cast<bool>(*slot(static_cast<T&>(o))); };
    return *this;
  }
  template <class G>
  TClassBuilder& Object(std::string name, G get) {
    TPropInfo& p = Add(std::move(name), TPropKind::Object);
    p.GetObject = [get](TPersistent& o) -> TPersistent* { return get(static_cast<T&>(o)); };
    return *this;
  }
  template <class G>
  TClassBuilder& Strings(std::string name, G get) {
    TPropInfo& p = Add(std::move(name), TPropKind::Strings);
    p.GetStrings = [get](TPersistent& o) -> TStringList* { return get(static_cast<T&>(o)); };
    return *this;
  }
  template <class N, class I, class C, class A>
  TClassBuilder& Collection(std::string name, N count, I item, C clear, A add) {
    TPropInfo& p = Add(std::move(name), TPropKind::Collection);
    p.CollectionCount = [count](TPersistent& o) { return static_cast<int>(count(static_cast<T&>(o))); };
    p.CollectionItem = [item](TPersistent& o, int i) -> TPersistent* { return item(static_cast<T&>(o), i); };
    p.CollectionClear = [clear](TPersistent& o) { clear(static_cast<T&>(o)); };
    p.CollectionAdd = [add](TPersistent& o) -> TPersistent* { return add(static_cast<T&>(o)); };
    return *this;
  }
  template <class G, class S>
  TClassBuilder& Component(std::string name, G get, S set) {
    TPropInfo& p = Add(std::move(name), TPropKind::Component);
    p.GetComponent = [get](TPersistent& o) -> TComponent* { return get(static_cast<T&>(o)); };
    p.SetComponent = [set](TPersistent& o, TComponent* c) { set(static_cast<T&>(o), c); };
    return *this;
  }
  // The last property added is written first, with the others so marked, in declaration order.
  TClassBuilder& Lead() {
    m_info.m_own.back()->Group = 0;
    return *this;
  }
  // Takes a property of the parent out of this class's table.
  TClassBuilder& Hide(std::string name) {
    m_hidden.push_back(std::move(name));
    return *this;
  }

  TClassInfo Build() {
    m_info.m_create = MakeCreator();
    m_info.Finish(std::move(m_hidden));
    return std::move(m_info);
  }

 private:
  static TClassInfo::Creator MakeCreator() {
    if constexpr (std::is_base_of_v<TComponent, T> && std::is_constructible_v<T, TComponent*> && !std::is_abstract_v<T>)
      return [](TComponent* owner) -> TComponent* { return New<T>(owner); };
    else
      return nullptr;
  }
  template <class M, class C>
  static auto Getter(M C::*field) {
    static_assert(std::is_base_of_v<C, T>);
    return [field](T& o) -> const M& { return o.*field; };
  }
  template <class M, class C>
  static auto Setter(M C::*field) {
    return [field](T& o, auto v) { o.*field = static_cast<M>(v); };
  }
  template <class M, class C>
  TClassBuilder& BoolImpl(std::string name, M C::*field, bool def) {
    return Enum(std::move(name), field, {"False", "True"}, def ? 1 : 0);
  }
  template <class G, class S>
  TClassBuilder& BoolImpl(std::string name, G get, S set, bool def) {
    return Enum(
        std::move(name), get, [set](T& o, int64_t v) { set(o, v != 0); }, {"False", "True"}, def ? 1 : 0);
  }
  TPropInfo& Add(std::string name, TPropKind kind) {
    auto p = std::make_unique<TPropInfo>();
    p->Name = std::move(name);
    p->Kind = kind;
    m_info.m_own.push_back(std::move(p));
    return *m_info.m_own.back();
  }

  TClassInfo m_info;
  std::vector<std::string> m_hidden;
};

}  // namespace rtl
