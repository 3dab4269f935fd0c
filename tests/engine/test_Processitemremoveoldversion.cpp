/*
 * Tests for the step kind that removes older installs: MSI products by display name, DPInst
 * packages by entry or by store INF name, and a program matching the step's install name. The
 * fixture installs an old MSI product, the driver medium's packages with their entries, and a
 * setup program, all from C:\\old; SetUp then checks that both store INFs exist. Helpers find a
 * store INF by name, list the entries of both views, and join lines into one string for
 * comparison. The posted messages show each removal's pair nested between the step's own two
 * messages.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/engine/StepMachine.h"
#include "tools/Execute_2.h"

using steptest::kWin7_32;
using steptest::kWin7_64;
using steptest::Lines;
using steptest::StepMachine;

namespace {

// The same product code goes into the old package below and into the expected MsiExec command.
const std::string kCode = "{6E1C7A4B-2D3F-4A5B-9C8D-0123456789AB}";

// A machine with an old MSI product, the driver packages of an old DPInst install (with their
// entries) and the sample setup program's product installed.
class RemoveOldVersionStep : public ::testing::TestWithParam<int> {
 protected:
  RemoveOldVersionStep() : m(GetParam()) {
    m.WriteFile("C:\\old\\pkg.msi", "[Package]\r\nProductCode=" + kCode +
                                        "\r\nProductName=Old Product\r\nProductVersion=1.0.0.0\r\nPlatform=x64\r\n");
    executeProgramAndWait(u"msiexec.exe", u"/i \"C:\\old\\pkg.msi\" /quiet");
    m.DriverMedium("C:\\old");
    executeProgramAndWait(u"C:\\old\\DPInst.exe", u"/sw /f /lm /d /se /el");
    m.PlaceProgram("setup.exe", "C:\\old\\setup.exe");
    m.WriteFile("C:\\old\\setup.ini",
                "[Setup]\r\nDisplayName=Vornel Sample Tools\r\nKeyName=SampleTools\r\nInstallDir=Sample Tools\r\n"
                "SilentSwitch=/S\r\n");
    // The setup program installs from the ini beside it, which gives the entry key SampleTools
    // that the last test looks for.
    executeProgramAndWait(u"C:\\old\\setup.exe", u"/S");
    m.step.MsiDPinstExeType = kStepRemoveOldVersion;
  }
  void SetUp() override {
    if (!m.StoreLookupsFitThisMachine())
      GTEST_SKIP() << "this process took the OS code of another machine; ctest runs each test alone";
    ASSERT_EQ(m.StoreInfs().size(), 2u);
  }
  std::string StoreInf(const std::string& name) const {
    for (const auto& inf : m.StoreInfs()) {
      if (inf.find("\\" + name + "_") != std::string::npos) return inf;
    }
    return "<none>";
  }
  // Every Uninstall subkey of both views.
  Lines AllEntries() const {
    // On 64-bit Windows the 64-bit view's keys get a "64:" prefix, so equal names from the two
    // views stay distinct.
    Lines all = m.Entries(false);
    if (m.Is64()) {
      for (auto& e : m.Entries(true)) all.push_back("64:" + e);
    }
    return all;
  }
  static std::string Joined(const Lines& lines) {
    // Puts ";" after each line, so {a, b} gives "a;b;".
    std::string text;
    for (const auto& e : lines) text += e + ";";
    return text;
  }
  StepMachine m;
};

TEST_P(RemoveOldVersionStep, RemovesOldVersionsTheirStorePackagesAndProgramsOfTheStepsOwnName) {
  m.step.RemoveOldVersionDisplayName = u"Old Product";
  m.step.removeOldDrvStoreInf = u"other.inf";
  m.step.InstallDisplayName = u"Sample Tools";
  const std::string otherInf = StoreInf("other.inf");
  // Three removals in this order: the MSI product by display name, other.inf's store copy through
  // the kept DPInst, and the program whose install name matches.
  EXPECT_TRUE(m.Run(false, 1));
  EXPECT_EQ(m.Commands(), (Lines{"MsiExec.exe /x" + kCode + " /quiet",
                                 "\"" + m.ProgramFiles() + "\\DIFX\\270581355A767BF1\\DPINST.EXE\" /D /U " + otherInf,
                                 "\"" + m.ProgramFiles() + "\\Sample Tools\\uninst.exe\""}));
  // Each removal posts its pair between the step's two messages; the program is reported by its
  // entry's display name rather than the step's.
  EXPECT_EQ(m.posted, (Lines{"INSTALL Step 1", "UNINSTALL Old Product 1", "UNINSTALL Old Product 2",
                             "UNINSTALL Vornel Sample Tools 1", "UNINSTALL Vornel Sample Tools 2", "INSTALL Step 2"}));
  // Only the tuner package's store copy remains.
  EXPECT_EQ(m.StoreInfs(), Lines{StoreInf("tuner.inf")});
  // Only the tuner package's entry is left.
  EXPECT_EQ(m.Entries(m.Is64()).size(), 1u);
  if (m.Is64()) {
    EXPECT_EQ(m.Entries(false), Lines{});
  }
  EXPECT_EQ(m.config.m_bNeedReboot, 0);
}

TEST_P(RemoveOldVersionStep, AnOldDPInstEntryWhoseInfIsGoneIsDeletedAndNothingRuns) {
  const Lines before = AllEntries();
  const std::string tunerInf = StoreInf("tuner.inf");
  // Removing the tuner's store folder leaves its entry naming an INF that no longer exists.
  std::filesystem::remove_all(m.Host(tunerInf.substr(0, tunerInf.rfind('\\'))));
  m.step.RemoveOldVersionDisplayName = u"(tuner)";
  EXPECT_TRUE(m.Run(true));
  EXPECT_EQ(m.Commands(), Lines{});
  // The step's two messages plus the tuner entry's pair make four, though nothing runs.
  EXPECT_EQ(m.posted.size(), 4u);
  const Lines after = AllEntries();
  // Exactly one entry fewer than before.
  ASSERT_EQ(after.size(), before.size() - 1);
  // The one entry gone is the tuner's; every other entry stays.
  for (const auto& entry : after) EXPECT_THAT(before, ::testing::Contains(entry));
}

TEST_P(RemoveOldVersionStep, AnOldDPInstEntryWithItsInfRunsTheKeptCopyQuietly) {
  const std::string tunerInf = StoreInf("tuner.inf");
  m.step.RemoveOldVersionDisplayName = u"(tuner)";
  EXPECT_TRUE(m.Run(true));
  // A silent run puts " /sw " after the kept copy, as in a silent DPInst uninstall.
  EXPECT_EQ(m.Commands(), Lines{m.KeptCopy() + " /sw  /u " + tunerInf});
  EXPECT_EQ(m.StoreInfs(), Lines{StoreInf("other.inf")});
}

// An entry's command with a tab before the INF path (the command line's split takes it as a blank)
// or with the path right after "/u": the kept copy runs quietly and removes the package; the entry
// is not deleted in its place.
TEST_P(RemoveOldVersionStep, AnOldDPInstCommandWithATabOrTheInfRightAfterTheOptionIsRun) {
  const std::string tunerInf = StoreInf("tuner.inf"), otherInf = StoreInf("other.inf");
  const Lines before = AllEntries();
  // Rewrites the UninstallString of the entry keyed by the store folder's upper-cased suffix,
  // asserting first that the entry exists.
  auto setCommand = [&](const std::string& storeInf, const std::string& command) {
    const std::string folder = storeInf.substr(0, storeInf.rfind('\\'));
    const String entry = rtl::UpperCase(rtl::FromUtf8(folder.substr(folder.rfind('_') + 1)));
    ASSERT_TRUE(sim::UninstallEntryExists(m.Is64(), entry));
    ASSERT_EQ(sim::WriteUninstallEntry(m.Is64(), entry, {{u"UninstallString", win::REG_SZ, rtl::FromUtf8(command)}}),
              win::ERROR_SUCCESS);
  };
  // For tuner a tab follows /u; for other, the path follows /u with no blank at all.
  setCommand(tunerInf, m.KeptCopy() + " /u\t" + tunerInf);
  setCommand(otherInf, m.KeptCopy() + " /u" + otherInf);
  // A display-name part shared by both DPInst entries.
  m.step.RemoveOldVersionDisplayName = u"Windows Driver Package";
  EXPECT_TRUE(m.Run(true));
  Lines commands = m.Commands();
  std::sort(commands.begin(), commands.end());
  // " /sw " goes in after the kept copy and the rest stays as stored, tab included.
  Lines expected{m.KeptCopy() + " /sw  /u\t" + tunerInf, m.KeptCopy() + " /sw  /u" + otherInf};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(commands, expected);
  // Both packages leave the store.
  EXPECT_EQ(m.StoreInfs(), Lines{});
  // DPInst removed both packages' entries itself; every other entry stays.
  const Lines after = AllEntries();
  EXPECT_EQ(after.size(), before.size() - 2);
  for (const auto& entry : after) EXPECT_THAT(before, ::testing::Contains(entry));
}

// Nothing runs; of the three entries only the DPInst one goes, since its command names no INF path
// from a drive letter and so cannot remove its package.
TEST_P(RemoveOldVersionStep, EmptyOrGarbageCommandsAndAMissingKeptCopyRunNothing) {
  // Three broken entries in the 32-bit view: an empty command, one with a stray quote, and a
  // DPInst command whose INF path has no drive letter.
  sim::WriteUninstallEntry(false, u"BrokenEmpty",
                           {{u"DisplayName", win::REG_SZ, u"Broken One"}, {u"UninstallString", win::REG_SZ, u""}});
  sim::WriteUninstallEntry(
      false, u"BrokenGarbage",
      {{u"DisplayName", win::REG_SZ, u"Broken Two"}, {u"UninstallString", win::REG_SZ, u"@@ ::garbage \"x"}});
  sim::WriteUninstallEntry(
      false, u"BrokenDPInst",
      {{u"DisplayName", win::REG_SZ, u"Broken Three"}, {u"UninstallString", win::REG_SZ, u"dpinst.exe /u a.inf"}});
  // With the kept copy gone, the store removal for tuner.inf cannot run either.
  ASSERT_TRUE(win::DeleteFileW(rtl::FromUtf8(m.KeptCopy())));
  const Lines entries = AllEntries();
  const Lines store = m.StoreInfs();
  m.step.RemoveOldVersionDisplayName = u"Broken";
  m.step.removeOldDrvStoreInf = u"tuner.inf";
  EXPECT_TRUE(m.Run(true, 1));
  EXPECT_EQ(m.Commands(), Lines{});
  // Every matching entry still posts its pair, although nothing runs.
  EXPECT_EQ(m.posted,
            (Lines{"INSTALL Step 1", "UNINSTALL Broken Three 1", "UNINSTALL Broken Three 2", "UNINSTALL Broken One 1",
                   "UNINSTALL Broken One 2", "UNINSTALL Broken Two 1", "UNINSTALL Broken Two 2", "INSTALL Step 2"}));
  Lines expected;
  // Only BrokenDPInst is expected to be gone.
  for (const auto& entry : entries)
    if (entry != "BrokenDPInst") expected.push_back(entry);
  ASSERT_EQ(expected.size(), entries.size() - 1);
  EXPECT_EQ(Joined(AllEntries()), Joined(expected));
  // tuner.inf's store copy stays, since no kept copy is left to remove it.
  EXPECT_EQ(m.StoreInfs(), store);
}

TEST_P(RemoveOldVersionStep, TheInstallOperationDoesTheSame) {
  m.step.InstallDisplayName = u"Vornel Sample Tools";
  const Lines before = AllEntries();
  ASSERT_THAT(before, ::testing::Contains("SampleTools"));
  // The fixture owns the InstallRegData, so it outlives the item that gets only its raw pointer.
  m.snapshot = std::make_unique<InstallRegData>(m.osCode);
  auto item = findStepKind(kStepRemoveOldVersion)->create(&m.step, nullptr, &m.config, m.snapshot.get(), false, 1);
  // doInstall does the same work as the removal step: exactly the entry matching
  // InstallDisplayName goes.
  EXPECT_TRUE(item->doInstall(&m.step));
  const Lines after = AllEntries();
  EXPECT_THAT(after, ::testing::Not(::testing::Contains("SampleTools")));
  EXPECT_EQ(after.size(), before.size() - 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, RemoveOldVersionStep, ::testing::Values(kWin7_32, kWin7_64));

}  // namespace
