#include "tests/support/gui/WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <stdexcept>

#include "tests/support/gui/Screen.h"
#include "tests/support/gui/VirtualDisplay.h"

extern char** environ;

namespace guitest {
namespace {

constexpr const char* kProgram = "openbox";

// Whether a window manager has announced itself on the screen (EWMH's check window).
bool Managing() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool managing = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                     &count, &after, &data) == Success &&
                  data && count == 1;
  if (data) XFree(data);
  XCloseDisplay(display);
  return managing;
}

}  // namespace

bool WindowManager::Available() {
  return !FindProgram(kProgram).empty();
}

WindowManager::WindowManager() {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {kProgram, "--sm-disable", nullptr};
  const int rc = posix_spawnp(&m_pid, kProgram, &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("WindowManager: cannot start openbox");
  if (!Screen().WaitUntil(Managing, 20s)) {
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    throw std::runtime_error("WindowManager: openbox did not take the screen");
  }
}

WindowManager::~WindowManager() {
  kill(m_pid, SIGTERM);
  waitpid(m_pid, nullptr, 0);
}

}  // namespace guitest
