/*
 * Drives an X display for the screen tests through Xlib. It finds shown windows by title by
 * walking the window tree topmost first, reads client areas, converts XGetImage pixels to RGB
 * through each channel's mask, and sends input by running xdotool as a host program. Every wait
 * goes through WaitUntil, which re-runs a condition until it holds or a deadline passes, draining
 * display events between tries. An error handler installed when the connection opens swallows X
 * errors, so requests on windows that vanish mid-query fail quietly instead of ending the test
 * process.
 */
#include "tests/support/gui/Screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <vector>

#include "tests/support/HostRun.h"
#include "tests/support/gui/VirtualDisplay.h"

namespace guitest {
namespace {

// Empty when neither name property yields text.
std::string Title(Display* display, Window window) {
  // The UTF-8 title that toolkits set, else the plain one.
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    // With 8-bit items count is the byte length; the property data is freed right after it is
    // copied.
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    if (!title.empty()) return title;
  }
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

// The shown windows under a window (top-level ones sit under the root, or one level lower when a
// window manager frames them).
WindowId FindUnder(Display* display, Window parent, std::string_view title, int depth) {
  Window root, parentOut, *children = nullptr;
  unsigned count = 0;
  // A failed query counts as no match, so a parent that vanished ends that branch.
  if (!XQueryTree(display, parent, &root, &parentOut, &children, &count)) return 0;
  // Copied so that the Xlib list can be freed before recursing.
  std::vector<Window> list(children, children + count);
  if (children) XFree(children);
  for (auto it = list.rbegin(); it != list.rend(); ++it) {  // topmost first
    XWindowAttributes attributes;
    // Windows not viewable, and ones whose attributes cannot be read, are skipped.
    if (!XGetWindowAttributes(display, *it, &attributes) || attributes.map_state != IsViewable) continue;
    if (Title(display, *it) == title) return *it;
    // Depth limits the descent: Find passes 1, so a titled window is found under the root or one
    // level inside a frame, no deeper.
    if (depth > 0) {
      if (WindowId found = FindUnder(display, *it, title, depth - 1)) return found;
    }
  }
  return 0;
}

// The bit position of the mask's lowest set bit; 0 for an empty mask.
int Shift(unsigned long mask) {
  return mask ? std::countr_zero(mask) : 0;
}
uint8_t Channel(unsigned long pixel, unsigned long mask) {
  const unsigned long value = (pixel & mask) >> Shift(mask);
  const unsigned long max = mask >> Shift(mask);
  // Scales the channel to 0..255: for the 5-bit mask 0xF800, a value of 16 gives 16 * 255 / 31 =
  // 131.
  return max ? uint8_t(value * 255 / max) : 0;
}

// Errors of requests on windows that just went (a dialog closing while it is looked at) are
// expected here; Xlib's default handler would end the process.
int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

Screen::Screen() : m_display(XOpenDisplay(nullptr)) {
  if (!m_display) throw std::runtime_error("Screen: cannot open the display");
  // The handler is set for the whole process, so it covers every connection the process opens.
  XSetErrorHandler(&IgnoreErrors);
}

Screen::~Screen() {
  XCloseDisplay(m_display);
}

WindowId Screen::Find(std::string_view title) const {
  // Depth 1 also reaches windows that a window manager has put into a frame.
  return FindUnder(m_display, DefaultRootWindow(m_display), title, 1);
}

WindowId Screen::WaitFor(std::string_view title, std::chrono::milliseconds timeout) const {
  WindowId found = 0;
  // The lambda stores what it found, so the result survives the wait; it stays 0 on timeout.
  WaitUntil([&] { return (found = Find(title)) != 0; }, timeout);
  return found;
}

WindowId Screen::WaitForPopup(std::chrono::milliseconds timeout) const {
  WindowId found = 0;
  WaitUntil(
      [&] {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        // Only the root's direct children are looked at, since a window manager does not reparent
        // override-redirect windows.
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) return false;
        std::vector<Window> list(children, children + count);
        if (children) XFree(children);
        for (auto it = list.rbegin(); it != list.rend(); ++it) {  // topmost first
          XWindowAttributes attributes;
          // On the screen only: a window manager keeps a mapped window of its own outside it (the
          // one it names on the root as its check), which is no popup.
          if (XGetWindowAttributes(m_display, *it, &attributes) && attributes.map_state == IsViewable &&
              attributes.override_redirect && attributes.x + attributes.width > 0 &&
              attributes.y + attributes.height > 0) {
            found = *it;
            return true;
          }
        }
        return false;
      },
      timeout);
  return found;
}

bool Screen::WaitGone(std::string_view title, std::chrono::milliseconds timeout) const {
  // True once no viewable window has the title, including when none ever had it.
  return WaitUntil([&] { return Find(title) == 0; }, timeout);
}

Rect Screen::ClientArea(WindowId window) const {
  XWindowAttributes attributes{};
  // An unknown or vanished window gives an empty rectangle, which GrabPart turns into an empty
  // image.
  if (!XGetWindowAttributes(m_display, window, &attributes)) return {};
  int x = 0, y = 0;
  Window child;
  // Mapping the window's origin to root coordinates gives its screen position, past any frame.
  XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

Image Screen::Grab(WindowId window) const {
  // What another window covers is not the window's to show.
  XRaiseWindow(m_display, window);
  // Sends the raise and waits for the server to process it before the pixels are read.
  XSync(m_display, False);
  const Rect area = ClientArea(window);
  // The coordinates are relative to the window itself, so only its size matters here.
  return GrabPart(window, {0, 0, area.w, area.h});
}

Image Screen::GrabAsShown(WindowId window) const {
  // Reads the root at the window's screen rectangle, so whatever is stacked over the window is
  // captured too.
  return GrabPart(DefaultRootWindow(m_display), ClientArea(window));
}

Image Screen::GrabPart(WindowId window, Rect part) const {
  // A zero or negative size gives an empty image without asking the server.
  if (part.w <= 0 || part.h <= 0) return {};
  // AllPlanes with ZPixmap gives one packed value per pixel, which the masks decode below.
  XImage* shot = XGetImage(m_display, window, part.x, part.y, unsigned(part.w), unsigned(part.h), AllPlanes, ZPixmap);
  if (!shot) return {};
  Image image(part.w, part.h);
  for (int y = 0; y < part.h; ++y) {
    for (int x = 0; x < part.w; ++x) {
      const unsigned long pixel = XGetPixel(shot, x, y);
      image.Set(x, y,
                {Channel(pixel, shot->red_mask), Channel(pixel, shot->green_mask), Channel(pixel, shot->blue_mask)});
    }
  }
  // The XImage holds its own pixel buffer and is freed once copied.
  XDestroyImage(shot);
  return image;
}

bool Screen::StackedAbove(WindowId upper, WindowId lower) const {
  const Window root = DefaultRootWindow(m_display);
  // The child of the root that holds the window: itself, or the frame a window manager made.
  auto topLevel = [&](Window window) {
    for (;;) {
      Window rootOut, parent, *children = nullptr;
      unsigned count = 0;
      // A failed query yields 0, which matches no child of the root, so StackedAbove answers
      // false.
      if (!XQueryTree(m_display, window, &rootOut, &parent, &children, &count)) return Window{0};
      if (children) XFree(children);
      // A parent of 0 means the window is the root itself.
      if (parent == root || parent == 0) return window;
      window = parent;
    }
  };
  const Window upperTop = topLevel(upper), lowerTop = topLevel(lower);
  Window rootOut, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(m_display, root, &rootOut, &parent, &children, &count)) return false;
  // Bottom first.
  std::vector<Window> order(children, children + count);
  if (children) XFree(children);
  const auto upperAt = std::find(order.begin(), order.end(), upperTop);
  const auto lowerAt = std::find(order.begin(), order.end(), lowerTop);
  // Later in the bottom-to-top list means higher; false when either top-level window is not a
  // child of the root.
  return upperAt != order.end() && lowerAt != order.end() && upperAt > lowerAt;
}

WindowId Screen::TransientFor(WindowId window) const {
  Window owner = 0;
  // 0 both when the hint is missing and when the query fails.
  if (!XGetTransientForHint(m_display, window, &owner)) return 0;
  return owner;
}

WindowId Screen::ActiveWindow() const {
  Atom active = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  WindowId window = 0;
  if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), active, 0, 1, False, XA_WINDOW, &type, &format,
                         &count, &after, &data) == Success &&
      data && count == 1 && format == 32) {
    window = *reinterpret_cast<unsigned long*>(data);
  }
  // Freed even when the checks fail, since data can come back with another type or count.
  if (data) XFree(data);
  return window;
}

