// What the screen shows as a person works the configuration editor and the windows it opens:
// every page drawn whole after each tab and kind change, a message box with its whole text, a
// window shown again brought to the front and owned windows kept above their owners (with and
// without a window manager), the picker's texts from their start and within the window, the step
// list's selected row with its underscores, the next-step drop-down under its box, and the file
// dialog of Browse on the step's file, named as the machine names it.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/gui/Fonts.h"
#include "platform/rtl/Strings.h"
#include "platform/win/Registry.h"
#include "sim/lib/StandIns.h"
#include "tests/support/gui/ScreenTest.h"
#include "tests/support/gui/WindowManager.h"

// After the program's headers: the X headers' macros clash with ordinary names.
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace {

using guitest::ControlLayout;
using guitest::FormLayout;
using guitest::Image;
using guitest::Rect;
using guitest::Rgb;
using guitest::WindowId;
using namespace std::chrono_literals;

constexpr Rgb kWhite{255, 255, 255};

// The main window's title (the sample medium's caption) and the application's, which message
// boxes carry.
constexpr const char* kTitle = "Vornel Sample Setup";
constexpr const char* kApplication = "Vornel";

// The tabs of the editor's Windows tab control, in their order; the sample machine runs Win7_64.
const std::vector<std::string> kWindowsTabs{"XP32",    "XP64",    "Vista32",  "Vista64",  "Win7_32", "Win7_64",
                                            "Win8_32", "Win8_64", "Win81_32", "Win81_64", "2000",    "98SE"};
constexpr size_t kFirstShownTab = 5;

// How many pixels of an area differ from a colour.
int PixelsOtherThan(const Image& shot, Rect area, Rgb colour) {
  int count = 0;
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x)
      if (shot.Contains(x, y) && !(shot.At(x, y) == colour)) ++count;
  return count;
}

// The same area with light and dark swapped: a selected row's light text on its dark band becomes
// text as the text checks look for it.
Image Inverted(const Image& shot) {
  Image out(shot.Width(), shot.Height());
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x) {
      const Rgb p = shot.At(x, y);
      out.Set(x, y, {uint8_t(255 - p.r), uint8_t(255 - p.g), uint8_t(255 - p.b)});
    }
  return out;
}

// The horizontal extent of each tab of a tab strip, as the renderer lays its tabs out: from two
// pixels in, each as wide as its caption in the control's font and 12 pixels more.
std::vector<std::pair<int, int>> TabSpans(const ControlLayout& tabs, const std::vector<std::string>& captions) {
  fl_open_display();
  forms::TFont font;
  font.Name = rtl::FromUtf8(tabs.font.name);
  font.Size = tabs.font.size;
  const gui::TFontChoice choice = gui::MapFont(font);
  fl_font(choice.Face, choice.Size);
  std::vector<std::pair<int, int>> spans;
  int left = tabs.rect.x + 2;
  for (const std::string& caption : captions) {
    const int right = left + static_cast<int>(fl_width(caption.c_str())) + 12;
    spans.emplace_back(left, right);
    left = right;
  }
  return spans;
}

