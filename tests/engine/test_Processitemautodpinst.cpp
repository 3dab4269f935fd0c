/*
 * Tests for the auto-DPInst step kind, each run once on 32-bit and once on 64-bit Windows 7.
 * Install resolves the step's DPInst path from the setup folder and runs it with silent switches.
 * An uninstall is a second Run after the step kind is switched; it executes the matching entry's
 * stored command. Checks cover the issued command lines, posted messages, store INFs, Uninstall
 * entries and the reboot flag.
 */
#include "tests/support/engine/StepMachine.h"

using steptest::kWin7_32;
using steptest::kWin7_64;
using steptest::Lines;
using steptest::StepMachine;

namespace {

class AutoDPInstStep : public ::testing::TestWithParam<int> {
 protected:
  // GetParam supplies the OS code, so each test body runs once per value in
  // INSTANTIATE_TEST_SUITE_P.
  AutoDPInstStep() : m(GetParam()) {
    m.step.MsiDPinstExeType = kStepAutoDPInstInstall;
    // The path is relative to the setup folder: with the medium at C:\\setup\\drv it resolves to
    // C:\\setup\\drv\\DPInst.exe.
    m.step.DPInstFile = u"drv\\DPInst.exe";
  }
  StepMachine m;
};

TEST_P(AutoDPInstStep, InstallsAsTheDPInstStepDoes) {
  m.DriverMedium("C:\\setup\\drv");
  m.step.NoItemInProgramAndFeature = 0;
  m.step.SilentType = kSilentAlways;
  // The run is not silent, yet kSilentAlways still yields /sw.
  EXPECT_TRUE(m.Run(false, 1));
  EXPECT_EQ(m.Commands(), Lines{"\"C:\\setup\\drv\\DPInst.exe\" /sw /f /lm /d /se /el"});
  EXPECT_EQ(m.posted, (Lines{"INSTALL Step 1", "INSTALL Step 2"}));
  EXPECT_EQ(m.StoreInfs().size(), 2u);
  EXPECT_EQ(m.Entries(m.Is64()).size(), 2u);
  EXPECT_EQ(m.config.m_bNeedReboot, 1);
}

TEST_P(AutoDPInstStep, AMissingProgramRunsNothing) {
  EXPECT_FALSE(m.Run(true, 1));
  EXPECT_EQ(m.Commands(), Lines{});
  EXPECT_EQ(m.posted, Lines{});
}

TEST_P(AutoDPInstStep, UninstallRunsTheEntrysCommandAsItStandsEvenInASilentRun) {
  m.DriverMedium("C:\\setup\\drv");
  m.step.NoItemInProgramAndFeature = 0;
  ASSERT_TRUE(m.Run(false));
  std::string tunerInf;
  for (const auto& inf : m.StoreInfs()) {
    // The expected uninstall command ends with this store path, so it is captured before the
    // second Run.
    if (inf.find("\\tuner.inf_") != std::string::npos) tunerInf = inf;
  }
  m.step.MsiDPinstExeType = kStepAutoDPInstUninstall;
  m.step.UninstallDisplayName = u"Sample Maker (tuner)";
  m.step.SilentType = kSilentAlways;
  m.step.SetupParamSilent = u"/q";
  EXPECT_TRUE(m.Run(true, 1));
  // SetupParamSilent /q is not added despite kSilentAlways; the kept copy runs the stored command,
  // and removing one of two packages leaves one store INF.
  EXPECT_EQ(m.Commands(), Lines{m.KeptCopy() + " /u " + tunerInf});
  EXPECT_EQ(m.posted.size(), 2u);
  EXPECT_EQ(m.StoreInfs().size(), 1u);
  EXPECT_EQ(m.config.m_bNeedReboot, 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, AutoDPInstStep, ::testing::Values(kWin7_32, kWin7_64));

}  // namespace
