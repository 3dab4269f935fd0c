/*
 * Runs a chain of setup steps on a worker thread. Execute starts at the first item of the current
 * OS entry's install or uninstall list, then follows whatever step runSetupType returns, until
 * there is none, the next step carries the stop flag, or the next step has already run.
 * runSetupType builds the step object from the kind table and lets the version check hand over to
 * an up-grade or down-grade link by recursing. It then runs the device, command-line and
 * locked-file checks before the install or uninstall call. m_ranSteps and m_replacing belong to
 * the thread alone and end cycles in both kinds of link.
 */
#include "engine/install_Thread.h"

#include <algorithm>

#include "platform/forms/Forms.h"
#include "tools/Mydebugmsg.h"

namespace {

// A reference that does not own: the caller keeps the object alive.
template <class T>
std::shared_ptr<T> borrowed(T* object) {
  // The aliasing constructor with an empty owner gives a pointer with no control block: get()
  // returns the object, but nothing is ever deleted through it.
  return std::shared_ptr<T>(std::shared_ptr<T>(), object);
}

// Compares addresses, so two distinct steps with equal settings count as different.
bool contains(const std::vector<const OneSetupParam*>& steps, const OneSetupParam* step) {
  return std::find(steps.begin(), steps.end(), step) != steps.end();
}

}  // namespace

InstallThread::InstallThread(bool createSuspended, SetupIniData* setupIniData, SetupIniData* itemSetupIniData,
                             InstallRegData* installRegData, bool bAllSilent, TerminateHandler onTerminate)
    : InstallThread(createSuspended, borrowed(setupIniData), borrowed(itemSetupIniData), borrowed(installRegData),
                    bAllSilent, onTerminate) {}

// The base is always made suspended and Start comes last, so Execute never sees a half-set member.
// The raw pointers are declared before the shared ones, so each get() reads its parameter before
// that parameter is moved from.
InstallThread::InstallThread(bool createSuspended, std::shared_ptr<SetupIniData> setupIniData,
                             std::shared_ptr<SetupIniData> itemSetupIniData,
                             std::shared_ptr<InstallRegData> installRegData, bool bAllSilent,
                             TerminateHandler onTerminate)
    : TThread(true),
      m_setupIniData(setupIniData.get()),
      m_itemSetupIniData(itemSetupIniData.get()),
      m_installRegData(installRegData.get()),
      m_bAllSilent(bAllSilent),
      m_setupIniDataRef(std::move(setupIniData)),
      m_itemSetupIniDataRef(std::move(itemSetupIniData)),
      m_installRegDataRef(std::move(installRegData)),
      m_stepKinds(stepKinds()) {
  // The object deletes itself after the run, so no caller may touch it once it has ended.
  FreeOnTerminate = true;
  if (onTerminate) OnTerminate = onTerminate;
  // Taken here, on the main thread: the worker never asks the application for it.
  if (forms::TCustomForm* mainForm = forms::Application->MainForm()) m_progressWindow = mainForm->Handle();
  if (!createSuspended) Start();
}

void InstallThread::callSynchronize(rtl::TMethodClosure<> method) {
  // Synchronize blocks the worker until the main thread has run the copied closure.
  Synchronize([method] { method(); });
}

void InstallThread::Execute() {
  myDebugMsgA("InstallThread::Execute Enter");
  OsSetupParam* osSetupParam = m_setupIniData->getOsSetupParam(m_setupIniData->m_curOsCode);
  // Run mode 3 walks the install list; any other value walks the uninstall list.
  OneSetupParam* current =
      osSetupParam->m_runMode == 3 ? osSetupParam->getInstallItem(0) : osSetupParam->getUninstallItem(0);
  while (current) {
    OneSetupParam* next = runSetupType(osSetupParam, current);
    if (!next) {
      Sleep(50);
      break;
    }
    // The flag is read on the step about to run, so a flagged step itself never runs.
    if (next->m_stopAllSetupAfterThisItem == 1) break;
    // m_ranSteps also holds steps reached through upgrade links, so A leading to B leading back to
    // A ends before A runs twice.
    if (contains(m_ranSteps, next)) {
      // A cycle of next-step names: running it again would never end.
      myDebugMsgW((u"Next Setup Item already ran, the run ends :" + next->SetupApName).c_str());
      Sleep(50);
      break;
    }
    Sleep(500);
    current = next;
  }
  myDebugMsgA("InstallThread::Execute Leave");
}

