// The program on a machine with no screen: every question it asks is answered by the machine's
// person (machine.ini [Person], else the question's cancel or No answer) and recorded in
// journal/dialogs.log, every run that asks one ends by itself, and a main window left waiting for
// a person says so on stderr.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/win/Files.h"
#include "platform/win/Machine.h"
#include "tests/support/HostRun.h"
#include "tests/support/MediumMachine.h"

extern char** environ;

namespace {

using testsupport::MediumMachine;
using namespace std::chrono_literals;

// The tools at a newer version than the one installed, asking the up-grade question (also in a
// silent run); without the person's consent the utilities run in their place.
constexpr const char* kToolsUpGrade =
    "[InstallData]\r\nbOutputDebugString=1\r\nMaxStepCount=2\r\n"
    "[OsWin7_64_Inst_0]\r\nMsiDPinstExeType=3\r\nSetupApName=\"Tools\"\r\nSetupExeName=\"tools\\setup.exe\"\r\n"
    "SetupParamSilent=\"/S\"\r\nInstallDisplayName=\"Vornel Sample Tools\"\r\nInstallVersion=\"3.0.2.0\"\r\n"
    "ShowUpgradMsg=1\r\nUpgradelFalse_NextRunItem=\"Utilities\"\r\nm_nextSetupItem=\"\"\r\n"
    "[OsWin7_64_Inst_1]\r\nMsiDPinstExeType=300\r\nSetupApName=\"Utilities\"\r\n"
    "m_cmdLineExe=\"$(SETUP_EXE_PATH)utilities\\setup.exe\"\r\nm_cmdLineParam_Silent=\"/S\"\r\n";

class NoScreen : public ::testing::Test {
 protected:
  NoScreen() {
    // The program's one-second timer and its pauses between steps pass fifty times faster.
    setenv("WINSIM_CLOCK_SCALE", "50", 1);
    if (const char* display = std::getenv("DISPLAY")) m_display = display;
    unsetenv("DISPLAY");
    machine.PlaceVornel(VORNEL_EXE);
  }
  ~NoScreen() override {
    unsetenv("WINSIM_CLOCK_SCALE");
    if (m_display) setenv("DISPLAY", m_display->c_str(), 1);
  }
  // Sets [Person] key=value; a null value sets nothing.
  void SetPerson(const char* key, const char* value) const {
    if (value) machine.Machine()->SetSetting("Person", key, value);
  }

  MediumMachine machine;

 private:
  std::optional<std::string> m_display;
};

// A configuration that hides the window, and a command line argument that no rule knows: the
// window is shown after all, the person closes it, and the configuration, which differs from the
// file's, is written back at the exit. The file is read-only: the save's error is answered by the
// person, and the file stays as it was.
TEST_F(NoScreen, TheExitSavesErrorIsAnsweredByThePerson) {
  const std::string configuration = "[InstallData]\r\nMainFormVisible=0\r\n";
  machine.WriteConfiguration(configuration);
  ASSERT_TRUE(win::SetFileAttributesW(u"D:\\Vornel.vnx", win::FILE_ATTRIBUTE_READONLY));
  SetPerson("CloseMainWindow", "1");

  EXPECT_EQ(machine.Run(u"D:\\Vornel.exe X"), 0u);

  EXPECT_EQ(machine.JournalLines("dialogs"),
            std::vector<std::string>{
                "Vornel: Cannot create file \"D:\\Vornel.vnx\". Access is denied. -> OK ([Person] MessageBox)"});
  std::string bytes;
  ASSERT_TRUE(win::ReadWholeFile(u"D:\\Vornel.vnx", bytes));
  EXPECT_EQ(bytes, configuration);
}

// What a program run from the host wrote on stderr, and whether it ended by itself.
struct Watched {
  bool ended = false;
  int exitCode = -1;
  std::string err;
};

// Starts D:\Vornel.exe of the machine with DISPLAY as given (null: unset) and the switch given
// (null: none), and reads its stderr until it ends or `waitFor` shows there, for at most `bound`;
// a program still running then is ended.
Watched WatchStderr(const MediumMachine& machine, const char* display, const std::string& waitFor,
                    std::chrono::milliseconds bound, const char* option = nullptr) {
  Watched watched;
  int err[2];
  if (pipe(err) != 0) return watched;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
  if (display) env.push_back(std::string("DISPLAY=") + display);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string program = (machine.Root() / "drive_d" / "Vornel.exe").string();
  std::string argv0 = "D:\\Vornel.exe";
  std::string argv1 = option ? option : "";
  char* argv[] = {argv0.data(), option ? argv1.data() : nullptr, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(err[1]);
  if (rc != 0) {
    close(err[0]);
    return watched;
  }
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || (!waitFor.empty() && watched.err.find(waitFor) != std::string::npos)) break;
    pollfd fd{err[0], POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(err[0], buffer, sizeof buffer);
    if (n <= 0) {
      watched.ended = true;
      break;
    }
    watched.err.append(buffer, static_cast<size_t>(n));
  }
  close(err[0]);
  if (!watched.ended) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) watched.exitCode = WEXITSTATUS(status);
  return watched;
}

