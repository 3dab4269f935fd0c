// Soak: the program installs and uninstalls the sample medium silently, round after round, on one
// machine. After the last uninstall the machine is as it was made (registry, driver store,
// Uninstall entries, files), and nothing grows from round to round: temporary files, the
// journal's lines per round, this process's open descriptors and memory. And the machine's
// programs run from this one process as the program runs them, round after round, keep nothing.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/win/DebugOutput.h"
#include "platform/win/ToolHelp.h"
#include "tests/support/MediumMachine.h"
#include "tools/Execute_2.h"

// The sanitizers' allocator, which replaces malloc's, tells its own count (the compiler ships no
// header for it).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

namespace fs = std::filesystem;
using testsupport::MediumMachine;

int Rounds() {
  const char* text = std::getenv("VORNEL_SOAK_ROUNDS");
  const int rounds = text ? std::atoi(text) : 200;
  return rounds > 1 ? rounds : 2;
}

// Every file below a folder with a hash of its content.
std::map<std::string, size_t> Files(const fs::path& folder) {
  std::map<std::string, size_t> files;
  std::error_code ec;
  if (!fs::exists(folder, ec)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::string bytes;
    win::ReadHostFile(entry.path(), bytes);
    files[fs::relative(entry.path(), folder).string()] = std::hash<std::string>()(bytes);
  }
  return files;
}

// Counts the lines added to the journal's files since the last count. Each file is read on from
// where the last count stopped, a block at a time: the journal grows by every run, and reading it
// whole each round would grow this process's memory with it.
class JournalLineCounter {
 public:
  explicit JournalLineCounter(fs::path folder) : m_folder(std::move(folder)) {}

  size_t NewLines() {
    size_t lines = 0;
    for (const auto& entry : fs::directory_iterator(m_folder)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      auto& offset = m_counted[entry.path().filename().string()];
      in.seekg(static_cast<std::streamoff>(offset));
      char block[64 * 1024];
      while (in.read(block, sizeof block), in.gcount() > 0) {
        lines += static_cast<size_t>(std::count(block, block + in.gcount(), '\n'));
        offset += static_cast<size_t>(in.gcount());
      }
    }
    return lines;
  }

 private:
  fs::path m_folder;
  std::map<std::string, size_t> m_counted;  // bytes counted of each file
};

size_t OpenDescriptors() {
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Resident memory of this process in kB.
long ResidentKb() {
  std::string status;
  win::ReadHostFile("/proc/self/status", status);
  const auto at = status.find("VmRSS:");
  return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 6);
}

// Bytes of this process's heap in use: what a leak grows, whether or not anything still points
// to it, and what the memory's settling (freed blocks kept by the allocator) does not change.
size_t LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// The live heap after the warm-up and at the end: it may move by a few blocks, but not by a
// kilobyte per run, so that a leak of a few kilobytes per run fails in a few rounds.
void ExpectNoHeapGrowthPerRun(size_t heapAfterWarmUp, size_t runsAfterWarmUp) {
  const size_t heapAtEnd = LiveHeapBytes();
  const size_t heapGrowth = heapAtEnd > heapAfterWarmUp ? heapAtEnd - heapAfterWarmUp : 0;
  EXPECT_LT(heapGrowth, 16 * 1024 + 1024 * runsAfterWarmUp)
      << "bytes of live heap gained over " << runsAfterWarmUp << " runs, from " << heapAfterWarmUp;
}

// The processes of the machine, from a snapshot, as the program looks for the ones to end.
size_t MachineProcesses() {
  win::HANDLE snapshot = win::CreateToolhelp32Snapshot(win::TH32CS_SNAPPROCESS, 0);
  if (snapshot == win::INVALID_HANDLE_VALUE) return 0;
  size_t count = 0;
  win::PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (bool more = win::Process32First(snapshot, &entry); more; more = win::Process32Next(snapshot, &entry)) ++count;
  win::CloseHandle(snapshot);
  return count;
}

// Temporary files of the machine's programs and of the host's temporary folder.
size_t TemporaryFiles(const fs::path& root) {
  size_t count = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file() && (name.find(".tmp") != std::string::npos || name.rfind("~", 0) == 0)) ++count;
  }
  return count;
}

// The program's one-second timer and its pauses between steps pass fifty times faster.
struct FastClock {
  FastClock() { setenv("WINSIM_CLOCK_SCALE", "50", 1); }
  ~FastClock() { unsetenv("WINSIM_CLOCK_SCALE"); }
};

