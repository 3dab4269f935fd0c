/*
 * Keeps the published-property tables of classes and a registry that finds a class by name. A
 * TClassBuilder fills a table's own properties; then Finish merges them into a copy of the
 * parent's finished list, so a parent's table must be finished before its child's. Each
 * StaticClassInfo keeps its table in a function-local static. The registry maps a lower-cased name
 * either to a finished table or to a function that builds one, and FindClass runs that function on
 * the first look-up and keeps the result. Property and class names are compared with ASCII case
 * ignored.
 */
#include "platform/rtl/TypInfo.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace rtl {

namespace {

// Folds only A to Z, so "Tag" matches "TAG" while any other byte must match exactly.
bool SameAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// A class by its name in lower case: its table, or until the first look-up the function that
// builds it.
struct RegisteredClass {
  // Only one of the two is set: info once the table exists, build until then.
  const TClassInfo* info = nullptr;
  const TClassInfo& (*build)() = nullptr;
};
struct ClassRegistry {
  std::mutex lock;
  std::map<std::string, RegisteredClass, std::less<>> classes;
};

// A function-local static is constructed on first use, so registrations made from other static
// initializers still find it.
ClassRegistry& Registry() {
  static ClassRegistry registry;
  return registry;
}

}  // namespace

TClassInfo::TClassInfo(std::string name, const TClassInfo* parent, Creator create)
    : m_name(std::move(name)), m_parent(parent), m_create(create) {}

// Walks the parent chain starting at this class, so a class inherits from itself.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
  for (const TClassInfo* c = this; c; c = c->m_parent)
    if (c == &other) return true;
  return false;
}

// Example: the parent lists Tag and Left, and the child hides Left and declares its own Tag; the
// copy loses Left, the parent's Tag is erased, and the child's Tag is appended.
void TClassInfo::Finish(std::vector<std::string> hidden) {
  if (m_parent) m_all = m_parent->m_all;
  auto gone = [&](const TPropInfo* p) {
    return std::any_of(hidden.begin(), hidden.end(), [&](const std::string& h) { return SameAscii(h, p->Name); });
  };
  std::erase_if(m_all, gone);
  for (const auto& own : m_own) {
    std::erase_if(m_all, [&](const TPropInfo* p) { return SameAscii(p->Name, own->Name); });
    m_all.push_back(own.get());
  }
  // The writer's order: position and size as declared, then the others and then the events,
  // each by name.
  std::stable_sort(m_all.begin(), m_all.end(), [](const TPropInfo* a, const TPropInfo* b) {
    if (a->Group != b->Group) return a->Group < b->Group;
    // Group 0 never orders two of its members, so stable_sort keeps them in declaration order.
    if (a->Group == 0) return false;
    return LowerAscii(a->Name) < LowerAscii(b->Name);
  });
}

// A linear search over the merged list; the first match wins.
const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
  for (const TPropInfo* p : m_all)
    if (SameAscii(p->Name, name)) return p;
  return nullptr;
}

TComponent* TClassInfo::CreateInstance(TComponent* owner) const {
  // m_create is null when T is not a constructible, non-abstract component.
  if (!m_create) throw EClassNotFound(Format(u"Class %s not found", {FromUtf8(m_name)}));
  return m_create(owner);
}

void RegisterClass(const TClassInfo& info) {
  ClassRegistry& r = Registry();
  std::lock_guard guard(r.lock);
  // Registering a name again replaces its entry.
  r.classes[LowerAscii(info.ClassName())] = {&info, nullptr};
}

void RegisterClass(std::string_view className, const TClassInfo& (*build)()) {
  ClassRegistry& r = Registry();
  std::lock_guard guard(r.lock);
  r.classes[LowerAscii(className)] = {nullptr, build};
}

const TClassInfo* FindClass(std::string_view className) {
  ClassRegistry& r = Registry();
  const std::string name = LowerAscii(className);
  const TClassInfo& (*build)() = nullptr;
  {
    std::lock_guard guard(r.lock);
    auto it = r.classes.find(name);
    if (it == r.classes.end()) return nullptr;
    // Any later look-up gets the stored table and never calls build again.
    if (it->second.info) return it->second.info;
    build = it->second.build;
  }
  // Built outside the lock: a table may look up other classes as it is built.
  const TClassInfo* info = &build();
  std::lock_guard guard(r.lock);
  auto it = r.classes.find(name);
  // The table is stored only if the entry still holds the same build function, so a registration
  // made meanwhile is kept.
  if (it != r.classes.end() && it->second.build == build) it->second = {info, nullptr};
  return info;
}

// The base tables: a persistent object has no published property; a component has its Tag.
const TClassInfo& TPersistent::StaticClassInfo() {
  // m_all points at TPropInfo objects owned through unique_ptr, so moving the built table into
  // this static leaves those pointers valid.
  static const TClassInfo info = TClassBuilder<TPersistent>("TPersistent", nullptr).Build();
  return info;
}

const TClassInfo& TComponent::StaticClassInfo() {
  // The parent's table is finished first because Finish copies its property list.
  static const TClassInfo info = TClassBuilder<TComponent>("TComponent", TPersistent::StaticClassInfo())
                                     .Ordinal("Tag", &TComponent::Tag, 0)
                                     .Build();
  return info;
}

}  // namespace rtl

namespace rtl {

std::string TComponent::ClassName() const {
  // A per-object class name, when set, overrides the table's name.
  return m_className.empty() ? ClassInfo().ClassName() : m_className;
}

}  // namespace rtl
