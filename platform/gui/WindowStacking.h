// How the forms' windows stand among the others on the X display: the owner that a window names
// to the window manager, and a window brought to the front.
#pragma once

class Fl_Window;

namespace gui {

// Names the window's owner to the window manager (WM_TRANSIENT_FOR), which then keeps the window
// above its owner; null names none. For a shown window.
void SetOwnerWindow(Fl_Window& window, Fl_Window* owner);
// Raises a shown window above the others, and asks the window manager, when there is one, to make
// it the active window.
void BringWindowToFront(Fl_Window& window);

}  // namespace gui
