// Configurations of the sizes the program meets, used as the program uses them: the sample
// medium's Vornel.vnx (34 KB), a file of 8 keys and the largest configuration (12 Windows versions
// x 2 step lists x 1000 steps x 40 keys), against SimpleIni on the same file (on the largest, the
// same content as UTF-8).
//
// - In one process: loads of the two small files, the storage's and SimpleIni's alternating, each
//   side's loads timed by the CPU time of the thread; every pair gives a ratio. Each load has its
//   own store made beforehand and freed afterwards, outside the timing.
// - In a fresh process each (15 pairs of runs, 5 of the largest file, whose runs take seconds):
//   one load, and one load followed by one save, by a child program
//   linked with the storage (child_storage_file) and one linked with SimpleIni
//   (child_simpleini_file), taking turns. A load is timed by the CPU time of the child's thread and
//   by the whole process in real time, and its page faults are counted (shown, with no goal); a
//   save in real time (it waits for the disk), against
//   SimpleIni's own save and against SimpleIni's text saved as the storage saves: a temporary file
//   beside the configuration, flushed to the disk, renamed over it.
//
// Every load is checked for the number of keys it found. A row's ratio is the median of its
// pairs' ratios, its spread their lowest and highest.
#include <SimpleIni.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/ChildRuns.h"
#include "bench/LargeConfiguration.h"
#include "bench/SimpleIniCopy.h"
#include "bench/TimesReporter.h"
#include "platform/rtl/Strings.h"
#include "sim/lib/TempMachine.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPairs = 15;           // fresh processes, of the small files
constexpr int kLargestPairs = 5;     // fresh processes, of the largest file (seconds each)
constexpr int kInProcessPairs = 21;  // repetitions in one process

int g_status = 0;

struct Configuration {
  std::string title;       // as the rows name it
  std::string file;        // the storage's file (Windows path)
  fs::path hostFile;       // the same on the host
  fs::path simpleIniFile;  // the file SimpleIni reads (host path)
  long long keys = 0, simpleIniKeys = 0;
};

long long SimpleIniKeyCount(const fs::path& file) {
  CSimpleIniA ini(true, false, false);
  if (ini.LoadFile(file.c_str()) < 0) return -1;
  CSimpleIniA::TNamesDepend sections;
  ini.GetAllSections(sections);
  long long keys = 0;
  for (const auto& section : sections) keys += ini.GetSectionSize(section.pItem);
  return keys;
}

long long StorageKeyCount(const std::string& file) {
  TrsStorage st;
  TrsIniData data;
  bench::Attach(st, data, rtl::FromUtf8(file));
  st.Load();
  return st.GetKeyItemCount();
}

// A file the program reads as it is (8-bit text), SimpleIni the same file.
Configuration AsItIs(const sim::TempMachine& machine, const std::string& title, const std::string& file,
                     const std::string& bytes) {
  machine.WriteFile(file, bytes);
  Configuration c{title, file, machine.Host(file), machine.Host(file)};
  c.keys = StorageKeyCount(file);
  c.simpleIniKeys = SimpleIniKeyCount(c.simpleIniFile);
  return c;
}

// The largest configuration as the storage writes it (UTF-16), and its content as UTF-8 for
// SimpleIni.
Configuration Largest(const sim::TempMachine& machine) {
  const std::string file = "C:\\Vornel\\largest\\Vornel.vnx";
  Configuration c{"largest configuration", file, machine.Host(file), machine.Host("C:\\Vornel\\largest\\utf8.ini")};
  TrsStorage st;
  TrsIniData data;
  bench::Attach(st, data, rtl::FromUtf8(file));
  bench::Fill(st, 1000);
  st.Save();
  st.Load();  // the text exactly as the file has it
  c.keys = st.GetKeyItemCount();
  bench::SaveAsSimpleIni(st, c.simpleIniFile);
  c.simpleIniKeys = SimpleIniKeyCount(c.simpleIniFile);
  return c;
}

std::string Described(const Configuration& c) {
  return c.title + " (" + std::to_string(fs::file_size(c.hostFile) / 1024) + " KB, " + std::to_string(c.keys) +
         " keys)";
}

// The CPU time of the thread (ms) that each of `loads` loads takes, every load into a store of
// its own made beforehand; 0 when a load found another number of keys.
double StorageLoadsMs(const Configuration& c, int loads) {
  std::vector<std::unique_ptr<TrsStorage>> stores(loads);
  std::vector<std::unique_ptr<TrsIniData>> datas(loads);
  for (int i = 0; i < loads; ++i) {
    stores[i] = std::make_unique<TrsStorage>();
    datas[i] = std::make_unique<TrsIniData>();
    bench::Attach(*stores[i], *datas[i], rtl::FromUtf8(c.file));
  }
  const double start = bench::ClockMs(CLOCK_THREAD_CPUTIME_ID);
  for (auto& st : stores) st->Load();
  const double ms = (bench::ClockMs(CLOCK_THREAD_CPUTIME_ID) - start) / loads;
  for (auto& st : stores) {
    if (st->GetKeyItemCount() != c.keys) return 0;
  }
  return ms;
}

