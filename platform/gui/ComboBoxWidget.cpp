/*
 * A left-button press inside the active drop-down button is consumed and calls OnDropDown, if set,
 * instead of opening FLTK's menu; every other event goes to Fl_Input_Choice.
 */
#include "platform/gui/ComboBoxWidget.h"

#include <FL/Fl.H>

namespace gui {

int ComboBoxWidget::handle(int event) {
  Fl_Menu_Button& button = *menubutton();
  if (event == FL_PUSH && Fl::event_button() == FL_LEFT_MOUSE && Fl::event_inside(&button) && button.active_r()) {
    if (OnDropDown) OnDropDown();
    return 1;
  }
  return Fl_Input_Choice::handle(event);
}

}  // namespace gui
