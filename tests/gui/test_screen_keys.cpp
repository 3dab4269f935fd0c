// A person at the keyboard: keys typed through the X test extension into the program's dialogs and
// windows, what they answer looked at in the machine's journal, and where the focus is looked at
// on the screen (the dotted frame that the focused control draws) after each key. And the error of
// the exit save, shown on the screen before the program lets it go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/Files.h"
#include "tests/support/gui/EditorScreenTest.h"

namespace {

using guitest::ControlLayout;
using guitest::FormLayout;
using guitest::Image;
using guitest::Rect;
using guitest::WindowId;
using namespace std::chrono_literals;

bool Dark(const guitest::Rgb& c) {
  return c.r + c.g + c.b < 3 * 128;
}

// Whether the control shows the focus: a dotted line (dark pixels each followed by a light one,
// over much of its width) along one of its top rows, where the focus frame runs.
bool ShowsFocus(const Image& shot, const ControlLayout& control) {
  const Rect r = control.rect;
  for (int inset = 0; inset <= 3; ++inset) {
    const int y = r.y + inset;
    int dots = 0, span = 0;
    for (int x = r.x + r.w / 5; x + 1 < r.x + r.w * 4 / 5; ++x, ++span)
      if (Dark(shot.At(x, y)) && !Dark(shot.At(x + 1, y))) ++dots;
    if (dots * 3 >= span) return true;
  }
  return false;
}

// The controls of the list that show the focus, by name.
std::vector<std::string> Focused(const Image& shot, const std::vector<ControlLayout>& controls) {
  std::vector<std::string> names;
  for (const ControlLayout& control : controls)
    if (ShowsFocus(shot, control)) names.push_back(control.name);
  return names;
}

// The radio button of the group whose mark (the square at its left end) holds the most ink: the
// checked one, whose dot the others lack.
std::string Checked(const Image& shot, const std::vector<ControlLayout>& radios) {
  std::string checked;
  int most = -1;
  for (const ControlLayout& radio : radios) {
    const Rect mark = Rect{radio.rect.x, radio.rect.y, radio.rect.h, radio.rect.h}.Inset(2);
    int ink = 0;
    for (int y = mark.y; y < mark.y + mark.h; ++y)
      for (int x = mark.x; x < mark.x + mark.w; ++x) ink += Dark(shot.At(x, y));
    if (ink > most) {
      most = ink;
      checked = radio.name;
    }
  }
  return checked;
}

class ScreenKeys : public guitest::EditorScreenTest {
 protected:
  // Waits until the focus shows on `focused` among the controls (on none of them when it is
  // empty); the names that show it then.
  std::vector<std::string> FocusOn(WindowId window, const std::vector<ControlLayout>& controls,
                                   const std::string& focused) {
    const std::vector<std::string> expected =
        focused.empty() ? std::vector<std::string>{} : std::vector<std::string>{focused};
    return Focused(Shot(window, [&](const Image& shot) { return Focused(shot, controls) == expected; }), controls);
  }
  // Types a key into the window, then waits until the focus shows on `focused`, as FocusOn.
  std::vector<std::string> KeyMovesFocus(WindowId window, const char* key, const std::vector<ControlLayout>& controls,
                                         const std::string& focused) {
    screen->Key(window, key);
    return FocusOn(window, controls, focused);
  }
  // Answers a question of two buttons by the keys: the focus shows on the first button, each Tab
  // before the last key moves it to the other button, and the last key answers.
  void AnswerByKeys(WindowId dialog, const std::vector<ControlLayout>& buttons, const std::vector<const char*>& keys) {
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(FocusOn(dialog, buttons, buttons[0].name), std::vector<std::string>{buttons[0].name});
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
      ASSERT_STREQ(keys[i], "Tab");
      const std::string& next = buttons[(i + 1) % 2].name;
      EXPECT_EQ(KeyMovesFocus(dialog, keys[i], buttons, next), std::vector<std::string>{next});
    }
    screen->Key(dialog, keys.back());
  }
};