double SimpleIniLoadsMs(const Configuration& c, int loads) {
  std::vector<std::unique_ptr<CSimpleIniA>> inis(loads);
  for (auto& ini : inis) ini = std::make_unique<CSimpleIniA>(true, false, false);
  const double start = bench::ClockMs(CLOCK_THREAD_CPUTIME_ID);
  bool loaded = true;
  for (auto& ini : inis) loaded = ini->LoadFile(c.simpleIniFile.c_str()) >= 0 && loaded;
  const double ms = (bench::ClockMs(CLOCK_THREAD_CPUTIME_ID) - start) / loads;
  return loaded ? ms : 0;
}

// Prints a row from the pairs' ratios (none when a run failed).
void Row(TimesReporter& reporter, const std::string& what, const std::string& reference,
         const std::vector<double>& ratios, int expected, double goal) {
  const bool complete = static_cast<int>(ratios.size()) == expected;
  reporter.Print(what, reference, complete ? bench::MedianOf(ratios) : 0, 1, goal,
                 complete ? TimesReporter::SpreadOf(ratios) : TimesReporter::Spread{});
}

void InProcessLoads(TimesReporter& reporter, const Configuration& c, int loads, double goal) {
  StorageLoadsMs(c, loads);  // warm up both
  SimpleIniLoadsMs(c, loads);
  std::vector<double> ratios, ours, theirs;
  for (int pair = 0; pair < kInProcessPairs; ++pair) {
    double a, b;
    if (pair % 2 == 0) {
      a = StorageLoadsMs(c, loads);
      b = SimpleIniLoadsMs(c, loads);
    } else {
      b = SimpleIniLoadsMs(c, loads);
      a = StorageLoadsMs(c, loads);
    }
    if (a <= 0 || b <= 0) break;
    ours.push_back(a);
    theirs.push_back(b);
    ratios.push_back(a / b);
  }
  std::printf("%s, in one process: storage %.4f ms, SimpleIni %.4f ms a load (medians, CPU time of the thread)\n",
              c.title.c_str(), bench::MedianOf(ours), bench::MedianOf(theirs));
  Row(reporter, "load in one process, CPU time: " + Described(c), "SimpleIni load, same file", ratios, kInProcessPairs,
      goal);
}

// Runs the sides of each round in turns (the first side of round r is side r mod n).
std::vector<std::vector<bench::ChildRun>> Rounds(const std::vector<std::vector<std::string>>& sides,
                                                 const fs::path& output, int rounds) {
  std::vector<std::vector<bench::ChildRun>> runs(sides.size());
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < sides.size(); ++i) {
      const size_t side = (round + i) % sides.size();
      bench::ChildRun run = bench::RunChild(sides[side], output, true);
      if (!run.ok) {
        std::fprintf(stderr, "a run failed: %s %s\n", sides[side][0].c_str(), sides[side][1].c_str());
        g_status = 1;
        return runs;
      }
      runs[side].push_back(run);
    }
  }
  return runs;
}

std::vector<double> Ratios(const std::vector<bench::ChildRun>& ours, const std::vector<bench::ChildRun>& theirs,
                           double bench::ChildRun::*field) {
  std::vector<double> ratios;
  for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
    if (theirs[i].*field > 0) ratios.push_back(ours[i].*field / theirs[i].*field);
  }
  return ratios;
}

std::vector<double> Field(const std::vector<bench::ChildRun>& runs, double bench::ChildRun::*field) {
  std::vector<double> values;
  for (const auto& run : runs) values.push_back(run.*field);
  return values;
}

// The goals of a configuration's first load in a fresh process: of the load's CPU time and of the
// whole process (-1: none).
struct FreshGoals {
  double loadCpu = -1, process = -1;
};