struct UpGradeCase {
  const char* name;
  const char* setting;  // [Person] UpGradeQuestion; null for none
  const char* answer;   // after "->"
  const char* runs;     // the setup that runs after the question
  std::string said;     // on stderr after "Vornel: ", and in the debug output; "" for nothing
};

class SilentUpGradeQuestion : public NoScreen, public ::testing::WithParamInterface<UpGradeCase> {};

TEST_P(SilentUpGradeQuestion, IsAnsweredByThePersonAndTheRunEndsByItself) {
  const UpGradeCase& c = GetParam();
  machine.WriteConfiguration(kToolsUpGrade);
  ASSERT_EQ(machine.Run(u"D:\\tools\\setup.exe /S"), 0u);  // version 3.0.1.0
  SetPerson("UpGradeQuestion", c.setting);

  // Ended by itself within the bound (a run left waiting is ended, and fails here).
  const Watched watched = WatchStderr(machine, nullptr, "", 60s, "/S");
  EXPECT_TRUE(watched.ended);
  EXPECT_EQ(watched.exitCode, 0);
  EXPECT_EQ(watched.err, c.said.empty() ? "" : "Vornel: " + c.said + "\n");
  std::vector<std::string> saidInDebugOutput;
  for (const std::string& line : machine.DebugLines())
    if (line.rfind("machine.ini [Person]", 0) == 0) saidInDebugOutput.push_back(line);
  EXPECT_EQ(saidInDebugOutput, c.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said});

  EXPECT_EQ(machine.JournalLines("dialogs"),
            std::vector<std::string>{"Confirm UpGrade: Current Version Infomation : Vornel Sample Tools 3.0.1.0 "
                                     "Install Version Infomation : Vornel Sample Tools 3.0.2.0 Do You want to up "
                                     "grade? -> " +
                                     std::string(c.answer)});
  const auto started = machine.StartedPrograms();
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1].rfind(std::string("\"D:\\") + c.runs + "\\setup.exe\"", 0), 0u) << started[1];
}

// A value that names no button: machine.ini [Person] UpGradeQuestion=... "names no button; ...".
std::string NamesNoButton(const std::string& value) {
  return "machine.ini [Person] UpGradeQuestion=" + value +
         " names no button; it may name OK or Cancel; Cancel is taken";
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SilentUpGradeQuestion,
    ::testing::Values(UpGradeCase{"None", nullptr, "Cancel ([Person] UpGradeQuestion)", "utilities", ""},
                      UpGradeCase{"Ok", "OK", "OK ([Person] UpGradeQuestion)", "tools", ""},
                      UpGradeCase{"OkInOtherCase", "ok", "OK ([Person] UpGradeQuestion)", "tools", ""},
                      UpGradeCase{"OkWithItsAccessKey", "&OK", "OK ([Person] UpGradeQuestion)", "tools", ""},
                      UpGradeCase{"Cancel", "Cancel", "Cancel ([Person] UpGradeQuestion)", "utilities", ""},
                      UpGradeCase{"NoSuchButton", "Yes",
                                  "Cancel (default: [Person] UpGradeQuestion=Yes names no button)", "utilities",
                                  NamesNoButton("Yes")},
                      UpGradeCase{"One", "1", "Cancel (default: [Person] UpGradeQuestion=1 names no button)",
                                  "utilities", NamesNoButton("1")},
                      UpGradeCase{"Empty", "", "Cancel (default: [Person] UpGradeQuestion= names no button)",
                                  "utilities", NamesNoButton("")}),
    [](const auto& info) { return info.param.name; });

struct RestartCase {
  const char* name;
  const char* setting;  // [Person] RestartQuestion; null for none
  const char* answer;
  bool restarted;
};

