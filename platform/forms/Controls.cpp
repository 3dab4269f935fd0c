/*
 * Keeps each control's parent pointer in step with its parent's m_controls list, and walks that
 * chain to decide whether a control can be used or focused. It also orders windowed controls for
 * Tab and arrow-key moves. Construction, destruction and streaming all change the parent through
 * SetParent. FindNextControl rebuilds the tab-order list on each call, and SetFocus reports the
 * chosen control to its form.
 */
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
  // Walks a copy, so proc may move or remove controls.
  for (TControl* control : std::vector<TControl*>(m_controls))
    if (control->Owner() == root) proc(control);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

TWinControl::~TWinControl() {
  // Walks a copy because SetParent erases from m_controls. The children are orphaned, not freed.
  for (TControl* child : std::vector<TControl*>(m_controls)) child->SetParent(nullptr);
}

bool TWinControl::CanFocus() const {
  if (!CanUse()) return false;
  // The walk starts at the control itself, so a tab sheet that is not the active page, and any
  // control inside it, cannot take the focus.
  for (const TWinControl* c = this; c; c = c->Parent())
    if (!c->ShowsControls()) return false;
  return true;
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  std::vector<TWinControl*> windowed;
  for (TControl* c : m_controls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) windowed.push_back(w);
  std::stable_sort(windowed.begin(), windowed.end(),
                   [](const TWinControl* a, const TWinControl* b) { return a->TabOrder < b->TabOrder; });
  for (TWinControl* w : windowed) {
    list.push_back(w);
    w->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool forward, bool checkTabStop,
                                          bool checkParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const auto count = static_cast<std::ptrdiff_t>(list.size());
  std::ptrdiff_t start = std::find(list.begin(), list.end(), current) - list.begin();
  // A control not in the list starts at the far end, so the first step wraps. With 4 entries,
  // forward starts at 3 and tries 0 first, and backward starts at 0 and tries 3 first.
  if (start == count) start = forward ? count - 1 : 0;
  std::ptrdiff_t i = start;
  do {
    i = forward ? (i + 1) % count : (i + count - 1) % count;
    TWinControl* c = list[static_cast<size_t>(i)];
    if (c->CanFocus() && (!checkTabStop || c->TabStop) && (!checkParent || c->Parent() == this)) return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool forward, bool checkTabStop) {
  // checkParent is the opposite of checkTabStop. Tab searches the whole tree for tab stops, while
  // the arrow keys search only this control's own children.
  if (TWinControl* next = FindNextControl(current, forward, checkTabStop, !checkTabStop)) next->SetFocus();
}

void TWinControl::SetFocus() {
  if (TCustomForm* form = ParentForm()) form->SetFocusedControl(this);
  FocusEntered();
}

}  // namespace forms
