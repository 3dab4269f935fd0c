// The screen tests' view of an X display: the top-level windows by title, their client areas,
// screenshots of them, real input through xdotool (pointer and keyboard events as a person makes
// them), and bounded waits that poll the display instead of sleeping a fixed time.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "tests/support/gui/Image.h"

struct _XDisplay;

namespace guitest {

using WindowId = unsigned long;
using namespace std::chrono_literals;

// How long a screen test waits for a state that its last step brings (a window shown, focused,
// stacked or drawn): long enough for a machine busy with other work, since a wait ends as soon as
// the state comes.
constexpr std::chrono::milliseconds kStateTimeout = 60s;

class Screen {
 public:
  // Connects to $DISPLAY; throws when it cannot.
  Screen();
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // A shown top-level window with exactly this title, 0 when there is none.
  WindowId Find(std::string_view title) const;
  // Waits (at most the timeout) for such a window; 0 when none came.
  WindowId WaitFor(std::string_view title, std::chrono::milliseconds timeout = kStateTimeout) const;
  // Waits (at most the timeout) for a shown pop-up window (a menu or a drop-down list: one the
  // window manager leaves alone); the topmost, 0 when none came.
  WindowId WaitForPopup(std::chrono::milliseconds timeout = kStateTimeout) const;
  // Waits (at most the timeout) until no shown window has this title.
  bool WaitGone(std::string_view title, std::chrono::milliseconds timeout = kStateTimeout) const;

  // The window's client area: its size, and its top left on the screen.
  Rect ClientArea(WindowId window) const;
  // What the window's client area shows now (raised above the others first).
  Image Grab(WindowId window) const;
  // Grabs the window until the check holds on what it shows (at most the timeout); the last grab.
  Image GrabWhen(WindowId window, const std::function<bool(const Image&)>& check,
                 std::chrono::milliseconds timeout = kStateTimeout) const;

  // Raises the window, moves the pointer to a point of its client area and clicks the left
  // button there.
  void Click(WindowId window, int x, int y) const;
  // The same as a hand clicks: the left button (or another) pressed there, held for `hold`, then
  // released.
  void HeldClick(WindowId window, int x, int y, std::chrono::milliseconds hold = 250ms, int button = 1) const;
  // Gives the window the keyboard focus and types a key (an X key name: Return, Escape ...).
  void Key(WindowId window, std::string_view key) const;
  // Gives the window the keyboard focus and types a text, key by key.
  void Type(WindowId window, std::string_view text) const;

  // What the screen shows in the window's client area as the windows are stacked now (nothing
  // raised first): where another window covers it, that window.
  Image GrabAsShown(WindowId window) const;
  // Whether the first window is stacked above the second (each with the frame that a window
  // manager puts around it).
  bool StackedAbove(WindowId upper, WindowId lower) const;
  // The window that the window's WM_TRANSIENT_FOR names, 0 when it names none.
  WindowId TransientFor(WindowId window) const;
  // The window that a window manager names as the active one (the one it gave the focus), 0 when
  // it names none or no window manager runs.
  WindowId ActiveWindow() const;
  // Waits (at most the timeout) until the window manager names the window as the active one.
  bool WaitActive(WindowId window, std::chrono::milliseconds timeout = kStateTimeout) const;

  // Polls the condition until it holds or the timeout passes; whether it held. Between polls it
  // waits on the display connection (briefly), never a fixed time.
  bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kStateTimeout) const;

 private:
  // A part of a window's area (of the root: of the screen) as it is drawn now.
  Image GrabPart(WindowId window, Rect part) const;
  void Xdotool(std::initializer_list<std::string> arguments) const;

  _XDisplay* m_display = nullptr;
};

}  // namespace guitest
