// Lists and parses a generated driver store of 5,000 package folders, and times `find -iname
// '*.inf'` over the same tree in the same run; prints both times and their ratio.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/TimesReporter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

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
        << "ClassGUID={4d36e96c-e325-11ce-bfc1-08002be10318}\r\nProvider=%Maker%\r\nDriverVer=10/23/2012,6.1.7600."
        << i << "\r\nCatalogFile=" << name << ".cat\r\n\r\n[Manufacturer]\r\n%Maker%=Models,NTx86,NTamd64\r\n\r\n"
        << "[Models.NTx86]\r\n%Dev%=Install,USB\\VID_1234&PID_" << (1000 + i % 9000) << "\r\n\r\n[Models.NTamd64]\r\n"
        << "%Dev%=Install,USB\\VID_1234&PID_" << (1000 + i % 9000) << "&MI_00 ; interface 0\r\n"
        << "%Dev%=Install,PCI\\VEN_8086&DEV_" << (1000 + i % 9000) << "\r\n\r\n[Install]\r\nCopyFiles=Files\r\n\r\n"
        << "[Strings]\r\nMaker=\"Maker\"\r\nDev=\"Device " << i << "\"\r\n";
    std::ofstream(folder / (std::string(name) + ".cat")) << "catalog";
    std::ofstream(folder / (std::string(name) + ".sys")) << "driver";
  }
}

void BM_ListDriverStore(benchmark::State& state) {
  const String spec = getDriverStoreDir() + u"\\*.inf";
  for (auto _ : state) {
    Dir dir(spec, 0x27);
    TStringList paths;
    dir.getFileList(&paths);
    if (paths.Count() != kPackages) state.SkipWithError("wrong count");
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

void BM_FindInf(benchmark::State& state) {
  const std::string root = g_hostStore.string();
  const char* argv[] = {"find", root.c_str(), "-iname", "*.inf", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("cannot start find");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("find failed");
  }
  posix_spawn_file_actions_destroy(&actions);
}

BENCHMARK(BM_FindInf)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ListDriverStore)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ListAndParseDriverStore)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MakeDriverStore();
  TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double find = reporter.Milliseconds("BM_FindInf");
  const double list = reporter.Milliseconds("BM_ListDriverStore");
  const double parse = reporter.Milliseconds("BM_ListAndParseDriverStore");
  if (find > 0) {
    std::printf("\n%d package folders\n", kPackages);
    std::printf("find -iname '*.inf':          %8.2f ms\n", find);
    std::printf("listing (Dir):                 %8.2f ms   ratio to find %.2f\n", list, list / find);
    std::printf("listing and parsing:           %8.2f ms   ratio to find %.2f\n", parse, parse / find);
  }
  g_machine.reset();
  benchmark::Shutdown();
  return 0;
}
