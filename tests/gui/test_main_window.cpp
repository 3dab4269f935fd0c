// The program on a screen: Vornel started on a simulated machine with the sample medium, its main
// window and dialogs checked on screenshots against their form resources, and worked with real
// pointer and key events as a person works them.
#include <gtest/gtest.h>

#include "tests/support/gui/ScreenTest.h"

namespace {

using guitest::FormLayout;
using guitest::ScreenTest;
using guitest::WindowId;
using testsupport::Added;
using testsupport::kToolsThenUtilities;
using namespace std::chrono_literals;

TEST_F(ScreenTest, TheMainWindowShowsItsFormAndInstallRunsTheMediumToItsEnd) {
  machine.InstallEarlierVersion();
  machine.PlugTuner();
  const auto before = machine.UninstallEntries();
  const FormLayout form = FormLayout::Of("TsetupMain_Form");

  // The window's title is the configuration's caption.
  const WindowId window = Start("Vornel Sample Setup");
  ASSERT_NE(window, 0u);
  CheckForm(window, form);

  ClickOn(window, form.Control("installButton"));
  ExpectLabel(window, form.Control("exeMsgLabel"), "Install Hotfix Complete", guitest::kStateTimeout, "main-window");
  const auto added = Added(before, machine.UninstallEntries());
  for (const char* product : {"Vornel Sample Product 2.0.1.0", "Vornel Sample Tools 3.0.1.0",
                              "Vornel Sample Utilities 1.1.0.0", "Update for Windows (KB2999226)"}) {
    EXPECT_TRUE(added.count(product)) << product;
  }
  EXPECT_FALSE(machine.UninstallEntries().count("Vornel Sample Product 1.0.0.0"));
  EXPECT_EQ(machine.DriverStore(), (std::set<std::string>{"encoder.inf", "tuner.inf"}));

  // Exit closes the window, and with it the program.
  ClickOn(window, form.Control("exitButton"));
  ASSERT_TRUE(program->Ended(guitest::kStateTimeout));
  EXPECT_EQ(program->ExitCode(), 0u);
}

// Enter answers the confirmation with its default button (yes), Escape with its cancel button (no).
class ConfirmationOnScreen : public ScreenTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ConfirmationOnScreen, EnterAnswersYesAndEscapeAnswersNo) {
  const bool enter = GetParam();
  // The tools are installed already: the install asks whether to install them again.
  machine.WriteConfiguration(kToolsThenUtilities);
  ASSERT_EQ(machine.Run(u"D:\\tools\\setup.exe /S"), 0u);
  const FormLayout main = FormLayout::Of("TsetupMain_Form");
  const FormLayout form = FormLayout::Of("TconfirmUpDownGradeForm");
  const WindowId window = Start(main.caption);
  ASSERT_NE(window, 0u);
  CheckForm(window, main);
  ClickOn(window, main.Control("installButton"));

  const WindowId dialog = screen->WaitFor("Confirm DownGrade");
  ASSERT_NE(dialog, 0u);
  CheckForm(dialog, form, "confirm-downgrade");
  ExpectLabel(dialog, form.Control("confirmMsgLabel"), "Do You want to down grade?");
  ExpectLabel(dialog, form.Control("pcVerInfoLabel"),
              "Current Version Infomation : \n   Vornel Sample Tools\n    3.0.1.0");
  ExpectLabel(dialog, form.Control("installVerLabel"),
              "Install Version Infomation : \n   Vornel Sample Tools\n    3.0.1.0");

  screen->Key(dialog, enter ? "Return" : "Escape");
  ASSERT_TRUE(screen->WaitGone("Confirm DownGrade"));
  // Yes runs the tools' setup again; no runs the step that its link names in its place.
  ExpectLabel(window, main.Control("exeMsgLabel"), enter ? "Install Tools Complete" : "Install Utilities Complete");
  const auto started = machine.StartedPrograms();
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1], enter ? "\"D:\\tools\\setup.exe\" " : "\"D:\\utilities\\setup.exe\" ");

  ClickOn(window, main.Control("exitButton"));
  EXPECT_TRUE(program->Ended(guitest::kStateTimeout));
}

