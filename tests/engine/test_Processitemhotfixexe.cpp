/*
 * Tests for the hotfix step kind on 32-bit and 64-bit Windows 7. Install runs wusa.exe, or a
 * configured installer, on the quoted package path with the silent or normal parameters. The
 * package file written in the fixture supplies a KB number and name; the entry key and the
 * uninstall messages are built from these. Uninstall runs the entry's stored command and, only in
 * a silent run, inserts SetupParamSilent after the program.
 */
#include <gmock/gmock.h>

#include "tests/support/engine/StepMachine.h"

using steptest::kWin7_32;
using steptest::kWin7_64;
using steptest::Lines;
using steptest::StepMachine;

namespace {

class HotFixStep : public ::testing::TestWithParam<int> {
 protected:
  HotFixStep() : m(GetParam()) {
    m.WriteFile("C:\\setup\\updates\\kb.msu", "[Update]\r\nKB=2999226\r\nName=Update for Windows (KB2999226)\r\n");
    m.step.MsiDPinstExeType = kStepHotfixInstall;
    m.step.HotFixFileName = u"updates\\kb.msu";
    // The global is set afresh for each test; this step kind leaves the file unwritten.
    g_responseFileName = u"C:\\result.ini";
  }
  StepMachine m;
};

TEST_P(HotFixStep, SilentInstallRunsWusaWithTheQuotedPackageAndTheSilentParameters) {
  EXPECT_TRUE(m.Run(true, 1));
  EXPECT_EQ(m.Commands(), Lines{"\"wusa.exe\" \"C:\\setup\\updates\\kb.msu\" /quiet /norestart"});
  // With no installer configured the bare wusa.exe is used and reported not found, yet it still
  // runs.
  EXPECT_THAT(m.debug, ::testing::Contains("************ IniFileName = wusa.exe, Exist = 0"));
  EXPECT_EQ(m.posted, (Lines{"INSTALL Step 1", "INSTALL Step 2"}));
  // The entry key is KB followed by the package's number, written in the native view.
  EXPECT_EQ(m.Entries(m.Is64()), Lines{"KB2999226"});
  // No response file, no reboot flag.
  EXPECT_EQ(m.ReadFile("C:\\result.ini"), "<missing>");
  EXPECT_EQ(m.config.m_bNeedReboot, 0);
}

TEST_P(HotFixStep, NormalInstallEndsAfterThePackageAndItsBlank) {
  m.step.SilentType = kSilentByCmdParam;
  EXPECT_TRUE(m.Run(false));
  // With empty normal parameters the command ends in the blank after the quoted package.
  EXPECT_EQ(m.Commands(), Lines{"\"wusa.exe\" \"C:\\setup\\updates\\kb.msu\" "});
  EXPECT_EQ(m.Entries(m.Is64()), Lines{"KB2999226"});
}

TEST_P(HotFixStep, AConfiguredInstallerAndParametersAreUsedAsTheyStand) {
  m.step.HotFixExeName = u"C:\\Windows\\System32\\wusa.exe";
  // hotFixParamNoSilent replaces the default normal parameters exactly as given, and the
  // configured installer path is quoted.
  m.step.hotFixParamNoSilent = u"/norestart";
  EXPECT_TRUE(m.Run(false));
  EXPECT_THAT(m.debug, ::testing::Contains("************ IniFileName = C:\\Windows\\System32\\wusa.exe, Exist = 1"));
  EXPECT_EQ(m.Commands(), Lines{"\"C:\\Windows\\System32\\wusa.exe\" \"C:\\setup\\updates\\kb.msu\" /norestart"});
}

TEST_P(HotFixStep, AMissingPackageStillPostsBothMessagesAndRunsTheInstaller) {
  m.step.HotFixFileName = u"missing.msu";
  EXPECT_TRUE(m.Run(true));
  // A missing package does not stop the step: the command is built with its path and both messages
  // are posted, but no entry appears.
  EXPECT_EQ(m.Commands(), Lines{"\"wusa.exe\" \"C:\\setup\\missing.msu\" /quiet /norestart"});
  EXPECT_EQ(m.posted, (Lines{"INSTALL Step 1", "INSTALL Step 2"}));
  EXPECT_EQ(m.Entries(m.Is64()), Lines{});
}

TEST_P(HotFixStep, SilentUninstallPutsSetupParamSilentAfterTheProgram) {
  ASSERT_TRUE(m.Run(true));
  m.step.MsiDPinstExeType = kStepHotfixUninstall;
  m.step.UninstallDisplayName = u"KB2999226";
  m.step.SetupParamSilent = u"/quiet";
  m.step.hotFixParamSilent = u"/norestart";
  m.SetPersonCancels(true);
  EXPECT_TRUE(m.Run(true, 1));
  // /quiet is placed between the program and the entry's own arguments; hotFixParamSilent plays no
  // part in uninstall.
  EXPECT_EQ(m.Commands(), Lines{"C:\\Windows\\System32\\wusa.exe /quiet /uninstall /kb:2999226"});
  EXPECT_EQ(m.posted,
            (Lines{"UNINSTALL Update for Windows (KB2999226) 1", "UNINSTALL Update for Windows (KB2999226) 2"}));
  EXPECT_EQ(m.Entries(m.Is64()), Lines{});
  EXPECT_EQ(m.config.m_bNeedReboot, 0);
}

TEST_P(HotFixStep, NormalUninstallRunsTheEntrysCommandUnchanged) {
  ASSERT_TRUE(m.Run(true));
  m.step.MsiDPinstExeType = kStepHotfixUninstall;
  m.step.UninstallDisplayName = u"KB2999226";
  m.step.SetupParamSilent = u"/quiet";
  m.SetPersonCancels(true);
  EXPECT_TRUE(m.Run(false));
  // Without a silent run SetupParamSilent is left out, and the entry is still present afterwards.
  EXPECT_EQ(m.Commands(), Lines{"C:\\Windows\\System32\\wusa.exe /uninstall /kb:2999226"});
  EXPECT_EQ(m.Entries(m.Is64()), Lines{"KB2999226"});
}

INSTANTIATE_TEST_SUITE_P(Windows, HotFixStep, ::testing::Values(kWin7_32, kWin7_64));

}  // namespace
