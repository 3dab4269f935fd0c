#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/rtl/Clock.h"
#include "platform/win/Messages.h"
#include "platform/win/Resources.h"
#include "platform/win/TopWindows.h"
#include "tests/support/TempMachine.h"
#include "tests/support/WinsimOnMachine.h"
#include "tools/Ostools_2.h"
#include "tools/checkDeviceWizard_thread.h"

using testsupport::TempMachine;

namespace {

const char* const kNewdev = "C:\\Windows\\System32\\newdev.dll";

// The thread (suspended) with the OS code it read, or with that of a chosen Windows whatever
// this process runs on.
class WizardThreadOn : public CheckDeviceWizardThread {
 public:
  WizardThreadOn() : CheckDeviceWizardThread(true) {}
  explicit WizardThreadOn(int osCode) : CheckDeviceWizardThread(true) { m_osCode = osCode; }
  int osCode() const { return m_osCode; }
};

void WriteNewdev(const TempMachine& m, const String& title) {
  m.WriteFile(kNewdev, win::MakeStringTableLibrary({{2039, u"other"}, {2040, title}}));
}

// Opens a window as another program does, through winsim; returns its handle.
win::HWND OpenWindow(const TempMachine& m, const std::vector<std::string>& args) {
  String params = u"window open";
  for (const auto& a : args) params += u" \"" + rtl::FromUtf8(a) + u"\"";
  EXPECT_EQ(childprograms::RunWinsim(m, params), 0);
  auto windows = win::ReadWindowTable(*win::Machine::Current());
  return windows.empty() ? nullptr : reinterpret_cast<win::HWND>(windows.front().handle);
}

std::vector<std::string> WindowJournal(const TempMachine& m) {
  std::vector<std::string> lines;
  std::ifstream in(m.Root() / "journal" / "windows.log");
  for (std::string line; std::getline(in, line);)
    lines.push_back(line.substr(0, line.find(' ')) + line.substr(line.find(' ', 5)));
  return lines;
}

struct OsCase {
  int osCode;
  const char* closer;
  std::vector<std::string> journal;  // how the wizard and the tip were told (handle left out)
};

class WizardClosedInOnePass : public testing::TestWithParam<OsCase> {};

TEST_P(WizardClosedInOnePass, WizardAndBalloonTip) {
  TempMachine m;
  WriteNewdev(m, u"Found New Hardware Wizard");
  win::HWND tip = OpenWindow(m, {"--class", "tooltips_class32", "--title", ""});
  win::HWND namedTip = OpenWindow(m, {"--class", "tooltips_class32", "--title", "a tip with text"});
  win::HWND wizard = OpenWindow(m, {"--class", "#32770", "--title", "Found New Hardware Wizard"});
  win::HWND longer = OpenWindow(m, {"--class", "#32770", "--title", "Found New Hardware Wizard (2)"});

  WizardThreadOn thread(GetParam().osCode);
  thread.closeDeviceWizard();

  EXPECT_FALSE(win::IsWindow(wizard));
  EXPECT_FALSE(win::IsWindow(tip));
  EXPECT_TRUE(win::IsWindow(namedTip));  // a tip with a title is left alone
  EXPECT_TRUE(win::IsWindow(longer));    // a title that merely contains the text too
  EXPECT_EQ(WindowJournal(m), GetParam().journal);
  EXPECT_EQ(win::LibraryReferenceCount(rtl::FromUtf8(kNewdev)), 0);  // loaded and freed again
}

INSTANTIATE_TEST_SUITE_P(
    OsCodes, WizardClosedInOnePass,
    testing::Values(OsCase{5100032, "XP", {"post WM_CLOSE 0 0 closed", "post WM_CLOSE 0 0 closed"}},
                    OsCase{5200064, "XP64", {"post WM_CLOSE 0 0 closed", "post WM_CLOSE 0 0 closed"}},
                    OsCase{5000032, "2000", {"send WM_COMMAND 2 0 closed", "post WM_CLOSE 0 0 closed"}},
                    OsCase{6100064, "7", {"post WM_CLOSE 0 0 closed", "post WM_CLOSE 0 0 closed"}},
                    OsCase{100000000, "unknown", {"post WM_CLOSE 0 0 closed", "post WM_CLOSE 0 0 closed"}}),
    [](const testing::TestParamInfo<OsCase>& info) { return std::string("Os") + info.param.closer; });

TEST(CheckDeviceWizardThread, Windows2000WizardThatDoesNotCancelIsHiddenAtTheBottom) {
  for (auto behaviour : {"ignore-cancel", "hung"}) {
    SCOPED_TRACE(behaviour);
    TempMachine m;
    WriteNewdev(m, u"Found New Hardware Wizard");
    win::HWND wizard =
        OpenWindow(m, {"--class", "#32770", "--title", "Found New Hardware Wizard", "--behaviour", behaviour});
    win::HWND other = OpenWindow(m, {"--class", "Notepad", "--title", "notes"});
    WizardThreadOn thread(5000032);
    // A wizard that never answers does not hold the pass up (no clock is advanced here).
    rtl::ScopedManualClock clock;
    thread.closeDeviceWizard();
    ASSERT_TRUE(win::IsWindow(wizard));
    EXPECT_FALSE(win::IsWindowVisible(wizard));
    auto windows = win::ReadWindowTable(*m.Machine());
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows.front().handle, reinterpret_cast<uintptr_t>(other));
    EXPECT_EQ(windows.back().handle, reinterpret_cast<uintptr_t>(wizard));
  }
}

