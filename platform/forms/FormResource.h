// Form resources: the text form of each window, built into the program and registered by its
// form's class name, and the binder that creates a form's components from it, sets their
// properties, binds their events to the form's methods by name and fills the form's fields.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/forms/Forms.h"
#include "platform/rtl/Filer.h"

namespace forms {

// Registers the text form of a form class (called by the code that vornel_form_resources
// generates, at static initialisation). A second text for the same class replaces the first.
void RegisterFormResource(std::string_view className, std::string_view text);
// The registered text of a form class; raises EResNotFound "Resource %s not found" when none.
std::string_view FindFormResource(std::string_view className);

class EResNotFound : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// Binds a form's fields and handlers by name, then reads its resource:
//   TFormBinder(*this)
//       .Field("installButton", installButton)
//       .Method("installButtonClick", &TsetupMain_Form::installButtonClick)
//       .Load("TsetupMain_Form");
// Load creates the components (owned by the form, nested ones placed in their parents), sets
// their properties, binds events and fills the fields; a missing handler, an unknown class or
// property, or a field whose component is missing raises rtl::EReadError (EClassNotFound for a
// class) naming it.
class TFormBinder {
 public:
  explicit TFormBinder(TComponent& form) : m_form(form) {}

  template <class T>
  TFormBinder& Field(std::string_view name, T*& field) {
    m_fields.push_back({std::string(name), [&field](TComponent* c) {
                          field = dynamic_cast<T*>(c);
                          return field != nullptr;
                        }});
    return *this;
  }

  template <class F, class... Args>
  TFormBinder& Method(std::string_view name, void (F::*method)(Args...)) {
    F* self = dynamic_cast<F*>(&m_form);
    if (!self) throw rtl::EReadError(u"Method " + rtl::FromUtf8(name) + u" is not a method of the form");
    rtl::TMethodRef ref;
    ref.Signature = typeid(std::function<void(Args...)>);
    ref.Assign = [self, method](void* event) {
      *static_cast<std::function<void(Args...)>*>(event) = [self, method](Args... args) {
        (self->*method)(std::forward<Args>(args)...);
      };
    };
    m_methods[std::string(name)] = std::move(ref);
    return *this;
  }

  // Reads the resource registered for className.
  void Load(std::string_view className);
  // Reads a text form, or the binary form, given directly.
  void LoadText(std::string_view text);
  void LoadBinary(std::string_view bytes);

 private:
  struct FieldBinding {
    std::string name;
    std::function<bool(TComponent*)> fill;
  };
  void Read(const rtl::TFilerObject& tree);

  TComponent& m_form;
  std::vector<FieldBinding> m_fields;
  std::map<std::string, rtl::TMethodRef, std::less<>> m_methods;
};

}  // namespace forms
