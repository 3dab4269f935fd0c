// The sample medium on every Windows version the program knows and on one it does not: the
// program runs as a process from drive D:, installs silently, then uninstalls silently; the
// machine is checked after each run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/MediumMachine.h"

namespace {

using testsupport::Added;
using testsupport::MediumMachine;

struct OsCase {
  int osCode;
  bool driverStore;  // XP and later: the driver packages and the removals by the installed-programs list
};

std::string Name(const ::testing::TestParamInfo<OsCase>& info) {
  return "Os" + std::to_string(info.param.osCode);
}

bool AnyStartsWith(const std::set<std::string>& texts, const std::string& prefix) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
}

class DemoMedium : public ::testing::TestWithParam<OsCase> {
 protected:
  DemoMedium() : machine(win::MachineSpec{GetParam().osCode, true, 1252}) {
    // The program's one-second timer and its pauses between steps pass fifty times faster.
    setenv("WINSIM_CLOCK_SCALE", "50", 1);
    machine.PlaceVornel(VORNEL_EXE);
    machine.InstallEarlierVersion();
    machine.PlugTuner();
  }
  ~DemoMedium() override { unsetenv("WINSIM_CLOCK_SCALE"); }

  MediumMachine machine;
};

TEST_P(DemoMedium, InstallsSilentlyAndTheSilentUninstallRemovesWhatTheInstallAdded) {
  const bool full = GetParam().driverStore;
  const auto entriesBefore = machine.UninstallEntries();
  const auto storeBefore = machine.DriverStore();
  const auto filesBefore = machine.FilesOfC();
  ASSERT_TRUE(entriesBefore.count("Vornel Sample Product 1.0.0.0"));

  ASSERT_EQ(machine.Run(u"D:\\Vornel.exe /S -F2D:\\RESULT.TXT"), 0u);

  const auto entriesInstalled = machine.UninstallEntries();
  const auto added = Added(entriesBefore, entriesInstalled);
  for (const char* product : {"Vornel Sample Product 2.0.1.0", "Vornel Sample Tools 3.0.1.0",
                              "Vornel Sample Utilities 1.1.0.0", "Update for Windows (KB2999226)"}) {
    EXPECT_TRUE(added.count(product)) << product;
  }
  EXPECT_EQ(AnyStartsWith(added, "Windows Driver Package - Sample Maker (tuner)"), full);
  EXPECT_EQ(AnyStartsWith(added, "Windows Driver Package - Sample Maker (encoder)"), full);
  // The earlier version is removed first (only where Windows lists the installed programs).
  EXPECT_EQ(entriesInstalled.count("Vornel Sample Product 1.0.0.0"), full ? 0u : 1u);
  const auto storeInstalled = machine.DriverStore();
  if (full) {
    EXPECT_EQ(storeInstalled, (std::set<std::string>{"encoder.inf", "tuner.inf"}));
  } else {
    EXPECT_TRUE(storeInstalled.empty());
  }
  std::string response;
  ASSERT_TRUE(win::ReadHostFile(machine.Host("D:\\RESULT.TXT"), response));
  EXPECT_EQ(response.rfind("[ResponseResult]\r\nResultCode=0\r\nDateTime=", 0), 0u) << response;
  const auto started = machine.StartedPrograms();
  EXPECT_TRUE(std::find(started.begin(), started.end(),
                        "\"msiExec.exe\" /i \"D:\\product\\VornelSample.msi\" /quiet /norestart ") != started.end());

  ASSERT_EQ(machine.Run(u"D:\\Vornel.exe /S0"), 0u);

  const auto entriesAfter = machine.UninstallEntries();
  const auto storeAfter = machine.DriverStore();
  const auto filesAfter = machine.FilesOfC();
  for (const auto& entry : added) EXPECT_FALSE(entriesAfter.count(entry)) << entry;
  for (const auto& inf : Added(storeBefore, storeInstalled)) EXPECT_FALSE(storeAfter.count(inf)) << inf;
  for (const auto& file : Added(filesBefore, filesAfter)) ADD_FAILURE() << "left behind: " << file;
  EXPECT_TRUE(machine.Journal("dialogs").empty());
}

INSTANTIATE_TEST_SUITE_P(Windows, DemoMedium,
                         ::testing::Values(OsCase{4110000, false}, OsCase{5000032, false}, OsCase{5100032, true},
                                           OsCase{5200064, true}, OsCase{6000032, true}, OsCase{6000064, true},
                                           OsCase{6100032, true}, OsCase{6100064, true}, OsCase{6200032, true},
                                           OsCase{6200064, true}, OsCase{6300032, true}, OsCase{6300064, true},
                                           OsCase{100000000, true}),
                         Name);

}  // namespace
