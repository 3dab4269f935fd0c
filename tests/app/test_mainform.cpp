// The main window in this process: choosing and loading the configuration file, the exit save,
// the progress line, device-change messages, hot keys, the restart question at close, and a
// window whose creation stopped part-way.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/steps/Processitembase.h"
#include "maintenance/infFileInfoForm2.h"
#include "maintenance/setupOptionForm.h"
#include "model/Installregdata.h"
#include "model/Setupinidata.h"
#include "platform/rtl/Clock.h"
#include "platform/win/DeviceNotify.h"
#include "storage/rsIniData.h"
#include "storage/rsStorage.h"
#include "tests/support/MainWindowSession.h"
#include "tests/support/MediumMachine.h"
#include "tools/Presentdevicemanager.h"
#include "tools/checkDeviceWizard_thread.h"

namespace {

using testsupport::MainWindowSession;
using testsupport::MediumMachine;

// The smallest configuration most tests load: written without a file name it becomes
// D:\Vornel.vnx, and its caption "Small Setup" is what several tests expect the form's Caption to
// show.
constexpr const char* kSmall = "[InstallData]\r\nbOutputDebugString=1\r\nSetupCaption=\"Small Setup\"\r\n";

// Each test gets a fresh MediumMachine, so files written by one test never reach another.
class MainForm : public ::testing::Test {
 protected:
  // The body runs after the member machine has been built, so Host can already map the Windows
  // path to the host file that is removed here.
  MainForm() {
    // Only the files a test writes: no configuration of the medium.
    std::filesystem::remove(machine.Host("D:\\Vornel.vnx"));
  }
  // An unreadable or absent file gives "<missing>" rather than an empty string, so an equality
  // check against expected content fails with a telling value.
  std::string FileBytes(const char* winPath) const {
    std::string bytes;
    return win::ReadHostFile(machine.Host(winPath), bytes) ? bytes : std::string("<missing>");
  }
  bool Exists(const char* winPath) const { return std::filesystem::exists(machine.Host(winPath)); }

