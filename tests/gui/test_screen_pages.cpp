// What the screen shows as a person works the configuration editor and the windows it opens:
// every page drawn whole after each tab and kind change, a message box with its whole text, a
// window shown again brought to the front and naming its owner (with and without a window
// manager), the picker's texts from their start and within the window, the step
// list's selected row with its underscores, the next-step drop-down under its box, and the file
// dialog of Browse on the step's file, named as the machine names it.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/gui/Fonts.h"
#include "platform/rtl/Strings.h"
#include "sim/lib/StandInSupport.h"
#include "tests/support/gui/EditorScreenTest.h"
#include "tests/support/gui/ListRows.h"
#include "tests/support/gui/MessageText.h"
#include "tests/support/gui/TabStrips.h"
#include "tests/support/gui/WindowManager.h"

// After the program's headers: the X headers' macros clash with ordinary names.
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace {

using guitest::ControlLayout;
using guitest::FormLayout;
using guitest::Image;
using guitest::Inverted;
using guitest::kFirstShownTab;
using guitest::kWindowsTabs;
using guitest::Rect;
using guitest::Rgb;
using guitest::TabSelected;
using guitest::TabSpans;
using guitest::WindowId;
using namespace std::chrono_literals;

constexpr Rgb kWhite{255, 255, 255};

// The application's title, which message boxes carry.
constexpr const char* kApplication = "Vornel";

// Where an input's (an edit's, a memo's) first line of text starts: inside its sunken frame and
// the input's margin.
constexpr int kInputTextLeft = 5;
constexpr int kInputTextTop = 3;

// How many pixels of an area differ from a colour.
int PixelsOtherThan(const Image& shot, Rect area, Rgb colour) {
  int count = 0;
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x)
      if (shot.Contains(x, y) && !(shot.At(x, y) == colour)) ++count;
  return count;
}

// How many pixels of an area are ink: darker than halfway between black and the background (the
// colour of most of the area), so that a text counts alike on any light background.
int InkPixels(const Image& shot, Rect area, std::optional<Rgb> background = {}) {
  const Rgb light = background ? *background : guitest::MostCommon(shot, area);
  const int threshold = (light.r + light.g + light.b) / 2;
  int count = 0;
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x)
      if (shot.Contains(x, y)) {
        const Rgb p = shot.At(x, y);
        count += p.r + p.g + p.b < threshold;
      }
  return count;
}

// How many lines of text an area shows: bands of rows with ink, apart.
int InkLines(const Image& shot, Rect area) {
  int lines = 0;
  bool inLine = false;
  for (int y = area.y; y < area.y + area.h; ++y) {
    const bool ink = InkPixels(shot, {area.x, y, area.w, 1}, guitest::MostCommon(shot, area)) > 0;
    lines += ink && !inLine;
    inLine = ink;
  }
  return lines;
}

class ScreenPages : public guitest::EditorScreenTest {
 protected:
  // A held click on a tab of a tab strip.
  void HeldClickOnTab(WindowId on, const ControlLayout& tabs, const std::vector<std::string>& captions, size_t tab) {
    const auto [left, right] = TabSpans(tabs, captions).at(tab);
    screen->HeldClick(on, (left + right) / 2, tabs.rect.y + 10);
  }
  // What of the Windows tab's page is not drawn: the run-mode radio buttons (their round box and
  // caption) and the step list (its white rows); empty when all is.
  std::string MissingOfStepsPage(const Image& shot) const {
    std::string missing;
    const ControlLayout& tabs = editor.Control("osTabControl");
    const Rgb face = guitest::MostCommon(shot, tabs.rect);
    for (const char* radio : {"installItemsRadioButton", "uninstallItemsRadioButton"})
      if (PixelsOtherThan(shot, editor.Control(radio).rect, face) < 30) missing += std::string(" ") + radio;
    if (!(guitest::MostCommon(shot, editor.Control("itemListBox").rect.Inset(3)) == kWhite)) missing += " itemListBox";
    return missing;
  }
  // A held click on a row of a list (with another button: 3 for the right one).
  void HeldClickOnRow(WindowId on, const ControlLayout& list, int row, int button = 1) {
    screen->HeldClick(on, list.rect.x + 40, RowMiddle(list, row), 150ms, button);
  }
  // Opens the configuration editor and selects a step (a held click on its row); the editor's
  // window.
  WindowId OpenEditorOnStep(int row) {
    const WindowId shown = OpenEditor();
    if (shown != 0) HeldClickOnRow(shown, editor.Control("itemListBox"), row);
    return shown;
  }
  static int RowMiddle(const ControlLayout& list, int row) {
    return list.rect.y + 2 + RowHeight(list) * row + RowHeight(list) / 2;
  }
  // Opens the step list's popup menu on a row and picks an entry of it (counted from the first).
  void PickFromStepMenu(WindowId on, int row, int entry) {
    const ControlLayout& list = editor.Control("itemListBox");
    const int x = list.rect.x + 40, y = RowMiddle(list, row);
    HeldClickOnRow(on, list, row);
    HeldClickOnRow(on, list, row, 3);
    // The menu opens at the pointer, its first entry just below it; entries are as high as the
    // form font's line and 5 pixels more.
    const int entryHeight = RowHeight(list) + 5;
    screen->HeldClick(on, x + 30, y + entryHeight * entry + entryHeight / 2);
  }
  // A line of text shown inside an input (an edit or a memo's `line`), as a label of the input's
  // font placed where the input draws its text.
  static ControlLayout TextLine(const ControlLayout& input, int line = 0) {
    ControlLayout text = input;
    text.className = "TLabel";
    text.autoSize = false;
    text.rect = {input.rect.x + kInputTextLeft, input.rect.y + kInputTextTop + line * RowHeight(input),
                 input.rect.w - 2 * kInputTextLeft, RowHeight(input)};
    return text;
  }
};

