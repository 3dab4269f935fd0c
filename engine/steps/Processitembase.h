// The common frame of the step kinds: the step object's settings, the version decision with its
// up-grade and down-grade questions, the device and category checks, the release of files held
// by running processes, the progress messages and the reboot-flag rule; and the uninstall and
// removal operations that the step kinds share.
#pragma once

#include <cstdint>

#include "model/Installregdata.h"
#include "model/Setupinidata.h"
#include "platform/rtl/Thread.h"
#include "platform/win/Messages.h"

// The worker's progress messages, posted (never sent) to the main window. wParam names the
// record (the step's OneSetupParam, the installed program's OsUninstallData); lParam is
// kProgressStart or kProgressEnd.
constexpr win::UINT WM_INSTALL_MSG = win::WM_USER + 168;    // 1192
constexpr win::UINT WM_UNINSTALL_MSG = win::WM_USER + 169;  // 1193
constexpr win::LPARAM kProgressStart = 1;
constexpr win::LPARAM kProgressEnd = 2;

// What a step's program reported, for the reboot flag.
enum class RebootRule {
  MsiUninstall,   // msiexec: 3010 asks for a restart
  DPInstInstall,  // DPInst: top byte 0x40 asks for a restart, 0x80 means nothing was done
};
// Whether the exit code sets the reboot flag under the configured OsRestartType (1 force, 2 if
// required, 3 none): a restart-needed result for 1 and 2, DPInst's top byte 0x80 never, any other
// code for 1 only.
bool rebootFlagNeeded(RebootRule rule, uint32_t exitCode, int osRestartType);

// One question of the version decision: filled just before it is asked; the answer is true only
// when the user pressed OK.
struct UpDownGradeQuestion {
  bool answer = false;
  OneSetupParam* setupParam = nullptr;
  OsUninstallData* installedItem = nullptr;
};

class ProcessItemBase {
 public:
  ProcessItemBase(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
                  InstallRegData* installRegData, bool bAllSilent, int osRestartType);
  virtual ~ProcessItemBase();
  ProcessItemBase(const ProcessItemBase&) = delete;
  ProcessItemBase& operator=(const ProcessItemBase&) = delete;

  // The step's work; true when it ran its work (the chain does not use the result).
  virtual bool doInstall(OneSetupParam* param) = 0;
  virtual bool doUninstall(OneSetupParam* param) = 0;

  // Whether the step is to run by the installed version, its settings and the user's answer.
  bool checkNeedUpgrade(OneSetupParam* param);
  // Show the confirmation on the main thread (through the thread's synchronise call) and store
  // the answer in the down-grade or up-grade record.
  void askDownGradeSync();
  void askUpGradeSync();
  // True when a present USB or PCI hardware id contains one of the ";"-separated pieces.
  bool checkDevicePresent(String deviceString);
  // True when the program's own arguments name no category switch or one of the step's.
  bool checkCommandLineFilter(OneSetupParam* param);
  // Ends the processes that have loaded all of the ";"-separated files.
  void killUsingProcesses(String fileNames);

  // Shared by the uninstall and removal kinds.
  // Makes an installed program's uninstall command silent for the step's kind in a silent run.
  bool buildUninstallCmdLine(String& cmdLine, OneSetupParam* param);
  // Makes an old version's uninstall command quiet; false when a DPInst command names no INF
  // file that exists.
  bool makeOldVersionUninstallCmd(String& cmdLine);
  // Removes every installed program that matches the display name and GUID.
  bool removeOldVersion(String displayName, String guid);
  // Removes the matching driver-store packages with the kept DPInst copy; false without one.
  bool removeDrvStorePackages(String infFileName, String vidPid);

  // Progress, posted to the run's main window: WM_INSTALL_MSG for the step, WM_UNINSTALL_MSG
  // for an installed program.
  void postInstallMsg(OneSetupParam* param, win::LPARAM phase) const;
  void postUninstallMsg(OsUninstallData* item, win::LPARAM phase) const;
  // Sets the configuration's reboot flag when rebootFlagNeeded says so; never clears it.
  void setRebootFlag(RebootRule rule, uint32_t exitCode);

  SetupIniData* m_setupIniData;
  InstallRegData* m_installRegData;
  bool m_bAllSilent;
  TThread* m_thread;
  UpDownGradeQuestion m_downGradeQuestion;
  UpDownGradeQuestion m_upGradeQuestion;
  int32_t m_osRestartType;
  OneSetupParam* oneSetupParam;

 private:
  // Fills the record (the down-grade or the up-grade one) with the step and the installed
  // version, asks it on the main thread and gives the answer.
  bool ask(UpDownGradeQuestion& question, OneSetupParam* param);
  win::HWND progressWindow() const;
};

// The record that checkNeedUpgrade fills with the matching installed program; one for the process.
OsUninstallData& osOldItem();
