// A person with no mouse at the configuration editor and the windows it opens, with and without a
// window manager: Shift+F10 and the Menu key open a list's popup menu at its selected row and the
// arrows and Enter pick from it; Ctrl+Tab walks the Windows tabs and the step pages, and a focused
// page control shows its focus and takes the arrows; Home, End and Page Down select steps of a
// long list; a next-step combo box steps by Up and Down and drops its list by F4, on the screen;
// and one walk by keys alone from the main window to a changed configuration saved at the exit.
// Keys go in through the X test extension; what each does is looked at on the screen.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Strings.h"
#include "tests/support/gui/EditorScreenTest.h"
#include "tests/support/gui/ListRows.h"
#include "tests/support/gui/TabStrips.h"
#include "tests/support/gui/WindowManager.h"

namespace {

using guitest::ControlLayout;
using guitest::FormLayout;
using guitest::Image;
using guitest::Inverted;
using guitest::kFirstShownTab;
using guitest::kWindowsTabs;
using guitest::Rect;
using guitest::Rgb;
using guitest::WindowId;
using namespace std::chrono_literals;

const std::vector<std::string> kOptionPages{"Install Ver Info", "Next Step "};

// Where an input draws its first line of text: inside its sunken frame and margin.
constexpr int kInputTextLeft = 5;
constexpr int kInputTextTop = 3;

bool Dark(const Rgb& c) {
  return c.r + c.g + c.b < 3 * 128;
}

// Whether a dotted line (dark pixels each followed by a light one, over much of the span) runs
// along one of the rows of the area: the focus frame.
bool DottedLineIn(const Image& shot, Rect area) {
  // A window that is gone (or not drawn yet) grabs as an empty picture.
  if (!shot.Contains(area.x, area.y) || !shot.Contains(area.x + area.w - 1, area.y + area.h - 1)) return false;
  for (int y = area.y; y < area.y + area.h; ++y) {
    int dots = 0;
    for (int x = area.x; x + 1 < area.x + area.w; ++x)
      if (Dark(shot.At(x, y)) && !Dark(shot.At(x + 1, y))) ++dots;
    if (dots * 3 >= area.w) return true;
  }
  return false;
}

// A configuration of `count` Windows 7 64-bit steps, each named "Step N" and showing "Display N".
std::string LongConfiguration(int count) {
  std::string text =
      "[InstallData]\r\nSetupCaption=\"Vornel Sample Setup\"\r\nMaxStepCount=" + std::to_string(count) + "\r\n";
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    text += "[OsWin7_64_Inst_" + n + "]\r\nMsiDPinstExeType=3\r\nSetupApName=\"Step " + n +
            "\"\r\nInstallDisplayName=\"Display " + n + "\"\r\nSetupExeName=\"tools\\setup.exe\"\r\n";
  }
  return text;
}

