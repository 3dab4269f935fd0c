#include <spawn.h>
#include <sys/wait.h>

#include <csignal>

#include "maintenance/processViewMain.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Token.h"
#include "platform/win/TopWindows.h"
#include "tests/support/maintenance/MaintenanceTest.h"

namespace {

using childprograms::MappingChild;
using maintenancetest::Lines;

class Viewer : public maintenancetest::MaintenanceTest {
 protected:
  Viewer() {
    childprograms::InstallAll(machine);
    win::ResetProcessToken();  // the privileges of this test's machine
  }
  ~Viewer() override { win::ResetProcessToken(); }

  TviewProcessForm& Open() { return *showViewProcessForm(&MainWindow()); }
  static int RowOf(const TviewProcessForm& viewer, win::DWORD processId) {
    for (int i = 0; i < viewer.processIdListView->Items->Count(); ++i) {
      if (viewer.processIdListView->Items->Item(i)->Caption() == rtl::IntToStr(processId)) return i;
    }
    return -1;
  }
  // A row for the process id as a listing made earlier would have it.
  static void AddRow(TviewProcessForm& viewer, win::DWORD processId, const String& name) {
    forms::TListItem* row = viewer.processIdListView->Items->Add();
    row->SetCaption(rtl::IntToStr(static_cast<int64_t>(processId)));
    row->Data = reinterpret_cast<void*>(static_cast<uintptr_t>(processId));
    row->SubItems->Add(name);
  }
  std::vector<String> Messages() const {
    std::vector<String> texts;
    for (const auto& shown : app.MessageLog) texts.push_back(shown.Caption + u": " + shown.Text);
    return texts;
  }
};

TEST_F(Viewer, ListsTheRunningProcessesAndShowsOnlyTheChosenOnesThreadsAndModules) {
  MappingChild child(machine, {"C:\\Data\\First.dll"}, "viewer");
  TviewProcessForm& viewer = Open();
  EXPECT_EQ(viewProcessForm, &viewer);

  forms::TListColumns& columns = *viewer.processIdListView->Columns;
  ASSERT_EQ(columns.Count(), 2);
  EXPECT_EQ(columns.Items(0)->Caption, u"ID No");
  EXPECT_EQ(columns.Items(1)->Caption, u"Name");
  EXPECT_EQ(columns.Items(1)->Width, 180);

  const int childRow = RowOf(viewer, child.child().Id());
  const int ownRow = RowOf(viewer, win::GetCurrentProcessId());
  ASSERT_GE(childRow, 0);
  ASSERT_GE(ownRow, 0);
  forms::TListItem* row = viewer.processIdListView->Items->Item(childRow);
  EXPECT_EQ(Lines(*row->SubItems), std::vector<String>{u"mapfiles.exe"});
  EXPECT_EQ(reinterpret_cast<uintptr_t>(row->Data), child.child().Id());
  // The rows added while the window was made filled neither list.
  EXPECT_EQ(viewer.threadListBox->Count(), 0);
  EXPECT_EQ(viewer.moduleListBox->Count(), 0);

  driver.Select(*viewer.processIdListView, childRow);
  EXPECT_EQ(Lines(*viewer.threadListBox->Items), std::vector<String>{rtl::Format(u"0x%08X", {child.child().Id()})});
  EXPECT_GE(viewer.moduleListBox->Items->IndexOf(u"C:\\DATA\\FIRST.DLL"), 0);

  driver.Select(*viewer.processIdListView, ownRow);
  EXPECT_GE(viewer.threadListBox->Items->IndexOf(rtl::Format(u"0x%08X", {win::GetCurrentThreadId()})), 0);
  EXPECT_EQ(viewer.threadListBox->Items->IndexOf(rtl::Format(u"0x%08X", {child.child().Id()})), -1);
  EXPECT_EQ(viewer.moduleListBox->Items->IndexOf(u"C:\\DATA\\FIRST.DLL"), -1);

  // Closing hides it; it ends with the main window.
  driver.CloseBox(viewer);
  EXPECT_FALSE(viewer.Visible);
  EXPECT_EQ(showViewProcessForm(&MainWindow()), &viewer);
  CloseMainWindow();
  EXPECT_EQ(viewProcessForm, nullptr);
}

TEST_F(Viewer, StopProcessEndsTheChosenProcessAndReportsNothingOfOneThatHasEnded) {
  MappingChild child(machine, {}, "stop");
  TviewProcessForm& viewer = Open();
  driver.PopupItem(*viewer.processIdListView, u"Stop Process");  // no row chosen: nothing
  EXPECT_TRUE(child.child().Running());

  driver.Select(*viewer.processIdListView, RowOf(viewer, child.child().Id()));
  driver.PopupItem(*viewer.processIdListView, u"Stop Process");
  EXPECT_EQ(child.child().Wait(), 0u);
  EXPECT_TRUE(Messages().empty());

  // The row stays; the process it names has ended and cannot be ended again.
  driver.PopupItem(*viewer.processIdListView, u"Stop Process");
  EXPECT_TRUE(Messages().empty());
}

// A row whose id now names another process of the machine (the listed one ended and its id was
// given again): that process was never chosen, so it lives on, and nothing is reported.
TEST_F(Viewer, StopProcessLeavesAProcessThatTookTheIdOfTheListedOne) {
  TviewProcessForm& viewer = Open();
  MappingChild later(machine, {}, "later");
  ASSERT_EQ(RowOf(viewer, later.child().Id()), -1);
  AddRow(viewer, later.child().Id(), u"mapfiles.exe");
  driver.Select(*viewer.processIdListView, RowOf(viewer, later.child().Id()));
  driver.PopupItem(*viewer.processIdListView, u"Stop Process");
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(later.EndByItself(), childprograms::kEndedByItself);
}

// A row listed for a process whose id another process of the machine has now: the start times
// differ, so the process that has the id was never chosen, and it lives on.
TEST_F(Viewer, StopProcessLeavesAProcessThatStartedAfterTheListedOneWithItsId) {
  MappingChild later(machine, {}, "restarted");
  TviewProcessForm& viewer = Open();
  const win::DWORD id = later.child().Id();
  ASSERT_EQ(viewer.m_startTimes.count(id), 1u);
  // As the listing had it when an earlier process had this id.
  viewer.m_startTimes[id] -= 1;
  driver.Select(*viewer.processIdListView, RowOf(viewer, id));
  driver.PopupItem(*viewer.processIdListView, u"Stop Process");
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(later.EndByItself(), childprograms::kEndedByItself);
}

TEST_F(Viewer, StopProcessNeverEndsTheProgramItself) {
  TviewProcessForm& viewer = Open();
  driver.Select(*viewer.processIdListView, RowOf(viewer, win::GetCurrentProcessId()));
  driver.PopupItem(*viewer.processIdListView, u"Stop Process");
  EXPECT_EQ(Messages(), std::vector<String>{u"Stop Process: This program cannot stop its own process."});
}

// A row whose id now belongs to a process of the host (the listed process ended and its id was
// given again) is refused with a message, and the host's process lives on.
TEST_F(Viewer, StopProcessRefusesAProcessThatIsNotTheMachines) {
  char program[] = "/bin/sleep";
  char seconds[] = "600";
  char* argv[] = {program, seconds, nullptr};
  char* envp[] = {nullptr};
  pid_t host = 0;
  ASSERT_EQ(::posix_spawn(&host, program, nullptr, nullptr, argv, envp), 0);
  TviewProcessForm& viewer = Open();
  AddRow(viewer, static_cast<win::DWORD>(host), u"sleep");
  driver.Select(*viewer.processIdListView, RowOf(viewer, static_cast<win::DWORD>(host)));
  driver.PopupItem(*viewer.processIdListView, u"Stop Process");
  EXPECT_EQ(Messages(), std::vector<String>{u"Stop Process: Only processes of this machine can be stopped."});
  int status = 0;
  EXPECT_EQ(::waitpid(host, &status, WNOHANG), 0);  // still running
  ::kill(host, SIGKILL);
  ::waitpid(host, &status, 0);
}

TEST_F(Viewer, RestoresAndShrinksTheRenderWindowOfAnotherProgram) {
  TviewProcessForm& viewer = Open();
  // No render window: both buttons do nothing.
  driver.Click(*viewer.mceRestoreButton);
  driver.Click(*viewer.mceNoFullScreenButton);

  ASSERT_EQ(childprograms::RunWinsim(machine,
                                     u"window open --title \"Media Center\" --class \"eHome Render Window\" "
                                     u"--rect 0,0,1920,1040 --show maximized"),
            0);
  auto renderWindow = [&] {
    for (const auto& window : win::ReadWindowTable(*machine.Machine())) {
      if (window.className == "eHome Render Window") return window;
    }
    ADD_FAILURE() << "no render window";
    return win::TopWindowRecord{};
  };
  driver.Click(*viewer.mceRestoreButton);
  EXPECT_EQ(renderWindow().show, win::WindowShowState::Normal);

  // Covering the work area exactly (0,0,1920,1040 on this machine), it is moved to 10,10 with the
  // work area's right and bottom less 10 as width and height; then it covers less, and stays.
  driver.Click(*viewer.mceNoFullScreenButton);
  win::RECT rect = renderWindow().rect;
  EXPECT_EQ((std::vector<win::LONG>{rect.left, rect.top, rect.right, rect.bottom}),
            (std::vector<win::LONG>{10, 10, 1920, 1040}));
  driver.Click(*viewer.mceNoFullScreenButton);
  rect = renderWindow().rect;
  EXPECT_EQ((std::vector<win::LONG>{rect.left, rect.top, rect.right, rect.bottom}),
            (std::vector<win::LONG>{10, 10, 1920, 1040}));
}

}  // namespace
