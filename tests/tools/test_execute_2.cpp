#include "tools/Execute_2.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/win/Files.h"
#include "platform/win/Messages.h"
#include "platform/win/Paths.h"
#include "tests/support/ChildPrograms.h"
#include "tests/support/TempMachine.h"

namespace {

using childprograms::kExitWith;

class ExecuteTest : public ::testing::Test {
 protected:
  ExecuteTest() { childprograms::InstallAll(machine); }

  // The lines the exit-with program recorded of its start.
  std::vector<std::string> Recorded() const {
    TStringList lines;
    lines.LoadFromFile(u"C:\\record.txt");
    std::vector<std::string> out;
    for (int i = 0; i < lines.Count(); ++i) out.push_back(rtl::ToUtf8(lines[i]));
    return out;
  }

  testsupport::TempMachine machine;
};

String Program() {
  return rtl::FromUtf8(kExitWith);
}

struct CodeCase {
  const char16_t* params;
  int expected;
};

class ExitCodes : public ExecuteTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(ExitCodes, ComeBackExactly) {
  EXPECT_EQ(executeProgramAndWait(Program(), GetParam().params), GetParam().expected);
  EXPECT_EQ(executeAndWait((u"\"" + Program() + u"\" " + GetParam().params).c_str()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ExitCodes,
                         ::testing::Values(CodeCase{u"0", 0}, CodeCase{u"1", 1}, CodeCase{u"3010", 3010},
                                           CodeCase{u"0x40000101", 0x40000101}, CodeCase{u"-1", -1},
                                           // a child whose own code is 259 has still ended
                                           CodeCase{u"259", 259},
                                           // without the channel the host's 8-bit status; killed by a signal: 1
                                           CodeCase{u"--plain 300", 300 & 0xFF}, CodeCase{u"--signal 9", 1},
                                           CodeCase{u"--signal 15", 1}));

TEST_F(ExecuteTest, AProgramThatCannotStartGives259) {
  machine.WriteFile("C:\\Tools\\notes.exe", "not a program");
  std::filesystem::permissions(machine.Host("C:\\Tools\\notes.exe"), std::filesystem::perms::owner_all);
  machine.WriteFile("C:\\Tools\\plain.exe", "no execute permission");
  std::filesystem::create_directories(machine.Host("C:\\Tools\\folder.exe"));
  for (const char16_t* line :
       {u"", u"   ", u"C:\\missing\\setup.exe /s", u"\"C:\\missing\\setup.exe\" /s", u"nosuchprogram",
        u"C:\\Tools\\notes.exe", u"C:\\Tools\\plain.exe", u"C:\\Tools\\folder.exe", u"\"\" 5"}) {
    EXPECT_EQ(executeAndWait(line), 259) << rtl::ToUtf8(line);
  }
  EXPECT_EQ(executeAndWait(nullptr), 259);
  EXPECT_EQ(executeProgramAndWait(u"C:\\missing\\setup.exe", u"/s"), 259);
  EXPECT_EQ(executeProgramAndWait(u"", u""), 259);
}

TEST_F(ExecuteTest, AQuoteInTheProgramPathCannotStartAnotherProgram) {
  // Unchecked, this would run exitwith.exe with the parameter 7.
  String path = Program() + u"\" 7 \"";
  EXPECT_EQ(executeProgramAndWait(path, u""), 259);
  EXPECT_EQ(executeProgramAndWait(Program() + u"\"", u"7"), 259);
}

TEST_F(ExecuteTest, ProgramPathsWithBlanksQuotedAndUnquoted) {
  EXPECT_EQ(executeAndWait(u"\"C:\\Program Files\\Test App\\exitwith.exe\" 7"), 7);
  // Unquoted, as uninstall strings are: the blank-separated prefixes are tried in turn.
  EXPECT_EQ(executeAndWait(u"C:\\Program Files\\Test App\\exitwith.exe 8"), 8);
  EXPECT_EQ(executeAndWait(u"c:\\program files\\test app\\EXITWITH 9"), 9);  // case and ".exe" added
  // The shortest prefix that names a program wins, as on Windows.
  childprograms::Install(machine, "C:\\Program Files\\Test.exe", VORNEL_EXITWITH_HELPER);
  EXPECT_EQ(executeAndWait(u"C:\\Program Files\\Test App\\exitwith.exe 10"), 0);
}

TEST_F(ExecuteTest, BareNamesAreSearchedInSystem32TheWindowsFolderAndTheCurrentFolder) {
  childprograms::Install(machine, "C:\\Windows\\System32\\sysprog.exe", VORNEL_EXITWITH_HELPER);
  childprograms::Install(machine, "C:\\Windows\\winprog.exe", VORNEL_EXITWITH_HELPER);
  childprograms::Install(machine, "C:\\Work\\here.exe", VORNEL_EXITWITH_HELPER);
  String saved = win::GetCurrentDirectory();
  ASSERT_TRUE(win::SetCurrentDirectory(u"C:\\Work"));
  EXPECT_EQ(executeAndWait(u"sysprog 11"), 11);
  EXPECT_EQ(executeAndWait(u"winprog.exe 12"), 12);
  EXPECT_EQ(executeAndWait(u"here 13"), 13);
  EXPECT_EQ(executeAndWait(u".\\here.exe 14"), 14);
  win::SetCurrentDirectory(saved);
}

TEST_F(ExecuteTest, TheChildGetsTheCommandLineTheFolderAndOnlyTheChannel) {
  machine.WriteFile("C:\\Work\\keep.txt", "");
  String saved = win::GetCurrentDirectory();
  ASSERT_TRUE(win::SetCurrentDirectory(u"C:\\Work"));
  // A descriptor of ours that is not close-on-exec must still not reach the child.
  int leaked = ::open("/dev/null", O_RDONLY);
  EXPECT_EQ(executeProgramAndWait(Program(), u"--record C:\\record.txt 5"), 5);
  ::close(leaked);
  win::SetCurrentDirectory(saved);
  auto lines = Recorded();
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0], "\"" + std::string(kExitWith) + "\" --record C:\\record.txt 5");
  EXPECT_EQ(lines[4], "argv0=" + std::string(kExitWith));
  EXPECT_EQ(lines[5], "cwd=C:\\Work");
  EXPECT_EQ(lines[6], "fds=0,1,2,3");
}

// The test installs the program as a link to the built one: its own path is still the machine
// path it was started by, not the link's target on the host.
TEST_F(ExecuteTest, AProgramPlacedAsALinkNamesItselfByTheMachinePathItWasStartedBy) {
  const std::string self = "self=" + std::string(kExitWith);
  EXPECT_EQ(executeProgramAndWait(Program(), u"--record C:\\record.txt 0"), 0);
  EXPECT_EQ(Recorded().at(7), self);
  // Started by a person from the host, by the link's host path, absolute or from its folder.
  const std::filesystem::path link = machine.Host(kExitWith);
  for (const std::string& argv0 : {link.string(), std::string("./") + link.filename().string()}) {
    SCOPED_TRACE(argv0);
    std::filesystem::remove(machine.Host("C:\\record.txt"));
    std::string option = "--record", file = "C:\\record.txt", code = "0";
    std::string first = argv0;
    char* argv[] = {first.data(), option.data(), file.data(), code.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, link.parent_path().c_str());
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, link.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(Recorded().at(7), self);
  }
}

TEST_F(ExecuteTest, EmptyParametersStillGetTheBlank) {
  EXPECT_EQ(executeProgramAndWait(Program(), u""), 0);
  // The program parses no code from "" and ends with 0; its raw line ends with the blank.
  EXPECT_EQ(executeProgramAndWait(Program(), u"--record C:\\record.txt"), 0);
  EXPECT_EQ(Recorded()[0], "\"" + std::string(kExitWith) + "\" --record C:\\record.txt");
}

TEST_F(ExecuteTest, ShellCharactersInParametersStayLiteral) {
  std::string work = "C:\\Work";
  machine.WriteFile(work + "\\keep.txt", "");
  String saved = win::GetCurrentDirectory();
  ASSERT_TRUE(win::SetCurrentDirectory(rtl::FromUtf8(work)));
  EXPECT_EQ(executeProgramAndWait(Program(),
                                  u"--record C:\\record.txt 3 ; touch X && touch Y | touch Z $(touch W) `touch V`"),
            3);
  EXPECT_EQ(executeAndWait((u"\"" + Program() + u"\" 4 ; touch X").c_str()), 4);
  EXPECT_EQ(executeAndWait(u"C:\\Program Files\\Test App\\exitwith.exe 4 >C:\\Work\\out & touch X"), 4);
  win::SetCurrentDirectory(saved);
  for (const char* name : {"X", "Y", "Z", "W", "V", "out"})
    EXPECT_FALSE(std::filesystem::exists(machine.Host(work + "\\" + name))) << name;
  auto lines = Recorded();
  std::vector<std::string> args(lines.begin() + 1, lines.begin() + 17);
  EXPECT_EQ(args, (std::vector<std::string>{"arg=--record", "arg=C:\\record.txt", "arg=3", "arg=;", "arg=touch",
                                            "arg=X", "arg=&&", "arg=touch", "arg=Y", "arg=|", "arg=touch", "arg=Z",
                                            "arg=$(touch", "arg=W)", "arg=`touch", "arg=V`"}));
}

TEST_F(ExecuteTest, MessagesPostedToTheWaitingThreadAreServedDuringTheWait) {
  // The child cannot end before the handler of a posted message has released it, so the wait
  // returns only if it served the message.
  childprograms::Fifo release(machine, "C:\\fifo\\release");
  std::vector<win::UINT> served;
  win::HWND window = win::CreateWindowHandle([&](win::HWND, win::UINT msg, win::WPARAM, win::LPARAM) -> win::LRESULT {
    served.push_back(msg);
    if (msg == win::WM_USER + 2) release.Release();
    return 0;
  });
  win::PostMessage(window, win::WM_USER + 1, 0, 0);
  std::thread poster([&] { win::PostMessage(window, win::WM_USER + 2, 0, 0); });
  EXPECT_EQ(executeProgramAndWait(Program(), u"--wait-fifo " + release.WinPath() + u" 42"), 42);
  poster.join();
  EXPECT_EQ(served, (std::vector<win::UINT>{win::WM_USER + 1, win::WM_USER + 2}));
  win::DestroyWindow(window);
}

}  // namespace
