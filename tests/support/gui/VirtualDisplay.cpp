/*
 * Runs a private Xvfb server for the process and points DISPLAY at it. FindProgram searches PATH,
 * and Missing uses it to list absent tools. Shared builds one instance lazily and keeps it until
 * exit. The constructor spawns Xvfb with -displayfd, reads the display number from a pipe within
 * kStateTimeout, sets DISPLAY and opens a client connection. The destructor closes the connection,
 * restores DISPLAY and stops the server.
 */
#include "tests/support/gui/VirtualDisplay.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/gui/Screen.h"

extern char** environ;

namespace guitest {
// Without PATH it searches /usr/bin then /bin. The loop runs while start <= size, so a trailing
// empty entry is still tried. An empty entry yields the bare program name, which is resolved
// against the working directory; "/a::/b" tries /a/prog, prog and /b/prog.
std::string FindProgram(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

std::string VirtualDisplay::Missing() {
  std::string missing;
  for (const char* program : {"Xvfb", "xdotool"}) {
    // Names are joined with ", ", giving "Xvfb, xdotool" when both are absent.
    if (FindProgram(program).empty()) missing += (missing.empty() ? "" : ", ") + std::string(program);
  }
  return missing;
}

VirtualDisplay& VirtualDisplay::Shared() {
  // The function-local static is built on the first call and destroyed at process exit.
  static VirtualDisplay display;
  return display;
}

VirtualDisplay::VirtualDisplay() {
  // The server writes the display number it took to this pipe once it accepts connections.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("VirtualDisplay: no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The write end is duplicated onto descriptor 3, which -displayfd names. The duplicate does not
  // carry O_CLOEXEC, so the child keeps it while the originals close.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
  const char* argv[] = {"Xvfb",         "-displayfd", "3",   "-screen",    "0",
                        screen.c_str(), "-nolisten",  "tcp", "-terminate", nullptr};
  int rc = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that a server that exits without writing gives end-of-file
  // rather than a wait until the deadline.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    throw std::runtime_error("VirtualDisplay: cannot start Xvfb");
  }
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + kStateTimeout;
  // The number is complete only when a newline ends it; partial reads accumulate.
  while (number.empty() || number.back() != '\n') {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd p{fds[0], POLLIN, 0};
    // The remaining time is recomputed on each pass, so the overall wait stays bounded by the
    // deadline.
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buffer[16];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.empty() || number.back() != '\n') {
    // The child is reaped after the kill so that no zombie is left.
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    throw std::runtime_error("VirtualDisplay: Xvfb did not start");
  }
  // "5\n" becomes the display name ":5".
  number.pop_back();
  m_name = ":" + number;
  if (const char* previous = std::getenv("DISPLAY")) {
    m_previous = previous;
    m_hadPrevious = true;
  }
  // DISPLAY is overwritten so this process and every program it starts use the new server.
  setenv("DISPLAY", m_name.c_str(), 1);
  // Because of -terminate, this open connection is what keeps the server alive.
  m_client = XOpenDisplay(m_name.c_str());
  if (!m_client) {
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    throw std::runtime_error("VirtualDisplay: cannot connect to Xvfb on " + m_name);
  }
}

VirtualDisplay::~VirtualDisplay() {
  if (m_client) XCloseDisplay(m_client);
  if (m_hadPrevious) {
    setenv("DISPLAY", m_previous.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
  // The server is stopped and reaped after the client connection has been closed.
  kill(m_pid, SIGTERM);
  waitpid(m_pid, nullptr, 0);
}

}  // namespace guitest