// Each case once without a window manager and once under one.
class ScreenKeyboard : public guitest::EditorScreenTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    EditorScreenTest::SetUp();
    if (IsSkipped() || !GetParam()) return;
    if (!guitest::WindowManager::Available())
      GTEST_SKIP() << "no window manager (openbox) on this host: scripts/install-deps.sh installs it";
    manager.emplace();
    focusedByManager = true;
  }

  static int RowTop(const ControlLayout& list, int row, int header = 0) {
    return list.rect.y + header + 2 + RowHeight(list) * row;
  }
  void HeldClickOnRow(WindowId on, const ControlLayout& list, int row, int header = 0) {
    screen->HeldClick(on, list.rect.x + 40, RowTop(list, row, header) + RowHeight(list) / 2, 150ms);
  }
  // Whether the list's selected row (the dark band, found by its left end inside the frame)
  // shows the text, light on the band.
  static bool ShowsSelected(const Image& shot, const ControlLayout& list, const std::string& text, int header = 0) {
    const int x = list.rect.x + 3;
    int top = -1, bottom = -1;
    for (int y = list.rect.y + header + 2; y < list.rect.y + list.rect.h - 2; ++y) {
      if (!Dark(shot.At(x, y))) continue;
      if (top < 0) top = y;
      bottom = y;
    }
    if (top < 0) return false;
    const guitest::TextStamp stamp = guitest::CaptionStamp(list, text);
    // Inside the focus frame on the band's edges, and the first column only.
    const Rect band{list.rect.x + 4, top + 1, std::min(list.rect.w - 24, stamp.ink.Width() + 12), bottom - top - 1};
    return guitest::FindText(Inverted(shot), band, stamp.ink).found;
  }
  // Waits until the list shows the text selected; whether it did.
  bool WaitSelected(WindowId on, const ControlLayout& list, const std::string& text, int header = 0) {
    return ShowsSelected(
        Shot(
            on, [&](const Image& shot) { return ShowsSelected(shot, list, text, header); }, guitest::kStateTimeout),
        list, text, header);
  }
  // A line of text shown in an edit or a combo box's edit, as a label of its font placed where
  // the input draws its text.
  static ControlLayout TextLine(const ControlLayout& input) {
    ControlLayout text = input;
    text.className = "TLabel";
    text.autoSize = false;
    text.rect = {input.rect.x + kInputTextLeft, input.rect.y + kInputTextTop, input.rect.w - 2 * kInputTextLeft - 20,
                 RowHeight(input)};
    return text;
  }
  // Whether a combo box's edit shows the text rather than the other one (the text cursor drawn
  // after it makes neither a perfect match).
  static bool ShowsText(const Image& shot, const ControlLayout& combo, const std::string& text,
                        const std::string& other) {
    const Rect inside{combo.rect.x + 2, combo.rect.y + 2, combo.rect.w - 24, combo.rect.h - 4};
    auto mismatches = [&](const std::string& shown) {
      return guitest::FindText(shot, inside, guitest::CaptionStamp(combo, shown).ink).mismatches;
    };
    return mismatches(text) < mismatches(other);
  }
  bool WaitText(WindowId on, const ControlLayout& combo, const std::string& text, const std::string& other) {
    return ShowsText(
        Shot(
            on, [&](const Image& shot) { return ShowsText(shot, combo, text, other); }, guitest::kStateTimeout),
        combo, text, other);
  }
  // Presses Tab (each time waiting until the focus has moved on the screen) until the check holds
  // on what the window shows, at most `count` times; whether it held.
  bool TabUntil(WindowId on, const std::function<bool(const Image&)>& check, int count) {
    // Only the last screenshot is kept for a failure's report.
    for (int i = 0; i < count; ++i) {
      const Image before = screen->Grab(on);
      if (check(before)) return true;
      screen->Key(on, "Tab");
      screen->GrabWhen(
          on, [&](const Image& shot) { return !(shot == before); }, 5s);
    }
    return check(Shot(on, check, guitest::kStateTimeout));
  }
  // Waits until the pop-up is no longer the topmost one (a window manager has pop-ups of its own).
  bool PopupGone(WindowId popup) {
    return screen->WaitUntil([&] { return screen->WaitForPopup(0ms) != popup; }, guitest::kStateTimeout);
  }
  // Whether the Windows tab is drawn selected with its page: the step list's white rows and the
  // step-count label.
  bool WindowsTabShown(const Image& shot, size_t tab) const {
    const ControlLayout& tabs = editor.Control("osTabControl");
    const ControlLayout& label = editor.Control("maxStepLabel");
    return guitest::TabSelected(shot, tabs, kWindowsTabs, tab) &&
           guitest::MostCommon(shot, editor.Control("itemListBox").rect.Inset(3)) == Rgb{255, 255, 255} &&
           guitest::CheckLabel(shot, label, label.caption).ok;
  }
  // Whether the step page of the option pages is drawn selected with its first label.
  bool OptionPageShown(const Image& shot, size_t page) const {
    const ControlLayout& label = editor.Control(page == 0 ? "installDisplayNameLabel" : "nextSetupItemLabel");
    return guitest::TabSelected(shot, editor.Control("optionPageControl"), kOptionPages, page) &&
           guitest::CheckLabel(shot, label, label.caption).ok;
  }
  // Whether the option pages' tab shows the focus frame on the tab.
  bool OptionTabFocused(const Image& shot, size_t page) const {
    const ControlLayout& pages = editor.Control("optionPageControl");
    const auto [left, right] = guitest::TabSpans(pages, kOptionPages).at(page);
    return DottedLineIn(shot, {left + 4, pages.rect.y + 2, right - left - 8, 18});
  }

  std::optional<guitest::WindowManager> manager;
};

// ---- popup menus ----

