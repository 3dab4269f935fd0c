// A stand-in program killed at each of its renames, file removals and folder removals while it
// installs or removes a part of the sample medium: one silent uninstall run of the program
// afterwards leaves no Uninstall entry, driver-store package, program file or temporary file of
// the medium.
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
  // A setup program: its Uninstall entry (display name and version) and its folder below drive C:.
  // Killed before it wrote the entry it leaves what it wrote into the folder, which nothing lists.
  const char* setupEntry = nullptr;
  const char* setupFolder = nullptr;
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
    {"ToolsSetup", false, nullptr, "D:\\tools\\setup.exe /S", "Vornel Sample Tools 3.0.1.0",
     "Program Files (x86)/Sample Tools/"},
    {"ToolsUninstaller", true, "Vornel Sample Tools"},
    {"UtilitiesSetup", false, nullptr, "D:\\utilities\\setup.exe /S", "Vornel Sample Utilities 1.1.0.0",
     "Program Files (x86)/Sample Utilities/"},
    {"UtilitiesUninstaller", true, "Vornel Sample Utilities"},
    {"WusaInstalling", false, nullptr, "wusa.exe \"D:\\hotfix\\Windows-KB2999226.msu\" /quiet /norestart"},
    {"WusaRemoving", true, "Update for Windows (KB2999226)"},
};

void PrintTo(const KillCase& c, std::ostream* os) {
  *os << c.name;
}

// The host command of a command line of the machine: the program's host file and the arguments;
// empty when the program is not there.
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

bool StartsWith(const std::string& text, const char* prefix) {
  return prefix && text.rfind(prefix, 0) == 0;
}

class KilledStandIn : public ::testing::TestWithParam<KillCase> {
 protected:
  // The program's one-second timer and its pauses between steps pass fifty times faster.
  KilledStandIn() { setenv("WINSIM_CLOCK_SCALE", "50", 1); }
  ~KilledStandIn() override { unsetenv("WINSIM_CLOCK_SCALE"); }

  // A machine with the medium, as the case starts from; the stand-in's host command.
  std::vector<std::string> Prepare(MediumMachine& m) const {
    const KillCase& c = GetParam();
    m.PlaceVornel(VORNEL_EXE);
    m.PlugTuner();
    if (c.installed && m.Run(u"D:\\Vornel.exe /S") != 0) ADD_FAILURE() << "the medium did not install";
    const std::string command = c.entry ? m.UninstallCommand(c.entry) : c.command;
    auto argv = HostCommand(m, command);
    if (argv.empty()) ADD_FAILURE() << "no program in " << command;
    return argv;
  }
};

TEST_P(KilledStandIn, LeavesAMachineThatOneSilentUninstallCleans) {
  if (simtest::StracePath().empty()) GTEST_SKIP() << "strace is not installed (scripts/install-deps.sh installs it)";
  const KillCase& c = GetParam();
  std::map<std::string, int> calls;
  {
    MediumMachine m;
    const auto argv = Prepare(m);
    ASSERT_FALSE(argv.empty());
    calls = simtest::CountCalls(argv, simtest::kRenameUnlinkRmdir);
  }
  int killed = 0;
  for (const auto& [call, count] : calls) {
    for (int n = 1; n <= count; ++n) {
      SCOPED_TRACE("killed at " + call + " " + std::to_string(n) + " of " + std::to_string(count));
      MediumMachine m;
      const auto entriesBefore = m.UninstallEntries();
      const auto filesBefore = m.FilesOfC();
      const auto argv = Prepare(m);
      ASSERT_FALSE(argv.empty());
      if (simtest::RunKilledAt(argv, call, n).status != -1) {
        ADD_FAILURE() << "not killed: the program made fewer calls than when they were counted";
        continue;
      }
      ++killed;
      const auto entriesAfterKill = m.UninstallEntries();
      // A setup program killed before its entry was written leaves its folder unlisted.
      const bool unlistedSetup = c.setupEntry && !entriesAfterKill.count(c.setupEntry);
      // An uninstaller killed after its own program went and before its entry did leaves the
      // entry, which no program can remove any more: the one order that keeps nothing unlisted.
      std::string orphan;
      if (c.entry && !m.UninstallCommand(c.entry).empty() &&
          !win::FindProgramOnCommandLine(rtl::FromUtf8(m.UninstallCommand(c.entry)))) {
        for (const auto& e : entriesAfterKill) orphan = StartsWith(e, c.entry) ? e : orphan;
      }

      ASSERT_EQ(m.Run(u"D:\\Vornel.exe /S0"), 0u);

      auto entries = m.UninstallEntries();
      if (!orphan.empty()) {
        EXPECT_EQ(entries.erase(orphan), 1u) << "the entry whose program is gone stays";
      }
      EXPECT_EQ(entries, entriesBefore);
      for (const auto& left : LeftBehind(m, entriesBefore, filesBefore)) {
        const bool accepted =
            (!orphan.empty() && left == "entry " + orphan) || (unlistedSetup && StartsWith(left, c.setupFolder));
        if (!accepted) ADD_FAILURE() << "left behind: " << left;
      }
    }
  }
  EXPECT_GE(killed, 1);
}

INSTANTIATE_TEST_SUITE_P(StandIns, KilledStandIn, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