bool Screen::WaitActive(WindowId window, std::chrono::milliseconds timeout) const {
  return WaitUntil([&] { return ActiveWindow() == window; }, timeout);
}

Image Screen::GrabWhen(WindowId window, const std::function<bool(const Image&)>& check,
                       std::chrono::milliseconds timeout) const {
  Image last;
  // The condition runs at least once, so last always holds a real grab; on timeout it is the last
  // failing one.
  WaitUntil([&] { return check(last = Grab(window)); }, timeout);
  return last;
}

void Screen::Click(WindowId window, int x, int y) const {
  const Rect area = ClientArea(window);
  // The given point is relative to the client area, and adding its screen origin gives absolute
  // pointer coordinates.
  Xdotool({"windowraise", std::to_string(window), "mousemove", "--sync", std::to_string(area.x + x),
           std::to_string(area.y + y), "click", "1"});
}

void Screen::HeldClick(WindowId window, int x, int y, std::chrono::milliseconds hold, int button) const {
  const Rect area = ClientArea(window);
  // Milliseconds as seconds with three decimals: 1250 ms gives "1.250" and 50 ms gives "0.050".
  const std::string seconds = std::to_string(hold.count() / 1000) + "." + std::to_string(hold.count() % 1000 / 100) +
                              std::to_string(hold.count() % 100 / 10) + std::to_string(hold.count() % 10);
  // No --sync on the move: it waits for the pointer to move, which it does not when it is there
  // already (a second click on the same spot); the server takes the events in order anyway.
  Xdotool({"windowraise", std::to_string(window), "mousemove", std::to_string(area.x + x), std::to_string(area.y + y),
           "mousedown", std::to_string(button), "sleep", seconds, "mouseup", std::to_string(button)});
}

