/*
 * Runs the calling thread's messages in rounds: each round dispatches every queued message, then
 * asks done, then waits on the queue for at most the time left.
 */
#include "tests/support/Pump.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>

#include "platform/win/Messages.h"

namespace testsupport {

bool PumpUntil(const std::function<bool()>& done, int limitMs) {
  // The wait needs a descriptor of its own; this one never becomes readable.
  int idle = ::eventfd(0, EFD_CLOEXEC);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  bool reached = false;
  for (;;) {
    win::MSG msg;
    while (win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&msg);
    // done is asked before the deadline is checked, so a condition met in the last round still
    // counts.
    if (done()) {
      reached = true;
      break;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    win::MsgWaitForSingleFd(idle, static_cast<win::DWORD>(left.count()));
  }
  ::close(idle);
  return reached;
}

}  // namespace testsupport