// The tools of the medium in a window hidden by the configuration (not silent): a first run
// installs them; a second one asks whether to install the same version again ("Confirm
// DownGrade"), and without consent runs the utilities in their place.
constexpr const char* kHiddenToolsThenUtilities =
    "[InstallData]\r\nbOutputDebugString=1\r\nMaxStepCount=2\r\nMainFormVisible=0\r\n"
    "[OsWin7_64_Inst_0]\r\nMsiDPinstExeType=3\r\nSetupApName=\"Tools\"\r\nSetupExeName=\"tools\\setup.exe\"\r\n"
    "SetupParamSilent=\"/S\"\r\nInstallDisplayName=\"Vornel Sample Tools\"\r\nInstallVersion=\"3.0.1.0\"\r\n"
    "UpgradelFalse_NextRunItem=\"Utilities\"\r\nm_nextSetupItem=\"\"\r\n"
    "[OsWin7_64_Inst_1]\r\nMsiDPinstExeType=300\r\nSetupApName=\"Utilities\"\r\n"
    "m_cmdLineExe=\"$(SETUP_EXE_PATH)utilities\\setup.exe\"\r\nm_cmdLineParam_Silent=\"/S\"\r\n";

struct KeysCase {
  const char* name;
  std::vector<const char*> keys;
  bool yes;  // the question's OK (yes, restart) is what they answer
};

class ConfirmationKeys : public ScreenKeys, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(ConfirmationKeys, AnswerWithTheFocusedButtonElseTheDefault) {
  machine.WriteConfiguration(kHiddenToolsThenUtilities);
  program.emplace(u"D:\\Vornel.exe");
  ASSERT_TRUE(program->Ended(guitest::kStateTimeout));
  ASSERT_EQ(machine.StartedPrograms().size(), 1u);

