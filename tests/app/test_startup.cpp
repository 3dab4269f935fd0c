// The program started as a process on simulated machines: the privilege gate, the banner, a
// hidden run, and an exception while the main window is being created. The exit code is 0 in
// every case.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/MediumMachine.h"

namespace {

using testsupport::MediumMachine;

// One update for Windows, installed by the 64-bit Windows 7 list.
constexpr const char* kOneStep =
    "[InstallData]\r\nbOutputDebugString=1\r\nMaxStepCount=1\r\n"
    "[OsWin7_64_Inst_0]\r\nMsiDPinstExeType=31\r\nSetupApName=\"Hotfix\"\r\n"
    "HotFixFileName=\"hotfix\\Windows-KB2999226.msu\"\r\n";
constexpr const char* kBanner = "***************Vornel.exe***1111*************";

class StartUp : public ::testing::Test {
 protected:
  StartUp() {
    // The program's one-second timer and its pauses between steps pass fifty times faster.
    setenv("WINSIM_CLOCK_SCALE", "50", 1);
    // No screen: a box the program shows is answered by the machine's person.
    if (const char* display = std::getenv("DISPLAY")) m_display = display;
    unsetenv("DISPLAY");
    machine.PlaceVornel(VORNEL_EXE);
    machine.WriteConfiguration(kOneStep);
  }
  ~StartUp() override {
    unsetenv("WINSIM_CLOCK_SCALE");
    if (m_display) setenv("DISPLAY", m_display->c_str(), 1);
  }
  void SetPrivilege(const char* state) const { machine.Machine()->SetSetting("Token", "SeLoadDriverPrivilege", state); }
  bool Contains(const std::vector<std::string>& lines, const std::string& text) const {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }

  MediumMachine machine;

 private:
  std::optional<std::string> m_display;
};

struct PrivilegeCase {
  const char* state;
  bool runs;
};

class PrivilegeGate : public StartUp, public ::testing::WithParamInterface<PrivilegeCase> {};

TEST_P(PrivilegeGate, RunsOnlyWithTheDriverLoadingPrivilegeAndEndsWithZero) {
  SetPrivilege(GetParam().state);
  EXPECT_EQ(machine.Run(u"D:\\Vornel.exe /S"), 0u);

  auto debug = machine.DebugLines();
  ASSERT_GE(debug.size(), 3u);
  EXPECT_EQ(debug[0], kBanner);
  EXPECT_EQ(debug[1], "D:\\Vornel.exe /S");
  EXPECT_EQ(debug[2], kBanner);
  // Its folder is the drive it was started from, though the file is a link into the build.
  EXPECT_EQ(Contains(debug, "************ IniFileName = D:\\Vornel.vnx, Exist = 1"), GetParam().runs);
  EXPECT_EQ(Contains(debug, "TsetupMain_Form::FormCreate"), GetParam().runs);
  // The hidden window's timer started the install.
  EXPECT_EQ(Contains(debug, "installButtonClick Leave *************"), GetParam().runs);
  EXPECT_TRUE(machine.Journal("dialogs").empty());
}

INSTANTIATE_TEST_SUITE_P(TokenStates, PrivilegeGate,
                         ::testing::Values(PrivilegeCase{"enabled", true}, PrivilegeCase{"default", true},
                                           PrivilegeCase{"disabled", true}, PrivilegeCase{"absent", false}));

TEST_F(StartUp, WithoutArgumentsAndWithoutTheDriverLoadingPrivilegeWritesAnEmptyCommandLineNever) {
  // The banner's middle line is the whole command line, also the program's path alone.
  SetPrivilege("absent");
  EXPECT_EQ(machine.Run(u"\"D:\\Vornel.exe\""), 0u);
  auto debug = machine.DebugLines();
  ASSERT_EQ(debug.size(), 3u);
  EXPECT_EQ(debug[1], "\"D:\\Vornel.exe\"");
}

TEST_F(StartUp, AnExceptionInTheWindowsCreationIsShownOnceAndTheProgramEndsWithZero) {
  // A step count that is no number stops the creation handler while it reads the configuration.
  // With no screen the machine's person answers the error's box; the silent command line then
  // ends the program, which shows no window.
  machine.WriteConfiguration("[InstallData]\r\nMaxStepCount=\"many\"\r\n");
  std::string before;
  ASSERT_TRUE(win::ReadHostFile(machine.Host("D:\\Vornel.vnx"), before));

  EXPECT_EQ(machine.Run(u"D:\\Vornel.exe /S"), 0u);

  auto dialogs = machine.JournalLines("dialogs");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0], "Vornel: 'many' is not a valid integer value. -> OK ([Person] MessageBox)");
  EXPECT_TRUE(machine.StartedPrograms().empty());
  std::string after;
  ASSERT_TRUE(win::ReadHostFile(machine.Host("D:\\Vornel.vnx"), after));
  EXPECT_EQ(after, before);
}

}  // namespace
