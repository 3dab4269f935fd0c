// Popup menus and their items.
#pragma once

#include <vector>

#include "platform/forms/Forms.h"

namespace forms {

class TPopupMenu;

class TMenuItem : public TComponent {
  RTL_PUBLISHED
 public:
  TMenuItem(TPopupMenu* menu, const String& caption);
  // An item owned by owner that is in no menu yet (as a stream makes it).
  explicit TMenuItem(TComponent* owner) : TComponent(owner), m_menu(nullptr) {}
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
  // Read from a stream inside a popup menu: the item goes at the end of its items.
  void SetParentComponent(TComponent* parent) override;
  bool HasParent() const override { return true; }
  TPopupMenu* Menu() const { return m_menu; }

 private:
  friend class TPopupMenu;
  TPopupMenu* m_menu;
};

class TPopupMenu : public TComponent {
  RTL_PUBLISHED
 public:
  using TComponent::TComponent;
  // Frees the items it owns while their list still stands; items owned by another (a form read
  // from a stream) stay, out of the menu.
  ~TPopupMenu() override {
    DestroyComponents();
    for (TMenuItem* item : m_items) item->m_menu = nullptr;
  }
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
  // Streams its items that root owns.
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

 private:
  friend class TMenuItem;
  std::vector<TMenuItem*> m_items;
};

}  // namespace forms
