/*
 * Each action checks that a person could do it and raises EScriptError before changing anything.
 * It then calls the control's user-level method through RunHandler, so the program's handlers run
 * as they would from the message loop. Type and Select pick the control's kind by dynamic_cast in
 * a fixed order, and the first kind that matches wins. Check goes through Click, so a changed
 * check box fires OnClick as a real click does. CloseBox alone skips these checks and sends
 * WM_CLOSE directly.
 */
#include "platform/forms/UserActions.h"

namespace forms::UserActions {

namespace {

void Act(TControl& control, const std::function<void()>& action) {
  // The usability check comes before the handler, so a hidden or disabled control never sees the
  // action.
  if (!control.CanUse()) throw EScriptError(u"Control " + control.Name + u" is hidden or disabled");
  RunHandler(&control, action);
}

void InRange(const TControl& control, int index, int count) {
  if (index < 0 || index >= count) throw EScriptError(u"No entry " + rtl::IntToStr(index) + u" in " + control.Name);
}

}  // namespace

void Click(TControl& control) {
  Act(control, [&] { control.UserClick(); });
}

void Type(TControl& control, const String& text) {
  if (auto* edit = dynamic_cast<TEdit*>(&control)) {
    // The read-only check comes before Act, so a hidden read-only edit is reported as read-only.
    if (edit->ReadOnly) throw EScriptError(u"Edit " + control.Name + u" is read-only");
    Act(control, [&] { edit->SetText(text); });
  } else if (auto* memo = dynamic_cast<TMemo*>(&control)) {
    if (memo->ReadOnly) throw EScriptError(u"Memo " + control.Name + u" is read-only");
    Act(control, [&] { memo->SetText(text); });
  } else if (auto* combo = dynamic_cast<TComboBox*>(&control)) {
    if (combo->Style == csDropDownList) throw EScriptError(u"Combo box " + control.Name + u" takes no typing");
    Act(control, [&] { combo->UserType(text); });
  } else {
    throw EScriptError(u"Cannot type into " + control.Name);
  }
}

void Check(TControl& control, bool checked) {
  if (auto* box = dynamic_cast<TCheckBox*>(&control)) {
    // A box already in the requested state is left alone and fires nothing.
    if (box->Checked() != checked) Click(control);
  } else if (dynamic_cast<TRadioButton*>(&control) && checked) {
    Click(control);
  } else {
    // Check(radio, false) also lands here, because a person cannot uncheck a radio button.
    throw EScriptError(u"Cannot check " + control.Name);
  }
}

void Select(TControl& control, int index) {
  // TCheckListBox derives from TListBox and is caught here, so this branch must stay ahead of any
  // later list kind.
  if (auto* list = dynamic_cast<TListBox*>(&control)) {
    InRange(control, index, list->Count());
    Act(control, [&] { list->UserSelect(index); });
  } else if (auto* combo = dynamic_cast<TComboBox*>(&control)) {
    InRange(control, index, combo->Items->Count());
    Act(control, [&] { combo->UserSelect(index); });
  } else if (auto* tabs = dynamic_cast<TTabControl*>(&control)) {
    InRange(control, index, tabs->Tabs->Count());
    Act(control, [&] { tabs->UserSelect(index); });
  } else if (auto* pages = dynamic_cast<TPageControl*>(&control)) {
    InRange(control, index, pages->PageCount());
    TTabSheet* page = pages->Pages(index);
    // A page is chosen by index among all pages, but one whose tab is hidden is refused before
    // anything changes.
    if (!page->TabVisible) throw EScriptError(u"The tab of page " + page->Name + u" is hidden");
    Act(control, [&] { pages->UserSelect(page); });
  } else if (auto* view = dynamic_cast<TListView*>(&control)) {
    InRange(control, index, view->Items->Count());
    // A list view is selected through SetSelected, as there is no user-level select on it.
    Act(control, [&] { view->SetSelected(view->Items->Item(index)); });
  } else {
    throw EScriptError(u"Cannot select in " + control.Name);
  }
}

void ToggleCheck(TCheckListBox& list, int index) {
  InRange(list, index, list.Count());
  Act(list, [&] { list.UserToggle(index); });
}

void DropDown(TComboBox& combo) {
  Act(combo, [&] { combo.DropDown(); });
}

bool PressKey(TCustomForm& form, WORD key, TShiftState shift) {
  bool used = false;
  // used stays false unless KeyDown runs and reports the key taken.
  Act(form, [&] { used = form.KeyDown(key, shift); });
  return used;
}

void CloseBox(TCustomForm& form) {
  // This does not pass through Act: there is no usability check and no RunHandler, and the form's
  // close handling runs inside SendMessage.
  win::SendMessage(form.Handle(), win::WM_CLOSE, 0, 0);
}

TPopupMenu& OpenPopup(TControl& control) {
  TPopupMenu* menu = control.PopupMenu;
  // The missing menu is reported before the control's usability.
  if (!menu) throw EScriptError(u"Control " + control.Name + u" has no popup menu");
  if (!control.CanUse()) throw EScriptError(u"Control " + control.Name + u" is hidden or disabled");
  RunHandler(menu, [&] { menu->Popup(&control); });
  return *menu;
}

TMenuItem& FindMenuItem(TPopupMenu& menu, const String& item) {
  for (int i = 0; i < menu.Count(); ++i) {
    TMenuItem* entry = menu.Items(i);
    // Separators are skipped. Name and Caption must match exactly, "&" included, and the first
    // match wins.
    if (!entry->IsLine() && (entry->Name == item || entry->Caption == item)) return *entry;
  }
  throw EScriptError(u"No menu item " + item);
}

void PickMenuItem(TMenuItem& item) {
  // A menu item must be both enabled and visible to be picked.
  if (!item.Enabled || !item.Visible) throw EScriptError(u"Menu item " + item.Caption + u" is disabled or hidden");
  RunHandler(&item, [&] { item.Click(); });
}

}  // namespace forms::UserActions
