#include "platform/win/ProcessRunner.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "platform/rtl/CmdLine.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Process.h"
#include "tests/support/TempMachine.h"

namespace {

struct SplitCase {
  const char16_t* arguments;
  std::vector<std::u16string> expected;
};

class SplitArgumentsCases : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitArgumentsCases, FollowTheWindowsRules) { EXPECT_EQ(win::SplitArguments(GetParam().arguments), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Table, SplitArgumentsCases,
    ::testing::Values(SplitCase{u"", {}}, SplitCase{u"  \t ", {}}, SplitCase{u" a  b\tc ", {u"a", u"b", u"c"}},
                      SplitCase{u"\"a b\" c", {u"a b", u"c"}}, SplitCase{u"x\"a b\"y", {u"xa by"}},
                      SplitCase{u"\"\" a", {u"", u"a"}}, SplitCase{u"\"unclosed quote", {u"unclosed quote"}},
                      SplitCase{u"C:\\dir\\ a\\\\b", {u"C:\\dir\\", u"a\\\\b"}},
                      SplitCase{u"a\\\"b", {u"a\"b"}},             // 1 backslash + quote: literal quote
                      SplitCase{u"a\\\\\"b c\"", {u"a\\b c"}},     // 2 backslashes + quote: one, then quoting
                      SplitCase{u"a\\\\\\\"b", {u"a\\\"b"}},       // 3 backslashes + quote
                      SplitCase{u"\"C:\\dir\\\\\"", {u"C:\\dir\\"}},  // a quoted folder with its closing backslash
                      SplitCase{u"\"a\"\"b\"", {u"a\"b"}},         // "" inside quotes
                      SplitCase{u"; touch X", {u";", u"touch", u"X"}}));

class ProcessAccess : public ::testing::Test {
 protected:
  testsupport::TempMachine machine;
};

TEST_F(ProcessAccess, AHostProcessOfAnotherMachineIsNeitherOpenedNorEnded) {
  // A host process without this machine in its environment.
  char sleepName[] = "sleep";
  char seconds[] = "60";
  char* argv[] = {sleepName, seconds, nullptr};
  char* env[] = {nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, env), 0);
  EXPECT_EQ(win::OpenProcess(win::PROCESS_TERMINATE, win::FALSE, static_cast<win::DWORD>(pid)), nullptr);
  EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(win::OpenProcess(win::PROCESS_TERMINATE, win::FALSE, static_cast<win::DWORD>(pid)), nullptr);
  EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
}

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

}  // namespace