class ScreenPages : public guitest::ScreenTest {
 protected:
  // Starts Vornel and opens the configuration editor with its hot key; the editor's window.
  WindowId OpenEditor() {
    window = Start(kTitle);
    if (window == 0) return 0;
    CheckForm(window, main);
    screen->Key(window, "ctrl+shift+s");
    const WindowId opened = screen->WaitFor(editor.caption);
    if (opened != 0) CheckForm(opened, editor);
    return opened;
  }
  void HeldClickOn(WindowId on, const ControlLayout& control) {
    screen->HeldClick(on, control.rect.x + control.rect.w / 2, control.rect.y + control.rect.h / 2);
  }
  // A held click on a tab of a tab strip.
  void HeldClickOnTab(WindowId on, const ControlLayout& tabs, const std::vector<std::string>& captions, size_t tab) {
    const auto [left, right] = TabSpans(tabs, captions).at(tab);
    screen->HeldClick(on, (left + right) / 2, tabs.rect.y + 10);
  }
  // Whether the tab is drawn as the selected one: raised to the strip's top line, where the
  // others start lower.
  static bool TabSelected(const Image& shot, const ControlLayout& tabs, const std::vector<std::string>& captions,
                          size_t tab) {
    const auto [left, right] = TabSpans(tabs, captions).at(tab);
    const int middle = (left + right) / 2;
    return !(shot.At(middle, tabs.rect.y) == shot.At(middle, tabs.rect.y + 1));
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
  // Opens the step list's popup menu on a row and picks an entry of it (counted from the first).
  void PickFromStepMenu(WindowId on, int row, int entry) {
    const ControlLayout& list = editor.Control("itemListBox");
    const int x = list.rect.x + 40, y = list.rect.y + 2 + RowHeight(list) * row + RowHeight(list) / 2;
    screen->HeldClick(on, x, y);
    screen->HeldClick(on, x, y, 150ms, 3);
    // The menu opens at the pointer, its first entry just below it; entries are as high as the
    // form font's line and 5 pixels more.
    const int entryHeight = RowHeight(list) + 5;
    screen->HeldClick(on, x + 30, y + entryHeight * entry + entryHeight / 2);
  }
  static int RowHeight(const ControlLayout& list) { return guitest::CaptionStamp(list, "Ag").lineHeight; }

  const FormLayout main = FormLayout::Of("TsetupMain_Form");
  const FormLayout editor = FormLayout::Of("TsetupOption_Form");
  WindowId window = 0;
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
    const Image shot = Shot(
        shown,
        [&](const Image& image) {
          return TabSelected(image, tabs, kWindowsTabs, tab) && MissingOfStepsPage(image).empty();
        },
        10s);
    EXPECT_TRUE(TabSelected(shot, tabs, kWindowsTabs, tab)) << kWindowsTabs[tab] << " is not selected";
    EXPECT_EQ(MissingOfStepsPage(shot), "") << "on " << kWindowsTabs[tab];
  }
}

// A step switched from Auto DPInst to Auto UnDPInst changes its settings pages; the Next Step
// page shown beside them is drawn whole after the switch: its labels and drop-downs.
TEST_F(ScreenPages, SwitchingAStepsKindDrawsTheNextStepPageWhole) {
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  // "Encoder driver", the fifth step, is an Auto DPInst step.
  const ControlLayout& list = editor.Control("itemListBox");
  screen->HeldClick(shown, list.rect.x + 40, list.rect.y + 2 + RowHeight(list) * 4 + RowHeight(list) / 2);
  const ControlLayout& options = editor.Control("optionPageControl");
  const std::vector<std::string> optionTabs{"Install Ver Info", "Next Step "};
  HeldClickOnTab(shown, options, optionTabs, 1);
  const ControlLayout& label = editor.Control("upgradeTrueNextStepLabel");
  ExpectLabel(shown, label, label.caption, 10s);

  HeldClickOn(shown, editor.Control("autoUnDPInstRadioButton"));
  const auto comboDrawn = [&](const Image& image) {
    for (const char* combo : {"upgradeTrueNextStepComboBox", "upgradeFalseNextStepComboBox", "nextSetupItemComboBox"})
      if (!(guitest::MostCommon(image, editor.Control(combo).rect.Inset(3)) == kWhite)) return false;
    return true;
  };
  const Image shot = Shot(shown, comboDrawn, 10s, "editor-next-step-page");
  EXPECT_TRUE(comboDrawn(shot)) << "the next-step drop-downs are not drawn";
  ExpectLabel(shown, label, label.caption, 10s);
  ExpectLabel(shown, editor.Control("nextSetupItemLabel"), editor.Control("nextSetupItemLabel").caption, 10s);
}

}  // namespace
