/*
 * Exercises the process tools on a temporary machine: listing processes, modules and threads, and
 * ending processes by id or by the files they have mapped. MappingChild starts a helper program on
 * the machine that maps the given Windows-style paths, so its module list is known in advance. The
 * fixture installs the helper programs and resets the process token around each test, so token and
 * privilege settings made on one machine do not carry into the next. Kill tests read the child's
 * exit code: 0, or the code passed to killProcessById, when it was ended, and kEndedByItself when
 * nothing ended it.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/Process.h"
#include "platform/win/Token.h"
#include "tests/support/ChildPrograms.h"
#include "tests/support/TempMachine.h"
#include "tools/Mydebugmsg.h"
#include "tools/Pnptools.h"

namespace {

using childprograms::Child;
using childprograms::MappingChild;

class ProcessToolsTest : public ::testing::Test {
 protected:
  // Resetting the token here and in the destructor makes the token state follow this machine's
  // settings, which the later tests rely on after changing them.
  ProcessToolsTest() {
    childprograms::InstallAll(machine);
    win::ResetProcessToken();
  }
  ~ProcessToolsTest() override { win::ResetProcessToken(); }

  static void kill(std::initializer_list<const char16_t*> entries) {
    TStringList files;
    for (const char16_t* e : entries) files.Add(e);
    killProcessesUsingFiles(&files);
  }

  testsupport::TempMachine machine;
};

// getProcessList stores each process id in the entry's object slot as a pointer-sized integer.
// This finds the entry for pid, or returns -1 when none has it.
int IndexOfProcess(const TStringList& list, win::DWORD pid) {
  for (int i = 0; i < list.Count(); ++i) {
    if (reinterpret_cast<uintptr_t>(list.Objects(i)) == pid) return i;
  }
  return -1;
}

TEST_F(ProcessToolsTest, TheProcessListShowsTheMachinesProcessesAndNoOtherOfTheHost) {
  MappingChild child(machine, {}, "list");
  // A host process that is not on this machine.
  char sleepName[] = "sleep", seconds[] = "60";
  char* argv[] = {sleepName, seconds, nullptr};
  char* env[] = {nullptr};
  pid_t host = 0;
  // The spawned sleep belongs to the host only, so the list must contain neither it nor this
  // test's parent, while the test program itself must appear.
  ASSERT_EQ(posix_spawnp(&host, "sleep", nullptr, nullptr, argv, env), 0);

  TStringList list;
  list.Add(u"kept");
  getProcessList(&list);
  EXPECT_EQ(list[0], u"kept");
  int at = IndexOfProcess(list, child.child().Id());
  ASSERT_GE(at, 0);
  EXPECT_EQ(list[at], u"mapfiles.exe");
  EXPECT_GE(IndexOfProcess(list, win::GetCurrentProcessId()), 0);
  EXPECT_EQ(IndexOfProcess(list, static_cast<win::DWORD>(host)), -1);
  EXPECT_EQ(IndexOfProcess(list, static_cast<win::DWORD>(::getppid())), -1);
  ::kill(host, SIGKILL);
  ::waitpid(host, nullptr, 0);
}

// Module paths are appended after existing lines and upper-cased. The program appears under the
// link path it was started by, not its target's file name, and a process not on the machine adds
// no lines.
TEST_F(ProcessToolsTest, ModulesAreTheMappedFilesUpperCasedAfterTheLinesAlreadyThere) {
  MappingChild child(machine, {"C:\\Data\\First.dll", "C:\\Data\\Sub\\second.DAT"}, "modules");
  TStringList list;
  list.Add(u"kept");
  getProcessModules(&list, child.child().Id());
  EXPECT_EQ(list[0], u"kept");
  EXPECT_GE(list.IndexOf(u"C:\\DATA\\FIRST.DLL"), 1);
  EXPECT_GE(list.IndexOf(u"C:\\DATA\\SUB\\SECOND.DAT"), 1);
  for (int i = 1; i < list.Count(); ++i) EXPECT_EQ(list[i], rtl::UpperCase(list[i]));
  // The program, a link on the machine's drive, is named by the path it was started by.
  EXPECT_GE(list.IndexOf(rtl::UpperCase(rtl::FromUtf8(childprograms::kMapFiles))), 1);
  const String target =
      rtl::UpperCase(rtl::FromUtf8(std::filesystem::path(VORNEL_MAPFILES_HELPER).filename().string()));
  for (int i = 1; i < list.Count(); ++i) EXPECT_EQ(list[i].find(target), String::npos) << rtl::ToUtf8(list[i]);

  TStringList none;
  getProcessModules(&none, static_cast<win::DWORD>(::getppid()));  // not on the machine
  EXPECT_EQ(none.Count(), 0);
}

TEST_F(ProcessToolsTest, ThreadsOfOneProcessAsEightHexDigits) {
  MappingChild child(machine, {}, "threads");
  TStringList list;
  list.Add(u"kept");
  getProcessThreads(child.child().Id(), &list);
  ASSERT_EQ(list.Count(), 2);  // the child has one thread, whose id is its process id
  // The format 0x%08X gives '0x' plus eight upper-case hex digits, ten characters in all.
  EXPECT_EQ(list[1], rtl::Format(u"0x%08X", {child.child().Id()}));
  EXPECT_EQ(list[1].size(), 10u);

  TStringList own;
  getProcessThreads(win::GetCurrentProcessId(), &own);
  EXPECT_GE(own.IndexOf(rtl::Format(u"0x%08X", {win::GetCurrentThreadId()})), 0);
}

struct MatchCase {
  std::vector<const char16_t*> entries;
  // Whether killProcessesUsingFiles is expected to end the child.
  bool ended;
};

class KillMatching : public ProcessToolsTest, public ::testing::WithParamInterface<MatchCase> {};

// Matching traced from the table: each non-empty entry is compared without regard to case, with a
// backslash put in front unless it already starts with one. It must then occur in one of the
// child's module paths. 'a.dll' becomes \A.DLL and is found inside \A.DLLS\C.DLL, while
// 'C:\X\BA.DLL' becomes \C:\X\BA.DLL and is not found. Empty entries are skipped, and a list with
// no non-empty entry ends nothing.
TEST_P(KillMatching, EndsAProcessWhenEveryEntryStandsAfterABackslashInAModulePath) {
  MappingChild child(machine, {"C:\\X\\BA.DLL", "C:\\A.DLLS\\C.DLL", "C:\\X\\D.DLL.MUI"}, "match");
  TStringList files;
  for (const char16_t* e : GetParam().entries) files.Add(e);
  killProcessesUsingFiles(&files);
  // The code the terminator gave, or the child's own when nothing ended it.
  EXPECT_EQ(child.EndByItself(), GetParam().ended ? 0u : childprograms::kEndedByItself);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KillMatching,
    ::testing::Values(MatchCase{{u"ba.dll"}, true}, MatchCase{{u"a.dll"}, true},  // \A.DLLS\C.DLL
                      MatchCase{{u"d.dll"}, true},                                // \D.DLL.MUI
                      MatchCase{{u"ba.dll", u"c.dll", u"d.dll"}, true}, MatchCase{{u"\\x\\ba.dll"}, true},
                      MatchCase{{u"x\\ba.dll"}, true}, MatchCase{{u"", u"ba.dll", u""}, true},
                      MatchCase{{u"ba.dll", u"e.dll"}, false},  // every entry must match
                      MatchCase{{u"s\\c.dll"}, false},          // no backslash right before S
                      MatchCase{{u"C:\\X\\BA.DLL"}, false},     // a drive letter gets a backslash in front
                      MatchCase{{u"\\sub\\ba.dll"}, false}, MatchCase{{}, false}, MatchCase{{u"", u""}, false}));

// Each file only has to appear in some module, in any order and directory. So the first two
// children end and the one lacking B.DLL does not, and one debug line is written per ended
// process.
TEST_F(ProcessToolsTest, ProcessesWithBothFilesAreEndedAndOneWithOnlyOneIsNot) {
  MappingChild both(machine, {"C:\\X\\A.DLL", "C:\\Y\\B.DLL"}, "both");
  MappingChild second(machine, {"C:\\Z\\B.DLL", "C:\\Z\\A.DLL"}, "second");
  MappingChild one(machine, {"C:\\X\\A.DLL"}, "one");
  std::vector<String> lines;
  auto previous = win::SetDebugOutputHook([&](const String& text) { lines.push_back(text); });
  // Turns the debug-output switch on for the kill, then puts the old value and hook back so later
  // tests are unaffected.
  int savedSwitch = g_bOutputDebugString.exchange(1);
  kill({u"a.dll", u"b.dll"});
  g_bOutputDebugString = savedSwitch;
  win::SetDebugOutputHook(previous);
  EXPECT_EQ(both.child().Wait(), 0u);
  EXPECT_EQ(second.child().Wait(), 0u);
  EXPECT_EQ(one.EndByItself(), childprograms::kEndedByItself);
  EXPECT_EQ(lines, (std::vector<String>(2, u"******Kill Process mapfiles.exe ***************")));
}

TEST_F(ProcessToolsTest, TheProgramItselfSurvivesAListOfItsOwnModules) {
  TStringList own;
  // Process id 0 gives the program's own modules, the first of them its executable.
  getProcessModules(&own, 0);
  ASSERT_GT(own.Count(), 0);
  // The program's own executable and a library that the child has too.
  String exe = rtl::ExtractFileName(own[0]);
  int libc = -1;
  for (int i = 0; i < own.Count(); ++i) {
    if (rtl::ExtractFileName(own[i]).rfind(u"LIBC.SO", 0) == 0) libc = i;
  }
  ASSERT_GE(libc, 0);
  MappingChild child(machine, {}, "self");
  // The child shares the C library, so it is ended, yet the test program survives both this kill
  // and the one naming its own executable.
  kill({rtl::ExtractFileName(own[libc]).c_str()});
  EXPECT_EQ(child.child().Wait(), 0u);
  kill({exe.c_str()});
  SUCCEED() << "still running";
}

TEST_F(ProcessToolsTest, KillByIdEndsAMachineProcessAndLeavesTheDebugPrivilegeDisabled) {
  // The machine setting enables the debug privilege, and the token reset makes it take effect.
  // killProcessById leaves it disabled afterwards, and its second argument becomes the child's
  // exit code, here 0.
  machine.Machine()->SetSetting("Token", "SeDebugPrivilege", "enabled");
  win::ResetProcessToken();
  ASSERT_TRUE(win::ProcessPrivilegeEnabled("SeDebugPrivilege"));
  MappingChild child(machine, {}, "byid");
  killProcessById(child.child().Id(), 0);
  EXPECT_EQ(child.child().Wait(), 0u);
  EXPECT_FALSE(win::ProcessPrivilegeEnabled("SeDebugPrivilege"));
  killProcessById(win::GetCurrentProcessId(), 0);  // never ends the program itself
}

TEST_F(ProcessToolsTest, WithoutTheDebugPrivilegeNothingIsEnded) {
  // Each token step failing in turn blocks both kill paths. The failure is switched off again at
  // the end of the loop so the next step is tested on its own.
  for (const char* failing : {"OpenProcessToken", "LookupPrivilegeValue", "AdjustTokenPrivileges"}) {
    machine.Machine()->SetSetting("Failures", failing, "1");
    win::ResetProcessToken();
    MappingChild child(machine, {"C:\\X\\A.DLL"}, std::string("noprivilege-") + failing);
    killProcessById(child.child().Id(), 0);
    kill({u"a.dll"});
    EXPECT_EQ(child.EndByItself(), childprograms::kEndedByItself) << failing;
    machine.Machine()->SetSetting("Failures", failing, "0");
  }
}

TEST(ProcessToolsOldWindows, TheNinetyFiveFamilyEndsWithoutAToken) {
  win::MachineSpec spec;
  // With this spec's OS code, the kill goes ahead although OpenProcessToken fails, and the child
  // exits with the given code 7.
  spec.osCode = 4100000;
  testsupport::TempMachine machine(spec);
  childprograms::InstallAll(machine);
  machine.Machine()->SetSetting("Failures", "OpenProcessToken", "1");
  win::ResetProcessToken();
  MappingChild child(machine, {}, "ninetyfive");
  killProcessById(child.child().Id(), 7);
  EXPECT_EQ(child.child().Wait(), 7u);
  // Reset again so the token from this machine is not kept for later tests.
  win::ResetProcessToken();
}

}  // namespace
