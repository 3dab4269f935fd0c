#include "app/VornelMainForm.h"

#include <cstring>
#include <optional>

#include "engine/completeMsgForm.h"
#include "engine/install_Thread.h"
#include "engine/steps/Processitembase.h"
#include "maintenance/infFileInfoForm2.h"
#include "maintenance/setupOptionForm.h"
#include "model/Installregdata.h"
#include "model/Setupinidata.h"
#include "platform/forms/FormResource.h"
#include "platform/rtl/CmdLine.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/DeviceNotify.h"
#include "platform/win/Files.h"
#include "storage/rsEncryptor.h"
#include "storage/rsIniData.h"
#include "storage/rsStorage.h"
#include "tools/Mydebugmsg.h"
#include "tools/Presentdevicemanager.h"
#include "tools/Stringtools.h"
#include "tools/checkDeviceWizard_thread.h"

TsetupMain_Form* setupMain_Form = nullptr;

namespace {

constexpr const char16_t* kVnxName = u"Vornel.vnx";
constexpr const char16_t* kIniName = u"Vornel.ini";
constexpr int kRunInstall = 3;
constexpr int kRunUninstall = 5;
constexpr forms::WORD kKeyS = 0x53;
constexpr forms::WORD kKeyA = 0x41;

// A device interface's name: UTF-16 when its second byte is 0, else 8-bit text.
String deviceInterfaceName(const win::DEV_BROADCAST_HDR* header) {
  const auto* record = reinterpret_cast<const win::DEV_BROADCAST_DEVICEINTERFACE_W*>(header);
  const char* bytes = reinterpret_cast<const char*>(record->dbcc_name);
  if (bytes[0] != 0 && bytes[1] == 0) return String(record->dbcc_name);
  if (bytes[0] == 0) return {};
  return rtl::AnsiToString(bytes);
}

}  // namespace

TsetupMain_Form::TsetupMain_Form(forms::TComponent* owner) : TForm(owner) {
  forms::TFormBinder(*this)
      .Field("uninstallButton", uninstallButton)
      .Field("installButton", installButton)
      .Field("exitButton", exitButton)
      .Field("installAnimate", installAnimate)
      .Field("Timer1", Timer1)
      .Field("exeMsgLabel", exeMsgLabel)
      .Field("rsStorage1", rsStorage1)
      .Field("rsIniData1", rsIniData1)
      .Field("rsAesEncryptor1", rsAesEncryptor1)
      .Method("FormCreate", &TsetupMain_Form::FormCreate)
      .Method("FormDestroy", &TsetupMain_Form::FormDestroy)
      .Method("FormCloseQuery", &TsetupMain_Form::FormCloseQuery)
      .Method("FormKeyDown", &TsetupMain_Form::FormKeyDown)
      .Method("installButtonClick", &TsetupMain_Form::installButtonClick)
      .Method("uninstallButtonClick", &TsetupMain_Form::uninstallButtonClick)
      .Method("exitButtonClick", &TsetupMain_Form::exitButtonClick)
      .Method("Timer1Timer", &TsetupMain_Form::Timer1Timer)
      .Load("TsetupMain_Form");
  SetMessageHandler(win::WM_DEVICECHANGE, [this](forms::TMessage& m) { onDeviceChangeMessage(m); });
  SetMessageHandler(WM_INSTALL_MSG, [this](forms::TMessage& m) { installMsgCommand(m); });
  SetMessageHandler(WM_UNINSTALL_MSG, [this](forms::TMessage& m) { unInstallMsgCommand(m); });
}

TsetupMain_Form::~TsetupMain_Form() {
  // The destroy handler runs while the members and the components are still there.
  BeforeDestruction();
}

String TsetupMain_Form::exeFolder() const {
  return getSetupExeFolder();
}

void TsetupMain_Form::FormCreate(TObject* Sender) {
  try {
    createOwnedObjects();
  } catch (...) {
    // The rest of the creation is skipped; the error is shown now, as for any handler.
    forms::Application->HandleException(this);
    afterCutShortCreation();
  }
}