// Each Windows tab clicked in a row, and then the one shown first again: after every click the
// page shows its run-mode radio buttons and its step list.
TEST_F(ScreenPages, EveryWindowsTabClickedInARowAndBackShowsItsWholePage) {
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  const ControlLayout& tabs = editor.Control("osTabControl");
  std::vector<size_t> order;
  for (size_t tab = 0; tab < kWindowsTabs.size(); ++tab) order.push_back(tab);
  order.push_back(kFirstShownTab);
  for (size_t tab : order) {
    HeldClickOnTab(shown, tabs, kWindowsTabs, tab);
    const Image shot = Shot(shown, [&](const Image& image) {
      return TabSelected(image, tabs, kWindowsTabs, tab) && MissingOfStepsPage(image).empty();
    });
    EXPECT_TRUE(TabSelected(shot, tabs, kWindowsTabs, tab)) << kWindowsTabs[tab] << " is not selected";
    EXPECT_EQ(MissingOfStepsPage(shot), "") << "on " << kWindowsTabs[tab];
  }
}

// A step switched from Auto DPInst to Auto UnDPInst changes its settings pages; the Next Step
// page shown beside them is drawn whole after the switch: its labels and drop-downs.
TEST_F(ScreenPages, SwitchingAStepsKindDrawsTheNextStepPageWhole) {
  // "Encoder driver", the fifth step, is an Auto DPInst step.
  const WindowId shown = OpenEditorOnStep(4);
  ASSERT_NE(shown, 0u);
  const ControlLayout& options = editor.Control("optionPageControl");
  const std::vector<std::string> optionTabs{"Install Ver Info", "Next Step "};
  HeldClickOnTab(shown, options, optionTabs, 1);
  const ControlLayout& label = editor.Control("upgradeTrueNextStepLabel");
  ExpectLabel(shown, label, label.caption);

  HeldClickOn(shown, editor.Control("autoUnDPInstRadioButton"));
  const auto comboDrawn = [&](const Image& image) {
    for (const char* combo : {"upgradeTrueNextStepComboBox", "upgradeFalseNextStepComboBox", "nextSetupItemComboBox"})
      if (!(guitest::MostCommon(image, editor.Control(combo).rect.Inset(3)) == kWhite)) return false;
    return true;
  };
  const Image shot = Shot(shown, comboDrawn, guitest::kStateTimeout, "editor-next-step-page");
  EXPECT_TRUE(comboDrawn(shot)) << "the next-step drop-downs are not drawn";
  ExpectLabel(shown, label, label.caption);
  ExpectLabel(shown, editor.Control("nextSetupItemLabel"), editor.Control("nextSetupItemLabel").caption);
}

