// The X display the renderer draws on: opening it without FLTK's exit on failure, and the
// connection's descriptor that the message loop waits on. Kept apart because the X headers'
// macros clash with ordinary names.
#pragma once

namespace gui {

// Opens the display that DISPLAY names and gives it to FLTK; false (and nothing touched) when
// DISPLAY is unset or the display does not open (one line on stderr says so). Once open it stays
// open for the process.
bool OpenDisplay();
bool DisplayOpen();
// The descriptor of the display connection (-1 when none is open).
int DisplayFd();

}  // namespace gui
