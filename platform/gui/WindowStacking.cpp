#include "platform/gui/WindowStacking.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

namespace gui {

namespace {

Atom AtomNamed(const char* name) {
  return XInternAtom(fl_display, name, False);
}

// The bits of the window-manager hints that an old convention (Motif's) defines and managers
// still read: which hints are given, the functions the manager offers, and the decorations.
constexpr long kHintFunctions = 1, kHintDecorations = 2;
constexpr long kFunctionMove = 4, kFunctionClose = 32;
constexpr long kDecorBorder = 2, kDecorTitle = 8, kDecorMenu = 16;

// Whether the window's _NET_WM_STATE names the state.
bool HasState(Window xid, Atom state) {
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(fl_display, xid, AtomNamed("_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == state;
  }
  if (data) XFree(data);
  return found;
}

// Asks the window manager, when there is one, to give a mapped window a state (EWMH).
void RequestState(Window xid, Atom state) {
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = xid;
  request.xclient.message_type = AtomNamed("_NET_WM_STATE");
  request.xclient.format = 32;
  request.xclient.data.l[0] = 1;  // add
  request.xclient.data.l[1] = static_cast<long>(state);
  request.xclient.data.l[3] = 1;  // from an application
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &request);
}

}  // namespace

void SetOwnerWindow(Fl_Window& window, Fl_Window* owner) {
  if (!window.shown()) return;
  if (owner && owner->shown())
    XSetTransientForHint(fl_display, fl_xid(&window), fl_xid(owner));
  else
    XDeleteProperty(fl_display, fl_xid(&window), XA_WM_TRANSIENT_FOR);
}

void BringWindowToFront(Fl_Window& window) {
  if (!window.shown()) return;
  const Window xid = fl_xid(&window);
  XRaiseWindow(fl_display, xid);
  // A window manager stacks and focuses the windows it frames as it decides: asked as an
  // application asks it (EWMH), it brings the window forward. Without one nothing takes the
  // message.
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = xid;
  request.xclient.message_type = AtomNamed("_NET_ACTIVE_WINDOW");
  request.xclient.format = 32;
  request.xclient.data.l[0] = 1;  // from an application
  request.xclient.data.l[1] = static_cast<long>(fl_event_time);
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &request);
  ActivateWithoutManager(window);
}

bool WindowManagerRunning() {
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  const bool running =
      XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), AtomNamed("_NET_SUPPORTING_WM_CHECK"), 0, 1,
                         False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data && count == 1;
  if (data) XFree(data);
  return running;
}

void MarkAsDialog(Fl_Window& window, bool modal) {
  if (!window.shown()) return;
  const Window xid = fl_xid(&window);
  Atom dialog = AtomNamed("_NET_WM_WINDOW_TYPE_DIALOG");
  XChangeProperty(fl_display, xid, AtomNamed("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&dialog), 1);
  // No minimise button: minimising a dialog would take its owners along (a modal one hides every
  // window of the program), and with no task bar nothing brings them back.
  long hints[5] = {kHintFunctions | kHintDecorations, kFunctionMove | kFunctionClose,
                   kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
  const Atom motif = AtomNamed("_MOTIF_WM_HINTS");
  XChangeProperty(fl_display, xid, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
  if (!modal) return;
  Atom state = AtomNamed("_NET_WM_STATE_MODAL");
  // A manager reads the state when it takes the window on, and is asked for it once it has; with
  // none, the property is all there is.
  if (!HasState(xid, state))
    XChangeProperty(fl_display, xid, AtomNamed("_NET_WM_STATE"), XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<unsigned char*>(&state), 1);
  RequestState(xid, state);
}

void ActivateWithoutManager(Fl_Window& window) {
  if (!window.shown() || WindowManagerRunning()) return;
  const Window xid = fl_xid(&window);
  XRaiseWindow(fl_display, xid);
  // Only a viewable window takes the focus (the query also lets the server map it first).
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(fl_display, xid, &attributes) || attributes.map_state != IsViewable) return;
  // When it goes, the keys follow the pointer again, as on a display that nobody manages.
  XSetInputFocus(fl_display, xid, RevertToPointerRoot, CurrentTime);
}

bool HasKeyboardFocus(Fl_Window& window) {
  if (!window.shown()) return false;
  Window focused = 0;
  int revert = 0;
  XGetInputFocus(fl_display, &focused, &revert);
  return focused == fl_xid(&window);
}

Fl_Window* FocusedWindow() {
  Window focused = 0;
  int revert = 0;
  XGetInputFocus(fl_display, &focused, &revert);
  return focused == None || focused == PointerRoot ? nullptr : fl_find(focused);
}

void HandBackFocus(Fl_Window& leaving, Fl_Window* heir) {
  if (!heir || heir == &leaving || !HasKeyboardFocus(leaving)) return;
  // Only a window still shown (looked for before it is used: it may have gone meanwhile).
  for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window))
    if (window == heir) ActivateWithoutManager(*heir);
}

bool IsMinimisedEvent(Fl_Window& window, int event) {
  // The program's own hide marks the window hidden before it goes.
  return event == FL_HIDE && window.shown() && window.visible();
}

bool IsCloseKey() {
  return Fl::event_key() == FL_F + 4 && Fl::event_state(FL_ALT) && !Fl::event_state(FL_CTRL | FL_SHIFT | FL_META);
}

}  // namespace gui
