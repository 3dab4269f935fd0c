// A combo box with an edit, as the renderer shows it. Apart from the other widgets because FLTK's
// combo box header brings in the X headers, whose macros clash with ordinary names.
#pragma once

#include <FL/Fl_Input_Choice.H>

namespace gui {

// A combo box with an edit whose list drops down under the whole box, from its left edge (FLTK's
// drops from the button at the right end).
class ComboBoxWidget : public Fl_Input_Choice {
 public:
  using Fl_Input_Choice::Fl_Input_Choice;
  int handle(int event) override;
};

}  // namespace gui
