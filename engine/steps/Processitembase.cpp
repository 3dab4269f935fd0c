/*
 * Holds the work that every step kind shares. checkNeedUpgrade compares the step with the
 * installed-program data and, when the settings call for it, asks the user. It does so through a
 * modal confirmation that the install thread runs on the main thread, and the answer lands in the
 * down-grade or up-grade record. The rest are the pre-run filters (hardware ids, command-line
 * category switches), the release of locked files, progress posting and the reboot-flag rule. The
 * installed-version record is one object for the process and each checkNeedUpgrade resets it, so a
 * question must be asked before the next check.
 */
#include "engine/steps/Processitembase.h"

#include <array>
#include <string_view>

#include "engine/confirmUpgradeForm.h"
#include "engine/install_Thread.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/CmdLine.h"
#include "tools/Mydebugmsg.h"
#include "tools/Pnptools.h"
#include "tools/Stringtools.h"

bool rebootFlagNeeded(RebootRule rule, uint32_t exitCode, int osRestartType) {
  // Example: DPInst code 0x40000001 has top byte 0x40, a restart; with OsRestartType 2 the flag is
  // set, with 3 it is not. Code 0x80000000 never sets it, even under 1.
  const uint32_t topByte = exitCode >> 24;
  bool restartNeeded = false;
  switch (rule) {
    case RebootRule::MsiUninstall: restartNeeded = exitCode == 3010; break;
    case RebootRule::DPInstInstall:
      if (topByte == 0x80) return false;  // nothing was installed
      restartNeeded = topByte == 0x40;
      break;
  }
  return osRestartType == 1 || (restartNeeded && osRestartType == 2);
}

OsUninstallData& osOldItem() {
  // A function-local static, built on first use and shared by all step objects.
  static OsUninstallData item;
  return item;
}

ProcessItemBase::ProcessItemBase(OneSetupParam* param, TThread* thread, SetupIniData* setupIniData,
                                 InstallRegData* installRegData, bool bAllSilent, int osRestartType)
    : m_setupIniData(setupIniData),
      m_installRegData(installRegData),
      m_bAllSilent(bAllSilent),
      m_thread(thread),
      m_osRestartType(osRestartType),
      oneSetupParam(param) {
  myDebugMsgW((u"**** New Install Item :" + oneSetupParam->getItemString()).c_str());
}

ProcessItemBase::~ProcessItemBase() {
  myDebugMsgW((u"**** Delete Install Item :" + oneSetupParam->getItemString()).c_str());
}

bool ProcessItemBase::checkNeedUpgrade(OneSetupParam* param) {
  OsUninstallData& oldItem = osOldItem();
  // Cleared first, so keyName stays empty unless checkNeedInstall finds an installed program.
  oldItem = OsUninstallData();
  if (!m_installRegData->checkNeedInstall(param, &oldItem)) {
    // An equal or newer version is installed.
    myDebugMsgA(m_bAllSilent ? "m_bAllSilent is true!" : "m_bAllSilent is false!");
    // With an equal or newer version installed, only InstallNewerVerOnly can stop the step: a
    // silent run skips it, otherwise the user is asked to down-grade.
    if (param->InstallOption == InstallNewerVerOnly) {
      if (m_bAllSilent) {
        myDebugMsgA("InstallNewerVerOnly! checkNeedUpgrade return false");
        return false;
      }
      myDebugMsgA("InstallNewerVerOnly! checkNeedUpgrade ask User Need Upgrade");
      return ask(m_downGradeQuestion, param);
    }
    myDebugMsgA(param->InstallOption == AlwaysInstall ? "AlwaysInstall! checkNeedUpgrade return true"
                                                      : "Other Case : checkNeedUpgrade return true");
    return true;
  }
  // Needed: nothing installed, or an older version.
  if (!param->m_showUpgradMsg) {
    myDebugMsgA("Other Case : checkNeedUpgrade return true");
    return true;
  }
  myDebugMsgA("m_showUpgradMsg==true!");
  // With the message enabled, a step with an empty m_setupExe does not run.
  if (param->m_setupExe.empty()) {
    myDebugMsgA("oneSetupParam->m_setupExe ==  return false");
    return false;
  }
  if (oldItem.keyName.empty()) {
    myDebugMsgA("osOldItem.keyName ==  No old version, return true");
    return true;
  }
  myDebugMsgA("checkNeedUpgrade ask User Need Upgrade");
  return ask(m_upGradeQuestion, param);
}

bool ProcessItemBase::ask(UpDownGradeQuestion& question, OneSetupParam* param) {
  question.setupParam = param;
  question.installedItem = &osOldItem();
  // Only the install worker can ask; otherwise the answer stays as it was made.
  if (auto* installThread = dynamic_cast<InstallThread*>(m_thread)) {
    // The record's address picks the method, and the method sets the mode: 2 for down-grade, 1 for
    // up-grade.
    if (&question == &m_downGradeQuestion)
      installThread->callSynchronize({this, &ProcessItemBase::askDownGradeSync});
    else
      installThread->callSynchronize({this, &ProcessItemBase::askUpGradeSync});
  }
  myDebugMsgA(question.answer ? "InstallNewerVerOnly! checkNeedUpgrade ask User Need Upgrade return true"
                              : "InstallNewerVerOnly! checkNeedUpgrade ask User Need Upgrade return false");
  return question.answer;
}

