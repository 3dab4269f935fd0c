/*
 * Tests for the command-line step kind, each run on 32-bit and 64-bit Windows 7. The fixture
 * places a program under C:\\setup\\bin with an ini beside it that fixes its exit code at 7 and
 * its uninstall form, unquoted with /remove. Install expands path macros in the program path and
 * parameters, runs the program and writes the response file from its exit code. Uninstall finds
 * the entry by display name and runs its command as stored.
 */
#include <gmock/gmock.h>

#include "platform/win/Paths.h"
#include "tests/support/engine/StepMachine.h"

using steptest::kWin7_32;
using steptest::kWin7_64;
using steptest::Lines;
using steptest::StepMachine;

namespace {

class CmdLineStep : public ::testing::TestWithParam<int> {
 protected:
  CmdLineStep() : m(GetParam()) {
    m.PlaceProgram("setup.exe", "C:\\setup\\bin\\tool.exe");
    m.WriteFile("C:\\setup\\bin\\tool.ini",
                "[Setup]\r\nDisplayName=Command Tool\r\nKeyName=CommandTool\r\nInstallDir=Command Tool\r\n"
                "SilentSwitch=/S\r\nExitCode=7\r\nUninstallForm=unquoted\r\nUninstallArgs=/remove\r\n");
    m.step.MsiDPinstExeType = kStepCmdLineInstall;
    m.step.m_cmdLineExe = u"$(SETUP_EXE_PATH)bin\\tool.exe";
    m.step.m_cmdLineParam_Silent = u"/S /dir=$(PROGRAM_FILE)Tool";
    m.step.m_cmdLineParam_NoSilent = u"/log=$(LOCAL_APPDATA)tool.log";
    // A process-wide global that each fixture sets afresh; the uninstall test clears it before its
    // second run.
    g_responseFileName = u"C:\\result.ini";
  }
  StepMachine m;
};

TEST_P(CmdLineStep, SilentInstallExpandsThePathMacrosAndWritesTheResponseFile) {
  EXPECT_TRUE(m.Run(true));
  EXPECT_EQ(m.Commands(), Lines{"\"C:\\setup\\bin\\tool.exe\" /S /dir=" + m.ProgramFiles() + "\\Tool"});
  // The debug line names the resolved program path and reports it found.
  EXPECT_THAT(m.debug, ::testing::Contains("************ IniFileName = C:\\setup\\bin\\tool.exe, Exist = 1"));
  EXPECT_EQ(m.posted, (Lines{"INSTALL Step 1", "INSTALL Step 2"}));
  EXPECT_EQ(m.Entries(false), Lines{"CommandTool"});
  // ResultCode carries the exit code 7 that the ini gives the program.
  EXPECT_EQ(m.ReadFile("C:\\result.ini"), "[ResponseResult]\r\nResultCode=7\r\nDateTime=26/03/19 12:00:00\r\n");
}

TEST_P(CmdLineStep, NormalInstallTakesTheNormalParameters) {
  m.step.SilentType = kSilentNever;
  EXPECT_TRUE(m.Run(false));
  // $(LOCAL_APPDATA) expands with its trailing backslash, so the log lands directly in the Local
  // folder.
  EXPECT_EQ(m.Commands(), Lines{"\"C:\\setup\\bin\\tool.exe\" /log=C:\\Users\\User\\AppData\\Local\\tool.log"});
}

TEST_P(CmdLineStep, AMissingProgramRunsNothingAndABareNameCountsOnlyInTheCurrentFolder) {
  m.step.m_cmdLineExe = u"tool.exe";
  // With the working directory elsewhere, the bare name is not found and the run fails before any
  // command, message or response file.
  EXPECT_FALSE(m.Run(true));
  EXPECT_EQ(m.Commands(), Lines{});
  EXPECT_EQ(m.posted, Lines{});
  EXPECT_EQ(m.ReadFile("C:\\result.ini"), "<missing>");

  String previous = win::GetCurrentDirectory();
  ASSERT_TRUE(win::SetCurrentDirectory(u"C:\\setup\\bin"));
  bool ran = m.Run(true);
  // The previous directory is restored before the result is checked, so a failed expectation
  // cannot leave later tests working in C:\\setup\\bin.
  win::SetCurrentDirectory(previous);
  EXPECT_TRUE(ran);
  // The bare name is kept as given, only quoted.
  EXPECT_EQ(m.Commands(), Lines{"\"tool.exe\" /S /dir=" + m.ProgramFiles() + "\\Tool"});
  EXPECT_EQ(m.Entries(false), Lines{"CommandTool"});
}

TEST_P(CmdLineStep, UninstallRunsTheEntrysCommandUnchangedEvenInASilentRun) {
  ASSERT_TRUE(m.Run(true));
  m.step.MsiDPinstExeType = kStepCmdLineUninstall;
  m.step.UninstallDisplayName = u"COMMAND TOOL";
  m.step.SilentType = kSilentAlways;
  m.step.SetupParamSilent = u"/S";
  g_responseFileName.clear();
  EXPECT_TRUE(m.Run(true, 1));
  // The stored command runs unquoted with /remove although the step asks for silent /S, and the
  // upper-case display name still matched, so matching ignores case.
  EXPECT_EQ(m.Commands(), Lines{m.ProgramFiles() + "\\Command Tool\\uninst.exe /remove"});
  EXPECT_EQ(m.posted, (Lines{"UNINSTALL Command Tool 1", "UNINSTALL Command Tool 2"}));
  EXPECT_EQ(m.Entries(false), Lines{});
  EXPECT_EQ(m.config.m_bNeedReboot, 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, CmdLineStep, ::testing::Values(kWin7_32, kWin7_64));

}  // namespace
