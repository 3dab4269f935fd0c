// The program's main window in this process, as the entry point makes it, started from
// D:\Vornel.exe of a machine with the sample medium: an application object, the scripted driver
// that answers its dialogs, and the window. Tests that use it link vornel_app.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/VornelMainForm.h"
#include "platform/forms/ScriptDriver.h"
#include "platform/rtl/CmdLine.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/Process.h"
#include "tests/support/Pump.h"
#include "tools/Mydebugmsg.h"
#include "tools/checkDeviceWizard_thread.h"

namespace testsupport {

class MainWindowSession {
 public:
  // arguments: what follows the program's path on the command line.
  explicit MainWindowSession(const String& arguments = u"") {
    win::SetModuleFileNameSelf(u"D:\\Vornel.exe");
    rtl::SetCommandLine(u"D:\\Vornel.exe" + (arguments.empty() ? String() : u" " + arguments));
    g_responseFileName.clear();
    g_bOutputDebugString = 1;
    m_previousHook = win::SetDebugOutputHook([this](const String& text) {
      std::lock_guard lock(m_mutex);
      m_debug.push_back(rtl::ToUtf8(text));
    });
  }
  ~MainWindowSession() {
    // The window goes with the application object, as at the end of the entry point.
    StopTime();
    StopSuppressor();
    driver.reset();
    application.reset();
    win::SetDebugOutputHook(m_previousHook);
    g_bOutputDebugString = 1;
    g_responseFileName.clear();
    rtl::SetCommandLine(u"");
    win::SetModuleFileNameSelf(u"");
  }
  MainWindowSession(const MainWindowSession&) = delete;
  MainWindowSession& operator=(const MainWindowSession&) = delete;

  // Creates the main window through the application object, as the entry point does.
  TsetupMain_Form& Create() {
    application->CreateForm(setupMain_Form);
    form = setupMain_Form;
    return *form;
  }
  // Destroys the window now (its destroy handler runs).
  void Destroy() {
    StopSuppressor();
    delete form;
    form = nullptr;
    setupMain_Form = nullptr;
  }

  // From now on the worker's pauses pass as soon as it pauses: a thread moves the driver's clock
  // on whenever the worker sleeps on it besides the wizard suppressor, which always does.
  void PassTime() {
    m_ticker = std::thread([this] {
      auto& clock = driver->Clock();
      for (;;) {
        clock.WaitForSleepers(2);
        if (m_stopTicker) return;
        clock.Advance(500);
      }
    });
  }
  void StopTime() {
    if (!m_ticker.joinable()) return;
    m_stopTicker = true;
    // A second sleeper lets the ticker see that it is to stop; then the sleeper is woken.
    std::thread sleeper([this] { driver->Clock().Sleep(1); });
    m_ticker.join();
    driver->Clock().Advance(1);
    sleeper.join();
  }
  // The worker pauses between two steps (held until the test moves the clock on).
  void WaitForPause() { driver->Clock().WaitForSleepers(2); }
  // Moves the clock on at each of the worker's pauses until the run has ended.
  void AdvanceUntilRunEnds() {
    auto& clock = driver->Clock();
    while (form->m_installThread) {
      if (clock.Sleepers() >= 2) {
        driver->AdvanceClock(500);
        continue;
      }
      PumpUntil([&] { return !form->m_installThread || clock.Sleepers() >= 2; }, 50);
    }
  }

  // Serves the messages until the run has ended (the worker's termination handler has run).
  bool WaitForRunEnd() {
    return PumpUntil([&] { return form && form->m_installThread == nullptr; });
  }

  std::vector<std::string> Debug() {
    std::lock_guard lock(m_mutex);
    return m_debug;
  }
  bool DebugContains(const std::string& line) {
    auto lines = Debug();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::unique_ptr<forms::TApplication> application = std::make_unique<forms::TApplication>();
  std::unique_ptr<forms::TScriptDriver> driver = std::make_unique<forms::TScriptDriver>();
  TsetupMain_Form* form = nullptr;

 private:
  // The suppressor sleeps on the driver's clock: it is ended before the window waits for it.
  void StopSuppressor() {
    if (!form || !form->m_checkDeviceWizardThread || !driver) return;
    auto& clock = driver->Clock();
    clock.WaitForSleepers(1);
    form->m_checkDeviceWizardThread->Terminate();
    clock.Advance(500);
    form->m_checkDeviceWizardThread->WaitFor();
  }

  std::thread m_ticker;
  std::atomic<bool> m_stopTicker{false};
  std::mutex m_mutex;
  std::vector<std::string> m_debug;
  win::DebugOutputHook m_previousHook;
};

}  // namespace testsupport
