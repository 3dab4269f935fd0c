// Popup menus and their items.
#pragma once

#include <vector>

#include "platform/forms/Forms.h"

namespace forms {

class TPopupMenu;

class TMenuItem : public TComponent {
 public:
  TMenuItem(TPopupMenu* menu, const String& caption);
  ~TMenuItem() override;
  // "-" makes a separator.
  String Caption;
  bool Enabled = true;
  bool Visible = true;
  bool Checked = false;
  TNotifyEvent OnClick;
  bool IsLine() const { return Caption == u"-"; }
  void Click() {
    if (Enabled && OnClick) OnClick(this);
  }

 private:
  friend class TPopupMenu;
  TPopupMenu* m_menu;
};

class TPopupMenu : public TComponent {
 public:
  using TComponent::TComponent;
  ~TPopupMenu() override { DestroyComponents(); }  // the items, while their list still stands
  // Adds an item at the end, owned by the menu.
  TMenuItem* Add(const String& caption, const String& name = {});
  TMenuItem* AddSeparator() { return Add(u"-"); }
  int Count() const { return static_cast<int>(m_items.size()); }
  TMenuItem* Items(int index) const { return m_items.at(static_cast<size_t>(index)); }
  // The control whose menu was opened last.
  TComponent* PopupComponent = nullptr;
  bool AutoPopup = true;
  // Runs when the menu opens, before the user picks an item.
  TNotifyEvent OnPopup;
  // Opens the menu (headless: records the control and runs OnPopup).
  void Popup(TComponent* forControl);

 private:
  friend class TMenuItem;
  std::vector<TMenuItem*> m_items;
};

}  // namespace forms
