// A combo box with an edit, as the renderer shows it. Apart from the other widgets because FLTK's
// combo box header brings in the X headers, whose macros clash with ordinary names.
#pragma once

#include <FL/Fl_Input_Choice.H>

#include <functional>

namespace gui {

// A combo box with an edit whose button calls OnDropDown (the renderer drops the control's list
// down under the whole box) instead of FLTK's menu.
class ComboBoxWidget : public Fl_Input_Choice {
 public:
  using Fl_Input_Choice::Fl_Input_Choice;
  std::function<void()> OnDropDown;
  int handle(int event) override;
};

}  // namespace gui
