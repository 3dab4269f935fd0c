// The process-wide clock that timers and thread sleeps go by: the system's monotonic clock, or a
// manual clock that tests advance by hand, so that no test waits on the wall clock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>

namespace rtl {

class ManualClock;

// The class library's event object (manual reset): set by one thread, waited for by another for
// at most a time on the current clock, which tests replace. Setting it wakes a waiter at once.
class TEvent {
 public:
  enum class TWaitResult { wrSignaled, wrTimeout };
  TEvent() = default;
  TEvent(const TEvent&) = delete;
  TEvent& operator=(const TEvent&) = delete;

  void SetEvent();
  void ResetEvent();
  // Returns once the event is set (wrSignaled), or when ms have passed on the current clock
  // (wrTimeout) while it was not.
  TWaitResult WaitFor(uint32_t ms);

 private:
  friend class Clock;
  friend class SystemClock;
  friend class ManualClock;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::atomic<bool> m_set{false};
  ManualClock* m_waitingOn = nullptr;  // the manual clock a waiter waits on, which SetEvent wakes
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic scale.
  virtual uint64_t NowMs() = 0;
  // Blocks the calling thread for the given time on this clock.
  virtual void Sleep(uint32_t ms) = 0;
  // The same, ended early when the event is set; true when it was. A clock that knows no better
  // sleeps the whole time unless the event is set already.
  virtual bool SleepUnlessSet(uint32_t ms, TEvent& event);
  // How long (host milliseconds, -1 for "until woken") a blocking wait may last to notice that
  // the time dueMs has come. A manual clock answers -1: its Advance wakes the waiters instead.
  virtual int HostWaitFor(uint64_t dueMs) = 0;
  // The local date and time: days since 30 December 1899, the time of day as the fraction.
  virtual double LocalDateTime();
};

// The system's monotonic clock; with a scale above 1 its time runs that many times faster than
// the host's (a process started with WINSIM_CLOCK_SCALE=N, for tests that run real programs).
class SystemClock : public Clock {
 public:
  explicit SystemClock(uint32_t scale = 1) : m_scale(scale < 1 ? 1 : scale) {}
  uint64_t NowMs() override;
  void Sleep(uint32_t ms) override;
  bool SleepUnlessSet(uint32_t ms, TEvent& event) override;
  int HostWaitFor(uint64_t dueMs) override;

 private:
  uint32_t m_scale;
};

// A clock that stands still until Advance moves it; sleepers wake when their time has come.
class ManualClock : public Clock {
 public:
  explicit ManualClock(uint64_t startMs = 1000000) : m_now(startMs) {}
  uint64_t NowMs() override;
  void Sleep(uint32_t ms) override;
  // A waiter counts among the sleepers until its time comes or the event is set.
  bool SleepUnlessSet(uint32_t ms, TEvent& event) override;
  int HostWaitFor(uint64_t) override { return -1; }
  // The date and time set last, moved on by Advance (1 January 2026, 00:00:00 until one is set).
  double LocalDateTime() override;
  void SetLocalDateTime(double value);

  // Moves the time on, wakes the sleepers whose time has come and tells the clock listener
  // (the message queues, whose timers may now be due).
  void Advance(uint64_t ms);
  // Blocks until at least `count` threads sleep on this clock, that is, wait for a time still to
  // come (a test waits here, then advances). A sleeper whose time Advance reached counts no more.
  void WaitForSleepers(int count);
  int Sleepers();

 private:
  friend class TEvent;
  // Wakes the waiters, so that one whose event was set sees it.
  void Wake();

  std::mutex m_mutex;
  std::condition_variable m_changed;
  uint64_t m_now;
  std::multiset<uint64_t> m_dues;
  double m_localBase = 46023.0;  // 2026-01-01 00:00:00
  uint64_t m_localBaseMs = m_now;
};

// The current clock (the system clock unless one was set).
Clock& CurrentClock();
// Makes `clock` current; nullptr restores the system clock. The caller keeps it alive while current.
void SetClock(Clock* clock);
// Called after a manual clock moved (set once by the message queues).
void SetClockAdvanceListener(std::function<void()> listener);

// Makes a manual clock current for the lifetime of the object.
class ScopedManualClock {
 public:
  ScopedManualClock() { SetClock(&m_clock); }
  ~ScopedManualClock() { SetClock(nullptr); }
  ScopedManualClock(const ScopedManualClock&) = delete;
  ScopedManualClock& operator=(const ScopedManualClock&) = delete;
  ManualClock& operator*() { return m_clock; }
  ManualClock* operator->() { return &m_clock; }

 private:
  ManualClock m_clock;
};

}  // namespace rtl