INSTANTIATE_TEST_SUITE_P(Keys, ConfirmationOnScreen, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Enter" : "Escape"; });

// The restart question when the window closes after a driver install that needs a restart: OK
// restarts Windows, No does not; the program ends either way.
class RestartQuestionOnScreen : public ScreenTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RestartQuestionOnScreen, OkRestartsWindowsAndNoDoesNot) {
  const bool ok = GetParam();
  machine.WriteConfiguration(testsupport::DriverThatNeedsARestart());
  machine.Machine()->SetSetting("Token", "SeShutdownPrivilege", "enabled");
  const FormLayout main = FormLayout::Of("TsetupMain_Form");
  const FormLayout form = FormLayout::Of("TinstallCompleteForm");
  const WindowId window = Start(main.caption);
  ASSERT_NE(window, 0u);
  CheckForm(window, main);
  ClickOn(window, main.Control("installButton"));
  ExpectLabel(window, main.Control("exeMsgLabel"), "Install Encoder driver Complete");
  ClickOn(window, main.Control("exitButton"));

  const WindowId dialog = screen->WaitFor(form.caption);
  ASSERT_NE(dialog, 0u);
  CheckForm(dialog, form, "restart-question");
  ExpectLabel(dialog, form.Control("completeMsgStaticText"),
              "A reboot is requied to complete the install.\n Do you want to restart PC now?");
  ClickOn(dialog, form.Control(ok ? "okButton" : "noButton"));
  ASSERT_TRUE(program->Ended(guitest::kStateTimeout));
  EXPECT_EQ(machine.Journal("restart").empty(), !ok);
}