  MediumMachine machine;
};

// Only Vornel.ini exists; the inner block ends the session, and the exit save it performs, before
// the file is inspected.
TEST_F(MainForm, OnlyTheIniFileIsReadAndWrittenBackWhenTheConfigurationChanged) {
  machine.WriteConfiguration("[InstallData]\r\nMainFormVisible=0\r\n", "Vornel.ini");
  {
    // An argument of the last row shows the window and sets MainFormVisible: the file is
    // written back at exit, in the storage's own (UTF-16) form.
    MainWindowSession session(u"bogus");
    TsetupMain_Form& form = session.Create();
    EXPECT_TRUE(session.DebugContains("************ Enter TsetupMain_Form::FormCreate, 60 *******************"));
    EXPECT_TRUE(session.DebugContains("************ IniFileName = D:\\Vornel.ini, Exist = 1"));
    EXPECT_EQ(form.m_setupIniData->MainFormVisible, 1);
    EXPECT_TRUE(form.isMainFormVisible());
  }
  // Read after the block has closed, since the file is written back when the session goes away.
  std::string saved = FileBytes("D:\\Vornel.ini");
  ASSERT_GE(saved.size(), 2u);
  // FF FE is the UTF-16 little-endian byte order mark, showing that the file was rewritten in the
  // storage's UTF-16 form.
  EXPECT_EQ(saved.substr(0, 2), "\xFF\xFE");
  EXPECT_FALSE(Exists("D:\\Vornel.vnx"));
}

// With both files present the .vnx file wins: the caption comes from kSmall, not from the INI
// text.
TEST_F(MainForm, BothFilesPresentTheVnxFileIsUsedAndNothingIsSavedWithoutAChange) {
  machine.WriteConfiguration("[InstallData]\r\nSetupCaption=\"From the INI\"\r\n", "Vornel.ini");
  machine.WriteConfiguration(kSmall);
  {
    MainWindowSession session;
    TsetupMain_Form& form = session.Create();
    EXPECT_TRUE(session.DebugContains("************ Enter TsetupMain_Form::FormCreate, 69 *******************"));
    EXPECT_TRUE(session.DebugContains("************ IniFileName = D:\\Vornel.vnx, Exist = 1"));
    EXPECT_EQ(form.Caption, u"Small Setup");
    EXPECT_EQ(form.exeMsgLabel->Caption, u"");
    EXPECT_TRUE(session.DebugContains("TsetupMain_Form::FormCreate"));
  }
  // Byte-for-byte equality with kSmall shows that nothing was rewritten, not even in UTF-16 form,
  // when the configuration did not change.
  EXPECT_EQ(FileBytes("D:\\Vornel.vnx"), kSmall);
}

// With no configuration the built-in caption "Setup Form" applies, the window is shown, and the
// exit writes neither file.
TEST_F(MainForm, NeitherFileTheDefaultsAreUsedAndNoFileIsWritten) {
  {
    MainWindowSession session;
    TsetupMain_Form& form = session.Create();
    EXPECT_TRUE(session.DebugContains("************ IniFileName = D:\\Vornel.vnx, Exist = 0"));
    EXPECT_EQ(form.Caption, u"Setup Form");
    EXPECT_TRUE(form.isMainFormVisible());
  }
  EXPECT_FALSE(Exists("D:\\Vornel.vnx"));
  EXPECT_FALSE(Exists("D:\\Vornel.ini"));
}

// The session is not scoped in braces here; it lives until the end of the test, after all the
// checks.
TEST_F(MainForm, TheWindowIsLaidOutAsDesigned) {
  machine.WriteConfiguration(kSmall);
  MainWindowSession session;
  TsetupMain_Form& form = session.Create();
  struct Expected {
    forms::TControl* control;
    int left, top, width, height;
  } controls[] = {{form.uninstallButton, 216, 88, 75, 25},
                  {form.installButton, 44, 88, 75, 25},
                  {form.exitButton, 384, 88, 75, 25},
                  {form.installAnimate, 120, 22, 272, 60},
                  {form.exeMsgLabel, 8, 8, 499, 16}};
  // Streaming the control's Name into each failure message tells which row of the table failed.
  for (const auto& c : controls) {
    EXPECT_EQ(c.control->Left, c.left) << rtl::ToUtf8(c.control->Name);
    EXPECT_EQ(c.control->Top, c.top) << rtl::ToUtf8(c.control->Name);
    EXPECT_EQ(c.control->Width, c.width) << rtl::ToUtf8(c.control->Name);
    EXPECT_EQ(c.control->Height, c.height) << rtl::ToUtf8(c.control->Name);
  }
  EXPECT_EQ(form.ClientWidth, 515);
  EXPECT_EQ(form.ClientHeight, 124);
  EXPECT_TRUE(form.KeyPreview);
  EXPECT_EQ(form.uninstallButton->Caption, u"Uninstall");
  EXPECT_EQ(form.installButton->TabOrder, 1);
  EXPECT_FALSE(form.installAnimate->Visible);
  EXPECT_EQ(form.installAnimate->StopFrame, 22);
  EXPECT_TRUE(form.Timer1->Enabled());
  EXPECT_EQ(form.Timer1->Interval(), 1000u);
  EXPECT_FALSE(form.exeMsgLabel->AutoSize);
  EXPECT_TRUE(form.exeMsgLabel->Font.Bold);
  EXPECT_EQ(form.rsIniData1->FileDir(), TrsStreamFileDir::fdCustom);
  EXPECT_TRUE(form.rsIniData1->Unicode());
}

// The progress line by message and its second parameter.
struct ProgressCase {
  // Selects WM_INSTALL_MSG with a OneSetupParam as WPARAM, or WM_UNINSTALL_MSG with an
  // OsUninstallData; phase is passed as LPARAM.
  bool install;
  win::LPARAM phase;
  const char16_t* text;
};

class ProgressLine : public MainForm, public ::testing::WithParamInterface<ProgressCase> {};

// Phase 1 gives the "name being worked on" line; every other phase in the cases (0, 2, 7) gives
// the "Complete" line.
TEST_P(ProgressLine, ShowsTheStepOrTheProgramBeingWorkedOn) {
  machine.WriteConfiguration(kSmall);
  MainWindowSession session;
  TsetupMain_Form& form = session.Create();
  OneSetupParam step(u"Install_Step_", 6100064, 0);
  step.SetupApName = u"Tuner driver";
  OsUninstallData program;
  program.displayName = u"Vornel Sample Tools";
  const ProgressCase& c = GetParam();
  // The WPARAM carries the address of step or program, both of which live until the end of the
  // test, beyond the call.
  form.Perform(c.install ? WM_INSTALL_MSG : WM_UNINSTALL_MSG,
               c.install ? reinterpret_cast<win::WPARAM>(&step) : reinterpret_cast<win::WPARAM>(&program), c.phase);
  EXPECT_EQ(form.exeMsgLabel->Caption, c.text);
}

// Zero and seven are included to show that only phase 1 differs from the others.
INSTANTIATE_TEST_SUITE_P(Messages, ProgressLine,
                         ::testing::Values(ProgressCase{true, 1, u"Install : Tuner driver"},
                                           ProgressCase{true, 2, u"Install Tuner driver Complete"},
                                           ProgressCase{true, 0, u"Install Tuner driver Complete"},
                                           ProgressCase{false, 1, u"UnInstall : Vornel Sample Tools"},
                                           ProgressCase{false, 2, u"UnInstall Vornel Sample Tools Complete"},
                                           ProgressCase{false, 7, u"UnInstall Vornel Sample Tools Complete"}));

// A device-interface record as Windows hands it over: the header, the class and the name.
std::vector<unsigned char> InterfaceRecord(const std::u16string& name, bool wide) {
  // Room for the header up to dbcc_name plus two bytes for each character and the terminator; the
  // buffer is zero-filled, so both text forms end in zeros.
  std::vector<unsigned char> bytes(offsetof(win::DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (name.size() + 1) * 2,
                                   0);
  auto* record = reinterpret_cast<win::DEV_BROADCAST_DEVICEINTERFACE_W*>(bytes.data());
  // dbcc_size holds the whole record's length, as the receiver uses it to bound the name.
  record->dbcc_size = static_cast<win::DWORD>(bytes.size());
  record->dbcc_devicetype = win::DBT_DEVTYP_DEVICEINTERFACE;
  record->dbcc_classguid = win::KSCATEGORY_BDA_NETWORK_TUNER;
  unsigned char* text = bytes.data() + offsetof(win::DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
  // The 8-bit copy fits the same room because the paths used here are ASCII, one byte a character.
  if (wide) {
    std::memcpy(text, name.c_str(), name.size() * 2);
  } else {
    std::string ansi = rtl::StringToAnsi(name);
    std::memcpy(text, ansi.c_str(), ansi.size());
  }
  return bytes;
}

// An arrival must add the tuner to the tracker and a complete removal must take it away, whether
// the name arrives as UTF-16 or as 8-bit text.
TEST_F(MainForm, DeviceInterfaceMessagesReachTheTrackerInBothTextForms) {
  machine.WriteConfiguration(kSmall);
  MainWindowSession session;
  TsetupMain_Form& form = session.Create();
  // The tracker must match this upper-case id against the lower-case VID/PID inside the interface
  // path.
  const HARDWARE_ID tuner = parseHardwareId(u"USB\\VID_1234&PID_5678");
  const std::u16string path = u"\\\\?\\usb#vid_1234&pid_5678#5&1a2b3c4d&0&1#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}";
  // Each pass ends with the removal, so the tracker is empty again when the 8-bit form is tried.
  for (bool wide : {true, false}) {
    auto record = InterfaceRecord(path, wide);
    EXPECT_EQ(form.Perform(win::WM_DEVICECHANGE, win::DBT_DEVICEARRIVAL, reinterpret_cast<win::LPARAM>(record.data())),
              0);
    EXPECT_TRUE(form.m_presentDeviceManager->isDevicePresent(tuner)) << wide;
    // The arrival's name is upper-cased.
    EXPECT_TRUE(session.DebugContains("*****Add Device " + rtl::ToUtf8(rtl::UpperCase(path)) + " **********"));
    form.Perform(win::WM_DEVICECHANGE, win::DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<win::LPARAM>(record.data()));
    EXPECT_FALSE(form.m_presentDeviceManager->isDevicePresent(tuner)) << wide;
    // The removal's is not.
    EXPECT_TRUE(session.DebugContains("*****Remove Device " + rtl::ToUtf8(path) + " **********"));
  }
  // Other events change nothing.
  auto record = InterfaceRecord(path, true);
  // DBT_DEVNODES_CHANGED without a record, and an event code other than arrival or complete
  // removal carrying a valid record, must both leave the tuner absent.
  form.Perform(win::WM_DEVICECHANGE, win::DBT_DEVNODES_CHANGED, 0);
  form.Perform(win::WM_DEVICECHANGE, 0x8001, reinterpret_cast<win::LPARAM>(record.data()));
  EXPECT_FALSE(form.m_presentDeviceManager->isDevicePresent(tuner));
}

// Plugging on the simulated machine goes through its own notification path rather than a direct
// Perform, so the test pumps messages until the tracker reports the tuner.
TEST_F(MainForm, ADevicePluggedOnTheMachineReachesTheTracker) {
  machine.WriteConfiguration(kSmall);
  MainWindowSession session;
  TsetupMain_Form& form = session.Create();
  machine.PlugTuner();
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] { return form.m_presentDeviceManager->isDevicePresent(parseHardwareId(u"USB\\VID_1234&PID_5678")); }));
}

