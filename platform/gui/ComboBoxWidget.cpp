#include "platform/gui/ComboBoxWidget.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>

namespace gui {

int ComboBoxWidget::handle(int event) {
  Fl_Menu_Button& button = *menubutton();
  if (event == FL_PUSH && Fl::event_button() == FL_LEFT_MOUSE && Fl::event_inside(&button) && button.active_r() &&
      button.menu() && button.menu()->text) {
    // The pick runs the button's callback, which may close the window.
    const Fl_Menu_Item* picked = button.menu()->pulldown(x(), y(), w(), h(), button.mvalue(), &button);
    if (picked) button.picked(picked);
    return 1;
  }
  return Fl_Input_Choice::handle(event);
}

}  // namespace gui
