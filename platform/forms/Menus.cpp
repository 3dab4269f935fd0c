/*
 * Keeps each popup menu's item list in step with its items: an item joins the list when made with
 * a menu or read from a stream inside one, and leaves it when destroyed; Popup records the control
 * and runs OnPopup.
 */
#include "platform/forms/Menus.h"

#include <algorithm>

namespace forms {

TMenuItem::TMenuItem(TPopupMenu* menu, const String& caption) : TComponent(menu), Caption(caption), m_menu(menu) {
  if (m_menu) m_menu->m_items.push_back(this);
}

TMenuItem::~TMenuItem() {
  if (m_menu) std::erase(m_menu->m_items, this);
}

void TMenuItem::SetParentComponent(TComponent* parent) {
  auto* menu = dynamic_cast<TPopupMenu*>(parent);
  // Only a popup menu parent is taken, and only by an item in no menu yet, so the item is never
  // listed twice.
  if (!menu || m_menu) return;
  m_menu = menu;
  m_menu->m_items.push_back(this);
}

void TPopupMenu::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  // Walks a copy, so the list may change while proc runs.
  for (TMenuItem* item : std::vector<TMenuItem*>(m_items))
    if (item->Owner() == root) proc(item);
}

TMenuItem* TPopupMenu::Add(const String& caption, const String& name) {
  auto* item = new TMenuItem(this, caption);
  item->Name = name;
  return item;
}

void TPopupMenu::Popup(TComponent* forControl) {
  PopupComponent = forControl;
  if (OnPopup) OnPopup(this);
}

}  // namespace forms