// The virtual key, the held modifiers, and whether the "Pressed" debug line is expected.
struct KeyCase {
  forms::WORD key;
  unsigned shift;
  bool debugLine;
};

class HotKeys : public MainForm, public ::testing::WithParamInterface<KeyCase> {};

// The debug line needs Ctrl, Shift and Alt together; the editor and the browser need only
// Ctrl+Shift, so Alt held as well still opens them.
TEST_P(HotKeys, CtrlShiftAltWritesItsDebugLine) {
  machine.WriteConfiguration(kSmall);
  MainWindowSession session;
  TsetupMain_Form& form = session.Create();
  // Ctrl+Shift+S opens the editor, which the person leaves with Exit.
  // The debug line comes after the editor has closed, never while it is open.
  bool editor = false;
  bool lineWhileEditorOpen = false;
  // Runs when a modal dialog opens: it notes whether it is the option editor and whether the debug
  // line is already written, then cancels the dialog.
  session.driver->AnswerModal([&](forms::TCustomForm& dialog) {
    editor = dynamic_cast<TsetupOption_Form*>(&dialog) != nullptr;
    lineWhileEditorOpen = session.DebugContains("bCtlKey+bShiftKey+bAttKey Pressed");
    dialog.ModalResult = forms::mrCancel;
  });
  session.driver->PressKey(form, GetParam().key, GetParam().shift);
  EXPECT_EQ(session.DebugContains("bCtlKey+bShiftKey+bAttKey Pressed"), GetParam().debugLine);
  EXPECT_FALSE(lineWhileEditorOpen);
  // Alt is ignored here, matching the rows where Ctrl+Shift+Alt+S still opens the editor.
  const bool ctrlShift = (GetParam().shift & forms::ssCtrl) && (GetParam().shift & forms::ssShift);
  EXPECT_EQ(editor, ctrlShift && GetParam().key == 0x53);
  // Ctrl+Shift+A shows the browser, modeless.
  EXPECT_EQ(infFileInfo_Form != nullptr, ctrlShift && GetParam().key == 0x41);
  if (infFileInfo_Form) {
    EXPECT_TRUE(infFileInfo_Form->Visible);
  }
  // Cancel in the editor leaves the configuration's caption as loaded.
  EXPECT_EQ(form.Caption, u"Small Setup");
}