// Renaming a step to the name of another step of its list is refused with a message long enough
// to wrap: the message box shows the whole text, on several lines within the box.
TEST_F(ScreenPages, ALongMessageShowsItsWholeTextWrappedInTheBox) {
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  // "Product", the third step, renamed "Tools" (the sixth) through the list's popup menu.
  PickFromStepMenu(shown, 2, 0);
  const WindowId input = screen->WaitFor("Setup AP Name");
  ASSERT_NE(input, 0u);
  screen->Key(input, "ctrl+a");
  screen->Type(input, "Tools");
  screen->Key(input, "Return");
  const WindowId box = screen->WaitFor(kApplication);
  ASSERT_NE(box, 0u);

  const std::string text = "Another step of this list is named \"Tools\" already; the step keeps its name \"Product\".";
  const int textInk = guitest::MessageInk(text);
  const Image shot = Shot(
      box, [&](const Image& image) { return guitest::ShowsWholeMessage(image, textInk); }, guitest::kStateTimeout,
      "long-message-box");
  const Rect area = guitest::MessageArea(shot);
  EXPECT_TRUE(guitest::ShowsWholeMessage(shot, textInk)) << "the box does not show the whole text";
  EXPECT_GE(InkLines(shot, area), 2) << "the text is not wrapped";
  EXPECT_EQ(InkPixels(shot, {area.w - 8, 0, 8, area.h}, guitest::MostCommon(shot, area)), 0)
      << "the text runs to the box's right edge";
  EXPECT_LE(shot.Width(), guitest::VirtualDisplay::kScreenWidth);
}

// The windows that the editor opens modeless name it as their owner, and a window shown again
// comes to the front: with a window manager, and without one (where a click on the editor raises
// it over the window).
struct FrontCase {
  const char* name;
  const char* button;  // the editor's button that shows the window
  const char* form;    // the window's form class
  bool windowManager;
};

class WindowsShownAgain : public ScreenPages, public ::testing::WithParamInterface<FrontCase> {
 protected:
  void SetUp() override {
    ScreenPages::SetUp();
    if (IsSkipped() || !GetParam().windowManager) return;
    if (!guitest::WindowManager::Available())
      GTEST_SKIP() << "no window manager (openbox) on this host: scripts/install-deps.sh installs it";
    manager.emplace();
    focusedByManager = true;
  }
  std::optional<guitest::WindowManager> manager;
};

TEST_P(WindowsShownAgain, NameTheEditorAsOwnerAndComeToTheFront) {
  const FormLayout opened = FormLayout::Of(GetParam().form);
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  const WindowId other = OpenFromEditor(shown, GetParam().button, opened.caption);
  ASSERT_NE(other, 0u);
  CheckWindow(other, opened);
  EXPECT_EQ(screen->TransientFor(other), shown);
  EXPECT_EQ(screen->TransientFor(shown), window) << "the modal editor does not name the main window";

  // A click on the editor's caption edit: without a window manager the editor comes over the
  // window it owns. A manager stacks them by its own rules for a modal window (Openbox puts the
  // modal editor above the other windows of its owner, the ones it owns among them).
  HeldClickOn(shown, editor.Control("setupCaptionEdit"));
  if (manager) {
    // The manager takes the press first: it gives the editor the focus and restacks, and names
    // the editor the active window once the focus has come, after the restacking.
    ASSERT_TRUE(screen->WaitActive(shown)) << "the window manager never made the clicked editor the active one";
  } else {
    ASSERT_TRUE(screen->WaitUntil([&] { return screen->StackedAbove(shown, other); }))
        << "the clicked editor never came over the window";
  }

  HeldClickOn(shown, editor.Control(GetParam().button));
  if (manager) {
    // The program asks the manager to bring the window forward, which then makes it the active
    // one.
    ASSERT_TRUE(screen->WaitActive(other)) << "the window shown again never became the active one";
  }
  EXPECT_TRUE(screen->WaitUntil([&] { return screen->StackedAbove(other, shown); }))
      << "the window shown again stays behind the editor";
  EXPECT_TRUE(screen->WaitUntil([&] { return screen->StackedAbove(other, window); }))
      << "the window shown again stays behind the main window";
  // What the screen shows there is the window itself, once drawn (above the others already, so
  // that the grab's raising changes nothing).
  EXPECT_TRUE(screen->WaitUntil([&] { return screen->GrabAsShown(other) == screen->Grab(other); }))
      << "the screen does not show the window shown again";

  // A click on the main window, which the modal editor keeps from the person, leaves the editor
  // above it.
  HeldClickOn(window, main.Control("exitButton"));
  EXPECT_TRUE(screen->WaitUntil([&] { return screen->StackedAbove(shown, window); }))
      << "the main window came over the modal editor";
  EXPECT_FALSE(program->Ended(0ms));
}

