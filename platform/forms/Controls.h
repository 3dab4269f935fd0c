// Components and controls of the headless form library: ownership (an owner frees what it owns),
// the parent chain, and the geometry and font that every control keeps for a renderer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Strings.h"

namespace forms {

using rtl::String;
using rtl::TNotifyEvent;
using rtl::TObject;

struct TFont {
  String Name = u"MS Sans Serif";
  int Size = 8;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  uint32_t Color = 0;  // 0x00BBGGRR
};

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// An object with a name that may own others: owned components are freed, last first, when
// their owner goes (after the owner's own BeforeDestruction, e.g. a form's destroy handler).
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  String Name;
  int Tag = 0;

  TComponent* Owner() const { return m_owner; }
  int ComponentCount() const { return static_cast<int>(m_components.size()); }
  TComponent* Components(int index) const { return m_components.at(static_cast<size_t>(index)); }
  // The owned component of that name (case ignored), or null; not searched deeper.
  TComponent* FindComponent(const String& name) const;

 protected:
  // Frees the owned components now, last first.
  void DestroyComponents();

 private:
  TComponent* m_owner;
  std::vector<TComponent*> m_components;
};

class TWinControl;
class TCustomForm;
class TPopupMenu;

// A visible element: position and size in its parent's client area, font, caption.
class TControl : public TComponent {
 public:
  // The parent is the owner when the owner is a windowed control; SetParent changes it.
  explicit TControl(TComponent* owner);
  ~TControl() override;

  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  TFont Font;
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

 private:
  TWinControl* m_parent = nullptr;
};

// A control that holds others.
class TWinControl : public TControl {
 public:
  using TControl::TControl;
  ~TWinControl() override;

  int TabOrder = 0;
  int ControlCount() const { return static_cast<int>(m_controls.size()); }
  TControl* Controls(int index) const { return m_controls.at(static_cast<size_t>(index)); }

 private:
  friend class TControl;
  std::vector<TControl*> m_controls;
};

}  // namespace forms
