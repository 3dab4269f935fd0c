// How the forms' windows stand among the others on the X display: the owner that a window names
// to the window manager, a window brought to the front, the hints that make a dialog of it, and,
// where no window manager runs, the keyboard focus that one would give (to a window that comes,
// to a window clicked, to the window that stays when the focused one goes) and its close key.
#pragma once

class Fl_Window;

namespace gui {

// Names the window's owner to the window manager (WM_TRANSIENT_FOR), which then keeps the window
// above its owner; null names none. For a shown window.
void SetOwnerWindow(Fl_Window& window, Fl_Window* owner);
// Raises a shown window above the others, and asks the window manager, when there is one, to make
// it the active window (without one it takes the keyboard focus).
void BringWindowToFront(Fl_Window& window);

// Whether a window manager runs on the display (one has announced itself as EWMH asks).
bool WindowManagerRunning();
// Asks the window manager to treat a shown window as a dialog: of the dialog type, with buttons
// and functions to move and close it only (no minimise, no maximise, no resize), and, when
// `modal`, marked modal (_NET_WM_STATE_MODAL). Given again after each change of the window's size
// range, for which the toolkit writes its own function hints over these.
void MarkAsDialog(Fl_Window& window, bool modal);
// Where no window manager runs, gives a shown window the keyboard focus (the server's focus,
// which then stays there until it is given elsewhere) and raises it, as a manager does with a
// window that comes, that is clicked or that is left when the focused one goes; with one, the
// manager decides.
void ActivateWithoutManager(Fl_Window& window);
// Whether a shown window has the keyboard focus.
bool HasKeyboardFocus(Fl_Window& window);
// The window of this program that has the keyboard focus, null when none has.
Fl_Window* FocusedWindow();
// Where no window manager runs, a window about to go that has the keyboard focus hands it back
// to `heir` (the window that had it before, when it is still shown).
void HandBackFocus(Fl_Window& leaving, Fl_Window* heir);
// Whether the event tells that the window manager minimised the window: it went from the screen
// while the program still shows it. A dialog is shown again at once (a modal one would take its
// owners along, and with no task bar nothing brings them back).
bool IsMinimisedEvent(Fl_Window& window, int event);
// Whether the key just pressed is the one by which a window manager closes the focused window
// (Alt+F4). The renderer takes it as the close box where no manager takes it first.
bool IsCloseKey();

}  // namespace gui