void TsetupMain_Form::afterCutShortCreation() {
  // The command line still decides whether the window is to be seen. A hidden window that has
  // nothing to run with would wait for ever, unseen: it ends the program once the error has
  // been shown (the exit code is 0, as always).
  if (!m_bCommandLineParsed) parseCommandLine();
  if (!m_bMainFormVisible && (!m_setupIniData || !m_installRegData)) win::PostMessage(Handle(), win::WM_CLOSE, 0, 0);
}

void TsetupMain_Form::createOwnedObjects() {
  // What a killed save of the configuration or write of a response file left beside the program.
  win::RemoveDeadTemporariesInFolder(exeFolder());
  const String vnxPath = exeFolder() + kVnxName;
  const String iniPath = exeFolder() + kIniName;
  rsIniData1->SetFileDir(TrsStreamFileDir::fdCustom);
  if (!win::FileExists(vnxPath) && win::FileExists(iniPath)) {
    myDebugMsgW(
        rtl::Format(u"************ Enter %s, %d *******************", {u"TsetupMain_Form::FormCreate", 60}).c_str());
    rsIniData1->SetFileName(iniPath);
    rsStorage1->Load();
  } else {
    myDebugMsgW(
        rtl::Format(u"************ Enter %s, %d *******************", {u"TsetupMain_Form::FormCreate", 69}).c_str());
    rsIniData1->SetFileName(vnxPath);
    rsStorage1->SetActive(true);
  }
  const String fileName = rsIniData1->FileName();
  myDebugMsgW(
      (u"************ IniFileName = " + fileName + u", Exist = " + (win::FileExists(fileName) ? u"1" : u"0")).c_str());

  m_setupIniData = std::make_unique<SetupIniData>(rsStorage1);
  m_setupIniDataSaved = std::make_unique<SetupIniData>(*m_setupIniData);
  m_installRegData = std::make_unique<InstallRegData>(m_setupIniData->m_curOsCode);
  parseCommandLine();
  m_checkDeviceWizardThread = std::make_unique<CheckDeviceWizardThread>(false);
  m_checkDeviceWizardThread->m_bActive = true;
  exeMsgLabel->Caption.clear();
  Caption = m_setupIniData->SetupCaption;
  m_presentDeviceManager = std::make_unique<PresentDeviceManager>(Handle());
  myDebugMsgA("TsetupMain_Form::FormCreate");
}

void TsetupMain_Form::parseCommandLine() {
  m_bCommandLineParsed = true;
  TStringList tokens;
  const int count = rtl::ParamCount();
  if (count > 0) {
    for (int i = 1; i <= count; ++i) tokens.Add(rtl::UpperCase(rtl::ParamStr(i)));
  } else if (m_setupIniData) {
    // Without a configuration (its reading failed) there is no configured command line.
    splitString(m_setupIniData->CmdLineParameter, &tokens, ' ');
  }
  for (int i = 0; i < tokens.Count(); ++i) {
    const String token = rtl::UpperCase(tokens[i]);
    if (token == u"1") {
      m_bCmdInstall = 1;
    } else if (token == u"0" || token == u"/X") {
      m_bCmdUninstall = 1;
    } else if (token == u"/S" || token == u"-S") {
      m_bSilent = true;
      if (tokens.Count() == 1) m_bCmdInstall = 1;
    } else if (token == u"/S0" || token == u"/SU") {
      m_bSilent = true;
      m_bCmdUninstall = 1;
    } else if (token == u"/S1") {
      m_bSilent = true;
      m_bCmdInstall = 1;
    } else if (token == u"/DRIVER" || token == u"/ENCODER" || token == u"/PLUGIN" || token == u"/AP") {
      // The steps' category filter reads the real command line itself.
    } else if (token.find(u"-F2") != String::npos) {
      g_responseFileName = token.substr(3);
    } else {
      m_bCmdInstall = 0;
      m_bCmdUninstall = 0;
      m_bSilent = false;
      if (m_setupIniData) m_setupIniData->MainFormVisible = 1;
      break;
    }
  }
  m_bMainFormVisible = !(m_bSilent || (m_setupIniData && m_setupIniData->MainFormVisible == 0));
}

void TsetupMain_Form::Timer1Timer(TObject* Sender) {
  if (m_bMainFormVisible || m_bTimerStarted) return;
  m_bTimerStarted = true;
  if (m_bCmdUninstall == 1) {
    uninstallButtonClick(Sender);
  } else {
    installButtonClick(Sender);
  }
}