void FreshProcesses(TimesReporter& reporter, const sim::TempMachine& machine, const Configuration& c, bool largest,
                    FreshGoals goals) {
  const int pairs = largest ? kLargestPairs : kPairs;
  const fs::path output = machine.Root() / "child-output.txt";
  const std::string keys = std::to_string(c.keys), simpleKeys = std::to_string(c.simpleIniKeys);
  const auto loads = Rounds({{VORNEL_CHILD_STORAGE, "load", c.file, keys},
                             {VORNEL_CHILD_SIMPLEINI, "load", c.simpleIniFile.string(), simpleKeys}},
                            output, pairs);
  const std::string file = Described(c);
  const double faults = bench::MedianOf(Field(loads[0], &bench::ChildRun::faults));
  const double simpleFaults = bench::MedianOf(Field(loads[1], &bench::ChildRun::faults));
  std::printf(
      "%s, fresh process: load %.3f / %.3f ms CPU, %.0f / %.0f page faults, process %.3f / %.3f ms (storage / "
      "SimpleIni, medians)\n",
      c.title.c_str(), bench::MedianOf(Field(loads[0], &bench::ChildRun::cpu)),
      bench::MedianOf(Field(loads[1], &bench::ChildRun::cpu)), faults, simpleFaults,
      bench::MedianOf(Field(loads[0], &bench::ChildRun::process)),
      bench::MedianOf(Field(loads[1], &bench::ChildRun::process)));
  Row(reporter, "first load in a fresh process, CPU time of the load: " + file, "SimpleIni, own process",
      Ratios(loads[0], loads[1], &bench::ChildRun::cpu), pairs, goals.loadCpu);
  // A first touch of a fresh page costs more than most of what a small load computes: the faults
  // of the load are shown beside its time (the medians of both sides in the reference's column).
  char faultCounts[64];
  std::snprintf(faultCounts, sizeof faultCounts, "SimpleIni, own process (%.0f against %.0f)", faults, simpleFaults);
  Row(reporter, "first load in a fresh process, page faults of the load: " + file, faultCounts,
      Ratios(loads[0], loads[1], &bench::ChildRun::faults), pairs, -1);
  Row(reporter, "first load in a fresh process, whole process: " + file, "SimpleIni, own process",
      Ratios(loads[0], loads[1], &bench::ChildRun::process), pairs, goals.process);

  fs::create_directories(machine.Host("C:\\Vornel\\out"));
  const std::string storageOut = "C:\\Vornel\\out\\saved.vnx";
  const std::string simpleOut = machine.Host("C:\\Vornel\\out\\saved.ini").string();
  const auto saves = Rounds({{VORNEL_CHILD_STORAGE, "save", c.file, keys, storageOut},
                             {VORNEL_CHILD_SIMPLEINI, "durable-save", c.simpleIniFile.string(), simpleKeys, simpleOut},
                             {VORNEL_CHILD_SIMPLEINI, "save", c.simpleIniFile.string(), simpleKeys, simpleOut}},
                            output, pairs);
  std::printf("%s, fresh process: save %.3f / %.3f / %.3f ms (storage / SimpleIni durable / SimpleIni, medians)\n",
              c.title.c_str(), bench::MedianOf(Field(saves[0], &bench::ChildRun::operation)),
              bench::MedianOf(Field(saves[1], &bench::ChildRun::operation)),
              bench::MedianOf(Field(saves[2], &bench::ChildRun::operation)));
  Row(reporter, "save in a fresh process, real time of the save: " + file, "SimpleIni: temporary file, fsync, rename",
      Ratios(saves[0], saves[1], &bench::ChildRun::operation), pairs, -1);
  Row(reporter, "save in a fresh process, real time of the save: " + file, "SimpleIni save",
      Ratios(saves[0], saves[2], &bench::ChildRun::operation), pairs, -1);
}

// Eight keys in two sections, as a small medium's configuration has them.
const char* const kEightKeys =
    "[InstallData]\r\nSetupCaption=Maker Driver Setup\r\nMaxStepCount=1\r\nMainFormVisible=1\r\n"
    "bOutputDebugString=0\r\n[OsWin7_64_Inst_0]\r\nSetupApType=1\r\nSetupMsiFile=\"driver\\setup.msi\"\r\n"
    "InstallDisplayName=\"Maker Driver\"\r\nSilentType=11\r\n";

}  // namespace

int main() {
  sim::TempMachine machine;
  std::ifstream in(fs::path(VORNEL_SOURCE_DIR) / "demo" / "medium" / "Vornel.vnx", std::ios::binary);
  const std::string medium{std::istreambuf_iterator<char>(in), {}};
  const Configuration configurations[] = {
      AsItIs(machine, "sample medium's Vornel.vnx", "C:\\Vornel\\medium\\Vornel.vnx", medium),
      AsItIs(machine, "8-key file", "C:\\Vornel\\eight\\Vornel.vnx", kEightKeys),
      Largest(machine),
  };
  TimesReporter reporter;
  for (const Configuration& c : configurations) {
    std::printf("%s: %lld keys read by the storage, %lld by SimpleIni\n", c.title.c_str(), c.keys, c.simpleIniKeys);
    if (medium.empty() || c.keys <= 0 || c.simpleIniKeys <= 0) {
      std::fprintf(stderr, "%s: not made or not readable\n", c.title.c_str());
      return 1;
    }
  }
  InProcessLoads(reporter, configurations[0], 20, 0.7);
  // The few system calls of reading a file cost more than 0.7 of SimpleIni's whole load of
  // eight keys: the goal of that file is to be as fast.
  InProcessLoads(reporter, configurations[1], 200, 1.0);
  // The program loads its configuration once, at its start: a fresh process pays for what the
  // load sets up on first use, which a file of eight keys cannot spread over many keys.
  FreshProcesses(reporter, machine, configurations[0], false, {1.0, 1.2});
  FreshProcesses(reporter, machine, configurations[1], false, {2.0, 1.2});
  FreshProcesses(reporter, machine, configurations[2], true, {-1, 0.7});
  return reporter.ExitStatus() | g_status;
}
