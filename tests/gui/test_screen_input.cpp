// A person at the screen: clicks held as a hand holds them (press, a quarter of a second,
// release) on the configuration editor and on the windows opened from it, and the program idle
// with its main window shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/rtl/SysUtils.h"
#include "platform/win/Registry.h"
#include "sim/lib/StandIns.h"
#include "tests/support/gui/EditorScreenTest.h"

namespace {

using guitest::ControlLayout;
using guitest::FormLayout;
using guitest::Image;
using guitest::Rect;
using guitest::WindowId;
using namespace std::chrono_literals;

// The pixels of a part of a screenshot.
Image Part(const Image& shot, Rect r) {
  Image part(r.w, r.h);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x)
      if (shot.Contains(r.x + x, r.y + y)) part.Set(x, y, shot.At(r.x + x, r.y + y));
  return part;
}

// Where a check box or radio button draws its mark: the square at its left end, without the
// square's edges (nor the focus frame around the control).
Rect MarkArea(const ControlLayout& control) {
  return Rect{control.rect.x, control.rect.y, control.rect.h, control.rect.h}.Inset(3);
}

// Where the rows of a list start inside its sunken frame.
constexpr int kListFrame = 2;

class ScreenInput : public guitest::EditorScreenTest {
 protected:
  // Clicks a check box (held) and waits until its mark has changed on the screen; whether it did.
  bool ToggleShown(WindowId on, const ControlLayout& box) {
    const Image before = Part(Shot(on, [](const Image&) { return true; }), MarkArea(box));
    HeldClickOn(on, box);
    return Part(Shot(on, [&](const Image& shot) { return Part(shot, MarkArea(box)) != before; }), MarkArea(box)) !=
           before;
  }
};

// A check box clicked twice, and a radio pair whose other button is clicked and then the first
// again: each held click changes the marks once, and the second puts them back as they were.
struct HeldClickCase {
  const char* name;
  const char* first;   // clicked first: its mark changes
  const char* second;  // clicked then: the marks are as before the first click
};

class HeldClicks : public ScreenInput, public ::testing::WithParamInterface<HeldClickCase> {};

TEST_P(HeldClicks, ChangeTheMarksOnceEachAndTheSecondPutsThemBack) {
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  const ControlLayout& first = editor.Control(GetParam().first);
  const ControlLayout& second = editor.Control(GetParam().second);
  auto marks = [&](const Image& shot) { return std::pair{Part(shot, MarkArea(first)), Part(shot, MarkArea(second))}; };
  const auto before = marks(Shot(shown, [](const Image&) { return true; }));

  HeldClickOn(shown, first);
  const Image toggled = Shot(shown, [&](const Image& shot) { return marks(shot).first != before.first; });
  EXPECT_NE(marks(toggled).first, before.first) << "the first held click changed nothing";

  HeldClickOn(shown, second);
  const Image back = Shot(shown, [&](const Image& shot) { return marks(shot) == before; });
  EXPECT_TRUE(marks(back) == before) << "the second held click did not put the marks back";
}

INSTANTIATE_TEST_SUITE_P(
    Editor, HeldClicks,
    ::testing::Values(HeldClickCase{"CheckBox", "saveTextIniFileCheckBox", "saveTextIniFileCheckBox"},
                      HeldClickCase{"RadioPair", "uninstallItemsRadioButton", "installItemsRadioButton"}),
    [](const auto& info) { return std::string(info.param.name); });

// While the modal editor is open, the main window under it takes no click: Exit, clicked there
// first, closes nothing, while the editor takes the click that comes after it.
TEST_F(ScreenInput, WhileTheEditorIsOpenTheMainWindowTakesNoClick) {
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  HeldClickOn(window, main.Control("exitButton"));
  EXPECT_TRUE(ToggleShown(shown, editor.Control("saveTextIniFileCheckBox")));
  EXPECT_FALSE(program->Ended(0ms));
  EXPECT_NE(screen->Find(editor.caption), 0u);
}

// An installed program in the 64-bit Uninstall list, under its own subkey name.
void AddInstalledProgram(const char16_t* subkey, const std::string& name, const std::string& version) {
  auto text = [](const std::string& value) {
    std::string bytes;
    win::RegDataFromText(win::REG_SZ, rtl::FromUtf8(value), bytes);
    return bytes;
  };
  const String path = String(sim::kUninstallKey) + u"\\" + subkey;
  ASSERT_EQ(win::RegCreateKeyWithValues(win::HKEY_LOCAL_MACHINE, path.c_str(), win::KEY_WRITE | win::KEY_WOW64_64KEY,
                                        {{u"DisplayName", win::REG_SZ, text(name)},
                                         {u"DisplayVersion", win::REG_SZ, text(version)},
                                         {u"UninstallString", win::REG_SZ, text("C:\\remove.exe")}}),
            win::ERROR_SUCCESS);
}

