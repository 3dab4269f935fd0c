/*
 * These are the behaviours of the standard controls: which setters fire events, how radio buttons
 * exclude each other, and how list and combo selections follow their entries. List and combo boxes
 * subscribe to their string list's OnItemsMoved, so inserts and deletes shift the selected index
 * through FollowEntry. The check list box also keeps exactly one mark per entry. An index set
 * while loading goes to TLoadedIndex and is applied again in Loaded. Keys are turned into a target
 * index by MovedSelection and then applied through UserSelect, so they fire the same events as a
 * person's pick.
 */
#include "platform/forms/StdCtrls.h"

#include <algorithm>

namespace forms {

namespace {

// Keeps a selection on its entry while others come and go; it is lost with its entry, and when
// the list is cleared or reordered.
void FollowEntry(int& selected, int index, int delta) {
  // For example, with selected 3: an insert at 1 (+1) gives 4, a delete at 1 gives 2, a delete at
  // 3 gives -1, a delete at 5 leaves 3, and delta 0 gives -1.
  if (selected < 0) return;
  if (delta == 0 || (delta < 0 && index == selected))
    selected = -1;
  else if (index <= selected)
    selected += delta;
}

}  // namespace

void TButton::Click() {
  // The button's result is written to the form before OnClick runs, even when it is mrNone.
  if (TCustomForm* form = ParentForm()) form->ModalResult = ModalResult;
  TControl::Click();
}

void TEdit::SetText(const String& text) {
  if (text == m_text) return;
  // A MaxLength of 0 or less means no limit; with 3, "abcdef" is stored as "abc" (the count is in
  // String code units).
  m_text = MaxLength > 0 && text.size() > static_cast<size_t>(MaxLength) ? text.substr(0, MaxLength) : text;
  if (OnChange) OnChange(this);
}

// Lines and m_lines hold the same list, and m_lines owns it, so the list and its OnChange capture
// of this die with the memo.
TMemo::TMemo(TComponent* owner) : TWinControl(owner), Lines(new TStringList), m_lines(Lines) {
  TabStop = true;
  Lines->OnChange = [this] {
    if (OnChange) OnChange(this);
  };
}

void TCheckBox::SetState(TCheckBoxState state) {
  // Setting the state it already has fires no OnClick.
  if (state == m_state) return;
  m_state = state;
  Click();
}

void TRadioButton::SetChecked(bool checked) {
  if (checked == m_checked) return;
  m_checked = checked;
  // TabStop follows the check, so Tab reaches only the checked button of a group.
  TabStop = checked;
  if (!checked) return;
  if (TWinControl* parent = Parent()) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i));
      if (!other || other == this) continue;
      // The fields are written directly rather than through SetChecked, so siblings fire nothing
      // and cause no recursion. A button with no parent excludes nothing.
      other->m_checked = false;
      other->TabStop = false;
    }
  }
  Click();
}

TListBox::TListBox(TComponent* owner) : TWinControl(owner), Items(new TStringList), m_items(Items) {
  TabStop = true;
  Items->OnItemsMoved = [this](int index, int delta) { ItemsMoved(index, delta); };
}

void TListBox::SetItemIndex(int index) {
  // Keep receives the requested index before the range check, since during loading Items may still
  // be empty and the clamp would turn it into -1.
  m_loadedIndex.Keep(*this, index);
  // For example, index 5 in a three-entry list gives -1.
  m_itemIndex = index >= 0 && index < Items->Count() ? index : -1;
}

void TListBox::Loaded() {
  TWinControl::Loaded();
  m_loadedIndex.Apply([this](int index) { SetItemIndex(index); });
}

void TListBox::UserSelect(int index) {
  SetItemIndex(index);
  Click();
}

bool TListBox::HandleKey(WORD key, TShiftState shift) {
  // Any modifier leaves the key unhandled.
  if (shift.Flags() != 0) return false;
  // The rows shown between the list's borders.
  const int rows = (Height - 4) / std::max(ItemHeight, 1);
  const int target = MovedSelection(key, m_itemIndex, Count(), VK_UP, VK_DOWN, std::max(rows - 1, 1));
  if (target == kNoMove) return false;
  // A key that lands on the current entry fires no OnClick.
  if (target != m_itemIndex) UserSelect(target);
  return true;
}