// The step list: Shift+F10 on "Tools" opens the menu at its row; Down to Copy Item and Enter copy
// the step; Up three times selects "Product", and the Menu key, Down to Paste Item and Enter paste
// over it, as the clicks on those items do.
TEST_P(ScreenKeyboard, ShiftF10OnTheStepListOpensItsMenuAtTheRowAndEnterPicksTheItem) {
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  const ControlLayout& list = editor.Control("itemListBox");
  HeldClickOnRow(shown, list, 5);
  ASSERT_TRUE(WaitSelected(shown, list, "Tools"));
  screen->Key(shown, "shift+F10");
  const WindowId menu = screen->WaitForPopup(guitest::kStateTimeout);
  ASSERT_NE(menu, 0u) << "Shift+F10 opened no menu";
  const Rect area = screen->ClientArea(shown), at = screen->ClientArea(menu);
  EXPECT_NEAR(at.x, area.x + list.rect.x, 4) << "the menu is not at the list's left edge";
  EXPECT_GE(at.y, area.y + RowTop(list, 5)) << "the menu is above the selected row";
  EXPECT_LE(at.y, area.y + RowTop(list, 6)) << "the menu is below the selected row";
  for (int i = 0; i < 4; ++i) screen->Key(shown, "Down");  // Copy Item, past the line
  screen->Key(shown, "Return");
  ASSERT_TRUE(PopupGone(menu));

  for (int i = 0; i < 3; ++i) screen->Key(shown, "Up");
  ASSERT_TRUE(WaitSelected(shown, list, "Product"));
  screen->Key(shown, "Menu");
  const WindowId again = screen->WaitForPopup(guitest::kStateTimeout);
  ASSERT_NE(again, 0u) << "the Menu key opened no menu";
  for (int i = 0; i < 5; ++i) screen->Key(shown, "Down");  // Paste Item
  screen->Key(shown, "Return");
  ASSERT_TRUE(PopupGone(again));
  EXPECT_TRUE(WaitSelected(shown, list, "Copy_From_Tools")) << "Paste Item did not paste the step copied";
}

// The process viewer: Shift+F10 on the program's row opens Stop Process there; Enter on it asks,
// as its click does, and the program refuses to stop itself.
TEST_P(ScreenKeyboard, ShiftF10OnTheProcessListOpensStopProcessAndEnterRunsIt) {
  const FormLayout viewer = FormLayout::Of("TviewProcessForm");
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  const WindowId opened = OpenFromEditor(shown, "viewProcessButton", viewer.caption);
  ASSERT_NE(opened, 0u);
  const ControlLayout& processes = viewer.Control("processIdListView");
  constexpr int kHeader = 18;
  HeldClickOnRow(opened, processes, 0, kHeader);
  ASSERT_TRUE(WaitSelected(opened, processes, std::to_string(program->ProcessId()), kHeader));
  screen->Key(opened, "shift+F10");
  const WindowId menu = screen->WaitForPopup(guitest::kStateTimeout);
  ASSERT_NE(menu, 0u) << "Shift+F10 opened no menu";
  const Rect area = screen->ClientArea(opened), at = screen->ClientArea(menu);
  EXPECT_GE(at.y, area.y + RowTop(processes, 0, kHeader));
  EXPECT_LE(at.y, area.y + RowTop(processes, 1, kHeader));
  screen->Key(opened, "Down");
  screen->Key(opened, "Return");
  const WindowId refusal = screen->WaitFor("Stop Process", guitest::kStateTimeout);
  ASSERT_NE(refusal, 0u) << "Enter on Stop Process did nothing";
  screen->Key(refusal, "Return");
  EXPECT_TRUE(screen->WaitGone("Stop Process"));
  EXPECT_FALSE(program->Ended(0ms));
}