TEST(CheckDeviceWizardThread, NewerWindowsMatchTheTitleWithItsEndCut) {
  struct Case {
    const char16_t* resource;
    const char* window;
    bool closed;
  } cases[] = {
      {u"Found New Hardware...", "Found New Hardware", true},  // three cut: the fourth try
      {u"Found New Hardware  .", "Found New Hardware", true},  // what is left is trimmed
      {u"Found New Hardware12345", "Found New Hardware", true},
      {u"Found New Hardware123456", "Found New Hardware", false},  // six would be needed
      {u"Abc", "", false},                                         // never an empty title
      {u"Abc", "A", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.resource));
    TempMachine m;
    WriteNewdev(m, c.resource);
    win::HWND window = OpenWindow(m, {"--class", "#32770", "--title", c.window});
    WizardThreadOn thread(6100064);
    thread.closeDeviceWizard();
    EXPECT_EQ(win::IsWindow(window), c.closed ? win::FALSE : win::TRUE);
  }
}

TEST(CheckDeviceWizardThread, NoTitleNoClosing) {
  for (int broken = 0; broken < 3; ++broken) {
    SCOPED_TRACE(broken);
    TempMachine m;
    if (broken == 0) m.WriteFile(kNewdev, win::MakeStringTableLibrary({{2041, u"Found New Hardware Wizard"}}));
    if (broken == 1) {
      WriteNewdev(m, u"Found New Hardware Wizard");
      m.Machine()->SetSetting("Folders", "Windows", "");
    }
    if (broken == 2) std::filesystem::remove(m.Host(kNewdev));  // no library at all
    win::HWND tip = OpenWindow(m, {"--class", "tooltips_class32", "--title", ""});
    win::HWND wizard = OpenWindow(m, {"--class", "#32770", "--title", "Found New Hardware Wizard"});
    for (int os : {5100032, 5000032, 6100064}) WizardThreadOn(os).closeDeviceWizard();
    EXPECT_TRUE(win::IsWindow(tip));
    EXPECT_TRUE(win::IsWindow(wizard));
  }
}

TEST(CheckDeviceWizardThread, PassesRunOnlyWhileActiveAndStopAfterOneSleep) {
  TempMachine m;
  WriteNewdev(m, u"Found New Hardware Wizard");
  win::HWND wizard = OpenWindow(m, {"--class", "#32770", "--title", "Found New Hardware Wizard"});
  rtl::ScopedManualClock clock;

  {  // Inactive: the pass looks for nothing; stopping ends the loop after its sleep.
    CheckDeviceWizardThread thread(false);
    EXPECT_EQ(thread.m_bActive, false);
    clock->WaitForSleepers(1);
    EXPECT_TRUE(win::IsWindow(wizard));
    thread.Terminate();
    clock->Advance(500);
    thread.WaitFor();
    EXPECT_TRUE(thread.Finished());
    EXPECT_TRUE(win::IsWindow(wizard));
  }
  {  // Active from the first pass: the wizard is gone when the thread first sleeps.
    CheckDeviceWizardThread thread(true);
    thread.m_bActive = true;
    thread.Start();
    clock->WaitForSleepers(1);
    EXPECT_FALSE(win::IsWindow(wizard));
    thread.m_bActive = false;
    thread.Terminate();
    clock->Advance(500);
    thread.WaitFor();
  }
}

TEST(CheckDeviceWizardThread, ActsEveryHalfSecondAndStopsWithoutWaitingOutThePause) {
  TempMachine m;
  win::HWND wizard = OpenWindow(m, {"--class", "#32770", "--title", "Found New Hardware Wizard"});
  std::filesystem::remove(m.Host(kNewdev));  // no title yet: the passes find nothing to close
  rtl::ScopedManualClock clock;
  CheckDeviceWizardThread thread(true);
  thread.m_bActive = true;
  thread.Start();
  clock->WaitForSleepers(1);  // the first pass is done
  WriteNewdev(m, u"Found New Hardware Wizard");
  clock->Advance(499);
  EXPECT_EQ(clock->Sleepers(), 1);
  EXPECT_TRUE(win::IsWindow(wizard));
  clock->Advance(1);  // half a second after the first pass: the second closes the wizard
  clock->WaitForSleepers(1);
  EXPECT_FALSE(win::IsWindow(wizard));

  // Stopping in the pause ends the thread with the clock standing still.
  const uint64_t now = clock->NowMs();
  thread.m_bActive = false;
  thread.Terminate();
  thread.WaitFor();
  EXPECT_TRUE(thread.Finished());
  EXPECT_EQ(clock->NowMs(), now);
  EXPECT_EQ(clock->Sleepers(), 0);
}

TEST(CheckDeviceWizardThread, OsCodeOfTheRunningWindows) {
  TempMachine m;
  WizardThreadOn thread;
  EXPECT_EQ(thread.osCode(), getOsCode());
}

}  // namespace
