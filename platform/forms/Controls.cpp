#include "platform/forms/Controls.h"

#include <algorithm>

#include "platform/forms/Forms.h"

namespace forms {

TControl::TControl(TComponent* owner) : TComponent(owner) {
  if (auto* parent = dynamic_cast<TWinControl*>(owner)) SetParent(parent);
}

TControl::~TControl() {
  SetParent(nullptr);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  Left = left;
  Top = top;
  Width = width;
  Height = height;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == m_parent) return;
  if (m_parent) std::erase(m_parent->m_controls, this);
  m_parent = parent;
  if (m_parent) m_parent->m_controls.push_back(this);
}

TCustomForm* TControl::ParentForm() {
  for (TControl* c = this; c; c = c->Parent())
    if (auto* form = dynamic_cast<TCustomForm*>(c)) return form;
  return nullptr;
}

bool TControl::CanUse() const {
  // A form's own visibility does not count: scripts drive forms that are not shown.
  for (const TControl* c = this; c; c = c->Parent()) {
    if (!c->Enabled) return false;
    if (!c->Visible && !dynamic_cast<const TCustomForm*>(c)) return false;
  }
  return true;
}

void TControl::SetParentComponent(TComponent* parent) {
  if (auto* windowed = dynamic_cast<TWinControl*>(parent)) SetParent(windowed);
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  for (TControl* control : std::vector<TControl*>(m_controls))
    if (control->Owner() == root) proc(control);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

TWinControl::~TWinControl() {
  for (TControl* child : std::vector<TControl*>(m_controls)) child->SetParent(nullptr);
}

}  // namespace forms
