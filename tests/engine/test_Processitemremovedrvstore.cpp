/*
 * Tests for the step kind that removes every driver-store copy of a named INF by running the kept
 * DPInst under Program Files with /D /U, on 32-bit and 64-bit Windows 7. The fixture installs two
 * tuner versions from separate folders and the other package, giving three store INFs. SetUp skips
 * the test when store lookups do not fit this machine's OS code. Removals builds the expected
 * command for each store path, and Infs filters the store listing by part of a path. Further cases
 * narrow the removal by device id, quote paths that hold a blank or tab, leave alone any path
 * holding a double quote, and cover a missing kept copy or INF name.
 */
#include <gmock/gmock.h>

#include "tests/support/engine/StepMachine.h"
#include "tools/Execute_2.h"

using steptest::kWin7_32;
using steptest::kWin7_64;
using steptest::Lines;
using steptest::StepMachine;

namespace {

class RemoveDrvStoreStep : public ::testing::TestWithParam<int> {
 protected:
  RemoveDrvStoreStep() : m(GetParam()) {
    // Two versions of the tuner package (the second for another product id) and another package.
    m.DriverMedium("C:\\setup\\v1", "1.0.0.1");
    // v2 gets its own DPInst and a tuner.inf with another device id and version; the other package
    // comes only from v1's medium.
    m.PlaceProgram("DPInst.exe", "C:\\setup\\v2\\DPInst.exe");
    m.WriteFile("C:\\setup\\v2\\tuner.inf", steptest::DriverInf("USB\\VID_1234&PID_9999", "2.0.0.2"));
    for (const char* folder : {"C:\\setup\\v1\\DPInst.exe", "C:\\setup\\v2\\DPInst.exe"}) {
      executeProgramAndWait(rtl::FromUtf8(folder), u"/sw /f /lm /d /se /el");
    }
    m.step.MsiDPinstExeType = kStepRemoveDrvStore;
    // Given in upper case while the store names are lower case, so the match ignores case.
    m.step.UninstallDrvStoreInf = u"TUNER.INF";
  }
  void SetUp() override {
    // SetUp runs after the constructor, so both installs are done before this check.
    if (!m.StoreLookupsFitThisMachine())
      GTEST_SKIP() << "this process took the OS code of another machine; ctest runs each test alone";
    // ASSERT in SetUp ends the test when the three store copies are not all there.
    ASSERT_EQ(m.StoreInfs().size(), 3u);
  }
  Lines Removals(const Lines& storeInfs) const {
    Lines commands;
    for (const auto& inf : storeInfs) {
      // Plain store paths stay unquoted; only those holding a blank or tab get quotes, as the
      // later tests expect.
      commands.push_back("\"" + m.ProgramFiles() + "\\DIFX\\270581355A767BF1\\DPINST.EXE\" /D /U " + inf);
    }
    return commands;
  }
  Lines Infs(const std::string& part) const {
    Lines infs;
    for (const auto& inf : m.StoreInfs()) {
      if (inf.find(part) != std::string::npos) infs.push_back(inf);
    }
    return infs;
  }
  StepMachine m;
};

TEST_P(RemoveDrvStoreStep, RunsTheKeptCopyForEveryStoreCopyOfTheInf) {
  const Lines tuners = Infs("\\tuner.inf_"), others = Infs("\\other.inf_");
  ASSERT_EQ(tuners.size(), 2u);
  EXPECT_TRUE(m.Run(true, 1));
  Lines commands = m.Commands();
  // Sorting keeps the check independent of the order in which copies are removed.
  std::sort(commands.begin(), commands.end());
  EXPECT_EQ(commands, Removals(tuners));
  EXPECT_EQ(m.posted, (Lines{"INSTALL Step 1", "INSTALL Step 2"}));
  // Only the other package's store copy is left.
  EXPECT_EQ(m.StoreInfs(), others);
  EXPECT_EQ(m.Entries(m.Is64()).size(), 1u);  // the other package's
  EXPECT_EQ(m.config.m_bNeedReboot, 0);
}

TEST_P(RemoveDrvStoreStep, AVidPidNarrowsTheCopiesToThoseOfThatDevice) {
  const Lines tuners = Infs("\\tuner.inf_");
  // Only v2's tuner carries this device id, so exactly one copy qualifies.
  m.step.UninstallDrvStoreVidPid = u"USB\\VID_1234&PID_9999";
  EXPECT_TRUE(m.Run(false));
  ASSERT_EQ(m.Commands().size(), 1u);
  EXPECT_EQ(Infs("\\tuner.inf_").size(), 1u);
  EXPECT_THAT(tuners, ::testing::Contains(Infs("\\tuner.inf_")[0]));
  // Takes the INF path after " /D /U ", whose 7 characters are skipped, and rebuilds the full
  // expected command from it.
  EXPECT_EQ(m.Commands(), Removals({m.Commands()[0].substr(m.Commands()[0].find(" /D /U ") + 7)}));
}

// DPInst gets the command line split by Windows rules: a path with a blank goes in double quotes, so
// that it still names the one INF.
TEST_P(RemoveDrvStoreStep, AStoreCopyWithABlankInItsPathIsRemovedAsOneArgument) {
  const Lines before = m.StoreInfs();
  m.PlaceProgram("DPInst.exe", "C:\\setup\\tv\\DPInst.exe");
  m.WriteFile("C:\\setup\\tv\\My Tuner.inf", steptest::DriverInf("USB\\VID_1234&PID_7777"));
  // A third package, installed here, whose INF name holds a blank.
  executeProgramAndWait(u"C:\\setup\\tv\\DPInst.exe", u"/sw /f /lm /d /se /el");
  const Lines copies = Infs("\\My Tuner.inf");
  ASSERT_EQ(copies.size(), 1u) << ::testing::PrintToString(m.StoreInfs());
  // The lower-case name matches "My Tuner.inf".
  m.step.UninstallDrvStoreInf = u"my tuner.inf";
  EXPECT_TRUE(m.Run(true));
  EXPECT_EQ(m.Commands(),
            Lines{"\"" + m.ProgramFiles() + "\\DIFX\\270581355A767BF1\\DPINST.EXE\" /D /U \"" + copies[0] + "\""});
  EXPECT_EQ(m.StoreInfs(), before);
}

// The command line's split takes a tab as a blank: a path with a tab goes in double quotes too.
TEST_P(RemoveDrvStoreStep, AStoreCopyWithATabInItsPathIsRemovedAsOneArgument) {
  const Lines before = m.StoreInfs();
  // Written straight into the store with a tab in the folder name, so no DPInst install is needed.
  const std::string tabbed = m.Store() + "\\tuner.inf_x\ty\\tuner.inf";
  m.WriteFile(tabbed, steptest::DriverInf("USB\\VID_1234&PID_4444"));
  m.step.UninstallDrvStoreVidPid = u"USB\\VID_1234&PID_4444";
  EXPECT_TRUE(m.Run(true));
  EXPECT_EQ(m.Commands(),
            Lines{"\"" + m.ProgramFiles() + "\\DIFX\\270581355A767BF1\\DPINST.EXE\" /D /U \"" + tabbed + "\""});
  EXPECT_EQ(m.StoreInfs(), before);
}

// No Windows path holds a double quote; on the command line it would end the quoting and hand
// DPInst other arguments. Such a copy is left alone; the others go.
TEST_P(RemoveDrvStoreStep, AStoreCopyWhosePathHoldsAQuoteIsNeverPassedToDPInst) {
  const Lines tuners = Infs("\\tuner.inf_");
  // A folder name holding two double quotes, written into the store as a third tuner copy.
  const std::string quoted = m.Store() + "\\tuner.inf_x\" \"y\\tuner.inf";
  m.WriteFile(quoted, steptest::DriverInf("USB\\VID_1234&PID_5678"));
  ASSERT_EQ(Infs("\\tuner.inf_").size(), 3u);
  EXPECT_TRUE(m.Run(true));
  Lines commands = m.Commands();
  std::sort(commands.begin(), commands.end());
  EXPECT_EQ(commands, Removals(tuners));
  // The copy with the quotes is the only tuner copy left.
  EXPECT_EQ(Infs("\\tuner.inf_"), Lines{quoted});
}

TEST_P(RemoveDrvStoreStep, WithoutAKeptCopyNothingRunsAndTheStoreStays) {
  // Deleting the kept copy makes Run fail, though both step messages are still posted.
  ASSERT_TRUE(win::DeleteFileW(rtl::FromUtf8(m.KeptCopy())));
  const Lines before = m.StoreInfs();
  EXPECT_FALSE(m.Run(true));
  EXPECT_EQ(m.Commands(), Lines{});
  EXPECT_EQ(m.posted, (Lines{"INSTALL Step 1", "INSTALL Step 2"}));
  EXPECT_EQ(m.StoreInfs(), before);
  // All three entries remain.
  EXPECT_EQ(m.Entries(m.Is64()).size(), 3u);
}

TEST_P(RemoveDrvStoreStep, AnEmptyOrUnknownInfNameRunsNothing) {
  // An empty name and a name with no store copy both count as success with nothing run.
  for (const char16_t* name : {u"", u"unknown.inf"}) {
    m.step.UninstallDrvStoreInf = name;
    EXPECT_TRUE(m.Run(true));
    EXPECT_EQ(m.Commands(), Lines{});
    EXPECT_EQ(m.StoreInfs().size(), 3u);
  }
}

TEST_P(RemoveDrvStoreStep, TheInstallOperationDoesNothing) {
  // The item is built directly so doInstall can be called alone; for this kind it returns false
  // and leaves the store as it was.
  auto item = findStepKind(kStepRemoveDrvStore)->create(&m.step, nullptr, &m.config, nullptr, true, 1);
  EXPECT_FALSE(item->doInstall(&m.step));
  EXPECT_EQ(m.StoreInfs().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Windows, RemoveDrvStoreStep, ::testing::Values(kWin7_32, kWin7_64));

}  // namespace