namespace {

// Shows the confirmation modally on the main thread and stores its answer.
void askUser(UpDownGradeQuestion& question, int mode) {
  forms::TComponent* owner = forms::Application->MainForm();
  // With no main form, the application object owns the form.
  if (!owner) owner = &*forms::Application;
  confirmUpDownGradeForm = new TconfirmUpDownGradeForm(owner, question.installedItem, question.setupParam, mode);
  confirmUpDownGradeForm->AfterConstruction();
  confirmUpDownGradeForm->ShowModal();
  question.answer = confirmUpDownGradeForm->m_bAnswer;
  // FreeAndNil leaves the global null again once the answer is read.
  FreeAndNil(confirmUpDownGradeForm);
}

}  // namespace

void ProcessItemBase::askDownGradeSync() {
  askUser(m_downGradeQuestion, 2);
}

void ProcessItemBase::askUpGradeSync() {
  askUser(m_upGradeQuestion, 1);
}

bool ProcessItemBase::checkDevicePresent(String deviceString) {
  // An empty list matches nothing, so a step that requires a device is skipped.
  if (deviceString.empty()) return false;
  TStringList pieces;
  splitString(rtl::UpperCase(deviceString), &pieces, ';');
  TStringList presentIds;
  getPresentHardwareIds(&presentIds);
  for (int i = 0; i < presentIds.Count(); ++i) {
    const String id = rtl::UpperCase(presentIds[i]);
    for (int j = 0; j < pieces.Count(); ++j) {
      // Case-insensitive substring test: piece USB\VID_ABCD matches id USB\VID_ABCD&PID_0001.
      // Empty pieces, such as one left by a trailing ';', are ignored.
      if (!pieces[j].empty() && id.find(pieces[j]) != String::npos) return true;
    }
  }
  return false;
}

bool ProcessItemBase::checkCommandLineFilter(OneSetupParam* param) {
  struct CategorySwitch {
    std::u16string_view name;
    int apType;
  };
  // In the order they are tested for each argument.
  static constexpr std::array<CategorySwitch, 4> kSwitches{
      {{u"/DRIVER", kApTypeDriver}, {u"/ENCODER", kApTypeEncoder}, {u"/AP", kApTypeAp}, {u"/PLUGIN", kApTypePlugin}}};
  // The first pass only asks whether any argument exactly equals a switch; without one, every step
  // passes. In the second pass the step passes only when a given switch matches its SetupApType.
  // For example, run with /ap /plugin, an Ap step passes and a driver step does not.
  const int count = rtl::ParamCount();
  bool anySwitch = false;
  for (int i = 1; i <= count && !anySwitch; ++i) {
    const String arg = rtl::UpperCase(rtl::ParamStr(i));
    for (const auto& sw : kSwitches) anySwitch = anySwitch || arg == sw.name;
  }
  if (!anySwitch) return true;
  for (int i = 1; i <= count; ++i) {
    const String arg = rtl::UpperCase(rtl::ParamStr(i));
    for (const auto& sw : kSwitches) {
      if (arg == sw.name && param->SetupApType == sw.apType) return true;
    }
  }
  return false;
}

void ProcessItemBase::killUsingProcesses(String fileNames) {
  // An empty list leaves every process alone.
  if (fileNames.empty()) return;
  TStringList files;
  splitString(rtl::UpperCase(fileNames), &files, ';');
  killProcessesUsingFiles(&files);
}

win::HWND ProcessItemBase::progressWindow() const {
  // The install thread's window was read on the main thread when the thread was made; otherwise
  // the main form is read now.
  if (auto* installThread = dynamic_cast<InstallThread*>(m_thread)) return installThread->progressWindow();
  forms::TCustomForm* mainForm = forms::Application->MainForm();
  return mainForm ? mainForm->Handle() : nullptr;
}

// Without a window (no main form) there is no one to tell.
void ProcessItemBase::postInstallMsg(OneSetupParam* param, win::LPARAM phase) const {
  // Posting does not wait, so the record named by wParam must outlive the handling of the message.
  if (win::HWND window = progressWindow())
    win::PostMessageA(window, WM_INSTALL_MSG, reinterpret_cast<win::WPARAM>(param), phase);
}

void ProcessItemBase::postUninstallMsg(OsUninstallData* item, win::LPARAM phase) const {
  if (win::HWND window = progressWindow())
    win::PostMessageA(window, WM_UNINSTALL_MSG, reinterpret_cast<win::WPARAM>(item), phase);
}

void ProcessItemBase::setRebootFlag(RebootRule rule, uint32_t exitCode) {
  if (rebootFlagNeeded(rule, exitCode, m_osRestartType)) m_setupIniData->m_bNeedReboot = 1;
}
