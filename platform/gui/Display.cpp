#include "platform/gui/Display.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <cstdlib>

namespace gui {

bool OpenDisplay() {
  if (fl_display) return true;
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  // FLTK's own opening ends the process when the display is not there; open it first.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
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
