// A window manager (Openbox) on the test's virtual display, for the screen tests that look at
// what a window manager makes of the windows' hints: stacking of owned windows above their
// owners. Started on the current DISPLAY, ended with the object.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace guitest {

class WindowManager {
 public:
  // Whether the host has the window manager (scripts/install-deps.sh installs it).
  static bool Available();

  // Starts it and waits (bounded) until it manages the screen and serves its event queue; throws,
  // saying which of the two never came, when it does not.
  WindowManager();
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  void Stop();

  pid_t m_pid = -1;
  std::filesystem::path m_folder;  // where its start-up command leaves its mark
};

}  // namespace guitest
