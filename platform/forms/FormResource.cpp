/*
 * Keeps a shared, mutex-guarded table from form class name to resource text, and turns a
 * registered text, or a text or binary form passed directly, into a form's components through
 * TFormBinder. Load parses the registered text and checks that its root class is the requested one
 * before Read. Read makes the library's classes known, builds the component tree with handlers
 * looked up in the binder's method map, then fills the bound fields once every component exists.
 */
#include "platform/forms/FormResource.h"

#include <mutex>

#include "platform/forms/FormClasses.h"

namespace forms {

namespace {

struct ResourceTable {
  std::mutex lock;
  std::map<std::string, std::string, std::less<>> texts;
};

// A function-local static is built on first use, so registrations made during static
// initialisation in other files find the table ready whatever their order.
ResourceTable& Resources() {
  static ResourceTable table;
  return table;
}

}  // namespace

void RegisterFormResource(std::string_view className, std::string_view text) {
  ResourceTable& table = Resources();
  std::lock_guard guard(table.lock);
  table.texts[std::string(className)] = std::string(text);
}

std::string_view FindFormResource(std::string_view className) {
  ResourceTable& table = Resources();
  std::lock_guard guard(table.lock);
  auto it = table.texts.find(className);
  if (it == table.texts.end()) throw EResNotFound(rtl::Format(u"Resource %s not found", {rtl::FromUtf8(className)}));
  return it->second;  // entries are never removed, so the text outlives the lock
}

void TFormBinder::Load(std::string_view className) {
  std::string_view text = FindFormResource(className);
  rtl::TFilerObject tree = rtl::ParseObjectText(text);
  // A text registered under one name but describing another class is refused before any component
  // is created.
  if (tree.ClassName != className)
    throw rtl::EReadError(
        rtl::Format(u"Resource %s describes class %s", {rtl::FromUtf8(className), rtl::FromUtf8(tree.ClassName)}));
  Read(tree);
}

void TFormBinder::LoadText(std::string_view text) {
  Read(rtl::ParseObjectText(text));
}

void TFormBinder::LoadBinary(std::string_view bytes) {
  Read(rtl::ReadObjectBinary(bytes));
}

void TFormBinder::Read(const rtl::TFilerObject& tree) {
  RegisterFormClasses();
  rtl::ReadComponentTree(tree, m_form, [this](std::string_view name) -> const rtl::TMethodRef* {
    auto it = m_methods.find(name);
    return it == m_methods.end() ? nullptr : &it->second;
  });
  for (const FieldBinding& field : m_fields) {
    TComponent* component = m_form.FindComponent(rtl::FromUtf8(field.name));
    if (!component)
      throw rtl::EReadError(rtl::Format(u"Field %s has no component in the resource", {rtl::FromUtf8(field.name)}));
    if (!field.fill(component))
      throw rtl::EReadError(rtl::Format(u"Field %s does not fit the component's class %s",
                                        {rtl::FromUtf8(field.name), rtl::FromUtf8(component->ClassName())}));
  }
}

}  // namespace forms
