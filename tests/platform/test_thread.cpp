#include <gtest/gtest.h>

#include <atomic>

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
