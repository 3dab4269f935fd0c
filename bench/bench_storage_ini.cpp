// Loading and saving configurations of section InstallData and 12 Windows versions x 2 step lists
// x N steps x 40 keys (N = 10, 100 and 1000, the largest the program can write), by the storage
// and, on the same content, by SimpleIni: the storage reading its UTF-16 file and SimpleIni the
// content as UTF-8, and both reading the same UTF-8 file. Every load is checked for the number of
// keys it found. Prints the ratio of the medians for each case and size.
#include <benchmark/benchmark.h>

#include <SimpleIni.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "bench/LargeConfiguration.h"
#include "bench/SimpleIniCopy.h"
#include "bench/TimesReporter.h"
#include "platform/rtl/Strings.h"
#include "sim/lib/TempMachine.h"
#include "storage/rsIniData.h"
#include "storage/rsStorage.h"

namespace {

// The configuration of one size: the storage's UTF-16 file, and the same content as a UTF-8 file
// (with its byte-order mark) written by SimpleIni.
struct Setting {
  String file, utf8File;
  std::filesystem::path hostUtf8File;
  int64_t keys = 0;

  explicit Setting(sim::TempMachine& machine, int steps) {
    const std::string base = "C:\\Vornel\\Vornel" + std::to_string(steps);
    file = rtl::FromUtf8(base + ".vnx");
    utf8File = rtl::FromUtf8(base + "-utf8.ini");
    hostUtf8File = machine.Host(base + "-utf8.ini");
    TrsStorage st;
    TrsIniData data;
    bench::Attach(st, data, file);
    bench::Fill(st, steps);
    st.Save();
    st.Load();  // the text exactly as the file has it
    keys = st.GetKeyItemCount();
    bench::SaveAsSimpleIni(st, hostUtf8File);
  }
};

constexpr int kSizes[] = {10, 100, 1000};

Setting& TheSetting(int steps) {
  static sim::TempMachine machine;
  static std::map<int, std::unique_ptr<Setting>> settings;
  auto& setting = settings[steps];
  if (!setting) setting = std::make_unique<Setting>(machine, steps);
  return *setting;
}

int64_t KeyCount(const CSimpleIniA& ini) {
  CSimpleIniA::TNamesDepend sections;
  ini.GetAllSections(sections);
  int64_t keys = 0;
  for (const auto& section : sections) keys += ini.GetSectionSize(section.pItem);
  return keys;
}

// The storage loading a file of that size: its own UTF-16 one, or the UTF-8 one SimpleIni reads.
void StorageLoad(benchmark::State& state, bool utf8) {
  const Setting& setting = TheSetting(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto st = std::make_unique<TrsStorage>();
    TrsIniData data;
    bench::Attach(*st, data, utf8 ? setting.utf8File : setting.file);
    state.ResumeTiming();
    st->Load();
    state.PauseTiming();
    if (st->GetKeyItemCount() != setting.keys) state.SkipWithError("the storage loaded a wrong number of keys");
    st.reset();
    state.ResumeTiming();
  }
}
void BM_StorageLoad(benchmark::State& state) {
  StorageLoad(state, false);
}
void BM_StorageLoadUtf8(benchmark::State& state) {
  StorageLoad(state, true);
}

void BM_StorageSave(benchmark::State& state) {
  const Setting& setting = TheSetting(static_cast<int>(state.range(0)));
  TrsStorage st;
  TrsIniData data;
  bench::Attach(st, data, setting.file);
  st.Load();
  if (st.GetKeyItemCount() != setting.keys) state.SkipWithError("the storage loaded a wrong number of keys");
  for (auto _ : state) st.Save();
}

void BM_SimpleIniLoad(benchmark::State& state) {
  const Setting& setting = TheSetting(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto ini = std::make_unique<CSimpleIniA>(true, false, false);
    state.ResumeTiming();
    if (ini->LoadFile(setting.hostUtf8File.c_str()) < 0) state.SkipWithError("SimpleIni cannot load");
    state.PauseTiming();
    if (KeyCount(*ini) != setting.keys) state.SkipWithError("SimpleIni loaded a wrong number of keys");
    ini.reset();
    state.ResumeTiming();
  }
}

void BM_SimpleIniSave(benchmark::State& state) {
  const Setting& setting = TheSetting(static_cast<int>(state.range(0)));
  CSimpleIniA ini(true, false, false);
  if (ini.LoadFile(setting.hostUtf8File.c_str()) < 0 || KeyCount(ini) != setting.keys) {
    state.SkipWithError("SimpleIni loaded a wrong number of keys");
  }
  const auto out = setting.hostUtf8File.parent_path() / "simple-saved.ini";
  for (auto _ : state) {
    if (ini.SaveFile(out.c_str()) < 0) state.SkipWithError("SimpleIni cannot save");
  }
}

#define INI_BENCHMARK(function) \
  BENCHMARK(function)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMillisecond)->MinTime(0.2)
INI_BENCHMARK(BM_StorageLoad);
INI_BENCHMARK(BM_SimpleIniLoad);
INI_BENCHMARK(BM_StorageLoadUtf8);
INI_BENCHMARK(BM_StorageSave);
INI_BENCHMARK(BM_SimpleIniSave);

}  // namespace

int main(int argc, char** argv) {
  InitializeInterleaved(&argc, argv);
  for (int steps : kSizes) TheSetting(steps);  // the files exist before any run is timed
  TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const char* sizeNames[] = {"small", "medium", "largest"};
  for (int i = 0; i < 3; ++i) {
    const std::string arg = "/" + std::to_string(kSizes[i]);
    const std::string size =
        std::string(" (") + sizeNames[i] + ", " + std::to_string(TheSetting(kSizes[i]).keys) + " keys)";
    reporter.Ratio("configuration load" + size, "SimpleIni load", "BM_StorageLoad" + arg, "BM_SimpleIniLoad" + arg,
                   0.7);
    reporter.Ratio("configuration load, same UTF-8 file" + size, "SimpleIni load", "BM_StorageLoadUtf8" + arg,
                   "BM_SimpleIniLoad" + arg, 0.7);
    reporter.Ratio("configuration save" + size, "SimpleIni save", "BM_StorageSave" + arg, "BM_SimpleIniSave" + arg,
                   0.5);
  }
  benchmark::Shutdown();
  return reporter.ExitStatus();
}
