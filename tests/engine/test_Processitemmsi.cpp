/*
 * Tests for the MSI step kind on 32-bit and 64-bit Windows 7. Install runs msiExec.exe on a
 * package from the setup folder and writes the exit code to the response file. Uninstall finds the
 * product by display name and runs its entry's command, which is rewritten only on the silent
 * path. Package builds the package text, View gives the registry view that holds an entry, and
 * InstallProduct installs directly through executeProgramAndWait to set up the uninstall cases.
 */
#include "tests/support/engine/StepMachine.h"
#include "tools/Execute_2.h"

using steptest::kWin7_32;
using steptest::kWin7_64;
using steptest::Lines;
using steptest::StepMachine;

namespace {

const std::string kCode = "{6E1C7A4B-2D3F-4A5B-9C8D-0123456789AB}";

// Restart=1 makes the install exit with 3010, and Platform decides which view receives the
// product's entry.
std::string Package(bool x64, bool restart = false) {
  return "[Package]\r\nProductCode=" + kCode + "\r\nProductName=Sample Product\r\nProductVersion=1.2.3.4\r\n" +
         "Platform=" + (x64 ? "x64" : "x86") + "\r\nRestart=" + (restart ? "1" : "0") + "\r\n";
}

class MsiStep : public ::testing::TestWithParam<int> {
 protected:
  MsiStep() : m(GetParam()) {}
  // The package's view: 64-bit only on 64-bit Windows.
  bool View(bool x64) const { return x64 && m.Is64(); }
  void InstallProduct(bool x64, bool restart = false) {
    m.WriteFile("C:\\setup\\pkg.msi", Package(x64, restart));
    // ASSERT_EQ returns only from this void helper, so the calling test carries on; 3010 is the
    // Windows Installer code for success that needs a restart.
    ASSERT_EQ(executeProgramAndWait(u"msiexec.exe", u"/i \"C:\\setup\\pkg.msi\" /quiet /norestart"),
              restart ? 3010 : 0);
  }
  StepMachine m;
};

TEST_P(MsiStep, SilentInstallRunsMsiexecQuietAndWritesTheResponseFile) {
  m.WriteFile("C:\\setup\\pkg.msi", Package(true));
  m.step.MsiDPinstExeType = kStepMsiInstall;
  m.step.SetupMsiFile = u"pkg.msi";
  m.step.msiForceNoRestart = 1;
  g_responseFileName = u"C:\\result.ini";
  EXPECT_TRUE(m.Run(true, 1));
  // msiForceNoRestart adds /norestart, and a trailing blank follows even when no further
  // parameters are set.
  EXPECT_EQ(m.Commands(), Lines{"\"msiExec.exe\" /i \"C:\\setup\\pkg.msi\" /quiet /norestart "});
  EXPECT_EQ(m.posted, (Lines{"INSTALL Step 1", "INSTALL Step 2"}));
  // An x64 package's entry lands in the 64-bit view only on 64-bit Windows, otherwise in the
  // 32-bit one.
  EXPECT_EQ(m.Entries(View(true)), Lines{kCode});
  if (m.Is64()) {
    EXPECT_EQ(m.Entries(false), Lines{});
  }
  EXPECT_EQ(m.ReadFile("C:\\result.ini"), "[ResponseResult]\r\nResultCode=0\r\nDateTime=26/03/19 12:00:00\r\n");
  EXPECT_EQ(m.config.m_bNeedReboot, 0);  // an install's exit code sets no reboot flag
}

TEST_P(MsiStep, NormalInstallGetsNorestartOnlyWhenForced) {
  m.WriteFile("C:\\setup\\pkg.msi", Package(false, true));
  m.step.MsiDPinstExeType = kStepMsiInstall;
  m.step.SetupMsiFile = u"pkg.msi";
  m.step.SilentType = kSilentNever;
  m.step.msiForceNoRestart = 1;
  g_responseFileName = u"C:\\result.ini";
  EXPECT_TRUE(m.Run(false, 1));
  // The normal run drops /quiet but keeps the forced /norestart.
  EXPECT_EQ(m.Commands(), Lines{"\"msiExec.exe\" /i \"C:\\setup\\pkg.msi\" /norestart "});
  // The package's 3010 reaches the response file, yet an install still sets no flag.
  EXPECT_EQ(m.ReadFile("C:\\result.ini"), "[ResponseResult]\r\nResultCode=3010\r\nDateTime=26/03/19 12:00:00\r\n");
  EXPECT_EQ(m.config.m_bNeedReboot, 0);
  EXPECT_EQ(m.Entries(false), Lines{kCode});
}

TEST_P(MsiStep, AMissingPackageRunsAndPostsNothingAndWritesNoResponseFile) {
  m.step.MsiDPinstExeType = kStepMsiInstall;
  m.step.SetupMsiFile = u"missing.msi";
  g_responseFileName = u"C:\\result.ini";
  // The run fails before anything is run, so not even a response file is written.
  EXPECT_FALSE(m.Run(true));
  EXPECT_EQ(m.Commands(), Lines{});
  EXPECT_EQ(m.posted, Lines{});
  EXPECT_EQ(m.ReadFile("C:\\result.ini"), "<missing>");
}

TEST_P(MsiStep, SilentUninstallTurnsTheInstallOptionIntoRemovalAndAppendsQuiet) {
  InstallProduct(true);
  m.step.MsiDPinstExeType = kStepMsiUninstall;
  // A lower-case name still matches the product's display name.
  m.step.UninstallDisplayName = u"sample product";
  EXPECT_TRUE(m.Run(true, 2));
  // The entry's /I becomes /x and " /quiet" is appended; with restart type 2 and exit 0 the flag
  // stays clear.
  EXPECT_EQ(m.Commands(), Lines{"MsiExec.exe /x" + kCode + " /quiet"});
  EXPECT_EQ(m.posted, (Lines{"UNINSTALL Sample Product 1", "UNINSTALL Sample Product 2"}));
  EXPECT_EQ(m.Entries(View(true)), Lines{});
  EXPECT_EQ(m.config.m_bNeedReboot, 0);
}

TEST_P(MsiStep, SilentParametersGoAfterTheProgramAndA3010SetsTheRebootFlagIfRequired) {
  InstallProduct(false, true);
  m.step.MsiDPinstExeType = kStepMsiUninstall;
  m.step.UninstallDisplayName = u"Sample";
  m.step.UninstallGuid = rtl::FromUtf8(kCode);
  m.step.SilentType = kSilentAlways;
  m.step.SetupParamSilent = u"/qn /norestart";
  // kSilentAlways puts even a non-silent run on the silent path, so SetupParamSilent goes between
  // the program and /x.
  EXPECT_TRUE(m.Run(false, 2));
  EXPECT_EQ(m.Commands(), Lines{"MsiExec.exe /qn /norestart /x" + kCode});
  // The last journal line about the exit code, cut to start at "exit", shows the Restart=1 product
  // returned 3010 on removal; under type 2 that sets the flag.
  EXPECT_EQ(m.JournalLines("exit code").back().substr(m.JournalLines("exit code").back().find("exit")),
            "exit code 3010");
  EXPECT_EQ(m.config.m_bNeedReboot, 1);
}

TEST_P(MsiStep, NormalUninstallRunsTheEntrysCommandUnchanged) {
  InstallProduct(false);
  m.step.MsiDPinstExeType = kStepMsiUninstall;
  m.step.UninstallDisplayName = u"Sample Product";
  m.step.SilentType = kSilentByCmdParam;
  EXPECT_TRUE(m.Run(false, 1));
  // A non-silent run keeps the entry's /I command unchanged.
  EXPECT_EQ(m.Commands(), Lines{"MsiExec.exe /I" + kCode});
  // The maintenance page, where the machine's person removes the product; any exit code but 3010
  // sets the flag for a forced restart.
  EXPECT_EQ(m.Entries(false), Lines{});
  EXPECT_EQ(m.config.m_bNeedReboot, 1);
  EXPECT_EQ(m.posted, (Lines{"UNINSTALL Sample Product 1", "UNINSTALL Sample Product 2"}));
}

TEST_P(MsiStep, NothingInstalledRunsAndPostsNothing) {
  m.step.MsiDPinstExeType = kStepMsiUninstall;
  m.step.UninstallDisplayName = u"Sample Product";
  // Finding no matching product is not a failure: Run returns true with nothing run or posted.
  EXPECT_TRUE(m.Run(true, 1));
  EXPECT_EQ(m.Commands(), Lines{});
  EXPECT_EQ(m.posted, Lines{});
  EXPECT_EQ(m.config.m_bNeedReboot, 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, MsiStep, ::testing::Values(kWin7_32, kWin7_64));

}  // namespace
