/*
 * Checks the simulated top-level window calls against a TempMachine: windows are opened directly
 * with OpenTopWindow, found by class and title, sent or posted messages that each window's
 * behaviour answers, moved in the window order and on screen, and closed. The table that
 * ReadWindowTable returns lists handles from the top of the order down, and each message is
 * journalled as one line in journal/windows.log under the machine root. A manual clock lets the
 * time-out tests advance time by hand, and the display work area comes from machine.ini with a
 * default for unusable values.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "platform/rtl/Clock.h"
#include "platform/win/Messages.h"
#include "platform/win/TopWindows.h"
#include "tests/support/TempMachine.h"

using namespace win;
using testsupport::TempMachine;

namespace {

// Every window opened this way has the same 300 by 200 rectangle at (10, 20) and process 4242; a
// newly opened window goes on top of the order, as the order c, b, a below shows.
HWND Open(const std::string& cls, const std::string& title, WindowBehaviour behaviour = WindowBehaviour::Normal) {
  TopWindowRecord w;
  w.className = cls;
  w.title = title;
  w.rect = {10, 20, 310, 220};
  w.processId = 4242;
  w.behaviour = behaviour;
  return OpenTopWindow(w);
}

std::vector<std::string> JournalLines(const TempMachine& m) {
  std::vector<std::string> lines;
  std::ifstream in(m.Root() / "journal" / "windows.log");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Handles in table order, the top of the window order first.
std::vector<uintptr_t> Order(const TempMachine& m) {
  std::vector<uintptr_t> handles;
  for (const auto& w : ReadWindowTable(*m.Machine())) handles.push_back(w.handle);
  return handles;
}

TEST(TopWindows, FindByClassAndTitle) {
  TempMachine m;
  HWND wizard = Open("#32770", "Found New Hardware Wizard");
  HWND tip = Open("tooltips_class32", "");
  HWND longer = Open("#32770", "Found New Hardware Wizard - Step 2");
  EXPECT_NE(wizard, tip);
  EXPECT_TRUE(IsTopWindowHandle(wizard));

  // A null class or title matches any; an empty title matches only an empty title, so #32770 with
  // an empty title finds none, both dialogs having titles.
  struct Case {
    const char* cls;
    const char* title;
    HWND expected;
  } cases[] = {
      {nullptr, "Found New Hardware Wizard", wizard},
      {nullptr, "found new hardware wizard", wizard},  // letter case does not count
      {"#32770", "Found New Hardware Wizard", wizard},
      {"Button", "Found New Hardware Wizard", nullptr},
      {nullptr, "Found New Hardware", nullptr},  // the whole title, not a part of it
      {"tooltips_class32", "", tip},
      {"#32770", "", nullptr},
      {"#32770", nullptr, longer},  // the top of the window order first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cls ? c.cls : "(any)") + " / " + (c.title ? c.title : "(any)"));
    EXPECT_EQ(FindWindowA(c.cls, c.title), c.expected);
  }
  EXPECT_EQ(FindWindowW(nullptr, u"Found New Hardware Wizard"), wizard);
  // FindWindowExA goes on below the given window: after longer it reaches wizard, and after wizard
  // no #32770 is left, tip being of another class.
  EXPECT_EQ(FindWindowExA(nullptr, longer, "#32770", nullptr), wizard);
  EXPECT_EQ(FindWindowExA(nullptr, wizard, "#32770", nullptr), nullptr);

  // Hidden windows are found as well.
  EXPECT_TRUE(ShowWindow(wizard, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(wizard));
  EXPECT_EQ(FindWindowA(nullptr, "Found New Hardware Wizard"), wizard);
}

TEST(TopWindows, MessagesAsTheirProgramsAnswerThem) {
  TempMachine m;
  HWND plain = Open("#32770", "Plain");
  HWND stubborn = Open("#32770", "Stubborn", WindowBehaviour::IgnoreCancel);
  // IgnoreCancel ignores only IDCANCEL and still closes on WM_CLOSE; Hung reads nothing, so posts
  // to it are lost.
  HWND hung = Open("#32770", "Hung", WindowBehaviour::Hung);

  EXPECT_TRUE(PostMessageA(hung, WM_CLOSE, 0, 0));  // lost: the program never reads it
  EXPECT_TRUE(IsWindow(hung));
  // SendMessageA returns 0 both when the command is ignored and when the window closes; IsWindow
  // tells the two apart.
  EXPECT_EQ(SendMessageA(stubborn, WM_COMMAND, IDCANCEL, 0), 0);
  EXPECT_TRUE(IsWindow(stubborn));
  EXPECT_EQ(SendMessageA(plain, WM_COMMAND, IDCANCEL, 0), 0);
  EXPECT_FALSE(IsWindow(plain));
  EXPECT_TRUE(PostMessageA(stubborn, WM_CLOSE, 0, 0));
  EXPECT_FALSE(IsWindow(stubborn));
  // Posting to a closed window fails, where posting to a hung one succeeded.
  EXPECT_FALSE(PostMessageA(stubborn, WM_CLOSE, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);

  // Each line holds the verb, the handle text, the message name, wParam and lParam as numbers
  // (IDCANCEL shows as 2) and the outcome, in the order the calls were made.
  EXPECT_EQ(JournalLines(m), (std::vector<std::string>{
                                 "post " + WindowHandleText(hung) + " WM_CLOSE 0 0 lost (hung)",
                                 "send " + WindowHandleText(stubborn) + " WM_COMMAND 2 0 ignored",
                                 "send " + WindowHandleText(plain) + " WM_COMMAND 2 0 closed",
                                 "post " + WindowHandleText(stubborn) + " WM_CLOSE 0 0 closed",
                             }));
}

TEST(TopWindows, SendToAHungWindowTimesOut) {
  TempMachine m;
  rtl::ScopedManualClock clock;
  HWND hung = Open("#32770", "Hung", WindowBehaviour::Hung);
  ULONG_PTR result = 99;
  // With SMTO_ABORTIFHUNG the send gives up at once, before any clock advance.
  EXPECT_EQ(SendMessageTimeoutA(hung, WM_COMMAND, IDCANCEL, 0, SMTO_ABORTIFHUNG, 5000, &result), 0);
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);

  // Without SMTO_ABORTIFHUNG the send waits its time-out on the clock.
  auto timed = std::async(std::launch::async, [&] {
    ULONG_PTR r = 0;
    LRESULT answered = SendMessageTimeoutA(hung, WM_COMMAND, IDCANCEL, 0, SMTO_NORMAL, 2000, &r);
    return std::make_pair(answered, GetLastError());
  });
  // Twenty steps of 100 ms make up the 2000 ms time-out; waiting for one sleeper before each step
  // keeps an advance from passing before the sender waits on the clock.
  for (int i = 0; i < 20; ++i) {
    clock->WaitForSleepers(1);
    clock->Advance(100);
  }
  auto [answered, error] = timed.get();
  EXPECT_EQ(answered, 0);
  EXPECT_EQ(error, ERROR_TIMEOUT);
  EXPECT_TRUE(IsWindow(hung));

  // A plain send waits until the program answers again.
  auto plain = std::async(std::launch::async, [&] { return SendMessageA(hung, WM_COMMAND, IDCANCEL, 0); });
  // The behaviour changes while the sender waits, then the advance wakes it to find the window
  // answering; IDCANCEL then closes it.
  clock->WaitForSleepers(1);
  EXPECT_TRUE(SetTopWindowBehaviour(hung, WindowBehaviour::Normal));
  clock->Advance(100);
  EXPECT_EQ(plain.get(), 0);
  EXPECT_FALSE(IsWindow(hung));
}

TEST(TopWindows, PlaceShowAndWorkArea) {
  TempMachine m;
  HWND a = Open("A", "a");
  HWND b = Open("B", "b");
  HWND c = Open("C", "c");
  auto h = [](HWND w) { return reinterpret_cast<uintptr_t>(w); };
  EXPECT_EQ(Order(m), (std::vector<uintptr_t>{h(c), h(b), h(a)}));

  // HWND_BOTTOM moves c under a; with SWP_NOSIZE and SWP_NOMOVE the rectangle keeps its opening
  // values.
  EXPECT_TRUE(SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_HIDEWINDOW));
  EXPECT_EQ(Order(m), (std::vector<uintptr_t>{h(b), h(a), h(c)}));
  EXPECT_FALSE(IsWindowVisible(c));
  RECT r;
  ASSERT_TRUE(GetWindowRect(c, &r));
  EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}), std::vector<LONG>({10, 20, 310, 220}));

  // Moving a to (5, 6) keeps its 300 by 200 size, giving right 305 and bottom 206.
  EXPECT_TRUE(SetWindowPos(a, HWND_TOP, 5, 6, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW));
  EXPECT_EQ(Order(m), (std::vector<uintptr_t>{h(a), h(b), h(c)}));
  // MoveWindow takes a width and height: 10 + 1910 = 1920 and 10 + 1030 = 1040.
  EXPECT_TRUE(MoveWindow(b, 10, 10, 1910, 1030, TRUE));
  ASSERT_TRUE(GetWindowRect(a, &r));
  EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}), std::vector<LONG>({5, 6, 305, 206}));
  ASSERT_TRUE(GetWindowRect(b, &r));
  EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}), std::vector<LONG>({10, 10, 1920, 1040}));
  EXPECT_EQ(Order(m), (std::vector<uintptr_t>{h(a), h(b), h(c)}));  // MoveWindow keeps the order

  // ShowWindow returns whether the window was visible before the call.
  EXPECT_FALSE(ShowWindow(c, SW_SHOWMINIMIZED));  // it was hidden
  EXPECT_TRUE(IsWindowVisible(c));
  // c is at the bottom of the order, so it is the table's last entry, checked next.
  SendMessageA(c, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_EQ(ReadWindowTable(*m.Machine()).back().show, WindowShowState::Normal);

  RECT area;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
  // With no WorkArea setting the default is 0,0,1920,1040.
  EXPECT_EQ(std::vector<LONG>({area.left, area.top, area.right, area.bottom}), std::vector<LONG>({0, 0, 1920, 1040}));
  m.Machine()->SetSetting("Display", "WorkArea", "0,0,1280,984");
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
  EXPECT_EQ(area.right, 1280);
  EXPECT_EQ(area.bottom, 984);
  // A value that is no rectangle with room inside is said, and the default taken.
  for (const char* bad : {"0,0,1280", "0,0,0,984", "wide"}) {
    // The three values fail as too few numbers, a zero width (left and right both 0) and no
    // numbers at all; each is reported on stderr with the default taken.
    m.Machine()->SetSetting("Display", "WorkArea", bad);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::vector<LONG>({area.left, area.top, area.right, area.bottom}), std::vector<LONG>({0, 0, 1920, 1040}));
    EXPECT_NE(err.find(std::string(": machine.ini [Display] WorkArea=") + bad +
                       " is no rectangle left,top,right,bottom with room inside; 0,0,1920,1040 is taken\n"),
              std::string::npos)
        << err;
  }

  // A closed window's handle is never given again.
  EXPECT_TRUE(CloseTopWindow(c));
  HWND d = Open("D", "d");
  EXPECT_NE(d, c);
  // Calls on the closed handle fail.
  EXPECT_FALSE(SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE));
}

TEST(TopWindows, TableLines) {
  TopWindowRecord w;
  // Fields are tab-separated: handle in hex, class, title, rectangle, show state, process id and
  // behaviour; formatting the parsed record gives the same line back.
  EXPECT_TRUE(ParseWindowLine("0x00030001\t#32770\tTitle\t-1,2,3,4\thidden\t12\tignore-cancel", w));
  EXPECT_EQ(w.rect.left, -1);
  EXPECT_EQ(w.show, WindowShowState::Hidden);
  EXPECT_EQ(FormatWindowLine(w), "0x00030001\t#32770\tTitle\t-1,2,3,4\thidden\t12\tignore-cancel");
  // Rejected: empty and comment lines, an even handle, a three-number rectangle, an unknown show
  // state and an unknown behaviour.
  for (const char* bad : {"", "# comment", "0x00030002\tC\tT\t1,2,3,4\tnormal\t0\tnormal",  // even: not such a handle
                          "0x00030001\tC\tT\t1,2,3\tnormal\t0\tnormal", "0x00030001\tC\tT\t1,2,3,4\tshy\t0\tnormal",
                          "0x00030001\tC\tT\t1,2,3,4\tnormal\t0\tlazy"}) {
    EXPECT_FALSE(ParseWindowLine(bad, w)) << bad;
  }
}

}  // namespace
