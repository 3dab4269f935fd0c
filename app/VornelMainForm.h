// The program's main window: loads the configuration, owns everything that lives for the whole
// run, starts install and uninstall runs (from its buttons, or by its timer in a hidden run),
// shows their progress, relays device changes and opens the maintenance windows on hot keys.
#pragma once

#include <memory>
#include <vector>

#include "engine/steps/responseFile.h"  // g_responseFileName, named by the "-F2" token
#include "platform/forms/ComCtrls.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"
#include "platform/rtl/Strings.h"

class SetupIniData;
class InstallRegData;
class InstallThread;
class CheckDeviceWizardThread;
class PresentDeviceManager;
class TrsStorage;
class TrsIniData;
class TrsAesEncryptor;

class TsetupMain_Form : public forms::TForm {
 public:
  explicit TsetupMain_Form(forms::TComponent* owner);
  ~TsetupMain_Form() override;

  // Components, laid out by the form resource.
  forms::TButton* uninstallButton = nullptr;
  forms::TButton* installButton = nullptr;
  forms::TButton* exitButton = nullptr;
  forms::TAnimate* installAnimate = nullptr;
  forms::TTimer* Timer1 = nullptr;
  forms::TLabel* exeMsgLabel = nullptr;
  // The configuration storage, its INI back-end and the encryptor attached to the storage.
  TrsStorage* rsStorage1 = nullptr;
  TrsIniData* rsIniData1 = nullptr;
  TrsAesEncryptor* rsAesEncryptor1 = nullptr;

  // Handlers.
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormKeyDown(TObject* Sender, forms::WORD& Key, forms::TShiftState Shift);
  void installButtonClick(TObject* Sender);
  void uninstallButtonClick(TObject* Sender);
  void exitButtonClick(TObject* Sender);
  void Timer1Timer(TObject* Sender);
  void onTestThreadStop(TObject* Sender);

  bool isMainFormVisible() const { return m_bMainFormVisible; }
  void parseCommandLine();

  // The message map.
  void onDeviceChangeMessage(forms::TMessage& Message);
  void installMsgCommand(forms::TMessage& Message);
  void unInstallMsgCommand(forms::TMessage& Message);

  // Own members, in the system's order.
  std::unique_ptr<SetupIniData> m_setupIniData;
  std::unique_ptr<SetupIniData> m_setupIniDataSaved;
  std::unique_ptr<CheckDeviceWizardThread> m_checkDeviceWizardThread;
  std::unique_ptr<InstallRegData> m_installRegData;
  InstallThread* m_installThread = nullptr;  // frees itself
  bool m_bMainFormVisible = true;
  bool m_bSilent = false;
  int32_t m_bCmdInstall = 0;
  int32_t m_bCmdUninstall = 0;
  bool m_bTimerStarted = false;
  std::unique_ptr<PresentDeviceManager> m_presentDeviceManager;

 private:
  // Starts one run of the worker over the list of the run mode (3 install, 5 uninstall).
  void startRun(int runMode);
  // The creation handler's work; FormCreate shows what it raises.
  void createOwnedObjects();
  // After an error cut the creation short: the command line's decisions, and the end of a hidden
  // run that has nothing to run with.
  void afterCutShortCreation();
  void openSetupOptionForm();
  // The editor's OK: its working copy becomes the live configuration and goes into the storage.
  void takeOverEditedConfiguration(const SetupIniData& edited);
  // After the editor: the caption again, and the text INI file when the configuration asks.
  void afterEditor();
  void openInfFileInfoForm();
  String exeFolder() const;

  bool m_bCommandLineParsed = false;
  // A close asked for while a run lasts: the window is hidden and closes once the run has ended.
  bool m_bCloseAfterRun = false;
  // The snapshot the last run worked with: progress messages still queued may name its records,
  // so it is freed only after the next run (or with the window).
  std::unique_ptr<InstallRegData> m_previousInstallRegData;
  // The editor's working copy, accepted while a run lasted; taken over when the run has ended.
  std::unique_ptr<SetupIniData> m_editedSetupIniData;
};

// The main window, made by the entry point.
extern TsetupMain_Form* setupMain_Form;
