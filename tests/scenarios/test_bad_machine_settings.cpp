// machine.ini values that a program cannot use, met by the real programs: the program and the
// stand-ins it starts say each value once, with what they take instead, the install and the
// uninstall still leave the machine as they found it, and nothing is written outside the machine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>

#include "tests/support/HostRun.h"
#include "tests/support/MediumMachine.h"

namespace fs = std::filesystem;
using testsupport::MediumMachine;

namespace {

struct BadValue {
  const char* section;
  const char* key;
  const char* value;
  const char* said;       // what follows "machine.ini [section] key=value "
  bool installs = true;   // the install runs (the token's privilege is there)
  bool standIns = false;  // the stand-ins say it too
  bool cleans = true;     // the uninstall removes what the install put there
};

const BadValue kValues[] = {
    {"Folders", "Windows", "garbage", "is no full path from a drive letter; the folder counts as missing", true, true},
    {"Folders", "ProgramFiles", "relpf", "is no full path from a drive letter; the folder counts as missing", true,
     true},
    {"Folders", "ProgramFiles", "\\\\server\\share",
     "is no full path from a drive letter; the folder counts as missing", true, true},
    {"Folders", "Windows", "Z:\\tmp\\win",
     "names a folder of the host, outside the machine; the folder counts as missing", true, true},
    {"CodePage", "ANSI", "1200",
     "is no ANSI code page of Windows (874, 932, 936, 949, 950, 1250 to 1258); 1252 is taken"},
    {"CodePage", "ANSI", "99999",
     "is no ANSI code page of Windows (874, 932, 936, 949, 950, 1250 to 1258); 1252 is taken"},
    {"System", "NativeSystemInfo", "0",
     "on a 64-bit machine (NativeArchitecture 9) hides GetNativeSystemInfo, which every 64-bit Windows has; 0 is "
     "taken, so programs see a 32-bit Windows",
     // Kept for trying the program's path without the call, so the program takes the machine for a
     // 32-bit one and does not see the 64-bit entries that the stand-ins write: the line says why.
     true, false, false},
    {"System", "NativeSystemInfo", "-1", "is neither 0 nor 1; 1 is taken"},
    {"System", "NativeSystemInfo", "2", "is neither 0 nor 1; 1 is taken"},
    {"Token", "SeLoadDriverPrivilege", "yes", "is none of enabled, default, disabled and absent; absent is taken",
     false},
    {"Regional", "DateSeparator", "--", "is not one character; / is taken"},
};

void PrintTo(const BadValue& c, std::ostream* os) {
  *os << c.section << " " << c.key << "=" << c.value;
}

// The process's current folder, a new empty one for the object's lifetime: a program that took
// a relative folder would write there.
class EmptyCurrentFolder {
 public:
  EmptyCurrentFolder() {
    std::string tmpl = (fs::temp_directory_path() / "current-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    m_folder = tmpl;
    m_previous = fs::current_path();
    fs::current_path(m_folder);
  }
  ~EmptyCurrentFolder() {
    fs::current_path(m_previous);
    fs::remove_all(m_folder);
  }
  const fs::path& Folder() const { return m_folder; }

 private:
  fs::path m_folder, m_previous;
};

class BadMachineSetting : public ::testing::TestWithParam<BadValue> {
 protected:
  BadMachineSetting() { setenv("WINSIM_CLOCK_SCALE", "50", 1); }
  ~BadMachineSetting() override { unsetenv("WINSIM_CLOCK_SCALE"); }
};

TEST_P(BadMachineSetting, IsSaidOnceAndTheRunsLeaveNothingOutsideTheMachineNorBehind) {
  const BadValue& c = GetParam();
  MediumMachine m;
  m.PlaceVornel(VORNEL_EXE);
  m.PlugTuner();
  const auto entriesBefore = m.UninstallEntries();
  ASSERT_TRUE(m.Machine()->SetSetting(c.section, c.key, c.value));
  EmptyCurrentFolder current;
  const std::string vornel = (m.Root() / "drive_d" / "Vornel.exe").string();

  const auto install = simtest::RunHost({vornel, "/S", "-F2D:\\RESULT.TXT"});
  const auto uninstall = simtest::RunHost({vornel, "/S0"});

  const std::string line = std::string("machine.ini [") + c.section + "] " + c.key + "=" + c.value + " " + c.said;
  // Said by a run that reads the value (the uninstall writes no date), once.
  const std::string own = "Vornel: " + line + "\n";
  EXPECT_NE(install.err.find(own), std::string::npos) << install.err;
  for (const auto* run : {&install, &uninstall}) {
    EXPECT_EQ(run->status, 0);
    EXPECT_EQ(run->err.find(own), run->err.rfind(own)) << "said once: " << run->err;
  }
  if (c.standIns) {
    EXPECT_NE(install.err.find("DPInst: " + line + "\n"), std::string::npos) << install.err;
  }
  const auto debug = m.DebugLines();
  EXPECT_NE(std::find(debug.begin(), debug.end(), line), debug.end());

  std::string response;
  const bool responded = win::ReadHostFile(m.Host("D:\\RESULT.TXT"), response);
  EXPECT_EQ(responded, c.installs);
  if (responded) EXPECT_EQ(response.rfind("[ResponseResult]\r\nResultCode=", 0), 0u) << response;
  if (responded) {
    EXPECT_TRUE(std::regex_search(response, std::regex(R"(\r\nDateTime=\d\d/\d\d/\d\d \d\d:\d\d:\d\d\r\n$)")))
        << response;
  }

  if (c.cleans) {
    EXPECT_EQ(m.UninstallEntries(), entriesBefore);
    EXPECT_EQ(m.DriverStore(), std::set<std::string>{});
  }
  EXPECT_TRUE(fs::is_empty(current.Folder())) << "written outside the machine";
  EXPECT_FALSE(fs::exists("/tmp/win")) << "written outside the machine";
}

INSTANTIATE_TEST_SUITE_P(Values, BadMachineSetting, ::testing::ValuesIn(kValues));

}  // namespace