void Screen::Key(WindowId window, std::string_view key) const {
  // With --sync the focus has moved before the key is sent, so the key goes to this window.
  Xdotool({"windowfocus", "--sync", std::to_string(window), "key", std::string(key)});
}

void Screen::Type(WindowId window, std::string_view text) const {
  // 30 ms pass between keystrokes.
  Xdotool({"windowfocus", "--sync", std::to_string(window), "type", "--delay", "30", std::string(text)});
}

bool Screen::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const {
  // The steady clock keeps changes of the wall clock from shortening or stretching the wait.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Tested before the deadline, so even a zero timeout tries once.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Wakes early when the display has something to say; otherwise looks again shortly.
    XSync(m_display, False);
    pollfd p{ConnectionNumber(m_display), POLLIN, 0};
    // Sleeps at most 20 ms, and less when the connection has data.
    poll(&p, 1, 20);
    // Queued events are read and dropped, since every condition queries the server directly.
    while (XPending(m_display)) {
      XEvent event;
      XNextEvent(m_display, &event);
    }
  }
}

void Screen::Xdotool(std::initializer_list<std::string> arguments) const {
  // The program's path comes first, then each given argument as its own entry.
  std::vector<std::string> argv{FindProgram("xdotool")};
  argv.insert(argv.end(), arguments);
  const auto result = simtest::RunHost(argv);
  // Any non-zero exit status throws with xdotool's error output.
  if (result.status != 0) throw std::runtime_error("xdotool failed: " + result.err);
}

}  // namespace guitest
