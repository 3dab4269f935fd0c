// Window handles, one message queue per thread, posted and sent messages, timers, and the wait
// that wakes on a file descriptor or on the thread's queue at once.
#pragma once

#include <functional>

#include "platform/win/MessageCodes.h"
#include "platform/win/Types.h"

namespace win {

constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;

// A window's procedure: gets every message dispatched or sent to the window, on its thread.
using WNDPROC = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// Makes a window handle owned by the calling thread; its messages go to `proc`.
HWND CreateWindowHandle(WNDPROC proc);
// Sends WM_DESTROY to the window and ends the handle (the owning thread only). Messages still
// queued for it are dropped when they come up.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// The id of the thread that owns the window (0 for no window); the process id through `processId`.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

// Puts a message at the end of the window's thread's queue and returns at once; a null window
// posts a thread message to the calling thread. Safe from any thread.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline BOOL PostMessageA(HWND h, UINT m, WPARAM w, LPARAM l) {
  return PostMessage(h, m, w, l);
}
inline BOOL PostMessageW(HWND h, UINT m, WPARAM w, LPARAM l) {
  return PostMessage(h, m, w, l);
}
// Posts to a thread's queue (the thread must have one: it has called a function of this unit).
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs the window's procedure on its own thread and returns its result. From another thread the
// caller waits, and meanwhile serves the messages other threads send to it (never the posted ones).
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessageA(HWND h, UINT m, WPARAM w, LPARAM l) {
  return SendMessage(h, m, w, l);
}
inline LRESULT SendMessageW(HWND h, UINT m, WPARAM w, LPARAM l) {
  return SendMessage(h, m, w, l);
}

// Serves the messages sent to this thread, then takes the first posted message that matches
// the filter (window: null for all, (HWND)-1 for thread messages only; range: 0,0 for all);
// when none, a due timer gives WM_TIMER; when none, a posted quit gives WM_QUIT.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// As PeekMessage with PM_REMOVE, but waits for a message. Returns 0 for WM_QUIT, else nonzero.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Calls the procedure of the message's window (on the calling thread, which must own it);
// thread messages and messages of windows that are gone are dropped (result 0).
LRESULT DispatchMessage(const MSG* msg);
// Makes GetMessage of the calling thread return 0 once the queue holds no other posted message.
void PostQuitMessage(int exitCode);

// Timers of the calling thread on the current clock (rtl::CurrentClock): WM_TIMER with the id
// in wParam, for the window or, with a null window, as a thread message. Setting an id again
// restarts it. A timer gives at most one pending WM_TIMER, however late the queue is served.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Blocks until `fd` is readable (WAIT_OBJECT_0), the calling thread's queue holds input: a
// posted or sent message, a due timer or a quit (WAIT_OBJECT_0 + 1), or `timeoutMs` has passed
// (WAIT_TIMEOUT; INFINITE waits for ever). It serves nothing itself: the caller serves the
// queue (ProcessThreadMessages) and waits again; input left in the queue ends the next wait at once.
DWORD MsgWaitForSingleFd(int fd, DWORD timeoutMs);

// Serves every message waiting in the calling thread's queue: through the application object's
// message processing when one is installed, otherwise with DispatchQueuedMessages.
void ProcessThreadMessages();
// Installed by the application object (nullptr to remove); it decides per thread.
void SetMessageProcessor(std::function<void()> processor);
// PeekMessage and DispatchMessage of every queued message; a quit is left in the queue for the
// thread's own loop.
void DispatchQueuedMessages();

// Blocks until the calling thread's queue holds input (as MsgWaitForSingleFd, without a descriptor).
BOOL WaitMessage();

// Whether the calling thread has input waiting (what MsgWaitForSingleFd would wake on).
bool HasQueuedInput();

constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_BLOCK = 0x0001;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

// SendMessage with a time-out: nonzero when the window answered (its answer in *result), 0 when
// it timed out (ERROR_TIMEOUT) or there is no such window. SMTO_ABORTIFHUNG returns at once
// for a program that does not answer.
LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            ULONG_PTR* result);
LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            ULONG_PTR* result);

}  // namespace win
