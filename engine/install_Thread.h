// The install worker: runs the install or uninstall list of the running Windows version step by
// step on its own thread, reporting through posted progress messages, the confirmation question
// shown on the main thread, and its termination handler.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/steps/Processitemkinds.h"
#include "platform/rtl/MethodClosure.h"
#include "platform/rtl/Thread.h"
#include "platform/win/Messages.h"

class InstallThread : public TThread {
 public:
  using TerminateHandler = rtl::TMethodClosure<TObject*>;

  // Frees itself when its body has ended, after `onTerminate` has run on the main thread. Made
  // with createSuspended false, it starts at once. The progress messages go to the window that
  // is the application's main form when the thread is made. The caller keeps the objects alive
  // until the termination handler has run (and the run's progress messages are handled).
  InstallThread(bool createSuspended, SetupIniData* setupIniData, SetupIniData* itemSetupIniData,
                InstallRegData* installRegData, bool bAllSilent, TerminateHandler onTerminate);
  // The same, sharing the objects: the thread keeps its references until it is freed, so that
  // the caller may replace its own (e.g. when the editor is accepted during a run).
  InstallThread(bool createSuspended, std::shared_ptr<SetupIniData> setupIniData,
                std::shared_ptr<SetupIniData> itemSetupIniData, std::shared_ptr<InstallRegData> installRegData,
                bool bAllSilent, TerminateHandler onTerminate);

  // Runs the method on the main thread and returns when it has ended.
  void callSynchronize(rtl::TMethodClosure<> method);
  // Runs one step and returns the next step of the same list, or null.
  OneSetupParam* runSetupType(OsSetupParam* osSetupParam, OneSetupParam* oneSetupParam);

  // The window the progress messages go to.
  win::HWND progressWindow() const { return m_progressWindow; }
  // Stands other step kinds in for the fourteen (a suspended thread, before Start).
  void useStepKinds(std::span<const StepKind> kinds) { m_stepKinds = kinds; }

  SetupIniData* m_setupIniData;
  SetupIniData* m_itemSetupIniData;
  InstallRegData* m_installRegData;
  bool m_bAllSilent;

 protected:
  void Execute() override;

 private:
  std::shared_ptr<SetupIniData> m_setupIniDataRef;
  std::shared_ptr<SetupIniData> m_itemSetupIniDataRef;
  std::shared_ptr<InstallRegData> m_installRegDataRef;
  win::HWND m_progressWindow = nullptr;
  std::span<const StepKind> m_stepKinds;
  // The steps that this run has run, and the steps being replaced in the current nesting.
  std::vector<const OneSetupParam*> m_ranSteps;
  std::vector<const OneSetupParam*> m_replacing;
};
