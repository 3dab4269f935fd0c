#include "platform/gui/Display.h"

// Before the X headers, whose macros clash with ordinary names.
#include "platform/forms/Forms.h"
#include "platform/rtl/Strings.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <cstdlib>
#include <iostream>

namespace gui {

bool OpenDisplay() {
  if (fl_display) return true;
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  // FLTK's own opening ends the process when the display is not there; open it first.
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    // Whoever set DISPLAY expects a screen: say why none comes.
    std::cerr << rtl::ToUtf8(forms::CurrentApplication().DisplayTitle()) << ": cannot open display \"" << name
              << "\"; running without a screen\n";
    return false;
  }
  fl_open_display(display);
  return true;
}

bool DisplayOpen() {
  return fl_display != nullptr;
}

int DisplayFd() {
  return fl_display ? ConnectionNumber(fl_display) : -1;
}

}  // namespace gui