// The first three rows hold all three modifiers and write the line; each later row lacks one of
// them and writes nothing.
INSTANTIATE_TEST_SUITE_P(Keys, HotKeys,
                         ::testing::Values(KeyCase{0x53, forms::ssCtrl | forms::ssShift | forms::ssAlt, true},
                                           KeyCase{0x41, forms::ssCtrl | forms::ssShift | forms::ssAlt, true},
                                           KeyCase{0x58, forms::ssCtrl | forms::ssShift | forms::ssAlt, true},
                                           KeyCase{0x53, forms::ssCtrl | forms::ssAlt, false},
                                           KeyCase{0x53, forms::ssCtrl | forms::ssShift, false},
                                           KeyCase{0x41, forms::ssShift | forms::ssAlt, false}));

// The restart question at close, by OsRestartType, the reboot flag and the switches.
struct RestartCase {
  // restartType goes to OsRestartType, needReboot to m_bNeedReboot, arguments is the command line,
  // and asked is whether the question box is expected.
  int restartType;
  int needReboot;
  const char16_t* arguments;
  bool asked;
};

class RestartQuestion : public MainForm, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartQuestion, IsAskedAtCloseOnlyWhenARunNeedsARestartAndNoSwitchIsGiven) {
  machine.WriteConfiguration(kSmall);
  const RestartCase& c = GetParam();
  MainWindowSession session(c.arguments);
  TsetupMain_Form& form = session.Create();
  // Set after Create, because creation loads these fields from the configuration; the values
  // imitate what a finished run leaves behind.
  form.m_setupIniData->OsRestartType = c.restartType;
  form.m_setupIniData->m_bNeedReboot = c.needReboot;  // as a run leaves it
  String question;
  // Captures the question's text and answers No; question stays empty when no box opens, and that
  // emptiness is what c.asked is compared with.
  session.driver->AnswerModal([&](forms::TCustomForm& dialog) {
    auto& text = session.driver->Find<forms::TStaticText>(dialog, u"completeMsgStaticText");
    question = text.Caption;
    session.driver->Click(session.driver->Find<forms::TButton>(dialog, u"noButton"));
  });
  session.driver->Click(*form.exitButton);
  EXPECT_EQ(!question.empty(), c.asked);
  if (c.asked) {
    EXPECT_EQ(question, u"A reboot is requied to complete the install.\n Do you want to restart PC now?");
  }
  // Closing is never refused.
  EXPECT_FALSE(form.Visible);
  // After No nothing is restarted, and the form has closed in every case.
  EXPECT_TRUE(machine.Journal("restart").empty());
}

