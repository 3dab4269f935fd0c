#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "platform/rtl/Clock.h"
#include "platform/rtl/Thread.h"
#include "platform/win/Process.h"

namespace {

// Sleeps 500 ms per pass until asked to terminate, as a polling worker does.
struct Poller : TThread {
  std::atomic<int> passes{0};
  Poller() : TThread(false) {}
  void Execute() override {
    while (!Terminated()) {
      ++passes;
      Sleep(500);
    }
    ReturnValue = static_cast<uint32_t>(passes.load());
  }
};

TEST(Thread, SleepsGoByTheReplaceableClock) {
  rtl::ScopedManualClock clock;
  auto* poller = rtl::New<Poller>();
  clock->WaitForSleepers(1);
  EXPECT_EQ(poller->passes, 1);
  clock->Advance(499);
  EXPECT_EQ(clock->Sleepers(), 1);
  clock->Advance(1);  // the first sleep ends, the second pass begins
  clock->WaitForSleepers(1);
  EXPECT_EQ(poller->passes, 2);
  poller->Terminate();
  clock->Advance(500);
  EXPECT_EQ(poller->WaitFor(), 2u);
  EXPECT_TRUE(poller->Finished());
  delete poller;
}

// Waits 500 ms per pass on an event that Terminate sets.
struct EventPoller : TThread {
  std::atomic<int> passes{0};
  rtl::TEvent stop;
  EventPoller() : TThread(false) {}
  void Execute() override {
    while (!Terminated()) {
      ++passes;
      stop.WaitFor(500);
    }
  }
  void TerminatedSet() override { stop.SetEvent(); }
};

TEST(Thread, AWaitOnAnEventEndsWhenItsTimeComesOrAtOnceWhenTheEventIsSet) {
  rtl::ScopedManualClock clock;
  auto* poller = rtl::New<EventPoller>();
  clock->WaitForSleepers(1);
  EXPECT_EQ(poller->passes, 1);
  clock->Advance(499);
  EXPECT_EQ(clock->Sleepers(), 1);
  clock->Advance(1);  // the time is up: the second pass
  clock->WaitForSleepers(1);
  EXPECT_EQ(poller->passes, 2);
  // Terminate sets the event: the thread ends with the clock standing still.
  const uint64_t now = clock->NowMs();
  poller->Terminate();
  poller->WaitFor();
  EXPECT_TRUE(poller->Finished());
  EXPECT_EQ(poller->passes, 2);
  EXPECT_EQ(clock->NowMs(), now);
  EXPECT_EQ(clock->Sleepers(), 0);  // the wait that the event ended counts no more
  delete poller;
}

TEST(Thread, AnEventSetStaysSetUntilReset) {
  for (bool manual : {true, false}) {
    SCOPED_TRACE(manual ? "manual clock" : "system clock");
    std::optional<rtl::ScopedManualClock> clock;
    if (manual) clock.emplace();
    rtl::TEvent event;
    event.SetEvent();
    EXPECT_EQ(event.WaitFor(0xFFFFFFFF), rtl::TEvent::TWaitResult::wrSignaled);
    EXPECT_EQ(event.WaitFor(0xFFFFFFFF), rtl::TEvent::TWaitResult::wrSignaled);
    event.ResetEvent();
    EXPECT_EQ(event.WaitFor(0), rtl::TEvent::TWaitResult::wrTimeout);
    // Set by another thread while this one waits.
    std::thread setter([&] {
      if (clock) (*clock)->WaitForSleepers(1);
      event.SetEvent();
    });
    EXPECT_EQ(event.WaitFor(0xFFFFFFFF), rtl::TEvent::TWaitResult::wrSignaled);
    setter.join();
  }
}

TEST(Thread, ASuspendedThreadStartsWhenTold) {
  rtl::ScopedManualClock clock;
  auto* poller = new Poller();  // not made with New: nothing starts it
  poller->Start();
  clock->WaitForSleepers(1);
  EXPECT_EQ(poller->passes, 1);
  poller->Terminate();
  clock->Advance(500);
  delete poller;  // waits for the body to end
}

TEST(Thread, SynchronizeRunsOnTheMainThreadAndPassesExceptionsBack) {
  struct Asker : TThread {
    win::DWORD ranOn = 0;
    bool caught = false;
    Asker() : TThread(false) {}
    void Execute() override {
      Synchronize([this] { ranOn = win::GetCurrentThreadId(); });
      try {
        Synchronize([] { throw rtl::Exception(u"no"); });
      } catch (const rtl::Exception& e) {
        caught = e.Message() == u"no";
      }
    }
  };
  ASSERT_TRUE(rtl::IsMainThread());
  auto* asker = rtl::New<Asker>();
  asker->WaitFor();  // serves the synchronise calls while it waits
  EXPECT_EQ(asker->ranOn, win::GetCurrentThreadId());
  EXPECT_TRUE(asker->caught);
  delete asker;
}

TEST(Thread, OnTerminateRunsOnTheMainThreadAfterTheBodyAndKeepsItsException) {
  struct Failing : TThread {
    Failing() : TThread(false) {}
    void Execute() override { throw rtl::Exception(u"failed"); }
  };
  auto* thread = new Failing();
  win::DWORD ranOn = 0;
  thread->OnTerminate = [&](TObject*) { ranOn = win::GetCurrentThreadId(); };
  thread->AfterConstruction();
  // Without an application object the main thread serves the call itself.
  EXPECT_TRUE(rtl::CheckSynchronize(0xFFFFFFFF));
  thread->WaitFor();
  EXPECT_EQ(ranOn, win::GetCurrentThreadId());
  ASSERT_TRUE(thread->FatalException());
  EXPECT_THROW(std::rethrow_exception(thread->FatalException()), rtl::Exception);
  delete thread;
}

}  // namespace
