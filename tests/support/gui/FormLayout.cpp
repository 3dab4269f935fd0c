/*
 * Parses the form resource text registered for a form class into a tree of filer objects, then
 * walks that tree depth first and turns each child into a ControlLayout. Each control's rectangle
 * is offset by its parent's origin, so every control lands in client-area coordinates. Property
 * readers fall back to a given default when a property is missing or holds a value of another
 * kind. Fonts pass down the tree and are overridden only where a component sets them.
 */
#include "tests/support/gui/FormLayout.h"

#include <stdexcept>

#include "platform/forms/FormResource.h"
#include "platform/gui/Widgets.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Strings.h"

namespace guitest {
namespace {

// A linear search by name; the first property with that name wins, and null means the component
// does not set it.
const rtl::TFilerValue* Property(const rtl::TFilerObject& object, std::string_view name) {
  for (const auto& p : object.Properties)
    if (p.Name == name) return &p.Value;
  return nullptr;
}
int Int(const rtl::TFilerObject& object, std::string_view name, int otherwise) {
  const auto* v = Property(object, name);
  return v && v->kind == rtl::TFilerValue::Kind::Integer ? static_cast<int>(v->Int) : otherwise;
}
std::string Text(const rtl::TFilerObject& object, std::string_view name) {
  const auto* v = Property(object, name);
  return v && v->kind == rtl::TFilerValue::Kind::String ? rtl::ToUtf8(v->Str) : std::string();
}
std::string Ident(const rtl::TFilerObject& object, std::string_view name, std::string otherwise) {
  const auto* v = Property(object, name);
  return v && v->kind == rtl::TFilerValue::Kind::Ident ? v->Ident : otherwise;
}
// A missing or non-identifier value yields the default; any identifier other than "True" reads as
// false.
bool Bool(const rtl::TFilerObject& object, std::string_view name, bool otherwise) {
  return Ident(object, name, otherwise ? "True" : "False") == "True";
}

// The font of a component: its parent's, with what the component sets of it.
FontSpec Font(const rtl::TFilerObject& object, FontSpec font) {
  if (auto name = Text(object, "Font.Name"); !name.empty()) font.name = name;
  font.size = Int(object, "Font.Size", font.size);
  if (const auto* style = Property(object, "Font.Style"); style && style->kind == rtl::TFilerValue::Kind::Set) {
    // A style set replaces both inherited flags, so a child with an empty set is neither bold nor
    // italic even under a bold parent.
    font.bold = font.italic = false;
    for (const auto& s : style->Set) {
      font.bold |= s == "fsBold";
      font.italic |= s == "fsItalic";
    }
  }
  return font;
}

// Origins accumulate down the tree: a panel at Left 8, Top 16 holding a button at Left 4, Top 4
// puts the button at (12, 20).
void AddChildren(const rtl::TFilerObject& parent, const std::string& parentName, int originX, int originY,
                 const FontSpec& parentFont, std::vector<ControlLayout>& out) {
  for (const auto& child : parent.Children) {
    ControlLayout c;
    c.name = child.Name;
    c.className = child.ClassName;
    c.parent = parentName;
    c.rect = {originX + Int(child, "Left", 0), originY + Int(child, "Top", 0), Int(child, "Width", 0),
              Int(child, "Height", 0)};
    // A page control's sheets fill it inside its frame, below the row of tabs.
    if (c.className == "TTabSheet") c.rect = {originX + 4, originY + gui::TabStripWidget::kTabHeight + 4, 0, 0};
    c.caption = Text(child, "Caption");
    c.font = Font(child, parentFont);
    // Alignment and AutoSize start from the ControlLayout defaults, not from the parent's values.
    c.alignment = Ident(child, "Alignment", c.alignment);
    c.autoSize = Bool(child, "AutoSize", c.autoSize);
    c.isDefault = Bool(child, "Default", false);
    c.isCancel = Bool(child, "Cancel", false);
    c.visible = Bool(child, "Visible", true);
    out.push_back(c);
    // Recursing after the push_back lists controls in pre-order, each parent before its children,
    // which use this control's origin and font.
    AddChildren(child, c.name, c.rect.x, c.rect.y, c.font, out);
  }
}

}  // namespace

FormLayout FormLayout::Of(std::string_view formClass) {
  const rtl::TFilerObject tree = rtl::ParseObjectText(forms::FindFormResource(formClass));
  FormLayout form;
  form.caption = Text(tree, "Caption");
  // ClientWidth falls back to Width and then to 0; the height works the same way.
  form.clientWidth = Int(tree, "ClientWidth", Int(tree, "Width", 0));
  form.clientHeight = Int(tree, "ClientHeight", Int(tree, "Height", 0));
  form.font = Font(tree, form.font);
  AddChildren(tree, "", 0, 0, form.font, form.controls);
  return form;
}

const ControlLayout& FormLayout::Control(std::string_view name) const {
  for (const auto& c : controls)
    if (c.name == name) return c;
  // With duplicate names, the first control in pre-order is returned.
  throw std::runtime_error("no control " + std::string(name) + " in the form");
}

std::vector<ControlLayout> FormLayout::OfClass(std::string_view className) const {
  std::vector<ControlLayout> found;
  for (const auto& c : controls)
    if (c.className == className) found.push_back(c);
  return found;
}

}  // namespace guitest
