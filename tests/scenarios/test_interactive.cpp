// The shown window run by a person through the scripted driver, on a machine with the sample
// medium: the buttons and the progress line, the confirmation question answered both ways, a
// device plugged during a run, the editor accepted during a run, and closing the window while a
// run lasts.
#include <gtest/gtest.h>

#include "engine/steps/Processitembase.h"
#include "maintenance/setupOptionForm.h"
#include "model/Installregdata.h"
#include "tests/support/MainWindowSession.h"
#include "tests/support/MediumMachine.h"
#include "tools/Presentdevicemanager.h"

namespace {

using testsupport::kToolsThenUtilities;
using testsupport::MainWindowSession;
using testsupport::MediumMachine;

class Interactive : public ::testing::Test {
 protected:
  // The progress line after each progress message, in order.
  void RecordProgress(MainWindowSession& session) {
    TsetupMain_Form* form = session.form;
    form->SetMessageHandler(WM_INSTALL_MSG, [this, form](forms::TMessage& m) {
      form->installMsgCommand(m);
      progress.push_back(rtl::ToUtf8(form->exeMsgLabel->Caption));
    });
    form->SetMessageHandler(WM_UNINSTALL_MSG, [this, form](forms::TMessage& m) {
      form->unInstallMsgCommand(m);
      progress.push_back(rtl::ToUtf8(form->exeMsgLabel->Caption));
    });
  }
  // Starts an install run of the configuration and waits until the worker pauses after its first
  // step, on the clock that the test holds.
  TsetupMain_Form& StartPausedRun(MainWindowSession& session, const std::string& configuration) {
    machine.WriteConfiguration(configuration);
    TsetupMain_Form& form = session.Create();
    session.driver->Click(*form.installButton);
    session.WaitForPause();
    return form;
  }
  std::vector<std::string> Starting(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const auto& line : progress) {
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
  }
  MediumMachine machine;
  std::vector<std::string> progress;
};

TEST_F(Interactive, TheButtonsRunTheListsAndTheProgressLineFollowsTheSteps) {
  machine.InstallEarlierVersion();
  machine.PlugTuner();
  MainWindowSession session;
  TsetupMain_Form& form = session.Create();
  form.Show();
  session.PassTime();
  RecordProgress(session);
  InstallRegData* snapshot = form.m_installRegData.get();

  session.driver->Click(*form.installButton);
  EXPECT_FALSE(form.installButton->Enabled);
  EXPECT_FALSE(form.uninstallButton->Enabled);
  EXPECT_TRUE(form.exitButton->Enabled);
  EXPECT_TRUE(form.installAnimate->Visible);
  EXPECT_TRUE(form.installAnimate->Active);
  EXPECT_EQ(form.m_setupIniData->getOsSetupParam()->m_runMode, 3);
  ASSERT_TRUE(session.WaitForRunEnd());

  EXPECT_TRUE(form.installButton->Enabled);
  EXPECT_TRUE(form.uninstallButton->Enabled);
  EXPECT_FALSE(form.installAnimate->Visible);
  EXPECT_FALSE(form.installAnimate->Active);
  EXPECT_NE(form.m_installRegData.get(), snapshot);
  EXPECT_EQ(
      Starting("Install"),
      (std::vector<std::string>{
          "Install : Remove earlier version", "Install Remove earlier version Complete",
          "Install : Remove earlier driver", "Install Remove earlier driver Complete", "Install : Product",
          "Install Product Complete", "Install : Tuner driver", "Install Tuner driver Complete",
          "Install : Encoder driver", "Install Encoder driver Complete", "Install : Tools", "Install Tools Complete",
          "Install : Utilities", "Install Utilities Complete", "Install : Hotfix", "Install Hotfix Complete"}));
  // The earlier version's removal names the program it removes.
  EXPECT_EQ(Starting("UnInstall"), (std::vector<std::string>{"UnInstall : Vornel Sample Product",
                                                             "UnInstall Vornel Sample Product Complete"}));
  EXPECT_TRUE(form.Visible);

  progress.clear();
  session.driver->Click(*form.uninstallButton);
  EXPECT_EQ(form.m_setupIniData->getOsSetupParam()->m_runMode, 5);
  ASSERT_TRUE(session.WaitForRunEnd());
  EXPECT_EQ(Starting("UnInstall : "),
            (std::vector<std::string>{
                "UnInstall : Vornel Sample Product",
                "UnInstall : Windows Driver Package - Sample Maker (tuner) Media  (06/20/2014 2.2.0.1)",
                "UnInstall : Windows Driver Package - Sample Maker (encoder) Media  (06/20/2014 1.4.0.0)",
                "UnInstall : Vornel Sample Tools", "UnInstall : Vornel Sample Utilities",
                "UnInstall : Update for Windows (KB2999226)"}));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), "Install Clean driver store Complete");
  // An interactive run never closes the window by itself.
  EXPECT_TRUE(form.Visible);
  EXPECT_FALSE(session.application->Terminated());
}

