/*
 * Exercises the thread message layer of win: windows made by CreateWindowHandle, posting and
 * sending between threads, MsgWaitForSingleFd on a descriptor and the queue together, timers
 * driven by a manual clock, quit and filter handling, destroyed windows, and the installable
 * message processor. Recorder gives each test a window on the calling thread that logs every
 * message it is handed and answers with twice its wParam, so a SendMessage result shows which
 * value arrived. Pump drains the calling thread's queue without blocking. Pipe supplies a
 * descriptor that becomes readable only when a test writes to it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "platform/rtl/Clock.h"
#include "platform/win/Messages.h"
#include "platform/win/Process.h"

using namespace win;

namespace {

// A window of the calling thread that records what reaches it.
struct Recorder {
  // Each message the window procedure received, in dispatch order; the time field is left 0.
  std::vector<MSG> seen;
  // The procedure captures this, so a copied Recorder would still log into the original's vector.
  HWND hwnd = CreateWindowHandle([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    seen.push_back(MSG{h, m, w, l, 0});
    // Doubling wParam lets a sender trace its value: wParam 11 comes back as 22.
    return static_cast<LRESULT>(w) * 2;
  });
  ~Recorder() {
    // The IsWindow check skips a window already destroyed, where DestroyWindow would fail with
    // ERROR_INVALID_WINDOW_HANDLE.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
};

// Dispatches only what is queued right now and returns as soon as PeekMessage finds nothing; it
// never waits.
void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

struct Pipe {
  int fd[2];
  // A failing pipe() is recorded as a test failure, but the object is still built.
  Pipe() { EXPECT_EQ(::pipe(fd), 0); }
  ~Pipe() {
    ::close(fd[0]);
    ::close(fd[1]);
  }
};

}  // namespace

// The poster is joined before the loop starts, so all 101 messages are queued before any is read.
// Recorder does not destroy its window on WM_CLOSE, so the loop must break itself, or GetMessage
// would block forever.
TEST(Messages, PostedFromAnotherThreadArriveInOrder) {
  Recorder window;
  std::thread([&] {
    for (WPARAM i = 0; i < 100; ++i) EXPECT_TRUE(PostMessage(window.hwnd, WM_USER + 1, i, 7));
    PostMessage(window.hwnd, WM_CLOSE, 0, 0);
  }).join();
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    DispatchMessage(&msg);
    if (msg.message == WM_CLOSE) break;
  }
  // 100 WM_USER + 1 messages plus the WM_CLOSE.
  ASSERT_EQ(window.seen.size(), 101u);
  for (WPARAM i = 0; i < 100; ++i) {
    EXPECT_EQ(window.seen[i].message, WM_USER + 1);
    EXPECT_EQ(window.seen[i].wParam, i);
  }
}

// Trace: main sends 10 to the worker's window. That procedure sends 11 back to the Recorder
// window. Main is blocked inside its SendMessage but serves that send, and Recorder answers 22.
// The worker adds 1 and returns 23.
TEST(Messages, SendRunsOnTheWindowsThreadAndServesSendsBackMeanwhile) {
  Recorder mine;
  std::promise<HWND> made;
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    DWORD workerId = GetCurrentThreadId();
    HWND other = CreateWindowHandle([&](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
      if (m != WM_USER + 5) return 0;
      // Shows the send ran on the thread that made the window, not on the caller's thread.
      EXPECT_EQ(GetCurrentThreadId(), workerId);
      // A send back to the first thread while it waits for this answer.
      return SendMessage(mine.hwnd, m, w + 1, 0) + 1;
    });
    made.set_value(other);
    MSG msg;
    while (!stop && GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    // Destroyed on the worker, the thread that made the window.
    DestroyWindow(other);
  });
  HWND other = made.get_future().get();
  EXPECT_EQ(SendMessage(other, WM_USER + 5, 10, 0), 23);  // (10 + 1) * 2 + 1
  ASSERT_EQ(mine.seen.size(), 1u);
  EXPECT_EQ(mine.seen[0].wParam, 11u);
  // stop alone cannot end a worker blocked in GetMessage. The WM_NULL post wakes it so the loop
  // tests stop again.
  stop = true;
  PostMessage(other, WM_NULL, 0, 0);
  worker.join();
  EXPECT_FALSE(IsWindow(other));
}

// The worker waits on a pipe nobody writes, so only the incoming send ends the wait, with
// WAIT_OBJECT_0 + 1. The thread then ends without dispatching it. The sender gets 0, not the
// procedure's 5, and the window goes away with its thread.
TEST(Messages, SendToAThreadThatEndsWithoutServingReturnsZero) {
  std::promise<HWND> made;
  std::thread worker([&] {
    made.set_value(CreateWindowHandle([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 5; }));
    Pipe never;
    // Ends as soon as the send has arrived, without serving it.
    EXPECT_EQ(MsgWaitForSingleFd(never.fd[0], INFINITE), WAIT_OBJECT_0 + 1);
  });
  HWND hwnd = made.get_future().get();
  EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 0);
  worker.join();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
}

TEST(Messages, WaitWakesOnTheDescriptorOnTheQueueOrTimesOut) {
  Pipe pipe;
  // A timeout of 0 only polls: nothing is written and nothing is queued, so the result is
  // WAIT_TIMEOUT.
  EXPECT_EQ(MsgWaitForSingleFd(pipe.fd[0], 0), WAIT_TIMEOUT);

  // The write is joined before the wait, so the descriptor is already readable and the wait
  // returns WAIT_OBJECT_0.
  std::thread([&] { ASSERT_EQ(::write(pipe.fd[1], "x", 1), 1); }).join();
  EXPECT_EQ(MsgWaitForSingleFd(pipe.fd[0], INFINITE), WAIT_OBJECT_0);
  char c;
  // Consumes the byte so the pipe is not readable in the waits below.
  ASSERT_EQ(::read(pipe.fd[0], &c, 1), 1);

  DWORD me = GetCurrentThreadId();
  HasQueuedInput();  // makes the queue before the other thread posts to it
  std::thread poster([&] { EXPECT_TRUE(PostThreadMessage(me, WM_USER + 2, 1, 2)); });
  // A posted thread message wakes the wait with WAIT_OBJECT_0 + 1 (the queue), not WAIT_OBJECT_0.
  EXPECT_EQ(MsgWaitForSingleFd(pipe.fd[0], INFINITE), WAIT_OBJECT_0 + 1);
  poster.join();
  // Input left in the queue ends the next wait at once; served, the wait times out again.
  EXPECT_EQ(MsgWaitForSingleFd(pipe.fd[0], INFINITE), WAIT_OBJECT_0 + 1);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2);
  // PostThreadMessage addresses no window, so hwnd is null.
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(MsgWaitForSingleFd(pipe.fd[0], 0), WAIT_TIMEOUT);
  // A descriptor of -1 makes the wait fail instead of timing out.
  EXPECT_EQ(MsgWaitForSingleFd(-1, 0), WAIT_FAILED);
}

TEST(Messages, TimersGoByTheManualClock) {
  rtl::ScopedManualClock clock;
  Recorder window;
  // SetTimer gives back the id it was asked for, here 7, with a period of 100 on the manual clock.
  ASSERT_EQ(SetTimer(window.hwnd, 7, 100), 7u);
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  // 99 of the 100 ticks: not yet due.
  clock->Advance(99);
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  // Late service still gives one WM_TIMER only.
  clock->Advance(500);
  Pump();
  ASSERT_EQ(window.seen.size(), 1u);
  EXPECT_EQ(window.seen[0].message, WM_TIMER);
  EXPECT_EQ(window.seen[0].wParam, 7u);

  // A blocked GetMessage wakes when another thread moves the clock.
  std::thread mover([&] { clock->Advance(100); });
  // GetMessage only returns the WM_TIMER without dispatching it, so window.seen stays at one
  // entry.
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_TIMER);
  mover.join();

  // The first KillTimer succeeds. After that, no tick amount brings a WM_TIMER, and a second kill
  // of id 7 reports false.
  EXPECT_TRUE(KillTimer(window.hwnd, 7));
  clock->Advance(1000);
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(KillTimer(window.hwnd, 7));
}

// Order of posting: WM_USER + 1 to the window, WM_USER + 2 as a thread message (null hwnd), quit
// with code 3, WM_USER + 3 to the window. The hwnd filter -1 selects only null-hwnd messages, and
// PM_NOREMOVE leaves WM_USER + 2 queued. The range filter then takes WM_USER + 3 ahead of its
// turn. GetMessage yields + 1 and + 2, then returns false on the quit with wParam 3.
TEST(Messages, QuitComesAfterThePostedMessagesAndFiltersApply) {
  Recorder window;
  PostMessage(window.hwnd, WM_USER + 1, 0, 0);
  PostMessage(nullptr, WM_USER + 2, 0, 0);
  PostQuitMessage(3);
  PostMessage(window.hwnd, WM_USER + 3, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2);
  ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 3);
  std::vector<UINT> order;
  while (GetMessage(&msg, nullptr, 0, 0)) order.push_back(msg.message);
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  EXPECT_EQ(msg.wParam, 3u);
}

// The window is destroyed while a WM_USER for it is still queued. After pumping, only WM_DESTROY
// has reached the procedure.
TEST(Messages, DestroyedWindowsGetNothingMore) {
  std::vector<UINT> seen;
  HWND hwnd = CreateWindowHandle([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    seen.push_back(m);
    return 0;
  });
  PostMessage(hwnd, WM_USER, 0, 0);
  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_FALSE(DestroyWindow(hwnd));
  // The second DestroyWindow fails and sets this error code.
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  Pump();
  EXPECT_EQ(seen, std::vector<UINT>{WM_DESTROY});
  EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
  // Sends to a destroyed window return 0 without calling the procedure.
  EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 0);
}

// With no processor installed, ProcessThreadMessages dispatches the queue: two messages reach the
// window. With a processor installed, it calls the processor once instead and leaves the queued
// message. After the processor is cleared, the next call delivers it, making 3.
TEST(Messages, ProcessThreadMessagesUsesTheInstalledProcessor) {
  Recorder window;
  PostMessage(window.hwnd, WM_USER, 1, 0);
  PostMessage(window.hwnd, WM_USER, 2, 0);
  ProcessThreadMessages();
  EXPECT_EQ(window.seen.size(), 2u);

  int calls = 0;
  SetMessageProcessor([&] { ++calls; });
  PostMessage(window.hwnd, WM_USER, 3, 0);
  ProcessThreadMessages();
  SetMessageProcessor(nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(window.seen.size(), 2u);
  ProcessThreadMessages();
  EXPECT_EQ(window.seen.size(), 3u);
}