class HiddenRunsRestartQuestion : public NoScreen, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(HiddenRunsRestartQuestion, IsAnsweredByThePersonAndTheProgramEnds) {
  const RestartCase& c = GetParam();
  machine.WriteConfiguration(testsupport::DriverThatNeedsARestart(/*hiddenWindow=*/true));
  machine.Machine()->SetSetting("Token", "SeShutdownPrivilege", "enabled");
  SetPerson("RestartQuestion", c.setting);

  EXPECT_EQ(machine.Run(u"D:\\Vornel.exe"), 0u);

  EXPECT_EQ(machine.JournalLines("dialogs"),
            std::vector<std::string>{"Message: A reboot is requied to complete the install. Do you want to restart "
                                     "PC now? -> " +
                                     std::string(c.answer) + " ([Person] RestartQuestion)"});
  EXPECT_EQ(!machine.Journal("restart").empty(), c.restarted);
  EXPECT_EQ(machine.StartedPrograms().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Settings, HiddenRunsRestartQuestion,
                         ::testing::Values(RestartCase{"None", nullptr, "No", false},
                                           RestartCase{"Ok", "OK", "OK", true}, RestartCase{"No", "no", "No", false}),
                         [](const auto& info) { return info.param.name; });

constexpr const char* kWaits =
    "Vornel: no screen to show the window \"Vornel Sample Setup\" on: it waits for a person to close it; end it "
    "with Ctrl+C, or let machine.ini's [Person] CloseMainWindow=1 close it\n";

struct WaitingCase {
  const char* name;
  const char* display;
  const char* closeMainWindow;  // [Person] CloseMainWindow; null for none
  bool closed;
  std::string said;  // all that stderr holds
};

class MainWindowWithNoScreen : public NoScreen, public ::testing::WithParamInterface<WaitingCase> {};

TEST_P(MainWindowWithNoScreen, SaysOnStderrThatItWaitsUnlessThePersonClosesIt) {
  const WaitingCase& c = GetParam();
  SetPerson("CloseMainWindow", c.closeMainWindow);
  // Waited for until it ends or says that it waits (bounded); a waiting program is ended then.
  const Watched watched = WatchStderr(machine, c.display, c.closed ? "" : kWaits, 60s);
  EXPECT_EQ(watched.ended, c.closed);
  EXPECT_EQ(watched.err, c.said);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, MainWindowWithNoScreen,
    ::testing::Values(WaitingCase{"DisplayUnset", nullptr, nullptr, false, kWaits},
                      WaitingCase{
                          "DisplayThatDoesNotOpen", ":987", nullptr, false,
                          "Vornel: cannot open display \":987\"; running without a screen\n" + std::string(kWaits)},
                      WaitingCase{"PersonClosesIt", nullptr, "1", true, ""},
                      WaitingCase{"PersonLeavesIt", nullptr, "0", false, kWaits},
                      WaitingCase{"SettingNeither0Nor1", nullptr, "yes", false,
                                  "Vornel: machine.ini [Person] CloseMainWindow=yes is neither 0 nor 1; 0 is taken\n" +
                                      std::string(kWaits)}),
    [](const auto& info) { return info.param.name; });

// winsim init writes every key of the person, commented out: a new machine behaves as one
// without them, and a user finds them where they are set.
TEST(PersonSection, WinsimInitWritesEveryKeyCommentedOut) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("person-init-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  const simtest::HostResult made =
      simtest::RunHost({std::string(SIM_PROGRAMS_DIR) + "/winsim", "init", folder.string()});
  ASSERT_EQ(made.status, 0) << made.err;
  std::string text;
  ASSERT_TRUE(win::ReadHostFile(folder / "machine.ini", text));
  std::filesystem::remove_all(folder);
  EXPECT_NE(text.find("\n[Person]\n"), std::string::npos);
  const win::MachineIni ini = win::MachineIni::Parse(text);
  for (const char* key :
       {"UpGradeQuestion", "DownGradeQuestion", "RestartQuestion", "MessageBox", "CloseMainWindow", "Cancel"}) {
    EXPECT_NE(text.find(std::string("\n;") + key + "="), std::string::npos) << key;
    EXPECT_FALSE(ini.Get("Person", key)) << key;
  }
  // The rest of the machine's settings are still read.
  EXPECT_EQ(ini.Get("Token", "SeLoadDriverPrivilege", ""), "enabled");
}

}  // namespace