void TListBox::ItemsMoved(int index, int delta) {
  FollowEntry(m_itemIndex, index, delta);
}

bool TCheckListBox::Checked(int index) const {
  return index >= 0 && static_cast<size_t>(index) < m_checked.size() && m_checked[static_cast<size_t>(index)];
}

void TCheckListBox::SetChecked(int index, bool checked) {
  // This bounds check relies on m_checked having the same length as Items, which ItemsMoved
  // maintains.
  if (index < 0 || index >= Items->Count())
    throw rtl::Exception(rtl::Format(u"List index out of bounds (%d)", {index}));
  m_checked[static_cast<size_t>(index)] = checked;
}

void TCheckListBox::UserToggle(int index) {
  SetChecked(index, !Checked(index));
  if (OnClickCheck) OnClickCheck(this);
}

void TCheckListBox::ItemsMoved(int index, int delta) {
  TListBox::ItemsMoved(index, delta);
  // The selection is moved first. Each call then inserts or erases a single mark at index, and
  // delta 0 resets every mark to unchecked.
  if (delta > 0)
    m_checked.insert(m_checked.begin() + index, false);
  else if (delta < 0)
    m_checked.erase(m_checked.begin() + index);
  else
    m_checked.assign(static_cast<size_t>(Items->Count()), false);
}

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner), Items(new TStringList), m_items(Items) {
  TabStop = true;
  // Only the index follows its entry; m_text stays, so deleting the selected entry leaves its text
  // with ItemIndex -1.
  Items->OnItemsMoved = [this](int index, int delta) { FollowEntry(m_itemIndex, index, delta); };
}

void TComboBox::Loaded() {
  TWinControl::Loaded();
  m_loadedIndex.Apply([this](int index) { SetItemIndex(index); });
}

void TComboBox::SetItemIndex(int index) {
  m_loadedIndex.Keep(*this, index);
  m_itemIndex = index >= 0 && index < Items->Count() ? index : -1;
  m_text = m_itemIndex >= 0 ? (*Items)[m_itemIndex] : String();
}

void TComboBox::SetText(const String& text) {
  // The match is exact and case-sensitive, and with duplicates the first entry wins. Unlike
  // SetItemIndex, this bypasses m_loadedIndex.
  m_text = text;
  m_itemIndex = -1;
  for (int i = 0; i < Items->Count(); ++i) {
    if ((*Items)[i] == text) {
      m_itemIndex = i;
      break;
    }
  }
}

void TComboBox::UserSelect(int index) {
  SetItemIndex(index);
  Click();
  if (OnSelect)
    OnSelect(this);
  else if (OnChange)
    OnChange(this);
}

bool TComboBox::HandleKey(WORD key, TShiftState shift) {
  const bool plain = shift.Flags() == 0, alt = shift.Flags() == ssAlt;
  // This check comes first, so F4 or Alt+Up while the list is down closes it instead of dropping
  // it again.
  if (m_droppedDown && ((plain && (key == VK_F4 || key == VK_RETURN || key == VK_ESCAPE)) || (alt && key == VK_UP))) {
    m_droppedDown = false;
    return true;
  }
  if ((plain && key == VK_F4) || (alt && key == VK_DOWN)) {
    DropDown();
    return true;
  }
  if (!plain || (Style != csDropDownList && key != VK_UP && key != VK_DOWN)) return false;
  // The page step is DropDownCount less one, e.g. 8 entries shown gives 7.
  const int target = MovedSelection(key, m_itemIndex, Items->Count(), VK_UP, VK_DOWN, std::max(DropDownCount - 1, 1));
  if (target == kNoMove) return false;
  if (target != m_itemIndex) UserSelect(target);
  return true;
}

void TComboBox::DropDown() {
  m_droppedDown = true;
  // Without a screen the list stays down until a key closes it.
  TScreenLink* link = CurrentApplication().ScreenLink;
  if (!link) return;
  // With a screen, the pick comes back from the renderer and the list closes either way; -1 or an
  // out-of-range pick chooses nothing.
  const int picked = link->TrackDropDown(*this);
  m_droppedDown = false;
  if (picked >= 0 && picked < Items->Count()) UserSelect(picked);
}

void TComboBox::UserType(const String& text) {
  SetText(text);
  if (OnChange) OnChange(this);
}

}  // namespace forms