OneSetupParam* InstallThread::runSetupType(OsSetupParam* osSetupParam, OneSetupParam* oneSetupParam) {
  MyAutoFunctionMsg tracer("InstallThread::runSetupType", 87,
                           oneSetupParam ? oneSetupParam->getItemString() : String());
  if (!oneSetupParam) return nullptr;
  // Recorded first, so skipped and replaced steps also count as ran for the cycle test.
  m_ranSteps.push_back(oneSetupParam);

  const StepKind* kind = findStepKind(m_stepKinds, oneSetupParam->MsiDPinstExeType);
  if (!kind) {
    myDebugMsgW((u"Unknown MsiDPinstExeType " + rtl::IntToStr(oneSetupParam->MsiDPinstExeType) +
                 u", skip this setup item :" + oneSetupParam->SetupApName)
                    .c_str());
    // An unknown kind runs nothing but still hands on its next step.
    return osSetupParam->findItemByName(oneSetupParam->m_nextSetupItem);
  }
  std::unique_ptr<ProcessItemBase> item = kind->create(oneSetupParam, this, m_itemSetupIniData, m_installRegData,
                                                       m_bAllSilent, m_setupIniData->OsRestartType);

  OneSetupParam* upgradeFalseNextSetupParam = osSetupParam->findItemByName(oneSetupParam->UpgradelFalse_NextRunItem);
  OneSetupParam* upgradeTrueNextSetupParam = osSetupParam->findItemByName(oneSetupParam->UpgradelTrue_NextRunItem);

  const bool needUpgrade = item->checkNeedUpgrade(oneSetupParam);
  myDebugMsgA(needUpgrade ? "Check Need Upgrade True" : "Check Need Upgrade False");
  OneSetupParam* replacement = needUpgrade ? upgradeTrueNextSetupParam : upgradeFalseNextSetupParam;
  // Example: A's true link is B and B's true link is A. While B is checked, m_replacing holds A,
  // so the link is dropped and B runs itself.
  if (replacement && (replacement == oneSetupParam || contains(m_replacing, replacement))) {
    // A cycle of upgrade links: the step it leads back to is already being replaced.
    myDebugMsgA("Upgrade link leads to a setup item being replaced, it counts as no link");
    replacement = nullptr;
  }
  if (replacement) {
    m_replacing.push_back(oneSetupParam);
    // The replaced step never runs; the chain continues from the replacement's next step.
    OneSetupParam* next = runSetupType(osSetupParam, replacement);
    m_replacing.pop_back();
    return next;
  }
  myDebugMsgA(needUpgrade ? "Check Need Upgrade True, But upgradeTrueNextSetupParam==NULL, Run Current Setup Item!"
                          : "Check Need Upgrade False, But upgradeFalseNextSetupParam==NULL, Run Current Setup Item!");

  if (oneSetupParam->DeviceMustExist == 1 && !item->checkDevicePresent(oneSetupParam->DeviceString)) {
    myDebugMsgA("Abort this setup, Device Not Exist");
    return osSetupParam->findItemByName(oneSetupParam->m_nextSetupItem);
  }
  if (!item->checkCommandLineFilter(oneSetupParam)) {
    myDebugMsgA("Abort this setup, Check Cmd Line Param with setup AP Type False");
    return osSetupParam->findItemByName(oneSetupParam->m_nextSetupItem);
  }
  if (oneSetupParam->bUnLockApDll == 1) item->killUsingProcesses(oneSetupParam->unLockApDllString);

  // The operation comes from the kind row, not from the run mode that chose the list.
  if (kind->operation == StepOperation::Install) {
    myDebugMsgA("Run Install Exe File");
    item->doInstall(oneSetupParam);
  } else {
    myDebugMsgA("Run UnInstall Exe File");
    item->doUninstall(oneSetupParam);
  }
  return osSetupParam->findItemByName(oneSetupParam->m_nextSetupItem);
}
