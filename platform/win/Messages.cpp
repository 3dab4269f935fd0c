/*
 * Emulates per-thread message queues and window handles on POSIX threads. A thread's Queue is made
 * on its first call into this unit, registered by thread id in the process-wide Registry, and
 * ended by a pthread key destructor when the thread exits. A window is a registry entry holding
 * its owning thread, a weak link to that thread's queue and its procedure. Posting appends to the
 * target queue and writes its eventfd; cross-thread sends queue a SentMessage and wait for its
 * reply. Every wait clears the eventfd, looks at the queue and then polls, so a change made
 * between the look and the poll still ends the poll.
 */
#include "platform/win/Messages.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Clock.h"
#include "platform/win/Process.h"
#include "platform/win/TopWindows.h"

namespace win {

namespace {

// Reported when a thread id has no live queue, by PostThreadMessage and by PostMessage with a null
// window.
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
// A filter that matches only messages without a window; no window id can equal it, because ids
// start at 0x10010 and grow by 2.
HWND const kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

class Queue;

// Shared by sender and target: the target writes result before it sets done, so a sender that sees
// done true also sees the result; sender is the queue woken on reply.
struct SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  std::atomic<bool> done{false};
  std::shared_ptr<Queue> sender;
};

// due is an absolute time in ms on rtl::CurrentClock; elapse is added again when the timer is
// taken.
struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  uint64_t due;
};

