// A stand-in program killed at each of its renames while it installs or removes a part of the
// sample medium: one silent uninstall run of the program afterwards leaves no Uninstall entry,
// driver-store package or temporary file of the medium.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win/ProcessRunner.h"
#include "tests/support/HostRun.h"
#include "tests/support/MediumMachine.h"

namespace fs = std::filesystem;
using testsupport::LeftBehind;
using testsupport::MediumMachine;

namespace {

struct KillCase {
  const char* name;
  bool installed;     // the medium is installed first, by a silent run of the program
  const char* entry;  // the display name of the Uninstall entry whose own command runs, else nullptr
  const char* command = "";
};

const KillCase kCases[] = {
    {"DPInstRemovingTheTuner", true, "Windows Driver Package - Sample Maker (tuner)"},
    {"DPInstRemovingTheEncoder", true, "Windows Driver Package - Sample Maker (encoder)"},
    {"DPInstInstallingTheEncoder", false, nullptr, "D:\\encoder\\DPInst.exe /sw /f /lm"},
    {"DPInstInstallingTheEncoderAgain", true, nullptr, "D:\\encoder\\DPInst.exe /sw /f /lm"},
    {"DPInstInstallingTheTuner", false, nullptr, "D:\\driver\\DPInst.exe /sw /f /lm"},
    {"MsiexecInstalling", false, nullptr, "msiexec.exe /i \"D:\\product\\VornelSample.msi\" /quiet /norestart"},
    {"MsiexecRemoving", true, nullptr, "MsiExec.exe /x{6E1C7A4B-2D3F-4A5B-9C8D-0123456789AB} /quiet"},
    {"MsiexecMaintenancePage", true, "Vornel Sample Product"},
    {"ToolsUninstaller", true, "Vornel Sample Tools"},
    {"UtilitiesUninstaller", true, "Vornel Sample Utilities"},
    {"WusaInstalling", false, nullptr, "wusa.exe \"D:\\hotfix\\Windows-KB2999226.msu\" /quiet /norestart"},
    {"WusaRemoving", true, "Update for Windows (KB2999226)"},
};

void PrintTo(const KillCase& c, std::ostream* os) {
  *os << c.name;
}

// The host command of a command line of the machine: the program's host file and the arguments.
std::vector<std::string> HostCommand(const MediumMachine& m, const std::string& commandLine) {
  const String line = rtl::FromUtf8(commandLine);
  auto program = win::FindProgramOnCommandLine(line);
  if (!program) return {};
  std::vector<std::string> argv = {m.Host(rtl::ToUtf8(program->path)).string()};
  for (const auto& a : win::SplitArguments(std::u16string_view(line).substr(program->argumentsStart))) {
    argv.push_back(rtl::ToUtf8(a));
  }
  return argv;
}

class KilledStandIn : public ::testing::TestWithParam<KillCase> {
 protected:
  // The program's one-second timer and its pauses between steps pass fifty times faster.
  KilledStandIn() { setenv("WINSIM_CLOCK_SCALE", "50", 1); }
  ~KilledStandIn() override { unsetenv("WINSIM_CLOCK_SCALE"); }
};

TEST_P(KilledStandIn, LeavesAMachineThatOneSilentUninstallCleans) {
  if (simtest::StracePath().empty()) GTEST_SKIP() << "strace is not installed (scripts/install-deps.sh installs it)";
  const KillCase& c = GetParam();
  int killed = 0;
  for (int n = 1; n < 10; ++n) {
    SCOPED_TRACE("killed at rename " + std::to_string(n));
    MediumMachine m;
    m.PlaceVornel(VORNEL_EXE);
    m.PlugTuner();
    const auto entriesBefore = m.UninstallEntries();
    const auto filesBefore = m.FilesOfC();
    if (c.installed) {
      ASSERT_EQ(m.Run(u"D:\\Vornel.exe /S"), 0u);
    }
    const std::string command = c.entry ? m.UninstallCommand(c.entry) : c.command;
    const auto argv = HostCommand(m, command);
    ASSERT_FALSE(argv.empty()) << command;
    const auto run = simtest::RunKilledAtRename(argv, n);
    if (run.status != -1) break;  // the program makes fewer renames
    ++killed;

    ASSERT_EQ(m.Run(u"D:\\Vornel.exe /S0"), 0u);

    EXPECT_EQ(m.UninstallEntries(), entriesBefore);
    EXPECT_EQ(LeftBehind(m, entriesBefore, filesBefore), std::vector<std::string>{});
  }
  EXPECT_GE(killed, 1);
}

INSTANTIATE_TEST_SUITE_P(StandIns, KilledStandIn, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