// The INF browser on a machine that kept DPInst (the earlier version's driver was installed): the
// Menu key on the package list opens its menu at the selected row; Escape leaves it, picking
// nothing; opened again, Down and Enter pick Install Driver, which runs the kept DPInst on the
// package's folder, as its click does.
TEST_P(ScreenKeyboard, TheMenuKeyOnTheInfListOpensItsMenuAndEnterInstallsTheDriver) {
  machine.InstallEarlierVersion();
  const FormLayout browser = FormLayout::Of("TinfFileInfo_Form");
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  const WindowId opened = OpenFromEditor(shown, "viewInfFileButton", browser.caption);
  ASSERT_NE(opened, 0u);
  const ControlLayout& infs = browser.Control("infFilesListBox");
  // The browser fills its list after it is shown: the click waits for the first row's text.
  auto rowFilled = [&](const Image& shot) {
    const Rect row{infs.rect.x + 6, RowTop(infs, 0) + 3, 80, RowHeight(infs) - 6};
    int ink = 0;
    for (int y = row.y; y < row.y + row.h; ++y)
      for (int x = row.x; x < row.x + row.w; ++x) ink += shot.Contains(x, y) && Dark(shot.At(x, y));
    return ink >= 20;
  };
  ASSERT_TRUE(rowFilled(Shot(opened, rowFilled, guitest::kStateTimeout))) << "the list shows no package";
  HeldClickOnRow(opened, infs, 0);
  // The key waits for the click's selection to be drawn (the row's dark band), so that the menu
  // opens for the row.
  auto rowSelected = [&](const Image& shot) {
    const int x = infs.rect.x + 3, y = RowTop(infs, 0) + RowHeight(infs) / 2;
    return shot.Contains(x, y) && Dark(shot.At(x, y));
  };
  ASSERT_TRUE(rowSelected(Shot(opened, rowSelected, guitest::kStateTimeout)))
      << "the clicked row is not shown selected";
  screen->Key(opened, "Menu");
  const WindowId menu = screen->WaitForPopup(guitest::kStateTimeout);
  ASSERT_NE(menu, 0u) << "the Menu key opened no menu";
  const Rect area = screen->ClientArea(opened), at = screen->ClientArea(menu);
  EXPECT_NEAR(at.x, area.x + infs.rect.x, 4);
  EXPECT_GE(at.y, area.y + RowTop(infs, 0));
  EXPECT_LE(at.y, area.y + RowTop(infs, 1));
  screen->Key(opened, "Escape");
  EXPECT_TRUE(PopupGone(menu));
  EXPECT_NE(screen->Find(browser.caption), 0u) << "Escape in the menu closed the window";
  EXPECT_EQ(machine.Journal("programs").find("/P /PATH"), std::string::npos) << "Escape picked an item";

  screen->Key(opened, "Menu");
  const WindowId again = screen->WaitForPopup(guitest::kStateTimeout);
  ASSERT_NE(again, 0u);
  screen->Key(opened, "Down");
  screen->Key(opened, "Return");
  EXPECT_TRUE(PopupGone(again));
  EXPECT_TRUE(screen->WaitUntil([&] { return machine.Journal("programs").find("/P /PATH") != std::string::npos; },
                                guitest::kStateTimeout))
      << "Enter on Install Driver ran no DPInst";
}

// ---- tabs and pages ----

// With the focus in the step list, Ctrl+Tab walks all twelve Windows tabs round to the first
// shown, and Ctrl+Shift+Tab walks them back; each page is drawn.
TEST_P(ScreenKeyboard, CtrlTabWalksEveryWindowsTabAndBack) {
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  HeldClickOnRow(shown, editor.Control("itemListBox"), 0);
  const size_t count = kWindowsTabs.size();
  for (const char* key : {"ctrl+Tab", "ctrl+shift+Tab"}) {
    size_t tab = kFirstShownTab;
    for (size_t i = 0; i < count; ++i) {
      tab = std::string(key) == "ctrl+Tab" ? (tab + 1) % count : (tab + count - 1) % count;
      screen->Key(shown, key);
      const Image shot = Shot(
          shown, [&](const Image& image) { return WindowsTabShown(image, tab); }, guitest::kStateTimeout);
      EXPECT_TRUE(WindowsTabShown(shot, tab)) << key << " to " << kWindowsTabs[tab];
    }
    EXPECT_EQ(tab, kFirstShownTab);
  }
}