void TsetupMain_Form::installButtonClick(TObject* Sender) {
  myDebugMsgA("installButtonClick Enter *************");
  startRun(kRunInstall);
  myDebugMsgA("installButtonClick Leave *************");
}

void TsetupMain_Form::uninstallButtonClick(TObject* Sender) {
  startRun(kRunUninstall);
}

void TsetupMain_Form::startRun(int runMode) {
  // A window whose creation stopped part-way has nothing to run with; one run at a time.
  if (!m_setupIniData || !m_installRegData || m_installThread) return;
  m_setupIniData->getOsSetupParam(m_setupIniData->m_curOsCode)->m_runMode = runMode;
  m_installThread =
      new InstallThread(false, m_setupIniData.get(), m_setupIniData.get(), m_installRegData.get(), m_bSilent,
                        InstallThread::TerminateHandler(this, &TsetupMain_Form::onTestThreadStop));
  installAnimate->Visible = true;
  installAnimate->Active = true;
  installButton->Enabled = false;
  uninstallButton->Enabled = false;
}

void TsetupMain_Form::exitButtonClick(TObject* Sender) {
  Close();
}

void TsetupMain_Form::onTestThreadStop(TObject* Sender) {
  m_installThread = nullptr;
  installAnimate->Active = false;
  installAnimate->Visible = false;
  installButton->Enabled = true;
  uninstallButton->Enabled = true;
  m_previousInstallRegData = std::move(m_installRegData);
  m_installRegData = std::make_unique<InstallRegData>(m_setupIniData->m_curOsCode);
  if (m_editedSetupIniData) {
    // The editor was accepted during the run.
    std::unique_ptr<SetupIniData> edited = std::move(m_editedSetupIniData);
    takeOverEditedConfiguration(*edited);
    afterEditor();
  }
  if (!m_bMainFormVisible || m_bCloseAfterRun) Close();
}

void TsetupMain_Form::installMsgCommand(forms::TMessage& Message) {
  const auto* step = reinterpret_cast<const OneSetupParam*>(Message.WParam);
  exeMsgLabel->Caption =
      Message.LParam == 1 ? u"Install : " + step->SetupApName : u"Install " + step->SetupApName + u" Complete";
}

void TsetupMain_Form::unInstallMsgCommand(forms::TMessage& Message) {
  const auto* item = reinterpret_cast<const OsUninstallData*>(Message.WParam);
  exeMsgLabel->Caption =
      Message.LParam == 1 ? u"UnInstall : " + item->displayName : u"UnInstall " + item->displayName + u" Complete";
}

void TsetupMain_Form::onDeviceChangeMessage(forms::TMessage& Message) {
  Message.Result = 0;
  const auto* header = reinterpret_cast<const win::DEV_BROADCAST_HDR*>(Message.LParam);
  if (Message.WParam == win::DBT_DEVNODES_CHANGED || !header) return;
  if (Message.WParam == win::DBT_DEVICEARRIVAL && header->dbch_devicetype == win::DBT_DEVTYP_DEVICEINTERFACE) {
    String name = rtl::UpperCase(deviceInterfaceName(header));
    if (m_presentDeviceManager) m_presentDeviceManager->onDeviceChange(1, name);
  } else if (Message.WParam == win::DBT_DEVICEREMOVECOMPLETE) {
    if (header->dbch_devicetype == win::DBT_DEVTYP_DEVICEINTERFACE) {
      String name = deviceInterfaceName(header);
      if (m_presentDeviceManager) m_presentDeviceManager->onDeviceChange(0, name);
    } else if (header->dbch_devicetype == win::DBT_DEVTYP_HANDLE) {
      win::UnregisterDeviceNotification(reinterpret_cast<const win::DEV_BROADCAST_HANDLE*>(header)->dbch_hdevnotify);
    }
  }
}