// The picker, opened from the modal editor, takes the person's clicks: a row click selects the
// row (drawn highlighted) and its entry fills the labels; a click on a row's check box toggles its
// mark and selects that row. Its Close button returns to the editor, which takes clicks again.
TEST_F(ScreenInput, ThePickerOpenedFromTheEditorTakesRowClicksAndCloseReturnsToTheEditor) {
  AddInstalledProgram(u"AlphaTool", "Alpha Tool", "1.2.0");
  AddInstalledProgram(u"BetaTool", "Beta Tool", "2.0.0");
  const FormLayout picker = FormLayout::Of("TuninstallSetting_Form");
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  const WindowId opened = OpenFromEditor(shown, "uninstallSettingButton", picker.caption);
  ASSERT_NE(opened, 0u);
  CheckForm(opened, picker, "uninstall-setting-picker");

  const ControlLayout& list = picker.Control("uninstallItemCheckListBox");
  const int row = RowHeight(list);
  auto rowBand = [&](int index) { return Rect{list.rect.x + 30, list.rect.y + kListFrame + index * row, 100, row}; };
  // The second row, on its text.
  screen->HeldClick(opened, list.rect.x + 60, list.rect.y + kListFrame + row + row / 2);
  ExpectLabel(opened, picker.Control("displayNameLabel"), "Beta Tool");
  ExpectLabel(opened, picker.Control("displayVersionLabel"), "2.0.0");
  const Image selected = Shot(opened, [](const Image&) { return true; });
  EXPECT_FALSE(guitest::MostCommon(selected, rowBand(1)) == guitest::MostCommon(selected, rowBand(0)))
      << "the selected row is not drawn highlighted";

  // The first row's check box.
  const Rect firstMark{list.rect.x + kListFrame, list.rect.y + kListFrame, row, row};
  const Image unmarked = Part(selected, firstMark);
  screen->HeldClick(opened, firstMark.x + row / 2, firstMark.y + row / 2);
  ExpectLabel(opened, picker.Control("displayNameLabel"), "Alpha Tool");
  const Image marked = Shot(opened, [&](const Image& shot) { return Part(shot, firstMark) != unmarked; });
  EXPECT_NE(Part(marked, firstMark), unmarked) << "the check box's mark did not change";

  HeldClickOn(opened, picker.Control("closeButton"));
  ASSERT_TRUE(screen->WaitGone(picker.caption));
  EXPECT_TRUE(ToggleShown(shown, editor.Control("mainFormVisibleCheckBox")))
      << "the editor took no click after the picker closed";
}

// The process viewer, opened from the modal editor: a click on a process's row shows its threads,
// the first being the process's own main thread.
TEST_F(ScreenInput, TheProcessViewerOpenedFromTheEditorShowsTheThreadsOfTheClickedRow) {
  const FormLayout viewer = FormLayout::Of("TviewProcessForm");
  const WindowId shown = OpenEditor();
  ASSERT_NE(shown, 0u);
  const WindowId opened = OpenFromEditor(shown, "viewProcessButton", viewer.caption);
  ASSERT_NE(opened, 0u);
  CheckForm(opened, viewer, "view-process");

  // Vornel is the machine's only process: the first row.
  const ControlLayout& processes = viewer.Control("processIdListView");
  const int row = RowHeight(processes);
  constexpr int kHeader = 18;
  screen->HeldClick(opened, processes.rect.x + 40, processes.rect.y + kHeader + kListFrame + row / 2);
  ControlLayout firstThread = viewer.Control("threadListBox");
  firstThread.className = "TLabel";
  firstThread.autoSize = false;
  firstThread.rect = {firstThread.rect.x + kListFrame + 3, firstThread.rect.y + kListFrame, firstThread.rect.w - 8,
                      row};
  ExpectLabel(opened, firstThread, rtl::ToUtf8(rtl::Format(u"0x%08X", {program->ProcessId()})));
}

// CPU time of a process (user and system), in clock ticks.
long CpuTicks(win::DWORD pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fields after the command (which may hold blanks) start past its closing parenthesis.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return utime + stime;
}

// Idle with its main window on the screen, the program waits for the display and its queue: over
// five seconds it takes a small share of a core (the goal is under 1%; the bound is generous for
// a shared machine).
TEST_F(ScreenInput, IdleWithItsMainWindowShownVornelTakesAlmostNoProcessorTime) {
  // At the real pace of its timers (the main window's one-second tick, the wizard suppressor's
  // half-second look).
  unsetenv("WINSIM_CLOCK_SCALE");
  window = Start(kTitle);
  ASSERT_NE(window, 0u);
  CheckForm(window, main);
  const auto start = std::chrono::steady_clock::now();
  const long before = CpuTicks(program->ProcessId());
  std::this_thread::sleep_for(5s);
  const long used = CpuTicks(program->ProcessId()) - before;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double share = static_cast<double>(used) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
  EXPECT_LT(share, 0.05) << used << " ticks in " << seconds << " s";
  EXPECT_FALSE(program->Ended(0ms));
}

}  // namespace