INSTANTIATE_TEST_SUITE_P(Answers, RestartQuestionOnScreen, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Ok" : "No"; });

// The same driver install in a window hidden by the configuration, not silent: the main window is
// never shown, yet the restart question at the run's end comes on the screen and waits for the
// person there; answered, the program ends.
class HiddenRunsRestartQuestionOnScreen : public ScreenTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HiddenRunsRestartQuestionOnScreen, ComesOnTheScreenAndTheProgramEndsWhenItIsAnswered) {
  const bool ok = GetParam();
  machine.WriteConfiguration(testsupport::DriverThatNeedsARestart(/*hiddenWindow=*/true));
  machine.Machine()->SetSetting("Token", "SeShutdownPrivilege", "enabled");
  const FormLayout main = FormLayout::Of("TsetupMain_Form");
  const FormLayout form = FormLayout::Of("TinstallCompleteForm");
  const WindowId dialog = Start(form.caption);
  ASSERT_NE(dialog, 0u);
  CheckForm(dialog, form);
  ExpectLabel(dialog, form.Control("completeMsgStaticText"),
              "A reboot is requied to complete the install.\n Do you want to restart PC now?");
  EXPECT_EQ(screen->Find(main.caption), 0u);
  // Not answered by the program itself: the question stays until the person answers it.
  EXPECT_FALSE(program->Ended(0ms));
  ClickOn(dialog, form.Control(ok ? "okButton" : "noButton"));
  ASSERT_TRUE(program->Ended(guitest::kStateTimeout));
  EXPECT_EQ(program->ExitCode(), 0u);
  EXPECT_EQ(machine.Journal("restart").empty(), !ok);
  // The person at the screen answered, not the machine's person.
  EXPECT_TRUE(machine.Journal("dialogs").empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, HiddenRunsRestartQuestionOnScreen, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Ok" : "No"; });

// A configuration value that cannot be read: the error's box comes on the screen before the main
// window, which shows once the box is answered.
TEST_F(ScreenTest, AnErrorBeforeTheMainWindowIsShownOnTheScreenFirst) {
  machine.WriteConfiguration("[InstallData]\r\nMaxStepCount=eight\r\n");
  const FormLayout main = FormLayout::Of("TsetupMain_Form");
  const WindowId box = Start("Vornel");
  ASSERT_NE(box, 0u);
  EXPECT_EQ(screen->Find(main.caption), 0u);
  screen->Key(box, "Return");
  ASSERT_TRUE(screen->WaitGone("Vornel"));
  const WindowId window = screen->WaitFor(main.caption);
  ASSERT_NE(window, 0u);
  ClickOn(window, main.Control("exitButton"));
  ASSERT_TRUE(program->Ended(guitest::kStateTimeout));
  EXPECT_TRUE(machine.Journal("dialogs").empty());
}

// A silent run asks the up-grade question too: on a screen it comes there, while the main window
// never does.
TEST_F(ScreenTest, ASilentRunsUpGradeQuestionComesOnTheScreenWithoutTheMainWindow) {
  machine.WriteConfiguration(
      "[InstallData]\r\nMaxStepCount=2\r\n"
      "[OsWin7_64_Inst_0]\r\nMsiDPinstExeType=3\r\nSetupApName=\"Tools\"\r\nSetupExeName=\"tools\\setup.exe\"\r\n"
      "SetupParamSilent=\"/S\"\r\nInstallDisplayName=\"Vornel Sample Tools\"\r\nInstallVersion=\"3.0.2.0\"\r\n"
      "ShowUpgradMsg=1\r\nUpgradelFalse_NextRunItem=\"Utilities\"\r\nm_nextSetupItem=\"\"\r\n"
      "[OsWin7_64_Inst_1]\r\nMsiDPinstExeType=300\r\nSetupApName=\"Utilities\"\r\n"
      "m_cmdLineExe=\"$(SETUP_EXE_PATH)utilities\\setup.exe\"\r\nm_cmdLineParam_Silent=\"/S\"\r\n");
  ASSERT_EQ(machine.Run(u"D:\\tools\\setup.exe /S"), 0u);
  const FormLayout main = FormLayout::Of("TsetupMain_Form");
  const FormLayout form = FormLayout::Of("TconfirmUpDownGradeForm");
  program.emplace(u"D:\\Vornel.exe /S");
  const WindowId dialog = screen->WaitFor("Confirm UpGrade");
  ASSERT_NE(dialog, 0u);
  CheckForm(dialog, form);
  ExpectLabel(dialog, form.Control("confirmMsgLabel"), "Do You want to up grade?");
  EXPECT_EQ(screen->Find(main.caption), 0u);
  ClickOn(dialog, form.Control("OKBtn"));
  ASSERT_TRUE(program->Ended(guitest::kStateTimeout));
  EXPECT_EQ(program->ExitCode(), 0u);
  const auto started = machine.StartedPrograms();
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1], "\"D:\\tools\\setup.exe\" /S");
  EXPECT_EQ(screen->Find(main.caption), 0u);
  EXPECT_TRUE(machine.Journal("dialogs").empty());
}

// The maintenance windows: the editor on its hot key and the windows that its buttons open, each
// with its form's size and buttons.
TEST_F(ScreenTest, TheMaintenanceWindowsOpenFromTheEditorsHotKeyAndItsButtons) {
  const FormLayout main = FormLayout::Of("TsetupMain_Form");
  const FormLayout editorForm = FormLayout::Of("TsetupOption_Form");
  const WindowId window = Start("Vornel Sample Setup");
  ASSERT_NE(window, 0u);
  CheckForm(window, main);
  screen->Key(window, "ctrl+shift+s");
  const WindowId editor = screen->WaitFor(editorForm.caption);
  ASSERT_NE(editor, 0u);
  CheckForm(editor, editorForm, "setup-options");
  struct Opened {
    const char* button;
    const char* formClass;
    const char* shot;
  };
  for (const Opened& opened : {Opened{"uninstallSettingButton", "TuninstallSetting_Form", "uninstall-setting"},
                               Opened{"viewProcessButton", "TviewProcessForm", "view-process"},
                               Opened{"viewInfFileButton", "TinfFileInfo_Form", "inf-file-information"}}) {
    const FormLayout form = FormLayout::Of(opened.formClass);
    ClickOn(editor, editorForm.Control(opened.button));
    const WindowId shown = screen->WaitFor(form.caption);
    ASSERT_NE(shown, 0u) << opened.formClass;
    CheckForm(shown, form, opened.shot);
  }
}

}  // namespace
