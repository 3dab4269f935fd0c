// The standard controls: labels, buttons, edits, memos, check boxes, radio buttons, group boxes,
// list boxes and combo boxes. Which changes made by code fire events follows the class library:
// an edit's text, a memo's lines and a check box's state fire their events; checking a radio
// button fires its click; a list box's or combo box's index set by code fires nothing.
#pragma once

#include <memory>

#include "platform/forms/Forms.h"

namespace forms {

class TLabel : public TControl {
  RTL_PUBLISHED
 public:
  using TControl::TControl;
  TAlignment Alignment = taLeftJustify;
  bool AutoSize = true;
  bool WordWrap = false;
};

class TStaticText : public TWinControl {
  RTL_PUBLISHED
 public:
  using TWinControl::TWinControl;
  TAlignment Alignment = taLeftJustify;
  bool AutoSize = true;
};

class TGroupBox : public TWinControl {
  RTL_PUBLISHED
 public:
  using TWinControl::TWinControl;
};

class TButton : public TWinControl {
  RTL_PUBLISHED
 public:
  explicit TButton(TComponent* owner) : TWinControl(owner) { TabStop = true; }
  // Enter clicks the default button of a form when no button has the focus, Escape its cancel
  // button.
  bool Default = false;
  bool Cancel = false;
  // Given to the form by a click, before OnClick runs (it ends a modal loop).
  TModalResult ModalResult = mrNone;
  void Click() override;
};

class TEdit : public TWinControl {
  RTL_PUBLISHED
 public:
  explicit TEdit(TComponent* owner) : TWinControl(owner) { TabStop = true; }
  const String& Text() const { return m_text; }
  // Fires OnChange when the text differs.
  void SetText(const String& text);
  bool ReadOnly = false;
  int MaxLength = 0;
  TNotifyEvent OnChange;

 private:
  String m_text;
};

class TMemo : public TWinControl {
  RTL_PUBLISHED
 public:
  // Every change of Lines fires OnChange (a batch between BeginUpdate and EndUpdate once).
  explicit TMemo(TComponent* owner);
  TStringList* const Lines;
  String Text() const { return Lines->Text(); }
  void SetText(const String& text) { Lines->SetText(text); }
  bool ReadOnly = false;
  bool WordWrap = true;
  TNotifyEvent OnChange;

 private:
  std::unique_ptr<TStringList> m_lines;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TWinControl {
  RTL_PUBLISHED
 public:
  explicit TCheckBox(TComponent* owner) : TWinControl(owner) { TabStop = true; }
  bool Checked() const { return m_state == cbChecked; }
  // A change of state fires OnClick, from code as from the user.
  void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return m_state; }
  void SetState(TCheckBoxState state);
  void UserClick() override { SetChecked(!Checked()); }

 private:
  TCheckBoxState m_state = cbUnchecked;
};

// Radio buttons with the same parent exclude each other; Tab stops at the checked one only.
class TRadioButton : public TWinControl {
  RTL_PUBLISHED
 public:
  using TWinControl::TWinControl;
  bool Checked() const { return m_checked; }
  // Checking (from code or by the user) unchecks the others of the parent and fires OnClick;
  // unchecking fires nothing.
  void SetChecked(bool checked);
  void UserClick() override { SetChecked(true); }

 protected:
  // Reached by the keyboard (an arrow key), it checks itself.
  void FocusEntered() override { SetChecked(true); }

 private:
  bool m_checked = false;
};

// A list of strings with attached objects (not owned) and one selected entry.
class TListBox : public TWinControl {
  RTL_PUBLISHED
 public:
  explicit TListBox(TComponent* owner);
  TStringList* const Items;
  // -1 when nothing is selected. Setting it fires nothing; an index out of range selects nothing.
  int ItemIndex() const { return m_itemIndex; }
  void SetItemIndex(int index);
  // The user's choice of an entry: selects it and fires OnClick.
  void UserSelect(int index);
  void BeginUpdate() { Items->BeginUpdate(); }
  void EndUpdate() { Items->EndUpdate(); }
  void Clear() { Items->Clear(); }
  int Count() const { return Items->Count(); }
  // The height of a row; the page keys move the selection by the rows that the list shows, less one.
  int ItemHeight = 13;
  // An index read from a stream is set once the entries have been read too.
  void Loaded() override;
  // The arrows, Home, End and the page keys move the selection as the person's choice does
  // (OnClick); the first of them in a list with nothing selected selects the first entry.
  bool HandleKey(WORD key, TShiftState shift) override;

 protected:
  virtual void ItemsMoved(int index, int delta);

 private:
  std::unique_ptr<TStringList> m_items;
  int m_itemIndex = -1;
  TLoadedIndex m_loadedIndex;
};

// A list box with a check mark per entry. The marks set by code fire nothing; the user's
// toggle fires OnClickCheck.
class TCheckListBox : public TListBox {
  RTL_PUBLISHED
 public:
  explicit TCheckListBox(TComponent* owner) : TListBox(owner) {}
  bool Checked(int index) const;
  void SetChecked(int index, bool checked);
  void UserToggle(int index);
  TNotifyEvent OnClickCheck;

 protected:
  void ItemsMoved(int index, int delta) override;

 private:
  std::vector<bool> m_checked;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

// Items with attached values and an editable text.
class TComboBox : public TWinControl {
  RTL_PUBLISHED
 public:
  explicit TComboBox(TComponent* owner);
  TStringList* const Items;
  TComboBoxStyle Style = csDropDown;
  int ItemIndex() const { return m_itemIndex; }
  // Fires nothing; the text becomes the entry's (empty for -1).
  void SetItemIndex(int index);
  const String& Text() const { return m_text; }
  // Fires nothing; selects the entry with exactly that text, if any.
  void SetText(const String& text);
  // The user picks an entry: OnClick, then OnSelect (or OnChange when there is no OnSelect).
  void UserSelect(int index);
  // The user types a text: OnChange.
  void UserType(const String& text);
  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  // How many entries the dropped-down list shows at once.
  int DropDownCount = 8;
  // Whether the list is dropped down: F4 or Alt+Down drops it (the screen then shows it and the
  // person picks from it there); F4, Alt+Up, Enter or Escape closes it.
  bool DroppedDown() const { return m_droppedDown; }
  // An index read from a stream is set once the entries have been read too.
  void Loaded() override;
  // Up and Down step the selection as the person's choice does (UserSelect), and so do Home, End
  // and the page keys in a combo box without an edit (with one they move in the edit); F4 and
  // Alt+Down drop the list down.
  bool HandleKey(WORD key, TShiftState shift) override;
  // Drops the list down, as F4 does.
  void DropDown();

 private:
  std::unique_ptr<TStringList> m_items;
  int m_itemIndex = -1;
  TLoadedIndex m_loadedIndex;
  String m_text;
  bool m_droppedDown = false;
};

}  // namespace forms