// Types 1 and 2 ask and 3 does not; no reboot flag means no question; "1", "/X" and "/S" suppress
// it while "/DRIVER" alone does not.
INSTANTIATE_TEST_SUITE_P(Cases, RestartQuestion,
                         ::testing::Values(RestartCase{1, 1, u"", true}, RestartCase{2, 1, u"", true},
                                           RestartCase{3, 1, u"", false}, RestartCase{2, 0, u"", false},
                                           RestartCase{1, 1, u"1", false}, RestartCase{2, 1, u"/X", false},
                                           RestartCase{2, 1, u"/DRIVER", true},
                                           // Silent with no install or uninstall flag: only the silence keeps it away.
                                           RestartCase{1, 1, u"/S -F2x", false},
                                           RestartCase{2, 1, u"/S /DRIVER", false}));

// The text INI file enables m_bSaveTextIniFile; Ctrl+Shift+S opens the editor, OK applies the
// typed caption, and both files must hold it afterwards.
TEST_F(MainForm, TheEditorsOkTakesTheEditOverAndTheExitSaveWritesTheVnxFile) {
  machine.WriteConfiguration("[InstallData]\r\nSetupCaption=\"From the INI\"\r\nm_bSaveTextIniFile=1\r\n",
                             "Vornel.ini");
  {
    MainWindowSession session;
    TsetupMain_Form& form = session.Create();
    session.driver->AnswerModal([&](forms::TCustomForm& dialog) {
      auto& editor = dynamic_cast<TsetupOption_Form&>(dialog);
      session.driver->Type(*editor.setupCaptionEdit, u"Edited");
      session.driver->Click(*editor.okButton);
    });
    session.driver->PressKey(form, 0x53, forms::ssCtrl | forms::ssShift);
    EXPECT_EQ(form.Caption, u"Edited");
    EXPECT_EQ(form.m_setupIniData->SetupCaption, u"Edited");
    // The text INI file is written at once; the exit save goes to Vornel.vnx.
    EXPECT_EQ(form.rsIniData1->FileName(), u"D:\\Vornel.vnx");
  }
  for (const char* file : {"D:\\Vornel.ini", "D:\\Vornel.vnx"}) {
    // DecodeText reads either the UTF-16 or the 8-bit form, so the search is on text, not bytes.
    EXPECT_NE(rtl::DecodeText(FileBytes(file)).find(u"SetupCaption=\"Edited\""), String::npos) << file;
  }
}

