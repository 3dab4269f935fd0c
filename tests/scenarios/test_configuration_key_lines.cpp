// The sample medium whose configuration holds key lines that a line of the key's own section
// could not write back (a key part that begins with a blank or a comment character): the program
// reads the configuration all the same and installs silently to the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/MediumMachine.h"

namespace {

using testsupport::Added;
using testsupport::MediumMachine;

struct KeyLinesCase {
  const char* name;
  const char* lines;  // put before the medium's configuration
};

class ConfigurationKeyLines : public ::testing::TestWithParam<KeyLinesCase> {
 protected:
  ConfigurationKeyLines() : machine(win::MachineSpec{6100064, true, 1252}) {
    // The program's one-second timer and its pauses between steps pass fifty times faster.
    setenv("WINSIM_CLOCK_SCALE", "50", 1);
    machine.PlaceVornel(VORNEL_EXE);
  }
  ~ConfigurationKeyLines() override { unsetenv("WINSIM_CLOCK_SCALE"); }

  static std::string MediumConfiguration() {
    std::ifstream in(std::filesystem::path(DEMO_DIR) / "medium" / "Vornel.vnx", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  MediumMachine machine;
};

TEST_P(ConfigurationKeyLines, TheSilentInstallRunsToTheEnd) {
  const std::string configuration = GetParam().lines + MediumConfiguration();
  machine.WriteConfiguration(configuration);
  const auto entriesBefore = machine.UninstallEntries();

  ASSERT_EQ(machine.Run(u"D:\\Vornel.exe /S -F2D:\\RESULT.TXT"), 0u);

  const auto added = Added(entriesBefore, machine.UninstallEntries());
  for (const char* product : {"Vornel Sample Product 2.0.1.0", "Vornel Sample Tools 3.0.1.0",
                              "Vornel Sample Utilities 1.1.0.0", "Update for Windows (KB2999226)"}) {
    EXPECT_TRUE(added.count(product)) << product;
  }
  std::string response;
  ASSERT_TRUE(win::ReadHostFile(machine.Host("D:\\RESULT.TXT"), response));
  EXPECT_EQ(response.rfind("[ResponseResult]\r\nResultCode=0\r\n", 0), 0u) << response;
  // No question was asked, and the configuration was not rewritten.
  EXPECT_TRUE(machine.Journal("dialogs").empty()) << machine.Journal("dialogs");
  std::string after;
  ASSERT_TRUE(win::ReadHostFile(machine.Host("D:\\Vornel.vnx"), after));
  EXPECT_EQ(after, configuration);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ConfigurationKeyLines,
    ::testing::Values(KeyLinesCase{"Plain", "[InstallData]\r\nMaxStepCount=8\r\n"},
                      KeyLinesCase{"KeyPartWithABlank", "[InstallData]\r\nMaxStepCount=8\r\nA\\ B=1\r\n"},
                      KeyLinesCase{"KeyPartWithACommentCharacter", "[InstallData]\r\nMaxStepCount=8\r\nA\\;B=1\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