class ConfirmationQuestion : public Interactive, public ::testing::WithParamInterface<bool> {};

TEST_P(ConfirmationQuestion, TheAnswerDecidesBetweenTheStepAndItsLink) {
  const bool yes = GetParam();
  machine.WriteConfiguration(kToolsThenUtilities);
  ASSERT_EQ(machine.Run(u"D:\\tools\\setup.exe /S"), 0u);
  MainWindowSession session;
  TsetupMain_Form& form = session.Create();
  session.PassTime();
  String caption, installed, question;
  session.driver->AnswerModal([&](forms::TCustomForm& dialog) {
    caption = dialog.Caption;
    installed = session.driver->Find<forms::TLabel>(dialog, u"pcVerInfoLabel").Caption;
    question = session.driver->Find<forms::TLabel>(dialog, u"confirmMsgLabel").Caption;
    session.driver->Click(session.driver->Find<forms::TButton>(dialog, yes ? u"OKBtn" : u"CancelBtn"));
  });

  session.driver->Click(*form.installButton);
  ASSERT_TRUE(session.WaitForRunEnd());

  EXPECT_EQ(caption, u"Confirm DownGrade");
  EXPECT_EQ(question, u"Do You want to down grade?");
  EXPECT_EQ(installed, u"Current Version Infomation : \n   Vornel Sample Tools\n    3.0.1.0");
  EXPECT_TRUE(session.DebugContains(std::string("InstallNewerVerOnly! checkNeedUpgrade ask User Need Upgrade return ") +
                                    (yes ? "true" : "false")));
  // Yes runs the tools' setup again; No runs the step its link names in its place.
  auto started = machine.StartedPrograms();
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1], yes ? "\"D:\\tools\\setup.exe\" " : "\"D:\\utilities\\setup.exe\" ");
  EXPECT_EQ(session.driver->PendingAnswers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Answers, ConfirmationQuestion, ::testing::Bool());

TEST_F(Interactive, ADevicePluggedDuringARunReachesTheTracker) {
  MainWindowSession session;
  TsetupMain_Form& form = StartPausedRun(session, kToolsThenUtilities);
  machine.PlugTuner();
  const HARDWARE_ID tuner = parseHardwareId(u"USB\\VID_1234&PID_5678");
  EXPECT_TRUE(testsupport::PumpUntil([&] { return form.m_presentDeviceManager->isDevicePresent(tuner); }));
  session.AdvanceUntilRunEnds();
  EXPECT_TRUE(form.m_presentDeviceManager->isDevicePresent(tuner));
}

TEST_F(Interactive, TheEditorsOkDuringARunTakesEffectWhenTheRunHasEnded) {
  MainWindowSession session;
  TsetupMain_Form& form = StartPausedRun(session, kToolsThenUtilities);
  session.driver->AnswerModal([&](forms::TCustomForm& dialog) {
    auto& editor = dynamic_cast<TsetupOption_Form&>(dialog);
    session.driver->Type(*editor.setupCaptionEdit, u"Edited");
    session.driver->Click(*editor.okButton);
  });
  session.driver->PressKey(form, 0x53, forms::ssCtrl | forms::ssShift);
  // The worker still runs on the configuration as it was.
  EXPECT_EQ(form.m_setupIniData->SetupCaption, u"Setup Form");
  EXPECT_EQ(form.Caption, u"Setup Form");

  session.AdvanceUntilRunEnds();
  EXPECT_EQ(form.m_setupIniData->SetupCaption, u"Edited");
  EXPECT_EQ(form.Caption, u"Edited");
}

// The tools' setup, then the encoder driver's install, which needs a restart by the
// configuration's rule: the reboot flag is set by the run's second step.
constexpr const char* kToolsThenADriverThatNeedsARestart =
    "[InstallData]\r\nMaxStepCount=2\r\nOsRestartType=1\r\n"
    "[OsWin7_64_Inst_0]\r\nMsiDPinstExeType=3\r\nSetupApName=\"Tools\"\r\nSetupExeName=\"tools\\setup.exe\"\r\n"
    "InstallDisplayName=\"Vornel Sample Tools\"\r\nInstallVersion=\"3.0.1.0\"\r\n"
    "m_nextSetupItem=\"Encoder driver\"\r\n"
    "[OsWin7_64_Inst_1]\r\nMsiDPinstExeType=2\r\nSetupApName=\"Encoder driver\"\r\n"
    "DPInstFile=\"encoder\\DPInst.exe\"\r\nNoItemInProgramAndFeature=0\r\nm_nextSetupItem=\"\"\r\n";

// The editor opened between the two steps, its copy made before the driver's step set the reboot
// flag, and accepted while the run lasts or, still open as the run ends, after it: the edit is
// taken over, the flag stays as the run left it, and the restart question comes at close.
class EditorDuringARun : public Interactive, public ::testing::WithParamInterface<bool> {};