// Here the restart question is reached through the close box rather than Exit, and OK must leave
// an entry in the restart journal.
TEST_F(MainForm, OkInTheRestartQuestionRestartsWindows) {
  machine.WriteConfiguration(kSmall);
  // Enables the shutdown privilege on the simulated machine so that the restart can be carried out
  // and recorded.
  machine.Machine()->SetSetting("Token", "SeShutdownPrivilege", "enabled");
  MainWindowSession session;
  TsetupMain_Form& form = session.Create();
  form.m_setupIniData->OsRestartType = 1;
  form.m_setupIniData->m_bNeedReboot = 1;
  session.driver->AnswerModal([&](forms::TCustomForm& dialog) {
    session.driver->Click(session.driver->Find<forms::TButton>(dialog, u"okButton"));
  });
  session.driver->CloseBox(form);
  EXPECT_FALSE(machine.Journal("restart").empty());
}

// A window whose creation stopped part-way: the command line still decides whether it is seen;
// hidden (a silent run) it ends the program once the error has been shown, since it has nothing
// to run; shown, it runs nothing and closes cleanly.
struct CutShortCase {
  // name becomes the suffix of each instance's test name; shown is the expected visibility for the
  // command line.
  const char* name;
  const char16_t* arguments;
  bool shown;
};

class CutShortCreation : public MainForm, public ::testing::WithParamInterface<CutShortCase> {};

// MaxStepCount="many" is no integer, so creation shows one conversion error and leaves the setup
// data and the device tracker unset.
TEST_P(CutShortCreation, ShowsTheErrorThenEndsASilentRunOrRunsNothing) {
  // The configuration cannot be read: its creation handler stops after loading it.
  machine.WriteConfiguration("[InstallData]\r\nMaxStepCount=\"many\"\r\n");
  {
    MainWindowSession session(GetParam().arguments);
    TsetupMain_Form& form = session.Create();
    // Exactly one message, the conversion error, before any handler runs.
    ASSERT_EQ(session.application->MessageLog.size(), 1u);
    EXPECT_EQ(session.application->MessageLog[0].Text, u"'many' is not a valid integer value.");
    EXPECT_EQ(form.m_setupIniData, nullptr);
    EXPECT_EQ(form.m_presentDeviceManager, nullptr);
    EXPECT_EQ(form.isMainFormVisible(), GetParam().shown);
    // Pumping lets a hidden window close itself before Terminated is checked.
    session.driver->Pump();
    // Hidden, it has closed by itself: the program ends.
    EXPECT_EQ(session.application->Terminated(), !GetParam().shown);
    if (GetParam().shown) {
      session.driver->Click(*form.installButton);
      session.driver->Click(*form.uninstallButton);
      session.driver->PressKey(form, 0x53, forms::ssCtrl | forms::ssShift);
    }
    // Called directly with no sender: the timer handler must cope with the missing setup data.
    form.Timer1Timer(nullptr);
    auto record = InterfaceRecord(u"\\\\?\\usb#vid_1234&pid_5678#1#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}", true);
    form.Perform(win::WM_DEVICECHANGE, win::DBT_DEVICEARRIVAL, reinterpret_cast<win::LPARAM>(record.data()));
    EXPECT_EQ(form.m_installThread, nullptr);
    EXPECT_TRUE(form.installButton->Enabled);
    if (GetParam().shown) session.driver->Click(*form.exitButton);
    EXPECT_FALSE(form.Visible);
    // Still one message after every handler ran: none of them raised a further error.
    EXPECT_EQ(session.application->MessageLog.size(), 1u);
  }
  // Checked after the session has gone: no handler in any case started a program.
  EXPECT_TRUE(machine.StartedPrograms().empty());
}

