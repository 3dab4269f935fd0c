/*
 * Runs TThread bodies on std::threads and carries Synchronize calls from worker threads to the
 * main thread through one shared queue. A worker queues a SyncCall, wakes the main thread through
 * the application's wake hook and waits on the shared condition variable until CheckSynchronize
 * has run the call and marked it done. Thread completion is signalled on the same mutex and
 * condition variable, so WaitFor on the main thread can serve queued calls, including the thread's
 * own termination handler, while it waits.
 */
#include "platform/rtl/Thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <memory>

#include "platform/rtl/Clock.h"

namespace rtl {

namespace {

// Shared by the poster and the main thread. done is written under Sync().mutex.
struct SyncCall {
  std::function<void()> method;
  std::exception_ptr error;
  bool done = false;
};

// The calls waiting for the main thread, and the signal of a finished call or thread.
struct SyncState {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::shared_ptr<SyncCall>> calls;
  std::function<void()> wake;
};

SyncState& Sync() {
  // The state is allocated and never deleted, so it stays usable while statics are being
  // destroyed.
  static SyncState* state = new SyncState;
  return *state;
}

// The hook is copied under the lock and called outside it, so the wake function can take locks of
// its own.
void WakeMain() {
  std::function<void()> wake;
  {
    std::lock_guard lock(Sync().mutex);
    wake = Sync().wake;
  }
  if (wake) wake();
}

}  // namespace

// The main thread of a Linux process has the process's id as its thread id.
bool IsMainThread() {
  return ::syscall(SYS_gettid) == ::getpid();
}

void SetWakeMainThread(std::function<void()> wake) {
  std::lock_guard lock(Sync().mutex);
  Sync().wake = std::move(wake);
}

bool CheckSynchronize(uint32_t timeoutMs) {
  if (!IsMainThread()) return false;
  std::unique_lock lock(Sync().mutex);
  // A timeout of 0 never waits, and 0xFFFFFFFF waits without limit.
  if (Sync().calls.empty() && timeoutMs != 0) {
    auto ready = [] { return !Sync().calls.empty(); };
    if (timeoutMs == 0xFFFFFFFF)
      Sync().changed.wait(lock, ready);
    else
      Sync().changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
  }
  bool ran = false;
  while (!Sync().calls.empty()) {
    auto call = std::move(Sync().calls.front());
    Sync().calls.pop_front();
    // The lock is released while the call runs, so other threads can queue calls and waiters are
    // not blocked. An exception is stored and rethrown in the posting thread.
    lock.unlock();
    try {
      call->method();
    } catch (...) {
      call->error = std::current_exception();
    }
    lock.lock();
    call->done = true;
    // Wakes the posting thread and any WaitFor that is watching the queue.
    Sync().changed.notify_all();
    ran = true;
  }
  return ran;
}

TThread::TThread(bool createSuspended) : m_createSuspended(createSuspended) {}

TThread::~TThread() {
  if (m_thread.joinable()) {
    if (m_thread.get_id() == std::this_thread::get_id()) {
      // This is reached when Run deletes a FreeOnTerminate thread from inside itself, because
      // joining its own thread is impossible.
      m_thread.detach();  // freed on termination, by the thread itself
    } else {
      Terminate();
      WaitFor();
      m_thread.join();
    }
  }
}

void TThread::AfterConstruction() {
  if (!m_createSuspended) Start();
}

void TThread::Start() {
  // Only the first call starts a thread.
  if (m_started.exchange(true)) return;
  m_thread = std::thread([this] { Run(); });
}

void TThread::Run() {
  m_threadId = static_cast<uint32_t>(::syscall(SYS_gettid));
  try {
    Execute();
  } catch (...) {
    m_fatal = std::current_exception();
  }
  // The flag is read before the termination handler runs, so changing it inside the handler has no
  // effect.
  bool freeThread = FreeOnTerminate;
  if (OnTerminate) {
    try {
      Synchronize([this] { OnTerminate(this); });
    } catch (...) {
      // A failing termination handler is the main thread's concern; the thread still ends.
    }
  }
  {
    std::lock_guard lock(Sync().mutex);
    // The flag is set under the mutex so that a waiter checking its predicate cannot miss the
    // notify.
    m_finished = true;
  }
  Sync().changed.notify_all();
  // The object is deleted last, and no member is touched after this point.
  if (freeThread) delete this;
}

uint32_t TThread::WaitFor() {
  if (!m_started || m_thread.get_id() == std::this_thread::get_id()) return ReturnValue;
  if (IsMainThread()) {
    std::unique_lock lock(Sync().mutex);
    while (!m_finished) {
      // On the main thread the wait also wakes for queued calls and runs them. Otherwise the
      // thread's OnTerminate, posted through Synchronize, could never finish and m_finished would
      // never be set.
      Sync().changed.wait(lock, [&] { return m_finished || !Sync().calls.empty(); });
      lock.unlock();
      CheckSynchronize();
      lock.lock();
    }
  } else {
    std::unique_lock lock(Sync().mutex);
    Sync().changed.wait(lock, [&] { return m_finished.load(); });
  }
  return ReturnValue;
}

void TThread::Synchronize(const std::function<void()>& method) {
  Synchronize(this, method);
}

void TThread::Synchronize(TThread*, const std::function<void()>& method) {
  // On the main thread the method runs directly, because queuing it would wait on itself.
  if (IsMainThread()) {
    method();
    return;
  }
  auto call = std::make_shared<SyncCall>();
  call->method = method;
  {
    std::lock_guard lock(Sync().mutex);
    Sync().calls.push_back(call);
  }
  Sync().changed.notify_all();
  WakeMain();
  {
    std::unique_lock lock(Sync().mutex);
    Sync().changed.wait(lock, [&] { return call->done; });
  }
  if (call->error) std::rethrow_exception(call->error);
}

void TThread::Sleep(uint32_t ms) {
  CurrentClock().Sleep(ms);
}

}  // namespace rtl
