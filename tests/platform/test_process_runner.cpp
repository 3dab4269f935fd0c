#include "platform/win/ProcessRunner.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/rtl/CmdLine.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Process.h"
#include "platform/win/ToolHelp.h"
#include "tests/support/TempMachine.h"

namespace {

struct SplitCase {
  const char16_t* arguments;
  std::vector<std::u16string> expected;
};

class SplitArgumentsCases : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitArgumentsCases, FollowTheWindowsRules) {
  EXPECT_EQ(win::SplitArguments(GetParam().arguments), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitArgumentsCases,
    ::testing::Values(SplitCase{u"", {}}, SplitCase{u"  \t ", {}}, SplitCase{u" a  b\tc ", {u"a", u"b", u"c"}},
                      SplitCase{u"\"a b\" c", {u"a b", u"c"}}, SplitCase{u"x\"a b\"y", {u"xa by"}},
                      SplitCase{u"\"\" a", {u"", u"a"}}, SplitCase{u"\"unclosed quote", {u"unclosed quote"}},
                      SplitCase{u"C:\\dir\\ a\\\\b", {u"C:\\dir\\", u"a\\\\b"}},
                      SplitCase{u"a\\\"b", {u"a\"b"}},                // 1 backslash + quote: literal quote
                      SplitCase{u"a\\\\\"b c\"", {u"a\\b c"}},        // 2 backslashes + quote: one, then quoting
                      SplitCase{u"a\\\\\\\"b", {u"a\\\"b"}},          // 3 backslashes + quote
                      SplitCase{u"\"C:\\dir\\\\\"", {u"C:\\dir\\"}},  // a quoted folder with its closing backslash
                      SplitCase{u"\"a\"\"b\"", {u"a\"b"}},            // "" inside quotes
                      SplitCase{u"; touch X", {u";", u"touch", u"X"}}));

class ProcessAccess : public ::testing::Test {
 protected:
  testsupport::TempMachine machine;
};

// Host processes that the machine's runner did not start: one without the machine in its
// environment, and one (a user's shell after "export WINSIM_MACHINE=...", and all it starts)
// that merely names the machine.
class HostProcessAccess : public ::testing::TestWithParam<bool> {
 protected:
  testsupport::TempMachine machine;
};

TEST_P(HostProcessAccess, AProcessTheRunnerDidNotStartIsNeitherOpenedNorEnded) {
  char sleepName[] = "sleep";
  char seconds[] = "60";
  char* argv[] = {sleepName, seconds, nullptr};
  std::string named = "WINSIM_MACHINE=" + machine.Root().string();
  std::vector<char*> env;
  if (GetParam()) env.push_back(named.data());
  env.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, env.data()), 0);
  EXPECT_EQ(win::OpenProcess(win::PROCESS_TERMINATE, win::FALSE, static_cast<win::DWORD>(pid)), nullptr);
  EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
  EXPECT_FALSE(win::IsMachineProcess(static_cast<win::DWORD>(pid)));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(win::OpenProcess(win::PROCESS_TERMINATE, win::FALSE, static_cast<win::DWORD>(pid)), nullptr);
  EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
}

INSTANTIATE_TEST_SUITE_P(ProcessAccess, HostProcessAccess, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "NamingTheMachine" : "OfAnotherMachine"; });

TEST_F(ProcessAccess, TheProgramsOwnProcessIsOpenedButNeverEnded) {
  win::HANDLE self = win::OpenProcess(win::PROCESS_TERMINATE, win::FALSE, static_cast<win::DWORD>(::getpid()));
  ASSERT_NE(self, nullptr);
  EXPECT_FALSE(win::TerminateProcess(self, 0));
  EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
  EXPECT_TRUE(win::CloseHandle(self));
  EXPECT_FALSE(win::CloseHandle(self));  // a closed handle stays closed
}

TEST_F(ProcessAccess, TheOwnPathSetForAMediumIsWhatTheProgramSeesUntilItIsCleared) {
  const String real = win::GetModuleFileNameSelf();
  win::SetModuleFileNameSelf(u"D:\\Medium\\Vornel.exe");
  EXPECT_EQ(win::GetModuleFileNameSelf(), u"D:\\Medium\\Vornel.exe");
  EXPECT_EQ(rtl::ExtractFilePath(rtl::ParamStr(0)), u"D:\\Medium\\");
  win::SetModuleFileNameSelf({});
  EXPECT_EQ(win::GetModuleFileNameSelf(), real);
}

// A program that the runner starts, even one that does nothing about it, has its writes beyond
// the file-size limit fail instead of being ended by SIGXFSZ; every other signal keeps its
// default action. Here a shell sends itself the signal: ignored, the shell goes on to its exit.
TEST_F(ProcessAccess, AChildIgnoresTheFileSizeSignalAndNoOther) {
  machine.PlaceProgram("C:\\sh.exe", "/bin/sh");
  struct Case {
    const char16_t* signal;
    win::DWORD code;  // 1: ended by the signal
  } cases[] = {{u"XFSZ", 7}, {u"TERM", 1}};
  struct sigaction old = {};
  sigaction(SIGXFSZ, nullptr, &old);
  signal(SIGXFSZ, SIG_DFL);  // as a runner that did nothing about it has it
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.signal));
    const String line = String(u"C:\\sh.exe -c \"kill -s ") + c.signal + u" $$; exit 7\"";
    win::STARTUPINFOW si{};
    si.cb = sizeof si;
    win::PROCESS_INFORMATION pi{};
    ASSERT_TRUE(
        win::CreateProcessW(nullptr, line.c_str(), nullptr, nullptr, win::FALSE, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(win::WaitForSingleObject(pi.hProcess, win::INFINITE), win::WAIT_OBJECT_0);
    win::DWORD code = 0;
    EXPECT_TRUE(win::GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, c.code);
    win::CloseHandle(pi.hProcess);
    win::CloseHandle(pi.hThread);
  }
  sigaction(SIGXFSZ, &old, nullptr);
}

}  // namespace
