// The program's own runs (a silent install, a silent uninstall, the save of its configuration at
// its exit) and `winsim device`, each killed as one of its threads enters each of its renames,
// unlinks and rmdirs: one silent uninstall run afterwards leaves no Uninstall entry, driver-store
// package, program file or temporary file of the medium.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "platform/win/Files.h"
#include "tests/support/HostRun.h"
#include "tests/support/MediumMachine.h"

namespace fs = std::filesystem;
using testsupport::LeftBehind;
using testsupport::MediumMachine;

namespace {

constexpr const char* kTuner = "USB\\VID_1234&PID_5678";

struct KillCase {
  const char* name;
  bool tunerPlugged;   // before the medium is installed
  bool installed;      // the medium is installed first, by a silent run of the program
  bool savesSettings;  // the configuration hides the window and the person closes the one that a
                       // word on the command line shows, so that the exit save writes it back
  std::vector<std::string> (*command)(const MediumMachine&);
};

std::string Vornel(const MediumMachine& m) {
  return (m.Root() / "drive_d" / "Vornel.exe").string();
}
std::string Winsim() {
  return std::string(SIM_PROGRAMS_DIR) + "/winsim";
}

const KillCase kCases[] = {
    {"SilentInstall", true, false, false,
     [](const MediumMachine& m) {
       return std::vector<std::string>{Vornel(m), "/S", "-F2D:\\RESULT.TXT"};
     }},
    {"SilentUninstall", true, true, false,
     [](const MediumMachine& m) {
       return std::vector<std::string>{Vornel(m), "/S0", "-F2D:\\RESULT.TXT"};
     }},
    {"ConfigurationSave", true, true, true,
     [](const MediumMachine& m) {
       return std::vector<std::string>{Vornel(m), "X"};
     }},
    {"DevicePlug", false, true, false,
     [](const MediumMachine&) {
       return std::vector<std::string>{Winsim(), "device", "plug", kTuner, "--interface", "tuner"};
     }},
    {"DeviceUnplug", true, true, false,
     [](const MediumMachine&) {
       return std::vector<std::string>{Winsim(), "device", "unplug", kTuner};
     }},
};

void PrintTo(const KillCase& c, std::ostream* os) {
  *os << c.name;
}

// The system calls that change the folders of the machine, each counted on its own.
const char* const kCalls[] = {"rename", "renameat", "renameat2", "unlink", "unlinkat", "rmdir"};

class KilledProgram : public ::testing::TestWithParam<KillCase> {
 protected:
  // The program's one-second timer and its pauses between steps pass fifty times faster.
  KilledProgram() { setenv("WINSIM_CLOCK_SCALE", "50", 1); }
  ~KilledProgram() override { unsetenv("WINSIM_CLOCK_SCALE"); }
};

TEST_P(KilledProgram, LeavesAMachineThatOneSilentUninstallCleans) {
  if (simtest::StracePath().empty()) GTEST_SKIP() << "strace is not installed (scripts/install-deps.sh installs it)";
  const KillCase& c = GetParam();
  int killed = 0;
  for (const char* call : kCalls) {
    for (int n = 1; n < 40; ++n) {
      SCOPED_TRACE(std::string("killed at ") + call + " " + std::to_string(n));
      MediumMachine m;
      m.PlaceVornel(VORNEL_EXE);
      if (c.tunerPlugged) m.PlugTuner();
      const auto entriesBefore = m.UninstallEntries();
      const auto filesBefore = m.FilesOfC();
      if (c.installed) ASSERT_EQ(m.Run(u"D:\\Vornel.exe /S"), 0u);
      if (c.savesSettings) {
        std::string configuration;
        ASSERT_TRUE(win::ReadWholeFile(u"D:\\Vornel.vnx", configuration));
        configuration.replace(configuration.find("[InstallData]\r\n") + 15, 0, "MainFormVisible=0\r\n");
        m.WriteConfiguration(configuration);
        m.Machine()->SetSetting("Person", "CloseMainWindow", "1");
      }
      const auto run = simtest::RunKilledAtCall(c.command(m), call, n);
      if (run.status != -1) break;  // the program makes fewer such calls
      ++killed;

      ASSERT_EQ(m.Run(u"D:\\Vornel.exe /S0"), 0u);

      EXPECT_EQ(m.UninstallEntries(), entriesBefore);
      EXPECT_EQ(LeftBehind(m, entriesBefore, filesBefore), std::vector<std::string>{});
    }
  }
  EXPECT_GE(killed, 1);
}

INSTANTIATE_TEST_SUITE_P(Runs, KilledProgram, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