// The fourth argument gives each instance its case's name instead of an index.
INSTANTIATE_TEST_SUITE_P(CommandLines, CutShortCreation,
                         ::testing::Values(CutShortCase{"Silent", u"/S", false},
                                           CutShortCase{"SilentUninstall", u"/S0", false},
                                           CutShortCase{"NoArguments", u"", true},
                                           CutShortCase{"InstallSwitchOnly", u"1", true}),
                         [](const auto& info) { return info.param.name; });

// "int64:x" is an unknown value type, so the load stops with one message at creation.
TEST_F(MainForm, AConfigurationWhoseLoadFailedIsNeverSavedAndNoBoxIsShownAtExit) {
  // An unknown value type stops the load part-way.
  const std::string broken = "[InstallData]\r\nMainFormVisible=1\r\nSetupCaption=int64:x\r\n";
  machine.WriteConfiguration(broken);
  {
    MainWindowSession session(u"bogus");
    session.Create();
    ASSERT_EQ(session.application->MessageLog.size(), 1u);
    // Destroy runs the exit path while the log can still be checked: no further box appears.
    session.Destroy();
    EXPECT_EQ(session.application->MessageLog.size(), 1u);
  }
  // The file stays byte-identical: a configuration whose load failed is never saved back.
  EXPECT_EQ(FileBytes("D:\\Vornel.vnx"), broken);
}

// A changed caption forces a save, which fails; the destroy handler must still stop the suppressor
// thread and release every object.
TEST_F(MainForm, TheDestroyHandlerStopsTheSuppressorAndFreesAllAlsoWhenTheSaveFails) {
  machine.WriteConfiguration(kSmall);
  MainWindowSession session;
  // The suppressor pauses on the system's clock here: the handler itself waits for it to end.
  rtl::SetClock(nullptr);
  TsetupMain_Form& form = session.Create();
  form.m_setupIniData->SetupCaption = u"Changed";
  // The storage still holds what was loaded; the save to a drive that does not exist fails.
  form.rsIniData1->SetFileName(u"Q:\\Vornel.vnx");
  CheckDeviceWizardThread* suppressor = form.m_checkDeviceWizardThread.get();
  ASSERT_NE(suppressor, nullptr);
  ASSERT_TRUE(suppressor->m_bActive);

  // Called directly with the form as sender, while the session is still alive, so its effects can
  // be checked at once.
  form.FormDestroy(&form);

  // One message is logged, yet the handler carries on and clears every pointer below.
  ASSERT_EQ(session.application->MessageLog.size(), 1u);
  EXPECT_EQ(form.m_checkDeviceWizardThread, nullptr);
  EXPECT_EQ(form.m_presentDeviceManager, nullptr);
  EXPECT_EQ(form.m_installRegData, nullptr);
  EXPECT_EQ(form.m_setupIniData, nullptr);
  EXPECT_EQ(form.m_setupIniDataSaved, nullptr);
  // The original file is untouched because the save was directed elsewhere.
  EXPECT_EQ(FileBytes("D:\\Vornel.vnx"), kSmall);
}

}  // namespace