TEST(Soak, InstallAndUninstallRoundsLeaveTheMachineAsItWasAndGrowNothing) {
  const FastClock clock;
  MediumMachine machine;
  machine.PlaceVornel(VORNEL_EXE);
  machine.PlugTuner();
  const fs::path root = machine.Root();
  const auto registryFresh = Files(root / "registry");
  const auto filesOfCFresh = Files(root / "drive_c");
  const auto entriesFresh = machine.UninstallEntries();
  const auto storeFresh = machine.DriverStore();

  const int rounds = Rounds();
  // The live heap is compared from the end of a few warm-up rounds (first loads, caches filled)
  // to the end of the last one.
  const int warmUpRounds = std::min(rounds / 2, 5);
  size_t firstRoundLines = 0, lastRoundLines = 0, descriptorsAfterFirst = 0, temporaryAfterFirst = 0;
  size_t heapAfterWarmUp = 0;
  long memoryAfterFirst = 0;
  std::map<std::string, size_t> filesOfCAfterFirst;
  JournalLineCounter journal(root / "journal");
  journal.NewLines();
  for (int round = 1; round <= rounds; ++round) {
    ASSERT_EQ(machine.Run(u"D:\\Vornel.exe /S"), 0u) << "install, round " << round;
    ASSERT_EQ(machine.Run(u"D:\\Vornel.exe /S0"), 0u) << "uninstall, round " << round;
    const size_t lines = journal.NewLines();
    if (round == 1) {
      firstRoundLines = lines;
      descriptorsAfterFirst = OpenDescriptors();
      temporaryAfterFirst = TemporaryFiles(root);
      memoryAfterFirst = ResidentKb();
      filesOfCAfterFirst = Files(root / "drive_c");
    }
    lastRoundLines = lines;
    if (round == warmUpRounds) heapAfterWarmUp = LiveHeapBytes();
  }
  EXPECT_EQ(lastRoundLines, firstRoundLines) << "journal lines per round";
  EXPECT_EQ(TemporaryFiles(root), temporaryAfterFirst);
  EXPECT_EQ(OpenDescriptors(), descriptorsAfterFirst);
  // Memory may settle a little, but not grow with the rounds.
  EXPECT_LT(ResidentKb(), memoryAfterFirst + 4096) << "kB after the first round: " << memoryAfterFirst;
  // Running a program keeps nothing in this process.
  ExpectNoHeapGrowthPerRun(heapAfterWarmUp, 2 * static_cast<size_t>(rounds - warmUpRounds));

  EXPECT_EQ(machine.UninstallEntries(), entriesFresh);
  EXPECT_EQ(machine.DriverStore(), storeFresh);
  const auto registryAfter = Files(root / "registry");
  for (const auto& [name, hash] : registryFresh) {
    EXPECT_TRUE(registryAfter.count(name) && registryAfter.at(name) == hash) << "hive changed or gone: " << name;
  }
  for (const auto& [name, hash] : registryAfter) EXPECT_TRUE(registryFresh.count(name)) << "new hive " << name;
  // The files of C: are those of the fresh machine, and DPInst's kept copy of itself, which it
  // leaves as DPInst does; the last round left the same files as the first.
  const auto filesOfCAfter = Files(root / "drive_c");
  EXPECT_EQ(filesOfCAfter, filesOfCAfterFirst);
  for (const auto& [name, hash] : filesOfCAfter) {
    const bool keptCopy = name.find("/DIFX/") != std::string::npos && name.ends_with("/DPInst.exe");
    EXPECT_TRUE(keptCopy || (filesOfCFresh.count(name) && filesOfCFresh.at(name) == hash))
        << "new or changed: C:\\" << name;
  }
  for (const auto& [name, hash] : filesOfCFresh) EXPECT_TRUE(filesOfCAfter.count(name)) << "gone: C:\\" << name;
}

// The program's own way of running the machine's programs, round after round in one process:
// the product's package goes in and out as the package step runs it (waiting while this thread's
// messages are served), and between the runs the Uninstall entries are read, the machine's
// processes listed and a debug line written. None of it keeps anything per run.
TEST(Soak, ProgramRunsFromOneProcessKeepNothingPerRun) {
  MediumMachine machine;
  const auto entriesFresh = machine.UninstallEntries();
  const int rounds = Rounds();
  const int warmUpRounds = std::min(rounds / 2, 5);
  size_t heapAfterWarmUp = 0;
  for (int round = 1; round <= rounds; ++round) {
    ASSERT_EQ(executeProgramAndWait(u"msiExec.exe", u"/i \"D:\\product\\VornelSample.msi\" /quiet"), 0)
        << "install, round " << round;
    ASSERT_EQ(machine.UninstallEntries().size(), entriesFresh.size() + 1) << "round " << round;
    ASSERT_EQ(executeAndWait(u"msiexec.exe /x {6E1C7A4B-2D3F-4A5B-9C8D-0123456789AB} /quiet"), 0)
        << "uninstall, round " << round;
    ASSERT_EQ(machine.UninstallEntries(), entriesFresh) << "round " << round;
    ASSERT_GE(MachineProcesses(), 1u);
    win::OutputDebugStringW(u"round ended");
    if (round == warmUpRounds) heapAfterWarmUp = LiveHeapBytes();
  }
  ExpectNoHeapGrowthPerRun(heapAfterWarmUp, 2 * static_cast<size_t>(rounds - warmUpRounds));
}

}  // namespace