INSTANTIATE_TEST_SUITE_P(
    Editor, WindowsShownAgain,
    ::testing::Values(FrontCase{"Picker", "uninstallSettingButton", "TuninstallSetting_Form", false},
                      FrontCase{"InfBrowser", "viewInfFileButton", "TinfFileInfo_Form", false},
                      FrontCase{"PickerWithWindowManager", "uninstallSettingButton", "TuninstallSetting_Form", true},
                      FrontCase{"InfBrowserWithWindowManager", "viewInfFileButton", "TinfFileInfo_Form", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The picker on a driver package whose display name is wider than the room its label has: the
// memo shows the name and the version from their start (not scrolled to the end of the long
// uninstall command), and the label ends its text with an ellipsis at the window's edge.
TEST_F(ScreenPages, ThePickerShowsItsTextsFromTheirStartAndCutsALongLabelWithAnEllipsis) {
  const std::string name = "Sample Tuner Driver Package (x64) Family, Hardware Edition";
  const std::string version = "10.2.3.4";
  // DPInst's removal of each of the package's INF files: more lines than the memo shows.
  String command = u"\"C:\\Program Files\\DIFX\\270581355A767BF1\\DPINST64.EXE\"";
  for (const char16_t* inf : {u"tuner", u"tunerbda", u"tuneraudio", u"tunerir", u"tunerusb", u"tunercap"})
    command += String(u" /u \"C:\\Windows\\System32\\DriverStore\\FileRepository\\") + inf + u".inf_amd64_" +
               u"5f2c19a7e3b04d61\\" + inf + u".inf\"";
  ASSERT_EQ(sim::WriteUninstallEntry(true, u"TunerDriverPackage",
                                     {{u"DisplayName", win::REG_SZ, rtl::FromUtf8(name)},
                                      {u"DisplayVersion", win::REG_SZ, rtl::FromUtf8(version)},
                                      {u"UninstallString", win::REG_SZ, command + u" /q /d"}}),
            win::ERROR_SUCCESS);
  const FormLayout picker = FormLayout::Of("TuninstallSetting_Form");
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  const WindowId opened = OpenFromEditor(shown, "uninstallSettingButton", picker.caption);
  ASSERT_NE(opened, 0u);
  const ControlLayout& list = picker.Control("uninstallItemCheckListBox");
  HeldClickOnRow(opened, list, 0);

  // The memo's first two lines, each where a label of the memo's font would show it.
  const ControlLayout& memo = picker.Control("Memo1");
  for (const auto& [line, text] : {std::pair{0, name}, std::pair{1, version}})
    ExpectLabel(opened, TextLine(memo, line), text, guitest::kStateTimeout,
                line == 0 ? "uninstall-setting-picker-memo" : "");

  // The display name's label: its text ends in "..." within the window.
  const ControlLayout& label = picker.Control("displayNameLabel");
  const guitest::TextStamp dots = guitest::CaptionStamp(label, "...");
  auto ellipsisShown = [&](const Image& shot) {
    const Rect band{label.rect.x, label.rect.y, shot.Width() - label.rect.x, RowHeight(label)};
    int inkRight = -1;
    for (int x = band.x; x < band.x + band.w; ++x)
      if (InkPixels(shot, {x, band.y, 1, band.h}, guitest::MostCommon(shot, band)) > 0) inkRight = x;
    const Rect end{inkRight - dots.ink.Width(), band.y, dots.ink.Width() + 1, band.h};
    return inkRight >= 0 && guitest::FindText(shot, end, dots.ink).found;
  };
  EXPECT_TRUE(ellipsisShown(Shot(opened, ellipsisShown))) << "the long display name is not cut with \"...\"";
}

// The step list's selected row, with the focus on the list, shows a name's underscores: a step
// pasted over another is named "Copy_From_" and the copied step's name, and reads so.
TEST_F(ScreenPages, TheSelectedStepShowsTheUnderscoresOfItsName) {
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  PickFromStepMenu(shown, 5, 3);  // "Tools": Copy Item
  PickFromStepMenu(shown, 2, 4);  // "Product": Paste Item
  const ControlLayout& list = editor.Control("itemListBox");
  // A click on the row again: the list has the focus.
  HeldClickOnRow(shown, list, 2);
  const Rect row{list.rect.x + 3, list.rect.y + 2 + 2 * RowHeight(list) + 1, list.rect.w - 6, RowHeight(list) - 2};
  const guitest::TextStamp pasted = guitest::CaptionStamp(list, "Copy_From_Tools");
  const guitest::TextStamp spaced = guitest::CaptionStamp(list, "Copy From Tools");
  auto read = [&](const Image& shot, const guitest::TextStamp& stamp) {
    return guitest::FindText(Inverted(shot), row, stamp.ink);
  };
  const Image shot = Shot(
      shown, [&](const Image& image) { return read(image, pasted).found; }, guitest::kStateTimeout,
      "editor-pasted-step");
  EXPECT_TRUE(read(shot, pasted).found) << read(shot, pasted).Describe();
  EXPECT_LT(read(shot, pasted).mismatches, read(shot, spaced).mismatches);
}

// The next-step drop-down opens under its box, as wide as the box or wider, never starting to
// the right of its left edge.
TEST_F(ScreenPages, TheNextStepDropDownOpensUnderItsBox) {
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  const ControlLayout& options = editor.Control("optionPageControl");
  HeldClickOnTab(shown, options, {"Install Ver Info", "Next Step "}, 1);
  const ControlLayout& combo = editor.Control("nextSetupItemComboBox");
  ExpectLabel(shown, editor.Control("nextSetupItemLabel"), editor.Control("nextSetupItemLabel").caption);
  const Rect area = screen->ClientArea(shown);
  // The button at the box's right end.
  screen->HeldClick(shown, combo.rect.x + combo.rect.w - 8, combo.rect.y + combo.rect.h / 2);
  const WindowId menu = screen->WaitForPopup();
  ASSERT_NE(menu, 0u) << "no drop-down list opened";
  const Rect list = screen->ClientArea(menu);
  EXPECT_NEAR(list.x, area.x + combo.rect.x, 2) << "the list does not start at the box's left edge";
  EXPECT_GE(list.w, combo.rect.w - 4);
  EXPECT_LE(list.x + list.w, area.x + combo.rect.x + std::max(list.w, combo.rect.w) + 2);
  screen->Key(menu, "Escape");
}

// Browse on the setup page of a step whose program exists: the file dialog opens on that file,
// its name field showing the file's path on the machine (D:\tools\setup.exe) selected, not a host path;
// Escape closes it and the step keeps its program.
TEST_F(ScreenPages, BrowseOpensTheFileDialogOnTheStepsFileNamedAsTheMachineNamesIt) {
  // "Tools", the sixth step, runs D:\tools\setup.exe.
  const WindowId shown = OpenEditorOnStep(5);
  ASSERT_NE(shown, 0u);
  const ControlLayout& exeName = editor.Control("setupExeNameEdit");
  const WindowId dialog = OpenFromEditor(shown, "_browserButton", "Open");
  ASSERT_NE(dialog, 0u);
  // The name field: right of its 70-pixel label, 242 pixels down, 260 wide, in the form font. It
  // has the keys, its text selected: light on a dark band, read inverted within the band.
  ControlLayout name = exeName;
  name.rect = {84, 242, 260, 22};
  const Rect line = TextLine(name).rect;
  const guitest::TextStamp path = guitest::CaptionStamp(TextLine(name), "D:\\tools\\setup.exe");
  auto read = [&](const Image& shot) {
    // The band's colour is most of the line's start; the band is the columns and rows where it
    // shows (around the light text, which the field's light ground outside the band has none of).
    const Rgb band = guitest::MostCommon(shot, {line.x, line.y, 20, line.h});
    auto inBand = [&](Rect strip) { return strip.w * strip.h - PixelsOtherThan(shot, strip, band) >= 2; };
    Rect area{line.x, line.y + line.h / 2, 1, 1};
    while (area.x > line.x - 5 && inBand({area.x - 1, line.y, 1, line.h})) --area.x, ++area.w;
    while (area.x + area.w < line.x + line.w && inBand({area.x + area.w, line.y, 1, line.h})) ++area.w;
    while (area.y > line.y - 5 && inBand({area.x, area.y - 1, area.w, 1})) --area.y, ++area.h;
    while (area.y + area.h < line.y + line.h + 5 && inBand({area.x, area.y + area.h, area.w, 1})) ++area.h;
    // Read on the band alone, the rest of the field painted over with its colour.
    Image alone(shot.Width(), shot.Height(), band);
    for (int y = area.y; y < area.y + area.h; ++y)
      for (int x = area.x; x < area.x + area.w; ++x) alone.Set(x, y, shot.At(x, y));
    return guitest::FindText(Inverted(alone), {area.x - 3, area.y - 2, area.w + 6, area.h + 4}, path.ink);
  };
  const Image shot = Shot(
      dialog, [&](const Image& image) { return read(image).found; }, guitest::kStateTimeout, "open-file-dialog");
  EXPECT_TRUE(read(shot).found) << read(shot).Describe();
  screen->Key(dialog, "Escape");
  EXPECT_TRUE(screen->WaitGone("Open"));
  ExpectLabel(shown, TextLine(exeName), "tools\\setup.exe");
}

}  // namespace
