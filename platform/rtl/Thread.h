// The class library's thread class: a body run on its own thread, termination asked for and
// looked at by the body, the termination handler and synchronise calls run on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <thread>

#include "platform/rtl/Classes.h"

namespace rtl {

// Runs every synchronise call waiting for the main thread (the termination handlers among them);
// waits up to timeoutMs (host time; 0xFFFFFFFF for ever) for one when none waits. Returns true
// when it ran one. The application object calls it in its message loop; code without one calls
// it itself. Called off the main thread it does nothing.
bool CheckSynchronize(uint32_t timeoutMs = 0);
// Whether the calling thread is the program's main thread.
bool IsMainThread();
// Tells the main thread that a synchronise call waits (the application object posts itself a
// message, so that a waiting message loop wakes up). Set by the application object.
void SetWakeMainThread(std::function<void()> wake);

class TThread : public TObject {
 public:
  // Made suspended, the thread starts with Start; otherwise it starts in AfterConstruction (make
  // the object with New<T>, or call AfterConstruction at the end of the derived constructor).
  explicit TThread(bool createSuspended);
  // Deleting a running thread asks it to terminate and waits for it.
  ~TThread() override;
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  void AfterConstruction() override;
  void Start();
  void Resume() { Start(); }

  // Sets Terminated (then calls TerminatedSet); the body decides when to look.
  void Terminate() {
    m_terminated = true;
    TerminatedSet();
  }
  bool Terminated() const { return m_terminated; }
  // Waits until the body and the termination handler have ended; on the main thread the waiting
  // goes on serving synchronise calls. Returns ReturnValue. Not for a thread freed on termination.
  uint32_t WaitFor();
  bool Finished() const { return m_finished; }

  // Runs `method` on the main thread and returns when it has ended (directly when called there).
  // An exception that it raises is raised again here.
  void Synchronize(const std::function<void()>& method);
  static void Synchronize(TThread* thread, const std::function<void()>& method);
  // Sleeps on the current clock (rtl::CurrentClock), which tests replace.
  static void Sleep(uint32_t ms);

  // Set before the body ends: the thread object deletes itself after its termination handler.
  bool FreeOnTerminate = false;
  // Runs on the main thread once the body has ended.
  TNotifyEvent OnTerminate;
  uint32_t ReturnValue = 0;
  // The exception that escaped Execute, if any.
  std::exception_ptr FatalException() const { return m_fatal; }
  uint32_t ThreadID() const { return m_threadId; }

 protected:
  virtual void Execute() = 0;
  // Called by Terminate: a body that waits for something can be woken here.
  virtual void TerminatedSet() {}

 private:
  void Run();

  std::thread m_thread;
  std::atomic<bool> m_terminated{false};
  std::atomic<bool> m_finished{false};
  std::atomic<bool> m_started{false};
  bool m_createSuspended;
  std::exception_ptr m_fatal;
  std::atomic<uint32_t> m_threadId{0};
};

}  // namespace rtl

using rtl::TThread;