// The step pages of "Tools", which runs a setup program: Next Step shows (the step before has no
// version page); Ctrl+Tab from its Next Step Item box shows Install Ver Info, and again Next Step,
// the focus on its first box; Shift+Tab from there reaches the page control, whose tab shows the
// focus; Left and Right change the page.
TEST_P(ScreenKeyboard, TheStepPagesAreReachedByCtrlTabAndByTheArrowsOnTheirFocusedTabs) {
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  HeldClickOnRow(shown, editor.Control("itemListBox"), 5);
  ASSERT_TRUE(WaitSelected(shown, editor.Control("itemListBox"), "Tools"));
  HeldClickOn(shown, TextLine(editor.Control("nextSetupItemComboBox")));
  for (size_t page : {size_t{0}, size_t{1}}) {
    screen->Key(shown, "ctrl+Tab");
    EXPECT_TRUE(OptionPageShown(
        Shot(
            shown, [&](const Image& image) { return OptionPageShown(image, page); }, guitest::kStateTimeout),
        page))
        << "Ctrl+Tab to page " << page;
  }
  screen->Key(shown, "shift+Tab");
  EXPECT_TRUE(OptionTabFocused(
      Shot(
          shown, [&](const Image& image) { return OptionTabFocused(image, 1); }, guitest::kStateTimeout),
      1))
      << "the focused page control shows no focus";
  for (const auto& [key, page] : {std::pair{"Left", size_t{0}}, std::pair{"Right", size_t{1}}}) {
    screen->Key(shown, key);
    const Image shot = Shot(
        shown, [&](const Image& image) { return OptionPageShown(image, page) && OptionTabFocused(image, page); },
        guitest::kStateTimeout);
    EXPECT_TRUE(OptionPageShown(shot, page)) << key;
    EXPECT_TRUE(OptionTabFocused(shot, page)) << key;
  }
}

// ---- lists and combo boxes ----

// A 300-step list: End selects the last step and shows it, Home the first, Page Down the first of
// the next page; each time the step's settings show its display name.
TEST_P(ScreenKeyboard, HomeEndAndPageDownSelectAndShowTheStepInALongList) {
  machine.WriteConfiguration(LongConfiguration(300));
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  const ControlLayout& list = editor.Control("itemListBox");
  HeldClickOnRow(shown, list, 0);
  ASSERT_TRUE(WaitSelected(shown, list, "Step 0"));
  // A page is the rows that the list shows at the forms' row height, less one.
  const int page = (list.rect.h - 4) / 13 - 1;
  const ControlLayout display = TextLine(editor.Control("installDisplayNameEdit"));
  for (const auto& [key, step] : {std::pair{"End", 299}, std::pair{"Home", 0}, std::pair{"Page_Down", page}}) {
    screen->Key(shown, key);
    EXPECT_TRUE(WaitSelected(shown, list, "Step " + std::to_string(step))) << key;
    ExpectLabel(shown, display, "Display " + std::to_string(step), guitest::kStateTimeout);
  }
}

// The Next Step Item box: Down and Up step through the steps' names, each change shown; F4 drops
// the list down at the current name, on the screen, and Escape leaves it as it was.
TEST_P(ScreenKeyboard, TheNextStepComboBoxStepsByTheArrowsAndDropsItsListByF4) {
  machine.WriteConfiguration(LongConfiguration(300));
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  HeldClickOn(shown, editor.Control("installDisplayNameEdit"));
  screen->Key(shown, "ctrl+Tab");  // the focus goes to the first box of Next Step
  const ControlLayout& combo = editor.Control("upgradeTrueNextStepComboBox");
  ASSERT_TRUE(
      OptionPageShown(Shot(
                          shown, [&](const Image& image) { return OptionPageShown(image, 1); }, guitest::kStateTimeout),
                      1));
  for (const auto& [key, text] :
       {std::pair{"Down", "Step 0"}, std::pair{"Down", "Step 1"}, std::pair{"Up", "Step 0"}}) {
    screen->Key(shown, key);
    EXPECT_TRUE(WaitText(shown, combo, text, text == std::string("Step 0") ? "Step 1" : "Step 0"))
        << key << " to " << text;
  }
  screen->Key(shown, "F4");
  const WindowId list = screen->WaitForPopup(guitest::kStateTimeout);
  ASSERT_NE(list, 0u) << "F4 dropped no list down";
  const Rect area = screen->ClientArea(shown), at = screen->ClientArea(list);
  EXPECT_NEAR(at.x, area.x + combo.rect.x, 2);
  EXPECT_TRUE(at.y == area.y + combo.rect.y + combo.rect.h || at.y + at.h == area.y + combo.rect.y)
      << "the list is neither under nor above the box";
  EXPECT_LE(at.h, 8 * RowHeight(combo) + 8) << "the list shows more than eight names at once";
  // The current name shows selected in the list.
  ControlLayout rows = combo;
  rows.rect = {0, 0, at.w, at.h};
  EXPECT_TRUE(ShowsSelected(
      Shot(
          list, [&](const Image& image) { return ShowsSelected(image, rows, "Step 0"); }, guitest::kStateTimeout),
      rows, "Step 0"))
      << "the list did not open at the current name";
  screen->Key(shown, "Escape");
  EXPECT_TRUE(PopupGone(list));
  EXPECT_TRUE(WaitText(shown, combo, "Step 0", "Step 1"));
}