void TsetupMain_Form::FormKeyDown(TObject* Sender, forms::WORD& Key, forms::TShiftState Shift) {
  const bool ctrl = Shift.Contains(forms::ssCtrl);
  const bool shift = Shift.Contains(forms::ssShift);
  const bool alt = Shift.Contains(forms::ssAlt);
  if (ctrl && shift && Key == kKeyS) {
    openSetupOptionForm();
  } else if (ctrl && shift && Key == kKeyA) {
    openInfFileInfoForm();
  }
  if (ctrl && shift && alt) myDebugMsgA("bCtlKey+bShiftKey+bAttKey Pressed");
}

void TsetupMain_Form::openSetupOptionForm() {
  if (!m_setupIniData) return;  // the creation stopped before the configuration was read
  // An edit accepted earlier in this run waits for the run's end: a second editor goes on from it,
  // so that its OK keeps that edit. The editor works on a copy of its own.
  const SetupIniData& current = m_editedSetupIniData ? *m_editedSetupIniData : *m_setupIniData;
  std::optional<SetupIniData> edited =
      editSetupOptions(this, current, m_installRegData.get(), m_presentDeviceManager.get());
  if (edited && m_installThread) {
    // The worker runs on the live configuration: the edit takes effect when the run has ended.
    m_editedSetupIniData = std::make_unique<SetupIniData>(std::move(*edited));
  } else {
    if (edited) takeOverEditedConfiguration(*edited);
    afterEditor();
  }
  rsIniData1->SetFileName(exeFolder() + kVnxName);
}

void TsetupMain_Form::takeOverEditedConfiguration(const SetupIniData& edited) {
  // The reboot flag belongs to the runs, not to the editor: its copy may have been made before a
  // step set the flag, and nothing ever clears it.
  const int needReboot = m_setupIniData->m_bNeedReboot;
  *m_setupIniData = edited;
  m_setupIniData->m_bNeedReboot = needReboot;
  m_setupIniData->writeIniFile(rsStorage1);
}

void TsetupMain_Form::afterEditor() {
  Caption = m_setupIniData->SetupCaption;
  if (m_setupIniData->m_bSaveTextIniFile != 0) {
    rsIniData1->SetFileName(exeFolder() + kIniName);
    rsStorage1->Save();
    rsIniData1->SetFileName(exeFolder() + kVnxName);
  }
}

void TsetupMain_Form::openInfFileInfoForm() {
  showInfFileInfoForm(this, m_presentDeviceManager.get());
}

void TsetupMain_Form::FormCloseQuery(TObject* Sender, bool& CanClose) {
  if (m_installThread) {
    // The worker still uses the configuration and the snapshot: hide now, close when it ends.
    m_bCloseAfterRun = true;
    Hide();
    CanClose = false;
    return;
  }
  CanClose = true;
  if (!m_setupIniData) return;
  const bool switches = m_bCmdInstall == 1 || m_bCmdUninstall == 1 || m_bSilent;
  const int restartType = m_setupIniData->OsRestartType;
  if (!switches && (restartType == 1 || restartType == 2) && m_setupIniData->m_bNeedReboot == 1) {
    auto freeForm = [](forms::TCustomForm* form) { form->Free(); };
    std::unique_ptr<TinstallCompleteForm, decltype(freeForm)> question(rtl::New<TinstallCompleteForm>(this), freeForm);
    question->ShowModal();
  }
}

void TsetupMain_Form::FormDestroy(TObject* Sender) {
  // Each step runs also when an earlier one failed: the save and the suppressor's stop matter most.
  auto step = [this](const std::function<void()>& action) { forms::RunHandler(this, action); };
  step([this] { m_presentDeviceManager.reset(); });
  step([this] {
    if (!m_setupIniData || !m_setupIniDataSaved || *m_setupIniData == *m_setupIniDataSaved) return;
    if (rsStorage1->LoadFailed()) {
      myDebugMsgA("TsetupMain_Form::FormDestroy: the configuration was not loaded whole and is not saved");
      return;
    }
    rsStorage1->Save();
  });
  step([this] {
    if (!m_checkDeviceWizardThread) return;
    m_checkDeviceWizardThread->m_bActive = false;
    m_checkDeviceWizardThread->Terminate();
    m_checkDeviceWizardThread->WaitFor();
    m_checkDeviceWizardThread.reset();
  });
  step([this] {
    m_installRegData.reset();
    m_previousInstallRegData.reset();
    m_setupIniDataSaved.reset();
    m_setupIniData.reset();
  });
}