TEST_P(EditorDuringARun, KeepsTheRunsRebootFlagSoThatTheRestartQuestionComesAtClose) {
  const bool okAfterTheRunsEnd = GetParam();
  MainWindowSession session;
  TsetupMain_Form& form = StartPausedRun(session, kToolsThenADriverThatNeedsARestart);
  // The tools' setup has run, the driver's step has not.
  ASSERT_EQ(form.m_setupIniData->m_bNeedReboot, 0);
  session.driver->AnswerModal([&](forms::TCustomForm& dialog) {
    auto& editor = dynamic_cast<TsetupOption_Form&>(dialog);
    session.driver->Type(*editor.setupCaptionEdit, u"Edited");
    if (okAfterTheRunsEnd) {
      session.AdvanceUntilRunEnds();
      EXPECT_EQ(form.m_setupIniData->m_bNeedReboot, 1);
    }
    session.driver->Click(*editor.okButton);
  });
  session.driver->PressKey(form, 0x53, forms::ssCtrl | forms::ssShift);
  session.AdvanceUntilRunEnds();
  EXPECT_EQ(form.m_setupIniData->SetupCaption, u"Edited");
  EXPECT_EQ(form.m_setupIniData->m_bNeedReboot, 1);
  EXPECT_EQ(machine.StartedPrograms().size(), 2u);

  String question;
  session.driver->AnswerModal([&](forms::TCustomForm& dialog) {
    question = session.driver->Find<forms::TStaticText>(dialog, u"completeMsgStaticText").Caption;
    session.driver->Click(session.driver->Find<forms::TButton>(dialog, u"noButton"));
  });
  session.driver->Click(*form.exitButton);
  EXPECT_EQ(question, u"A reboot is requied to complete the install.\n Do you want to restart PC now?");
}

INSTANTIATE_TEST_SUITE_P(WhenOkComes, EditorDuringARun, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AfterTheRunsEnd" : "WhileTheRunLasts"; });

// A second editor opened during the same run shows the edit that waits for the run's end, and its
// OK keeps that edit; Cancel in a third leaves both.
TEST_F(Interactive, ASecondEditorDuringARunGoesOnFromTheEditThatWaitsForTheRunsEnd) {
  MainWindowSession session;
  TsetupMain_Form& form = StartPausedRun(session, kToolsThenUtilities);
  auto openEditor = [&](std::function<void(TsetupOption_Form&)> act) {
    session.driver->AnswerModal(
        [&, act](forms::TCustomForm& dialog) { act(dynamic_cast<TsetupOption_Form&>(dialog)); });
    session.driver->PressKey(form, 0x53, forms::ssCtrl | forms::ssShift);
  };
  openEditor([&](TsetupOption_Form& editor) {
    session.driver->Type(*editor.setupCaptionEdit, u"First");
    session.driver->Click(*editor.okButton);
  });
  String shown;
  openEditor([&](TsetupOption_Form& editor) {
    shown = editor.setupCaptionEdit->Text();
    session.driver->Type(*editor.cmdParamEdit, u"/S1");
    session.driver->Click(*editor.okButton);
  });
  openEditor([&](TsetupOption_Form& editor) {
    session.driver->Type(*editor.setupCaptionEdit, u"Dropped");
    session.driver->Click(*editor.exitButton);
  });
  EXPECT_EQ(shown, u"First");
  // The worker still runs on the configuration as it was.
  EXPECT_EQ(form.m_setupIniData->SetupCaption, u"Setup Form");
  EXPECT_EQ(form.m_setupIniData->CmdLineParameter, u"");

  session.AdvanceUntilRunEnds();
  EXPECT_EQ(form.m_setupIniData->SetupCaption, u"First");
  EXPECT_EQ(form.m_setupIniData->CmdLineParameter, u"/S1");
  EXPECT_EQ(form.Caption, u"First");
  EXPECT_EQ(session.driver->PendingAnswers(), 0u);
}

TEST_F(Interactive, ClosingDuringARunHidesTheWindowAtOnceAndClosesItWhenTheRunHasEnded) {
  machine.WriteConfiguration(kToolsThenUtilities);
  MainWindowSession session;
  TsetupMain_Form& form = session.Create();
  form.Show();
  bool closed = false;
  form.OnClose = [&](TObject*, forms::TCloseAction&) { closed = true; };
  session.driver->Click(*form.installButton);
  session.WaitForPause();

  session.driver->CloseBox(form);
  EXPECT_FALSE(form.Visible);
  EXPECT_FALSE(closed);
  EXPECT_NE(form.m_installThread, nullptr);
  // Everything the worker uses is still there.
  EXPECT_NE(form.m_setupIniData, nullptr);
  EXPECT_NE(form.m_installRegData, nullptr);

  session.AdvanceUntilRunEnds();
  // The worker's termination handler closed the window.
  EXPECT_TRUE(closed);
  EXPECT_EQ(machine.StartedPrograms(), std::vector<std::string>{"\"D:\\tools\\setup.exe\" "});
}

}  // namespace
