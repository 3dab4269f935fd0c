// A window manager (Openbox) on the test's virtual display, for the screen tests that look at
// what a window manager makes of the windows' hints: stacking of owned windows above their
// owners. Started on the current DISPLAY, ended with the object.
#pragma once

#include <sys/types.h>

namespace guitest {

class WindowManager {
 public:
  // Whether the host has the window manager (scripts/install-deps.sh installs it).
  static bool Available();

  // Starts it and waits (bounded) until it manages the screen; throws when it does not.
  WindowManager();
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  pid_t m_pid = -1;
};

}  // namespace guitest
