// Shows the form library's forms as FLTK windows on an X display: each shown form a window of its
// client size titled with its caption, each control a widget at its place in its parent's client
// area. The controls' fields carry no change notification, so the renderer brings every shown
// form's widgets up to date from the controls after each batch of handled messages and screen
// events, before the loop waits (a change from the program shows at once; a form or control that
// comes or goes gets or loses its widgets); a widget whose value the person is changing with the
// mouse button held down keeps it until the release. The person's clicks, keys and edits reach
// the program through UserActions, the same calls a test script makes. A modal form keeps the
// person from the windows of its owner chain only. FLTK is touched on the main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/forms/Forms.h"

class Fl_Widget;
class Fl_Window;

namespace gui {

class TScreenRenderer final : public forms::TScreenLink, public forms::TDialogAnswerer {
 public:
  // Attaches to the application: its loop waits on the display too, and its dialogs are asked on
  // the screen, until the renderer goes. The display must be open (OpenDisplay).
  explicit TScreenRenderer(forms::TApplication& application);
  ~TScreenRenderer() override;
  TScreenRenderer(const TScreenRenderer&) = delete;
  TScreenRenderer& operator=(const TScreenRenderer&) = delete;

  // A renderer for the current application when the display opens; null otherwise.
  static std::unique_ptr<TScreenRenderer> AttachIfDisplay(forms::TApplication& application);

  // Brings every window up to date with its form.
  void Sync();
  // The window of a shown form and the widget of a control on it, as of the last Sync (null when none).
  Fl_Window* WindowOf(const forms::TCustomForm& form) const;
  Fl_Widget* WidgetOf(const forms::TControl& control) const;

  // forms::TScreenLink
  void Serve() override;
  void Wait() override;
  forms::TMenuItem* TrackPopupMenu(forms::TPopupMenu& menu, forms::TControl& control) override;
  int TrackDropDown(forms::TComboBox& combo) override;

  // forms::TDialogAnswerer
  int MessageBox(const forms::String& text, const forms::String& caption, forms::UINT flags) override;
  bool InputQuery(const forms::String& caption, const forms::String& prompt, forms::String& value) override;
  bool OpenFile(const forms::String& title, const forms::String& filter, const forms::String& initialDir,
                forms::String& fileName) override;
  void ModalShown(forms::TCustomForm&) override {}

  struct FormView;
  struct ControlView;
  // Runs what the person did to a control through UserActions, unless the control is gone.
  // `typed`: the text an edit, memo or combo box gets from what the person typed; when the control
  // has it afterwards the widget keeps its text as typed, else it shows the program's.
  void Act(ControlView& view, const std::function<void()>& action, const std::optional<forms::String>& typed = {});
  // The same for a control of a form, which may be gone by now.
  void Act(const forms::TCustomForm* form, forms::TControl* control, const std::function<void()>& action,
           const std::optional<forms::String>& typed = {});

 private:
  // The steps of Sync.
  void DropWindowsOfHiddenForms(const std::vector<forms::TCustomForm*>& shown);
  FormView* MakeWindow(forms::TCustomForm& form);
  void BuildWidgets(FormView& view);
  void ShowControls(FormView& view);
  void ShowWindow(FormView& view);
  void ShowStacking(FormView& view);
  void ShowModality();
  void BringModalToFront(const FormView& blocked);
  const forms::TCustomForm* FocusHeir(const FormView& view, const std::vector<forms::TCustomForm*>& shown) const;
  void PassFocus();
  void ShowFocus(FormView& view);

  static int Dispatch(int event, Fl_Window* window);
  bool KeyDown(FormView& view);
  bool PopupMenu(FormView& view);
  FormView* ViewOf(const forms::TCustomForm* form) const;

  forms::TApplication& m_application;
  forms::TDialogAnswerer* m_previousAnswerer;
  forms::TScreenLink* m_previousLink;
  std::vector<std::unique_ptr<FormView>> m_views;
  bool m_animating = false;
  // The form that takes the keyboard focus from a focused window that went in this Sync.
  const forms::TCustomForm* m_focusHeir = nullptr;
};

}  // namespace gui
