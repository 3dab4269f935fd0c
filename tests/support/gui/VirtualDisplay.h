// A private virtual X server (Xvfb) for the screen tests: started on a display number that the
// server picks itself (so parallel tests never share one), with a fixed screen size, and made the
// DISPLAY of this process and of every program it starts. One per process (the toolkit keeps its
// connection to the first display for the process's life), ended at the process's exit. The
// server ends by itself when its last client goes, and this object holds a client connection, so
// a test process that dies leaves no server behind.
#pragma once

#include <sys/types.h>

#include <string>

struct _XDisplay;

namespace guitest {

// The full path of a program on PATH, empty when there is none.
std::string FindProgram(const char* program);

class VirtualDisplay {
 public:
  static constexpr int kScreenWidth = 1024;
  static constexpr int kScreenHeight = 768;

  // What the screen tests need and this host lacks ("Xvfb", "xdotool"), empty when all is there.
  static std::string Missing();

  // The process's display, started on first use; throws when it cannot start.
  static VirtualDisplay& Shared();

  // Starts the server and waits (bounded) until it accepts connections; throws when it cannot.
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& Name() const { return m_name; }  // ":N"

 private:
  pid_t m_pid = -1;
  _XDisplay* m_client = nullptr;
  std::string m_name;
  std::string m_previous;  // the DISPLAY before, put back at the end
  bool m_hadPrevious = false;
};

}  // namespace guitest