// ---- the whole way by keys ----

// The value of a setting in a section of the medium's configuration (its text with any UTF-16
// zero bytes dropped); empty when it is not there.
std::string Setting(const std::filesystem::path& file, const std::string& section, const std::string& key) {
  std::ifstream in(file, std::ios::binary);
  std::string text;
  for (char c : std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()))
    if (c != '\0' && c != '\r') text += c;
  const size_t start = text.find("[" + section + "]\n");
  if (start == std::string::npos) return {};
  const size_t end = text.find("\n[", start + 1);
  const size_t at = text.find("\n" + key + "=", start);
  if (at == std::string::npos || at > end) return {};
  const size_t value = at + key.size() + 2;
  return text.substr(value, text.find('\n', value) - value);
}

// From the main window to a saved, changed configuration by keys alone: Ctrl+Shift+S opens the
// editor; Tab reaches the Windows tabs, whose focus shows; Right shows Win8_32; Tab reaches its
// step list, Home selects the first step, Tab its kind, Down changes the kind; Tab reaches OK and
// Enter closes the editor; in the main window Tab reaches Exit and Enter ends the program, whose
// exit save writes the changed step to Vornel.vnx.
TEST_P(ScreenKeyboard, AWalkByKeysAloneFromTheMainWindowToASavedChangedConfiguration) {
  const std::filesystem::path file = machine.Root() / "drive_d" / "Vornel.vnx";
  const std::string before = Setting(file, "OsWin8_32_Inst_0", "MsiDPinstExeType");
  ASSERT_EQ(before, "931");
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  const ControlLayout& tabs = editor.Control("osTabControl");
  auto tabFocused = [&](size_t tab) {
    return [&, tab](const Image& shot) {
      const auto [left, right] = guitest::TabSpans(tabs, kWindowsTabs).at(tab);
      return DottedLineIn(shot, {left + 4, tabs.rect.y + 2, right - left - 8, 18});
    };
  };
  // The focus frame along the top of a control (its middle three fifths, where a caption's frame
  // runs too).
  auto focusOn = [](const ControlLayout& control) {
    const Rect r = control.rect;
    return [r](const Image& shot) { return DottedLineIn(shot, {r.x + r.w / 5, r.y, r.w * 3 / 5, 6}); };
  };
  auto inside = [&](const char* name) {
    return [&, name](const Image& shot) { return DottedLineIn(shot, editor.Control(name).rect.Inset(2)); };
  };
  ASSERT_TRUE(TabUntil(shown, tabFocused(kFirstShownTab), 20)) << "Tab never reached the Windows tabs";
  screen->Key(shown, "Right");
  ASSERT_TRUE(
      WindowsTabShown(Shot(
                          shown, [&](const Image& image) { return WindowsTabShown(image, 6); }, guitest::kStateTimeout),
                      6));
  ASSERT_TRUE(TabUntil(shown, inside("itemListBox"), 5)) << "Tab never reached the step list";
  screen->Key(shown, "Home");
  ASSERT_TRUE(WaitSelected(shown, editor.Control("itemListBox"), "Remove earlier version"));
  ASSERT_TRUE(TabUntil(shown, focusOn(editor.Control("removeOldVersionRadioButton")), 5))
      << "Tab never reached the step's kind";
  screen->Key(shown, "Down");
  ASSERT_TRUE(TabUntil(shown, focusOn(editor.Control("okButton")), 80)) << "Tab never reached OK";
  screen->Key(shown, "Return");
  ASSERT_TRUE(screen->WaitGone(editor.caption));
  ASSERT_TRUE(TabUntil(window, focusOn(main.Control("exitButton")), 5)) << "Tab never reached Exit";
  screen->Key(window, "Return");
  ASSERT_TRUE(program->Ended(guitest::kStateTimeout));
  EXPECT_EQ(program->ExitCode(), 0u);
  const std::string after = Setting(file, "OsWin8_32_Inst_0", "MsiDPinstExeType");
  EXPECT_NE(after, before) << "the step's kind was not saved";
  EXPECT_FALSE(after.empty());
}

INSTANTIATE_TEST_SUITE_P(Screen, ScreenKeyboard, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithWindowManager" : "WithoutWindowManager"; });

}  // namespace