// One thread's queue. The eventfd is a "something changed" signal: posters write it after they
// changed the queue; the owner clears it before it looks, so nothing is missed between look and wait.
class Queue {
 public:
  // Non-blocking, so ClearWake's read returns at once when nothing was signalled; the eventfd
  // counter sums all writes and one read resets it to zero.
  explicit Queue(DWORD threadId) : threadId(threadId), wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~Queue() {
    if (wakeFd >= 0) ::close(wakeFd);
  }
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  void Wake() {
    uint64_t one = 1;
    while (::write(wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }
  void ClearWake() {
    uint64_t value;
    while (::read(wakeFd, &value, sizeof value) < 0 && errno == EINTR) {
    }
  }

  // threadId and wakeFd never change; every other field is read and written only under mutex.
  const DWORD threadId;
  const int wakeFd;
  std::mutex mutex;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  // Set by EndQueue; after that, posts and sends to this queue fail instead of waiting on a thread
  // that is gone.
  bool closed = false;
};

struct Window {
  DWORD threadId;
  // Weak, so a window does not keep an ended thread's queue alive; lock() may still succeed while
  // a SentMessage holds the queue, hence the closed checks.
  std::weak_ptr<Queue> queue;
  WNDPROC proc;
};

// Process-wide tables; never destroyed, so that threads ending during exit still find them.
struct Registry {
  std::mutex mutex;
  std::unordered_map<DWORD, std::shared_ptr<Queue>> queues;
  std::unordered_map<uintptr_t, std::shared_ptr<Window>> windows;
  // Handles are handed out as 0x10010, 0x10012, 0x10014 and so on, never reused.
  uintptr_t nextWindow = 0x10010;
  std::function<void()> processor;
};

Registry& Reg() {
  static Registry* registry = new Registry;
  return *registry;
}

// Runs when rtl's clock advances, which can make timers due without any host time passing. Queues
// are copied under the registry lock and each is then locked alone, so both locks are never held
// together.
void WakeQueuesWithTimers() {
  std::vector<std::shared_ptr<Queue>> queues;
  {
    std::lock_guard lock(Reg().mutex);
    for (auto& [id, q] : Reg().queues) queues.push_back(q);
  }
  for (auto& q : queues) {
    bool hasTimers;
    {
      std::lock_guard lock(q->mutex);
      hasTimers = !q->timers.empty();
    }
    if (hasTimers) q->Wake();
  }
}

// Ends a thread's queue when the thread ends: senders waiting on it get 0, its windows go. The
// main thread's queue is never ended, so that objects destroyed at exit still find it.
void EndQueue(void* raw) {
  std::shared_ptr<Queue> queue;
  {
    std::lock_guard lock(Reg().mutex);
    auto it = Reg().queues.find(static_cast<Queue*>(raw)->threadId);
    if (it == Reg().queues.end()) return;
    queue = std::move(it->second);
    Reg().queues.erase(it);
    // The thread's windows go with it, so later lookups of their handles fail.
    std::erase_if(Reg().windows, [&](const auto& entry) { return entry.second->threadId == queue->threadId; });
  }
  std::deque<std::shared_ptr<SentMessage>> pending;
  {
    std::lock_guard lock(queue->mutex);
    // Closed before the swap, under the same lock, so no send can be queued after pending is taken
    // and stay unanswered.
    queue->closed = true;
    pending.swap(queue->sent);
  }
  for (auto& s : pending) {
    s->done = true;
    s->sender->Wake();
  }
}

thread_local Queue* t_queue = nullptr;

// The first queue in the process also creates the key whose destructor is EndQueue and installs
// the clock listener; the non-null specific value is what makes EndQueue run at thread exit.
Queue& CurrentQueue() {
  if (!t_queue) {
    static pthread_key_t endKey;
    static std::once_flag once;
    std::call_once(once, [] {
      ::pthread_key_create(&endKey, EndQueue);
      rtl::SetClockAdvanceListener(WakeQueuesWithTimers);
    });
    // The registry's shared_ptr owns the queue; t_queue is only this thread's raw view of it.
    auto queue = std::make_shared<Queue>(GetCurrentThreadId());
    t_queue = queue.get();
    {
      std::lock_guard lock(Reg().mutex);
      Reg().queues[queue->threadId] = std::move(queue);
    }
    ::pthread_setspecific(endKey, t_queue);
  }
  return *t_queue;
}

std::shared_ptr<Queue> QueueOf(const Queue& queue) {
  std::lock_guard lock(Reg().mutex);
  auto it = Reg().queues.find(queue.threadId);
  return it == Reg().queues.end() ? nullptr : it->second;
}

std::shared_ptr<Window> FindWindow(HWND hwnd) {
  std::lock_guard lock(Reg().mutex);
  auto it = Reg().windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == Reg().windows.end() ? nullptr : it->second;
}

std::shared_ptr<Queue> FindThreadQueue(DWORD threadId) {
  std::lock_guard lock(Reg().mutex);
  auto it = Reg().queues.find(threadId);
  return it == Reg().queues.end() ? nullptr : it->second;
}

DWORD MessageTime() {
  return static_cast<DWORD>(rtl::CurrentClock().NowMs());
}

// error is reported both when the thread has no queue and when its queue is already closed; the
// message's time is stamped at post time.
BOOL PostTo(const std::shared_ptr<Queue>& queue, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD error) {
  if (!queue) {
    SetLastError(error);
    return FALSE;
  }
  {
    std::lock_guard lock(queue->mutex);
    if (queue->closed) {
      SetLastError(error);
      return FALSE;
    }
    queue->posted.push_back(MSG{hwnd, msg, wParam, lParam, MessageTime()});
  }
  queue->Wake();
  return TRUE;
}

LRESULT CallProc(const std::shared_ptr<Window>& window, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return window && window->proc ? window->proc(hwnd, msg, wParam, lParam) : 0;
}

// Runs the messages other threads sent to this one, each answered even when its handler throws.
void ServeSent(Queue& queue) {
  // Takes one message at a time and drops the lock before its handler runs, so the handler may
  // post or send to this thread. The Reply destructor answers even when the window is gone or
  // owned by another thread, leaving result 0.
  for (;;) {
    std::shared_ptr<SentMessage> s;
    {
      std::lock_guard lock(queue.mutex);
      if (queue.sent.empty()) return;
      s = std::move(queue.sent.front());
      queue.sent.pop_front();
    }
    struct Reply {
      SentMessage& s;
      ~Reply() {
        s.done = true;
        s.sender->Wake();
      }
    } reply{*s};
    auto window = FindWindow(s->hwnd);
    if (window && window->threadId == queue.threadId)
      s->result = CallProc(window, s->hwnd, s->message, s->wParam, s->lParam);
  }
}

bool Matches(HWND filter, UINT filterMin, UINT filterMax, HWND hwnd, UINT message) {
  if (filter == kThreadMessagesOnly) {
    if (hwnd) return false;
  } else if (filter && filter != hwnd) {
    return false;
  }
  // A range of 0,0 matches all; WM_KEYDOWN,WM_KEYDOWN matches only 0x0100.
  return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

// Called with the queue locked.
bool HasInputLocked(Queue& queue, uint64_t now) {
  if (!queue.posted.empty() || !queue.sent.empty() || queue.quit) return true;
  return std::any_of(queue.timers.begin(), queue.timers.end(), [&](const Timer& t) { return t.due <= now; });
}

// Host milliseconds until the next timer is due (-1: no timer, or the clock wakes us itself).
int TimerWait(Queue& queue) {
  std::lock_guard lock(queue.mutex);
  if (queue.timers.empty()) return -1;
  // Earliest due time of all timers; HostWaitFor turns it into host milliseconds for poll.
  uint64_t due = std::min_element(queue.timers.begin(), queue.timers.end(), [](const Timer& a, const Timer& b) {
                   return a.due < b.due;
                 })->due;
  return rtl::CurrentClock().HostWaitFor(due);
}

// -1 means no limit: MinWait(-1, 50) is 50, MinWait(20, 50) is 20.
int MinWait(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

}  // namespace

HWND CreateWindowHandle(WNDPROC proc) {
  // Makes sure the calling thread has a queue, so the window's weak link points at a registered
  // one.
  Queue& queue = CurrentQueue();
  auto window = std::make_shared<Window>(Window{queue.threadId, QueueOf(queue), std::move(proc)});
  std::lock_guard lock(Reg().mutex);
  uintptr_t id = Reg().nextWindow;
  Reg().nextWindow += 2;
  Reg().windows.emplace(id, std::move(window));
  return reinterpret_cast<HWND>(id);
}

BOOL DestroyWindow(HWND hwnd) {
  auto window = FindWindow(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (window->threadId != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The handle and its timers are removed after WM_DESTROY, so the handler still finds its window,
  // and are removed even when the handler throws.
  struct Remove {
    HWND hwnd;
    std::shared_ptr<Window> window;
    ~Remove() {
      {
        std::lock_guard lock(Reg().mutex);
        Reg().windows.erase(reinterpret_cast<uintptr_t>(hwnd));
      }
      if (auto queue = window->queue.lock()) {
        std::lock_guard lock(queue->mutex);
        std::erase_if(queue->timers, [&](const Timer& t) { return t.hwnd == hwnd; });
      }
    }
  } remove{hwnd, window};
  CallProc(window, hwnd, WM_DESTROY, 0, 0);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (IsTopWindowHandle(hwnd)) return TopWindowExists(hwnd) ? TRUE : FALSE;  // another program's
  return FindWindow(hwnd) ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  auto window = FindWindow(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (processId) *processId = GetCurrentProcessId();
  return window->threadId;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsTopWindowHandle(hwnd)) return PostMessageToTopWindow(hwnd, msg, wParam, lParam);
  // The caller's own queue, made now if needed; ERROR_INVALID_THREAD_ID only if it is already
  // closed.
  if (!hwnd) {
    return PostTo(QueueOf(CurrentQueue()), nullptr, msg, wParam, lParam, ERROR_INVALID_THREAD_ID);
  }
  auto window = FindWindow(hwnd);
  return PostTo(window ? window->queue.lock() : nullptr, hwnd, msg, wParam, lParam, ERROR_INVALID_WINDOW_HANDLE);
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PostTo(FindThreadQueue(threadId), nullptr, msg, wParam, lParam, ERROR_INVALID_THREAD_ID);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsTopWindowHandle(hwnd)) {
    LRESULT result = 0;
    SendMessageToTopWindow(hwnd, msg, wParam, lParam, INFINITE, false, result);
    return result;
  }
  auto window = FindWindow(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  Queue& me = CurrentQueue();
  // Same thread: the procedure is called directly, without the queue.
  if (window->threadId == me.threadId) return CallProc(window, hwnd, msg, wParam, lParam);

  auto target = window->queue.lock();
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  auto s = std::make_shared<SentMessage>();
  s->hwnd = hwnd;
  s->message = msg;
  s->wParam = wParam;
  s->lParam = lParam;
  // The target wakes this queue when it answers, and EndQueue does so with result 0 if the target
  // thread ends first.
  s->sender = QueueOf(me);
  {
    std::lock_guard lock(target->mutex);
    if (target->closed) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    target->sent.push_back(s);
  }
  target->Wake();
  // Clearing before serving and checking done means a reply that lands after the check leaves the
  // eventfd readable and poll returns. Serving incoming sends meanwhile lets two threads that send
  // to each other both finish.
  for (;;) {
    me.ClearWake();
    ServeSent(me);
    if (s->done) return s->result;
    pollfd p{me.wakeFd, POLLIN, 0};
    ::poll(&p, 1, -1);
  }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  Queue& queue = CurrentQueue();
  ServeSent(queue);
  bool remove = (removeFlags & PM_REMOVE) != 0;
  std::lock_guard lock(queue.mutex);
  // Posted messages come first, in order; a matching one is erased only with PM_REMOVE.
  for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
    if (!Matches(hwnd, filterMin, filterMax, it->hwnd, it->message)) continue;
    *msg = *it;
    if (remove) queue.posted.erase(it);
    return TRUE;
  }
  uint64_t now = rtl::CurrentClock().NowMs();
  for (Timer& t : queue.timers) {
    if (t.due > now || !Matches(hwnd, filterMin, filterMax, t.hwnd, WM_TIMER)) continue;
    *msg = MSG{t.hwnd, WM_TIMER, t.id, 0, static_cast<DWORD>(now)};
    // Re-armed from now, not from due: elapse 100, due 1000 and taken at 1350 gives next due 1450,
    // so one WM_TIMER however late. Without PM_REMOVE the timer stays due.
    if (remove) t.due = now + t.elapse;
    return TRUE;
  }
  if (queue.quit && (hwnd == nullptr || hwnd == kThreadMessagesOnly) &&
      Matches(nullptr, filterMin, filterMax, nullptr, WM_QUIT)) {
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, static_cast<DWORD>(now)};
    if (remove) queue.quit = false;
    return TRUE;
  }
  return FALSE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  Queue& queue = CurrentQueue();
  for (;;) {
    // Cleared before the look, so a post after it still ends the poll; TimerWait of -1 waits until
    // a wake.
    queue.ClearWake();
    if (PeekMessage(msg, hwnd, filterMin, filterMax, PM_REMOVE)) return msg->message == WM_QUIT ? FALSE : TRUE;
    pollfd p{queue.wakeFd, POLLIN, 0};
    ::poll(&p, 1, TimerWait(queue));
  }
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  auto window = FindWindow(msg->hwnd);
  if (!window || window->threadId != GetCurrentThreadId()) return 0;
  return CallProc(window, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// A second call only replaces the code; one WM_QUIT at most is pending.
void PostQuitMessage(int exitCode) {
  Queue& queue = CurrentQueue();
  {
    std::lock_guard lock(queue.mutex);
    queue.quit = true;
    queue.quitCode = exitCode;
  }
  queue.Wake();
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) {
  Queue& queue = CurrentQueue();
  if (hwnd) {
    auto window = FindWindow(hwnd);
    if (!window || window->threadId != queue.threadId) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
  }
  uint64_t due = rtl::CurrentClock().NowMs() + elapseMs;
  {
    std::lock_guard lock(queue.mutex);
    // E.g. with thread timers 1 and 2 set, the new timer gets 3.
    if (!hwnd && id == 0) {
      // A thread timer without an id gets a fresh one.
      id = 1;
      while (
          std::any_of(queue.timers.begin(), queue.timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == id; }))
        ++id;
    }
    auto it = std::find_if(queue.timers.begin(), queue.timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    // Same window and id: the timer restarts with the new period.
    if (it != queue.timers.end())
      *it = Timer{hwnd, id, elapseMs, due};
    else
      queue.timers.push_back(Timer{hwnd, id, elapseMs, due});
  }
  queue.Wake();
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  Queue& queue = CurrentQueue();
  std::lock_guard lock(queue.mutex);
  auto removed = std::erase_if(queue.timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (removed) return TRUE;
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// The time-out runs on the host steady clock while timers run on rtl::CurrentClock; with INFINITE
// the deadline is never read.
DWORD MsgWaitForSingleFd(int fd, DWORD timeoutMs) {
  if (fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  Queue& queue = CurrentQueue();
  using HostClock = std::chrono::steady_clock;
  auto deadline = HostClock::now() + std::chrono::milliseconds(timeoutMs == INFINITE ? 0 : timeoutMs);
  for (;;) {
    queue.ClearWake();
    bool input;
    {
      std::lock_guard lock(queue.mutex);
      input = HasInputLocked(queue, rtl::CurrentClock().NowMs());
    }
    int wait = -1;
    if (input) {
      // Queue input already waits: poll only checks fd without blocking, and a readable fd is
      // reported first.
      wait = 0;
    } else {
      if (timeoutMs != INFINITE) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - HostClock::now()).count();
        // Remaining time is clamped to the int range poll takes, and to 0 once past.
        wait = left > 0 ? static_cast<int>(std::min<long long>(left, 0x7FFFFFFF)) : 0;
      }
      wait = MinWait(wait, TimerWait(queue));
    }
    pollfd p[2] = {{fd, POLLIN, 0}, {queue.wakeFd, POLLIN, 0}};
    int n = ::poll(p, 2, wait);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    // POLLNVAL means fd is not an open descriptor.
    if (p[0].revents & POLLNVAL) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) return WAIT_OBJECT_0;
    if (input) return WAIT_OBJECT_0 + 1;
    if (p[1].revents) continue;  // something changed in the queue: look again
    if (timeoutMs != INFINITE && HostClock::now() >= deadline) return WAIT_TIMEOUT;
  }
}

BOOL WaitMessage() {
  Queue& queue = CurrentQueue();
  for (;;) {
    queue.ClearWake();
    {
      std::lock_guard lock(queue.mutex);
      if (HasInputLocked(queue, rtl::CurrentClock().NowMs())) return TRUE;
    }
    pollfd p{queue.wakeFd, POLLIN, 0};
    ::poll(&p, 1, TimerWait(queue));
  }
}

bool HasQueuedInput() {
  Queue& queue = CurrentQueue();
  std::lock_guard lock(queue.mutex);
  return HasInputLocked(queue, rtl::CurrentClock().NowMs());
}

void ProcessThreadMessages() {
  std::function<void()> processor;
  {
    std::lock_guard lock(Reg().mutex);
    // Copied under the lock and called outside it, so the processor may itself call
    // SetMessageProcessor.
    processor = Reg().processor;
  }
  if (processor)
    processor();
  else
    DispatchQueuedMessages();
}

void DispatchQueuedMessages() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Left for the thread's own message loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    DispatchMessage(&msg);
  }
}

void SetMessageProcessor(std::function<void()> processor) {
  std::lock_guard lock(Reg().mutex);
  Reg().processor = std::move(processor);
}

LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            ULONG_PTR* result) {
  LRESULT answer = 0;
  bool answered = false;
  if (IsTopWindowHandle(hwnd)) {
    answered = SendMessageToTopWindow(hwnd, msg, wParam, lParam, timeoutMs, (flags & SMTO_ABORTIFHUNG) != 0, answer);
  } else if (IsWindow(hwnd)) {
    // This process's own windows answer on their thread; they are not made to hang here.
    answer = SendMessage(hwnd, msg, wParam, lParam);
    answered = true;
  } else {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  }
  // *result is written even when nothing answered, then as 0.
  if (result) *result = static_cast<ULONG_PTR>(answer);
  return answered ? 1 : 0;
}

// Identical to the A form; no text is converted here.
LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            ULONG_PTR* result) {
  return SendMessageTimeoutA(hwnd, msg, wParam, lParam, flags, timeoutMs, result);
}

}  // namespace win
