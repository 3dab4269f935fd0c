// Components and controls of the headless form library: ownership (an owner frees what it owns),
// the parent chain, and the geometry and font that every control keeps for a renderer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/forms/Keys.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Strings.h"

namespace forms {

using rtl::String;
using rtl::TComponent;
using rtl::TNotifyEvent;
using rtl::TObject;
using rtl::TPersistent;

class TFont : public TPersistent {
  RTL_PUBLISHED
 public:
  String Name = u"MS Sans Serif";
  int Size = 8;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  uint32_t Color = 0;  // 0x00BBGGRR
};

// The sides of its parent that a control keeps its distance to (a set of bits).
enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// An index that a stream sets before the entries it points at (a list box's ItemIndex comes
// before its Items): kept while the control is loading, set again by its Loaded.
class TLoadedIndex {
 public:
  void Keep(const TComponent& control, int index) {
    if (control.ComponentState() & rtl::csLoading) m_index = index;
  }
  template <class Set>
  void Apply(Set set) {
    int index = m_index;
    m_index = -1;
    if (index >= 0) set(index);
  }

 private:
  int m_index = -1;
};

class TWinControl;
class TCustomForm;
class TPopupMenu;

// A visible element: position and size in its parent's client area, font, caption.
class TControl : public TComponent {
  RTL_PUBLISHED
 public:
  // The parent is the owner when the owner is a windowed control; SetParent changes it.
  explicit TControl(TComponent* owner);
  ~TControl() override;

  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  TFont Font;
  unsigned Anchors = akLeft | akTop;
  bool Visible = true;
  bool Enabled = true;
  // Text of buttons, labels, check boxes, group boxes, tab sheets and forms (multi-line with \n).
  String Caption;
  TPopupMenu* PopupMenu = nullptr;
  TNotifyEvent OnClick;

  void SetBounds(int left, int top, int width, int height);
  TWinControl* Parent() const { return m_parent; }
  void SetParent(TWinControl* parent);
  // The form that holds the control (itself for a form), or null.
  TCustomForm* ParentForm();
  // Visible and enabled, and so are all its parents up to its form (enabled): the user can reach it.
  bool CanUse() const;

  // Fires OnClick (code that calls Click does just that).
  virtual void Click();
  // What a click of the user does: Click for most controls; a check box toggles, a radio
  // button checks itself. The scripted driver calls it.
  virtual void UserClick() { Click(); }

  // Read from a stream inside a windowed control: that control becomes the parent.
  void SetParentComponent(TComponent* parent) override;
  bool HasParent() const override { return true; }

 private:
  TWinControl* m_parent = nullptr;
};

// A control that holds others.
class TWinControl : public TControl {
  RTL_PUBLISHED
 public:
  using TControl::TControl;
  ~TWinControl() override;

  int TabOrder = 0;
  // Whether Tab stops at the control: buttons, edits, check boxes, lists and tabs do; a radio
  // button does while it is checked, so that a group of them is one stop.
  bool TabStop = false;
  int ControlCount() const { return static_cast<int>(m_controls.size()); }
  TControl* Controls(int index) const { return m_controls.at(static_cast<size_t>(index)); }
  // Streams the controls it holds that root owns.
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

  // Whether the controls placed in it are shown with it (a tab sheet's only while it is the
  // active page).
  virtual bool ShowsControls() const { return true; }
  // The person can reach it, and it is on a page that is shown: it can take the focus.
  bool CanFocus() const;
  // The windowed controls inside it, each followed by those inside it, by TabOrder (controls of
  // the same TabOrder in the order they were placed).
  void GetTabOrderList(std::vector<TWinControl*>& list) const;
  // The control that comes after `current` (before it when not forward) in that list, going
  // round, that can take the focus, with a tab stop when checkTabStop and placed right in this
  // control when checkParent; null when there is none. A `current` not in the list starts
  // before the first (after the last).
  TWinControl* FindNextControl(TWinControl* current, bool forward, bool checkTabStop, bool checkParent) const;
  // Gives the focus to that control: the next tab stop of all (Tab), or the next control of the
  // same parent whatever its tab stop (the arrow keys).
  void SelectNext(TWinControl* current, bool forward, bool checkTabStop);
  // Gives the control the keyboard focus, as the keyboard or code does (not a click).
  void SetFocus();
  // A key pressed while the control has the focus, for the keys that the control takes itself (a
  // list's arrows and page keys, a combo box's F4, a tab control's arrows); true when it used it.
  virtual bool HandleKey(WORD /*key*/, TShiftState /*shift*/) { return false; }
  // Shows the next page (the previous one when not forward) of a control that has pages or tabs,
  // as the person's choice does (Ctrl+Tab); false for a control that has none.
  virtual bool SelectNextPage(bool /*goForward*/) { return false; }

 protected:
  // The focus came to it by the keyboard or from code.
  virtual void FocusEntered() {}

 private:
  friend class TControl;
  std::vector<TControl*> m_controls;
};

}  // namespace forms
