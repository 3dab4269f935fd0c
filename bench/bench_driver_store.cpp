// Lists and parses a generated driver store of 5,000 package folders, and times `find -iname
// '*.inf'` over the same tree in the same run, in real time with nothing subtracted. Every run's
// result is checked: both sides list the same 5,000 files. Prints the ratios of the medians.
// Then the same as whole processes, as the program runs them: a child program (child_driver_store)
// that lists, or lists and parses, against find, taking turns, in real time from start to end;
// those rows give the median of their pairs' ratios.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/ChildRuns.h"
#include "bench/TimesReporter.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/rtl/Strings.h"
#include "sim/lib/TempMachine.h"
#include "tools/Dirtools_2.h"
#include "tools/Inffiletools.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

constexpr int kPackages = 5000;

std::unique_ptr<sim::TempMachine> g_machine;  // 64-bit Windows 7
fs::path g_hostStore;

// A package folder as the driver store keeps it: the INF, its catalog and its driver.
void MakeDriverStore() {
  g_machine = std::make_unique<sim::TempMachine>();
  g_hostStore = g_machine->Host("C:\\Windows\\System32\\DriverStore\\FileRepository");
  for (int i = 0; i < kPackages; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "pkg%04d.inf_amd64_%08x", i, 0x9e3779b9u * static_cast<unsigned>(i + 1));
    fs::path folder = g_hostStore / name;
    fs::create_directories(folder);
    std::snprintf(name, sizeof name, "pkg%04d", i);
    std::ofstream(folder / (std::string(name) + ".inf"))
        << "; generated package " << i << "\r\n[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Media\r\n"
        << "ClassGUID={4d36e96c-e325-11ce-bfc1-08002be10318}\r\nProvider=%Maker%\r\nDriverVer=10/23/2012,6.1.7600." << i
        << "\r\nCatalogFile=" << name << ".cat\r\n\r\n[Manufacturer]\r\n%Maker%=Models,NTx86,NTamd64\r\n\r\n"
        << "[Models.NTx86]\r\n%Dev%=Install,USB\\VID_1234&PID_" << (1000 + i % 9000) << "\r\n\r\n[Models.NTamd64]\r\n"
        << "%Dev%=Install,USB\\VID_1234&PID_" << (1000 + i % 9000) << "&MI_00 ; interface 0\r\n"
        << "%Dev%=Install,PCI\\VEN_8086&DEV_" << (1000 + i % 9000) << "\r\n\r\n[Install]\r\nCopyFiles=Files\r\n\r\n"
        << "[Strings]\r\nMaker=\"Maker\"\r\nDev=\"Device " << i << "\"\r\n";
    std::ofstream(folder / (std::string(name) + ".cat")) << "catalog";
    std::ofstream(folder / (std::string(name) + ".sys")) << "driver";
  }
}

// The store's INF files, as lower-case host paths relative to the store.
std::set<std::string> ExpectedFiles() {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(g_hostStore)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.size() > 4 && name.ends_with(".inf")) files.insert(fs::relative(entry.path(), g_hostStore).string());
  }
  return files;
}

// The Windows paths listed, turned into lower-case paths relative to the store.
std::set<std::string> Relative(const TStringList& paths, const String& storeDir) {
  std::set<std::string> files;
  for (int i = 0; i < paths.Count(); ++i) {
    std::string path = rtl::ToUtf8(paths[i]);
    const std::string prefix = rtl::ToUtf8(storeDir) + "\\";
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0) path.erase(0, prefix.size());
    for (char& c : path) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    files.insert(path);
  }
  return files;
}

std::set<std::string> g_expected;

void BM_ListDriverStore(benchmark::State& state) {
  const String storeDir = getDriverStoreDir();
  const String spec = storeDir + u"\\*.inf";
  for (auto _ : state) {
    Dir dir(spec, 0x27);
    TStringList paths;
    dir.getFileList(&paths);
    state.PauseTiming();
    if (paths.Count() != kPackages || Relative(paths, storeDir) != g_expected) {
      state.SkipWithError("the listing differs from the store's files");
    }
    state.ResumeTiming();
  }
}

void BM_ListAndParseDriverStore(benchmark::State& state) {
  PerInfFileList infs;
  for (auto _ : state) {
    loadDriverStoreInfs(infs, nullptr);
    if (infs.size() != kPackages || infs[0]->m_hardwareIds.size() != 2) state.SkipWithError("wrong result");
  }
  for (PerInfFile* inf : infs) delete inf;
}

// find writes its list to a file; the list is checked after each run.
void BM_FindInf(benchmark::State& state) {
  const std::string root = g_hostStore.string();
  const std::string out = (g_machine->Root() / "find-output.txt").string();
  const char* argv[] = {"find", root.c_str(), "-iname", "*.inf", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("cannot start find");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    state.PauseTiming();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("find failed");
    std::set<std::string> found;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
      std::string relative = fs::relative(line, g_hostStore).string();
      for (char& c : relative) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      found.insert(relative);
    }
    if (found != g_expected) state.SkipWithError("find listed other files than the store's");
    state.ResumeTiming();
  }
  posix_spawn_file_actions_destroy(&actions);
}

// Whole processes: the child program against find, taking turns; the ratio of each pair.
void WholeProcesses(TimesReporter& reporter) {
  constexpr int kPairs = 15;
  const std::string root = g_hostStore.string(), count = std::to_string(kPackages);
  const fs::path output = g_machine->Root() / "child-output.txt";
  const std::vector<std::string> find = {"find", root, "-iname", "*.inf"};
  for (const char* what : {"list", "parse"}) {
    const std::vector<std::string> ours = {VORNEL_CHILD_DRIVER_STORE, what, count};
    std::vector<double> ratios;
    for (int pair = 0; pair < kPairs; ++pair) {
      bench::ChildRun a, b;
      if (pair % 2 == 0) {
        a = bench::RunChild(ours, output, false);
        b = bench::RunChild(find, output, false);
      } else {
        b = bench::RunChild(find, output, false);
        a = bench::RunChild(ours, output, false);
      }
      if (!a.ok || !b.ok) break;
      ratios.push_back(a.process / b.process);
    }
    const bool complete = static_cast<int>(ratios.size()) == kPairs;
    reporter.Print(
        std::string(what == std::string("list") ? "listing the driver store" : "listing and parsing every INF") +
            ", whole process",
        "find -iname '*.inf', whole process", complete ? bench::MedianOf(ratios) : 0, 1,
        what == std::string("list") ? -1 : 2.0, complete ? TimesReporter::SpreadOf(ratios) : TimesReporter::Spread());
  }
}

BENCHMARK(BM_FindInf)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_ListDriverStore)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_ListAndParseDriverStore)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  InitializeInterleaved(&argc, argv);
  MakeDriverStore();
  g_expected = ExpectedFiles();
  TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%d package folders\n", kPackages);
  reporter.Ratio("listing the driver store", "find -iname '*.inf'", "BM_ListDriverStore", "BM_FindInf", 0.8);
  reporter.Ratio("listing and parsing every INF", "find -iname '*.inf'", "BM_ListAndParseDriverStore", "BM_FindInf",
                 2.0);
  WholeProcesses(reporter);
  g_machine.reset();
  benchmark::Shutdown();
  return reporter.ExitStatus();
}
