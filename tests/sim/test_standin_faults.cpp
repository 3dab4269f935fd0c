// Faults that the stand-in programs meet: a kill right before or right after the save of an
// Uninstall entry, the file-size limit reached by their journal, and copies that a kill cut short.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/win/Files.h"
#include "platform/win/Machine.h"
#include "platform/win/ProcessRunner.h"
#include "platform/win/Registry.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/StandInMachine.h"
#include "tools/Execute_2.h"

extern char** environ;

namespace fs = std::filesystem;
using simtest::StandInMachine;

namespace {

std::string SampleBytes(const std::string& name) {
  return testsupport::HostFileBytes(fs::path(SIM_SAMPLES_DIR) / name);
}

// A stand-in with the sample package it installs, and the Windows path of the program.
struct StandIn {
  const char* name;
  void (*prepare)(const StandInMachine&);
  const char* program;
  const char* arguments;
};

const StandIn kStandIns[] = {
    {"Setup",
     [](const StandInMachine& m) {
       m.PlaceProgram("setup.exe", "C:\\setup\\setup.exe");
       m.WriteFile("C:\\setup\\setup.ini", SampleBytes("setup/setup.ini"));
     },
     "C:\\setup\\setup.exe", "/S"},
    {"Msiexec", [](const StandInMachine& m) { m.WriteFile("C:\\setup\\sample.msi", SampleBytes("sample.msi")); },
     "C:\\Windows\\System32\\msiexec.exe", "/i \"C:\\setup\\sample.msi\" /quiet /norestart"},
    {"Wusa", [](const StandInMachine& m) { m.WriteFile("C:\\setup\\sample.msu", SampleBytes("sample.msu")); },
     "C:\\Windows\\System32\\wusa.exe", "\"C:\\setup\\sample.msu\" /quiet /norestart"},
    {"DPInst",
     [](const StandInMachine& m) {
       m.PlaceProgram("DPInst.exe", "C:\\driver\\DPInst.exe");
       m.WriteFile("C:\\driver\\sample.inf", SampleBytes("driver/sample.inf"));
     },
     "C:\\driver\\DPInst.exe", "/sw /f /lm /d /se /el"},
};

void PrintTo(const StandIn& s, std::ostream* os) {
  *os << s.name;
}

int RunStandIn(const StandIn& s) {
  return executeProgramAndWait(rtl::FromUtf8(s.program), rtl::FromUtf8(s.arguments));
}

// The Uninstall keys of both views with everything below them, as text.
std::string UninstallKeys() {
  std::string all;
  for (win::RegView view : {win::RegView::View32, win::RegView::View64}) {
    std::string text;
    win::RegExportText(win::HKEY_LOCAL_MACHINE, win::RegPhysicalPath(win::HKEY_LOCAL_MACHINE, sim::kUninstallKey, view),
                       text);
    all += text;
  }
  return all;
}

// ---- a kill at the Uninstall entry's save ------------------------------------------------

struct KillCase {
  StandIn standIn;
  const char* point;  // the [Failures] key
  bool saved;         // whether the point lies after the save
};

void PrintTo(const KillCase& c, std::ostream* os) {
  *os << c.standIn.name << " " << c.point;
}

class UninstallEntryKill : public ::testing::TestWithParam<KillCase> {};

// Killed right before the save the program has no entry; killed right after it (where a
// second write would follow) it has the whole entry that an undisturbed run writes.
TEST_P(UninstallEntryKill, LeavesTheEntryWholeOrAbsent) {
  const KillCase& c = GetParam();
  std::string whole;
  {
    StandInMachine undisturbed;
    c.standIn.prepare(undisturbed);
    RunStandIn(c.standIn);
    whole = UninstallKeys();
  }
  StandInMachine m;
  c.standIn.prepare(m);
  const std::string before = UninstallKeys();
  ASSERT_NE(before, whole) << "the undisturbed run writes an entry";
  m.Machine()->SetSetting("Failures", c.point, "1");
  RunStandIn(c.standIn);
  EXPECT_EQ(m.Journal().find("exit code"), std::string::npos) << "the program was not killed:\n" << m.Journal();
  EXPECT_EQ(UninstallKeys(), c.saved ? whole : before);
}

std::vector<KillCase> KillCases() {
  std::vector<KillCase> cases;
  for (const auto& s : kStandIns) {
    cases.push_back({s, "KillBeforeUninstallEntry", false});
    cases.push_back({s, "KillAfterUninstallEntry", true});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(StandIns, UninstallEntryKill, ::testing::ValuesIn(KillCases()), [](const auto& info) {
  return std::string(info.param.standIn.name) + "_" + info.param.point;
});

// The registry has room for a part of the entry only (the file-size limit lets the hive grow by
// a little): the program fails (1603) and the entry is not there at all.
class UninstallEntryWithoutRoom : public ::testing::TestWithParam<StandIn> {};

TEST_P(UninstallEntryWithoutRoom, IsNotWrittenAtAll) {
  StandInMachine m;
  GetParam().prepare(m);
  const std::string before = UninstallKeys();
  // Room for the key's line and a value or two; a key saved before its values would fit.
  const rlim_t limit = fs::file_size(m.Root() / "registry" / "HKLM.txt") + 200;
  struct rlimit old = {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit limited = {limit, old.rlim_max};
  setrlimit(RLIMIT_FSIZE, &limited);
  const int code = RunStandIn(GetParam());
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(code, 1603);
  EXPECT_EQ(UninstallKeys(), before);
}

INSTANTIATE_TEST_SUITE_P(StandIns, UninstallEntryWithoutRoom, ::testing::Values(kStandIns[1], kStandIns[2]),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the file-size limit -------------------------------------------------------------------

struct LimitCase {
  StandIn standIn;
  bool byTheRunner;  // else started by the host with SIGXFSZ at its default, as a shell starts it
};

void PrintTo(const LimitCase& c, std::ostream* os) {
  *os << c.standIn.name << (c.byTheRunner ? " by the runner" : " by the host");
}

class FileSizeLimit : public ::testing::TestWithParam<LimitCase> {};

// Starts the program with the file-size limit; its exit status, -1 when a signal ended it.
int RunWithLimit(const StandInMachine& m, const LimitCase& c, rlim_t bytes) {
  struct rlimit old = {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit limited = {bytes, old.rlim_max};
  if (c.byTheRunner) {
    setrlimit(RLIMIT_FSIZE, &limited);
    const int code = RunStandIn(c.standIn);
    setrlimit(RLIMIT_FSIZE, &old);
    return code;
  }
  const std::string host = m.Host(c.standIn.program).string();
  std::vector<std::string> args = {c.standIn.program};
  for (const auto& a : win::SplitArguments(rtl::FromUtf8(c.standIn.arguments))) args.push_back(rtl::ToUtf8(a));
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_DFL);
    setrlimit(RLIMIT_FSIZE, &limited);
    execve(host.c_str(), argv.data(), environ);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a file holds from an offset on.
std::string Tail(const fs::path& file, std::streamoff from) {
  std::ifstream in(file, std::ios::binary);
  in.seekg(from);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The journal has room for part of what the program writes: the program ends as it would
// without the limit (it is not ended by SIGXFSZ), and every line it wrote is whole.
TEST_P(FileSizeLimit, TheProgramEndsNormallyAndItsJournalLinesAreWhole) {
  const LimitCase& c = GetParam();
  int normalCode = 0;
  {
    StandInMachine undisturbed;
    c.standIn.prepare(undisturbed);
    normalCode = RunStandIn(c.standIn);
  }
  StandInMachine m;
  c.standIn.prepare(m);
  // The journal starts with a hole (which takes no room on the disk) as large as the limit lets
  // every other file of the program be, and a few earlier lines.
  constexpr std::streamoff kHole = std::streamoff(512) << 20;
  const fs::path journal = m.Root() / "journal" / "programs.log";
  fs::create_directories(journal.parent_path());
  std::ofstream(journal, std::ios::binary).close();
  fs::resize_file(journal, kHole);
  std::string earlier;
  for (int i = 0; i < 4; ++i) earlier += "earlier.exe[1]: a line of an earlier program\n";
  std::ofstream(journal, std::ios::binary | std::ios::app) << earlier;
  // Room for a line or two beyond the earlier ones.
  const rlim_t limit = kHole + earlier.size() + 90;
  EXPECT_EQ(RunWithLimit(m, c, limit), c.byTheRunner ? normalCode : normalCode & 0xFF);
  EXPECT_LE(fs::file_size(journal), limit);
  const std::string after = Tail(journal, kHole);
  ASSERT_EQ(after.rfind(earlier, 0), 0u);
  EXPECT_GT(after.size(), earlier.size()) << "a line that fits is written";
  std::istringstream lines(after.substr(earlier.size()));
  const std::string name = rtl::ToUtf8(rtl::ExtractFileName(rtl::FromUtf8(c.standIn.program))) + "[";
  for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.rfind(name, 0), 0u) << line;
  EXPECT_EQ(after.back(), '\n');
}

std::vector<LimitCase> LimitCases() {
  std::vector<LimitCase> cases;
  for (const auto& s : kStandIns) {
    cases.push_back({s, true});
    cases.push_back({s, false});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(StandIns, FileSizeLimit, ::testing::ValuesIn(LimitCases()), [](const auto& info) {
  return std::string(info.param.standIn.name) + (info.param.byTheRunner ? "_ByTheRunner" : "_ByTheHost");
});

// A program of the machine that a shell starts with SIGXFSZ at its default action ignores it from
// its start, before it has written anything: here winsim following the debug output.
TEST(ProgramStart, AProgramStartedByAShellIgnoresTheFileSizeSignal) {
  StandInMachine m;
  fs::create_directories(m.Root() / "journal");
  std::ofstream(m.Root() / "journal" / "debug.log", std::ios::binary) << "[1:1] a line\n";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  std::string program = WINSIM_EXE, command = "debug", follow = "-f";
  char* argv[] = {program.data(), command.data(), follow.data(), nullptr};
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    signal(SIGXFSZ, SIG_DFL);
    execve(argv[0], argv, environ);
    _exit(127);
  }
  close(out[1]);
  // Once it has printed the line it runs its own code.
  std::string printed;
  char c = 0;
  while (printed.find('\n') == std::string::npos && read(out[0], &c, 1) == 1) printed += c;
  EXPECT_EQ(printed, "[1:1] a line\n");
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  unsigned long long ignored = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigIgn:", 0) == 0) ignored = std::stoull(line.substr(7), nullptr, 16);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(out[0]);
  EXPECT_NE(ignored & (1ULL << (SIGXFSZ - 1)), 0u);
}

// ---- copies cut short ------------------------------------------------------------------------

// The temporary files of DPInst's copies of itself that a kill cut short are removed by its next
// copy; the kept copy is a program that runs.
TEST(StandInCopies, DPInstRemovesTheTemporariesOfCopiesThatWereKilled) {
  StandInMachine m;
  const StandIn& dpinst = kStandIns[3];
  dpinst.prepare(m);
  const std::string kept = "C:\\Program Files (x86)\\DIFX\\270581355A767BF1\\DPInst.exe";
  const fs::path folder = m.Host(kept).parent_path();
  fs::create_directories(folder);
  const fs::path dead = folder / (win::AtomicTempPrefix(folder / "DPInst.exe") + "k1LLed");
  std::ofstream(dead, std::ios::binary) << std::string(4096, '\x7f');
  ASSERT_EQ(RunStandIn(dpinst), 0x00000100);
  EXPECT_FALSE(fs::exists(dead));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"DPInst.exe"});
  // The copy runs: it removes the package it installed.
  EXPECT_EQ(executeProgramAndWait(rtl::FromUtf8(kept), u"/D /U \"C:\\driver\\sample.inf\""), 0) << m.Journal();
}

}  // namespace
