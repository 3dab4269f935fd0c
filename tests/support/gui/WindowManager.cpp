#include "tests/support/gui/WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <stdexcept>
#include <string>
#include <system_error>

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
  std::string folder = (std::filesystem::temp_directory_path() / "vornel-wm-XXXXXX").string();
  if (!mkdtemp(folder.data())) throw std::runtime_error("WindowManager: no folder for its start-up mark");
  m_folder = folder;
  const std::filesystem::path ready = m_folder / "ready";
  // Openbox announces itself before it has taken the windows that are there and started serving
  // its event queue; a window mapped meanwhile is left unmanaged (unmapped) until some later
  // event wakes it. Its start-up command runs once that work is done, just before it serves the
  // queue: the command's mark is what the screen tests wait for before they show any window.
  const std::string startup = "touch '" + ready.string() + "'";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {kProgram, "--sm-disable", "--startup", startup.c_str(), nullptr};
  const int rc = posix_spawnp(&m_pid, kProgram, &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    std::filesystem::remove_all(m_folder);
    throw std::runtime_error("WindowManager: cannot start openbox");
  }
  const Screen screen;
  const char* missing = nullptr;
  if (!screen.WaitUntil(Managing, kStateTimeout)) {
    missing = "openbox did not take the screen";
  } else if (!screen.WaitUntil([&] { return std::filesystem::exists(ready); }, kStateTimeout)) {
    missing = "openbox took the screen but never finished its start (its start-up command did not run)";
  }
  if (missing) {
    Stop();
    throw std::runtime_error(std::string("WindowManager: ") + missing);
  }
}

WindowManager::~WindowManager() {
  Stop();
}

void WindowManager::Stop() {
  kill(m_pid, SIGTERM);
  waitpid(m_pid, nullptr, 0);
  std::error_code ignored;
  std::filesystem::remove_all(m_folder, ignored);
}

}  // namespace guitest
