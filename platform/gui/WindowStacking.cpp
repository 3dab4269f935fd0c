#include "platform/gui/WindowStacking.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

namespace gui {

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
  request.xclient.message_type = XInternAtom(fl_display, "_NET_ACTIVE_WINDOW", False);
  request.xclient.format = 32;
  request.xclient.data.l[0] = 1;  // from an application
  request.xclient.data.l[1] = static_cast<long>(fl_event_time);
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &request);
}

}  // namespace gui