  const FormLayout form = FormLayout::Of("TconfirmUpDownGradeForm");
  const std::vector<ControlLayout> buttons{form.Control("OKBtn"), form.Control("CancelBtn")};
  program.emplace(u"D:\\Vornel.exe");
  const WindowId dialog = screen->WaitFor("Confirm DownGrade");
  ASSERT_NE(dialog, 0u);
  CheckForm(dialog, form);
  // The dialog comes with the focus on its first button, the default one.
  AnswerByKeys(dialog, buttons, GetParam().keys);
  ASSERT_TRUE(screen->WaitGone("Confirm DownGrade"));
  ASSERT_TRUE(program->Ended(guitest::kStateTimeout));
  // Yes runs the tools' setup again; no runs the utilities' in its place.
  const auto started = machine.StartedPrograms();
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1], GetParam().yes ? "\"D:\\tools\\setup.exe\" " : "\"D:\\utilities\\setup.exe\" ");
  EXPECT_TRUE(machine.Journal("dialogs").empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, ConfirmationKeys,
                         ::testing::Values(KeysCase{"Enter", {"Return"}, true},
                                           KeysCase{"TabThenEnter", {"Tab", "Return"}, false},
                                           KeysCase{"TabThenSpace", {"Tab", "space"}, false},
                                           KeysCase{"TabTabThenEnter", {"Tab", "Tab", "Return"}, true},
                                           KeysCase{"Escape", {"Escape"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The restart question after a driver install in a window hidden by the configuration, which
// comes when the run has ended.
class RestartQuestionKeys : public ScreenKeys, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(RestartQuestionKeys, AnswerWithTheFocusedButton) {
  machine.WriteConfiguration(testsupport::DriverThatNeedsARestart(/*hiddenWindow=*/true));
  machine.Machine()->SetSetting("Token", "SeShutdownPrivilege", "enabled");
  const FormLayout form = FormLayout::Of("TinstallCompleteForm");
  const std::vector<ControlLayout> buttons{form.Control("okButton"), form.Control("noButton")};
  const WindowId dialog = Start(form.caption);
  ASSERT_NE(dialog, 0u);
  CheckForm(dialog, form);
  // Neither button is the default: OK has the focus as the first in tab order.
  AnswerByKeys(dialog, buttons, GetParam().keys);
  ASSERT_TRUE(program->Ended(guitest::kStateTimeout));
  EXPECT_EQ(program->ExitCode(), 0u);
  EXPECT_EQ(!machine.Journal("restart").empty(), GetParam().yes);
  EXPECT_TRUE(machine.Journal("dialogs").empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, RestartQuestionKeys,
                         ::testing::Values(KeysCase{"Enter", {"Return"}, true}, KeysCase{"Space", {"space"}, true},
                                           KeysCase{"TabThenSpace", {"Tab", "space"}, false},
                                           KeysCase{"TabThenEnter", {"Tab", "Return"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The configuration editor's step kinds are a group of fourteen radio buttons, the sample
// medium's first Windows 7 step checking the last of them. Tab comes to the group once, at its
// checked button, and leaves it with the next Tab; the arrow keys move the focus round the group,
// checking each button they reach.
TEST_F(ScreenKeys, TabStopsOnceAtTheCheckedRadioButtonAndTheArrowsMoveWithinItsGroup) {
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);

  std::vector<ControlLayout> kinds;
  for (const ControlLayout& control : editor.OfClass("TRadioButton"))
    if (control.parent == "installTypeGroupBox") kinds.push_back(control);
  ASSERT_EQ(kinds.size(), 14u);
  const std::string last = kinds.back().name, first = kinds.front().name;
  ASSERT_EQ(Checked(Shot(shown, [&](const Image& shot) { return Checked(shot, kinds) == last; }), kinds), last);

  // Tab until the focus comes into the group (the controls before it are fewer than 20); each
  // Tab moves the focus, which the screen shows before the next one.
  std::vector<std::string> reached;
  for (int i = 0; i < 20 && reached.empty(); ++i) {
    const Image before = Shot(shown, [](const Image&) { return true; });
    screen->Key(shown, "Tab");
    const Image after = Shot(shown, [&](const Image& shot) { return !(shot == before); });
    ASSERT_FALSE(after == before) << "Tab " << i + 1 << " never moved the focus on the screen";
    reached = Focused(after, kinds);
  }
  EXPECT_EQ(reached, std::vector<std::string>{last});
  EXPECT_EQ(KeyMovesFocus(shown, "Tab", kinds, ""), std::vector<std::string>{});
  EXPECT_EQ(KeyMovesFocus(shown, "shift+Tab", kinds, last), std::vector<std::string>{last});

  // Down from the last goes round to the first, and checks it; Up comes back.
  EXPECT_EQ(KeyMovesFocus(shown, "Down", kinds, first), std::vector<std::string>{first});
  EXPECT_EQ(Checked(Shot(shown, [&](const Image& shot) { return Checked(shot, kinds) == first; }), kinds), first);
  EXPECT_EQ(KeyMovesFocus(shown, "Up", kinds, last), std::vector<std::string>{last});
  EXPECT_EQ(Checked(Shot(shown, [&](const Image& shot) { return Checked(shot, kinds) == last; }), kinds), last);
}

// A configuration that hides the window, and a command line argument that no rule knows: the
// window is shown after all, and the configuration differs from the file's, which is written back
// at the exit. The file is read-only, so that the save fails.
TEST_F(ScreenKeys, TheExitSavesErrorIsShownOnTheScreen) {
  machine.WriteConfiguration("[InstallData]\r\nMainFormVisible=0\r\nSetupCaption=\"Vornel Sample Setup\"\r\n");
  ASSERT_TRUE(win::SetFileAttributesW(u"D:\\Vornel.vnx", win::FILE_ATTRIBUTE_READONLY));
  program.emplace(u"D:\\Vornel.exe X");
  window = screen->WaitFor(kTitle);
  ASSERT_NE(window, 0u);
  CheckForm(window, main);
  ClickOn(window, main.Control("exitButton"));

  const WindowId box = screen->WaitFor("Vornel");
  ASSERT_NE(box, 0u);
  // The message in the box, above its button.
  ControlLayout message;
  message.className = "TLabel";
  message.rect = screen->ClientArea(box);
  message.rect.x = message.rect.y = 0;
  const guitest::TextStamp text =
      guitest::CaptionStamp(message, "Cannot create file \"D:\\Vornel.vnx\". Access is denied.");
  const Rect above{0, 0, message.rect.w, message.rect.h - 40};
  const Image shot = Shot(box, [&](const Image& image) { return guitest::FindText(image, above, text.ink).found; });
  EXPECT_TRUE(guitest::FindText(shot, above, text.ink).found) << guitest::FindText(shot, above, text.ink).Describe();
  // Not answered by the program: the box waits for the person, who answers it with Enter.
  EXPECT_FALSE(program->Ended(0ms));
  screen->Key(box, "Return");
  ASSERT_TRUE(program->Ended(guitest::kStateTimeout));
  EXPECT_EQ(program->ExitCode(), 0u);
  EXPECT_TRUE(machine.Journal("dialogs").empty());
}

}  // namespace
