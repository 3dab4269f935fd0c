/*
 * Tests for the DPInst step kind on 32-bit and 64-bit Windows 7, plus a table that checks how
 * package results and restart types set the reboot flag. The driver medium holds two packages,
 * tuner and other; install runs DPInst from the setup folder, puts both into the store and can
 * write an Uninstall entry per package in the native view. Uninstall finds an entry by part of its
 * display name and runs its command, which names the kept DPInst copy and the package's store INF.
 * The helpers locate the tuner's store INF and derive its entry key from that path.
 */
#include "tests/support/engine/StepMachine.h"
#include "tools/Execute_2.h"

using steptest::kWin7_32;
using steptest::kWin7_64;
using steptest::Lines;
using steptest::StepMachine;

namespace {

class DPInstStep : public ::testing::TestWithParam<int> {
 protected:
  DPInstStep() : m(GetParam()) {
    m.step.MsiDPinstExeType = kStepDPInstInstall;
    m.step.DPInstFile = u"DPInst.exe";
  }
  // The store INF of the tuner package.
  std::string TunerInf() const {
    for (const auto& inf : m.StoreInfs()) {
      if (inf.find("\\tuner.inf_") != std::string::npos) return inf;
    }
    return "<none>";
  }
  // Installs the medium's packages with their entries and readies the step to remove them; the
  // tuner's store INF.
  std::string InstallWithEntries() {
    m.DriverMedium();
    m.step.NoItemInProgramAndFeature = 0;
    EXPECT_TRUE(m.Run(false));
    m.step.MsiDPinstExeType = kStepDPInstUninstall;
    return TunerInf();
  }
  std::string TunerEntry() const {
    // The key is the store folder's text after its last underscore, upper-cased: a folder ending
    // tuner.inf_x_ab12 gives AB12.
    std::string folder = TunerInf().substr(0, TunerInf().rfind('\\'));
    std::string key = folder.substr(folder.rfind('_') + 1);
    for (auto& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
  }
  StepMachine m;
};

TEST_P(DPInstStep, SilentInstallWithoutProgramsEntryPutsThePackagesIntoTheStore) {
  m.DriverMedium();
  m.step.SilentType = kSilentNever;  // the silent run decides
  m.step.NoItemInProgramAndFeature = 1;
  // Run(true) is silent, so /sa and /sw appear despite kSilentNever; NoItemInProgramAndFeature set
  // means neither view gets an entry.
  EXPECT_TRUE(m.Run(true, 1));
  EXPECT_EQ(m.Commands(), Lines{"\"C:\\setup\\DPInst.exe\" /sa /sw /f /lm /d /se /el"});
  EXPECT_EQ(m.posted, (Lines{"INSTALL Step 1", "INSTALL Step 2"}));
  EXPECT_EQ(m.StoreInfs().size(), 2u);
  EXPECT_EQ(m.Entries(true), Lines{});
  EXPECT_EQ(m.Entries(false), Lines{});
  // The kept DPInst copy is written even when no entry refers to it.
  EXPECT_TRUE(win::FileExists(rtl::FromUtf8(m.KeptCopy())));
  // Two packages put into the store only (0x200): any such code asks for a forced restart.
  EXPECT_EQ(m.config.m_bNeedReboot, 1);
}

TEST_P(DPInstStep, NormalInstallWritesTheEntriesInTheNativeView) {
  m.DriverMedium();
  m.step.SilentType = kSilentByCmdParam;
  m.step.NoItemInProgramAndFeature = 0;
  // A non-silent run under kSilentByCmdParam gets no /sw; restart type 2 sets the flag only when
  // DPInst asks.
  EXPECT_TRUE(m.Run(false, 2));
  EXPECT_EQ(m.Commands(), Lines{"\"C:\\setup\\DPInst.exe\" /f /lm /d /se /el"});
  EXPECT_EQ(m.Entries(m.Is64()).size(), 2u);
  // On 64-bit Windows the entries go to the 64-bit view only.
  if (m.Is64()) {
    EXPECT_EQ(m.Entries(false), Lines{});
  }
  // The tuner's UninstallString is the kept copy's path, " /u " and the store INF, all unquoted.
  EXPECT_EQ(sim::UninstallEntryString(m.Is64(), rtl::FromUtf8(TunerEntry()), u"UninstallString").value_or(u""),
            rtl::FromUtf8(m.KeptCopy() + " /u " + TunerInf()));
  EXPECT_EQ(m.config.m_bNeedReboot, 0);  // "if required", and DPInst did not ask
}

struct RebootCase {
  // An empty value leaves the tuner package's result unforced.
  std::string packageResult;  // the tuner package's forced result
  // Passed as Run's restart type; per the table's notes 2 means "if required" and 3 means never.
  int osRestartType;
  int expectedFlag;
};

class DPInstReboot : public ::testing::TestWithParam<std::tuple<int, RebootCase>> {};

TEST_P(DPInstReboot, TheExitCodesTopByteAndTheRestartTypeDecide) {
  // Combine pairs every OS code with every row, so the table's 6 rows give 12 cases.
  const auto& [osCode, c] = GetParam();
  StepMachine m(osCode);
  m.DriverMedium("C:\\setup", "2.1.0.7", c.packageResult, false);
  m.step.MsiDPinstExeType = kStepDPInstInstall;
  m.step.DPInstFile = u"DPInst.exe";
  m.step.SilentType = kSilentAlways;
  EXPECT_TRUE(m.Run(false, c.osRestartType));
  EXPECT_EQ(m.config.m_bNeedReboot, c.expectedFlag);
}

// Read by result: a failure sets no flag, a restart request sets it unless the type is 3, and the
// plain 0x100 result sets it only under type 1.
INSTANTIATE_TEST_SUITE_P(Table, DPInstReboot,
                         ::testing::Combine(::testing::Values(kWin7_32, kWin7_64),
                                            ::testing::Values(RebootCase{"fail", 1, 0},     // 0x80...: nothing done
                                                              RebootCase{"restart", 1, 1},  // 0x40...
                                                              RebootCase{"restart", 2, 1},  // 0x40... "if required"
                                                              RebootCase{"restart", 3, 0},  // never
                                                              RebootCase{"", 2, 0},         // 0x100
                                                              RebootCase{"", 1, 1})));

TEST_P(DPInstStep, AMissingProgramRunsAndPostsNothing) {
  m.DriverMedium();
  m.step.DPInstFile = u"drivers\\DPInst.exe";
  // No DPInst exists at drivers\\DPInst.exe under the setup folder, so Run fails before installing
  // or posting anything.
  EXPECT_FALSE(m.Run(true, 1));
  EXPECT_EQ(m.Commands(), Lines{});
  EXPECT_EQ(m.posted, Lines{});
  EXPECT_EQ(m.StoreInfs(), Lines{});
  EXPECT_EQ(m.config.m_bNeedReboot, 0);
}

TEST_P(DPInstStep, SilentUninstallPutsSwAfterTheKeptCopysName) {
  const std::string tunerInf = InstallWithEntries();
  m.step.UninstallDisplayName = u"Windows Driver Package - Sample Maker (tuner)";
  EXPECT_TRUE(m.Run(true, 1));
  // " /sw " goes in right after the kept copy's name and the stored " /u " follows unchanged,
  // which leaves two blanks before /u.
  EXPECT_EQ(m.Commands(), Lines{m.KeptCopy() + " /sw  /u " + tunerInf});
  // The messages carry the entry's full display name; the step's shorter name matched as its
  // prefix.
  EXPECT_EQ(m.posted, (Lines{"UNINSTALL Windows Driver Package - Sample Maker (tuner) Media  (03/15/2013 2.1.0.7) 1",
                             "UNINSTALL Windows Driver Package - Sample Maker (tuner) Media  (03/15/2013 2.1.0.7) 2"}));
  ASSERT_EQ(m.StoreInfs().size(), 1u);
  // Only the other package's store copy and entry are left.
  EXPECT_NE(m.StoreInfs()[0].find("\\other.inf_"), std::string::npos);
  EXPECT_EQ(m.Entries(m.Is64()).size(), 1u);
  EXPECT_EQ(m.config.m_bNeedReboot, 0);  // an uninstall of this kind sets no flag
}

TEST_P(DPInstStep, NormalUninstallRunsTheEntrysCommandUnchanged) {
  const std::string tunerInf = InstallWithEntries();
  // "(tuner)" alone matches, so any part of the display name is enough.
  m.step.UninstallDisplayName = u"(tuner)";
  m.step.SetupParamSilent = u"/q";
  EXPECT_TRUE(m.Run(false));
  // In a normal run SetupParamSilent is left out and the stored command runs unchanged.
  EXPECT_EQ(m.Commands(), Lines{m.KeptCopy() + " /u " + tunerInf});
  EXPECT_EQ(m.StoreInfs().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Windows, DPInstStep, ::testing::Values(kWin7_32, kWin7_64));

}  // namespace
