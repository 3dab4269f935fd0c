/*
 * Implements a system clock that scales the host's steady clock, and a manual clock whose time
 * moves only through Advance. CurrentClock returns the clock given to SetClock, or else a system
 * clock built on first use and scaled by WINSIM_CLOCK_SCALE. Manual-clock sleepers record their
 * due times in a multiset and all wait on one condition variable. Advance erases the due times it
 * has reached, notifies the waiters, then calls the listener outside every lock. TEvent waits go
 * through the current clock's SleepUnlessSet.
 */
#include "platform/rtl/Clock.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace rtl {

namespace {

// Never destroyed: timers and sleeps may still ask for the time while the process ends.
SystemClock& TheSystemClock() {
  // An unset variable gives scale 1. Text that strtoul cannot read gives 0, which the SystemClock
  // constructor raises to 1.
  static SystemClock* clock = [] {
    const char* scale = std::getenv("WINSIM_CLOCK_SCALE");
    return new SystemClock(scale ? static_cast<uint32_t>(std::strtoul(scale, nullptr, 10)) : 1);
  }();
  return *clock;
}
std::atomic<Clock*> g_clock{nullptr};

std::mutex g_listenerMutex;
std::function<void()> g_advanceListener;

}  // namespace

uint64_t SystemClock::NowMs() {
  return m_scale * static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count());
}

void SystemClock::Sleep(uint32_t ms) {
  // Rounds the host wait up: 10 ms at scale 3 sleeps (10+2)/3 = 4 host ms, which is 12 ms on this
  // clock and not less than asked.
  std::this_thread::sleep_for(std::chrono::milliseconds((ms + m_scale - 1) / m_scale));
}

// Looks at the event only before and after the sleep, so setting it during the sleep does not end
// the sleep early.
bool Clock::SleepUnlessSet(uint32_t ms, TEvent& event) {
  if (!event.m_set) Sleep(ms);
  return event.m_set;
}

bool SystemClock::SleepUnlessSet(uint32_t ms, TEvent& event) {
  std::unique_lock lock(event.m_mutex);
  // The predicate form returns the event's state at the end, so a set that arrives just as the
  // time runs out still reports true.
  return event.m_changed.wait_for(lock, std::chrono::milliseconds((ms + m_scale - 1) / m_scale),
                                  [&] { return event.m_set.load(); });
}

int SystemClock::HostWaitFor(uint64_t dueMs) {
  uint64_t now = NowMs();
  if (dueMs <= now) return 0;
  // Due 1010, now 1000, scale 4: (10+3)/4 = 3 host ms. A larger result is capped so that it fits
  // an int.
  uint64_t left = (dueMs - now + m_scale - 1) / m_scale;
  return left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left);
}

double Clock::LocalDateTime() {
  // Seconds of the host's local time, counted from 30 December 1899.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  int64_t localSeconds = static_cast<int64_t>(now) + local.tm_gmtoff;
  constexpr int64_t kUnixEpochDays = 25569;  // 1 January 1970
  return static_cast<double>(kUnixEpochDays) + static_cast<double>(localSeconds) / 86400.0;
}

double ManualClock::LocalDateTime() {
  std::lock_guard lock(m_mutex);
  return m_localBase + static_cast<double>(m_now - m_localBaseMs) / 86400000.0;
}

void ManualClock::SetLocalDateTime(double value) {
  std::lock_guard lock(m_mutex);
  m_localBase = value;
  m_localBaseMs = m_now;
}

uint64_t ManualClock::NowMs() {
  std::lock_guard lock(m_mutex);
  return m_now;
}

void ManualClock::Sleep(uint32_t ms) {
  std::unique_lock lock(m_mutex);
  if (ms == 0) return;
  uint64_t due = m_now + ms;
  m_dues.insert(due);
  m_changed.notify_all();
  // The due time stays in m_dues until Advance reaches it and erases it, so WaitForSleepers counts
  // this thread in the meantime.
  m_changed.wait(lock, [&] { return m_now >= due; });
}

bool ManualClock::SleepUnlessSet(uint32_t ms, TEvent& event) {
  {
    std::lock_guard lock(event.m_mutex);
    if (event.m_set || ms == 0) return event.m_set;
    // Registered so that SetEvent calls Wake on this clock, because its waiters do not wait on the
    // event's own condition variable.
    event.m_waitingOn = this;
  }
  bool set;
  {
    std::unique_lock lock(m_mutex);
    const uint64_t due = m_now + ms;
    auto sleeper = m_dues.insert(due);
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_now >= due || event.m_set.load(); });
    set = event.m_set.load();
    if (m_now < due) m_dues.erase(sleeper);  // woken before its time: no longer a sleeper
  }
  std::lock_guard lock(event.m_mutex);
  event.m_waitingOn = nullptr;
  return set;
}

void ManualClock::Wake() {
  { std::lock_guard lock(m_mutex); }
  m_changed.notify_all();
}

void TEvent::SetEvent() {
  std::lock_guard lock(m_mutex);
  m_set = true;
  m_changed.notify_all();
  if (m_waitingOn) m_waitingOn->Wake();
}

void TEvent::ResetEvent() {
  std::lock_guard lock(m_mutex);
  m_set = false;
}

TEvent::TWaitResult TEvent::WaitFor(uint32_t ms) {
  return CurrentClock().SleepUnlessSet(ms, *this) ? TWaitResult::wrSignaled : TWaitResult::wrTimeout;
}

void ManualClock::Advance(uint64_t ms) {
  {
    std::lock_guard lock(m_mutex);
    m_now += ms;
    // Erases every due time up to the new time: dues {1005, 1010, 1020} at time 1000, advanced by
    // 10, leave {1020}.
    m_dues.erase(m_dues.begin(), m_dues.upper_bound(m_now));
  }
  m_changed.notify_all();
  std::function<void()> listener;
  {
    std::lock_guard lock(g_listenerMutex);
    listener = g_advanceListener;
  }
  if (listener) listener();
}

void ManualClock::WaitForSleepers(int count) {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [&] { return static_cast<int>(m_dues.size()) >= count; });
}

int ManualClock::Sleepers() {
  std::lock_guard lock(m_mutex);
  return static_cast<int>(m_dues.size());
}

Clock& CurrentClock() {
  Clock* clock = g_clock.load();
  return clock ? *clock : TheSystemClock();
}

void SetClock(Clock* clock) {
  g_clock.store(clock);
}

void SetClockAdvanceListener(std::function<void()> listener) {
  std::lock_guard lock(g_listenerMutex);
  g_advanceListener = std::move(listener);
}

}  // namespace rtl
