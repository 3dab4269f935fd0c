// Reading and writing a registry hive whose one key holds many values, at 4,000 and at 40,000
// values: the hive reader finds each value through the key's index, so both are linear in the
// hive's size. After the runs, the growth of each for ten times the values is printed, beside
// that of a bare hash index of the names, the least a reader must do.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/TimesReporter.h"
#include "platform/rtl/Strings.h"
#include "platform/win/Registry.h"
#include "platform/win/RegistryHive.h"

namespace {

const String kRoot = u"HKEY_LOCAL_MACHINE";

// One key with `count` string values of distinct names, as its hive file holds it.
std::string HiveWithValues(int64_t count) {
  win::reg::Key root(kRoot);
  win::reg::Key* key = root.AddSubkey(u"SOFTWARE")->AddSubkey(u"Many");
  for (int64_t i = 0; i < count; ++i) {
    key->SetValue(u"Value" + rtl::IntToStr(i), win::REG_SZ, win::reg::BytesFromUtf16(String(u"data\0", 5)));
  }
  return win::reg::HiveFileText(root, kRoot);
}

void BM_ReadHive(benchmark::State& state) {
  const std::string text = HiveWithValues(state.range(0));
  for (auto _ : state) {
    win::reg::Key root;
    std::string error;
    if (!win::reg::Parse(text, kRoot, root, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(root.Subkeys().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WriteHive(benchmark::State& state) {
  win::reg::Key root;
  std::string error;
  if (!win::reg::Parse(HiveWithValues(state.range(0)), kRoot, root, error)) state.SkipWithError(error.c_str());
  for (auto _ : state) {
    std::string text = win::reg::HiveFileText(root, kRoot);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The reference: the values' names alone, upper-cased into a hash index, as the reader must at
// the least; its growth is that of the memory the index takes, not of any scan.
void BM_IndexNamesOnly(benchmark::State& state) {
  std::vector<String> names;
  for (int64_t i = 0; i < state.range(0); ++i) names.push_back(u"Value" + rtl::IntToStr(i));
  for (auto _ : state) {
    std::unordered_map<String, size_t> index;
    for (const auto& name : names) index.try_emplace(win::reg::Fold(name), index.size());
    benchmark::DoNotOptimize(index.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

constexpr int64_t kSmall = 4'000, kLarge = 40'000;

double Fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

#define HIVE_BENCHMARK(function)      \
  BENCHMARK(function)                 \
      ->Arg(kSmall)                   \
      ->Arg(kLarge)                   \
      ->MinWarmUpTime(0.5)            \
      ->Repetitions(3)                \
      ->ReportAggregatesOnly(true)    \
      ->Unit(benchmark::kMillisecond) \
      ->ComputeStatistics("min", Fastest)
HIVE_BENCHMARK(BM_ReadHive);
HIVE_BENCHMARK(BM_WriteHive);
HIVE_BENCHMARK(BM_IndexNamesOnly);

}  // namespace

int main(int argc, char** argv) {
  // Freed memory stays with the process, so that the larger size does not pay the kernel's
  // first touch of fresh memory in every iteration while the smaller one reuses its heap (as in
  // the store's benchmark).
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  benchmark::Initialize(&argc, argv);
  TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* name : {"BM_ReadHive", "BM_WriteHive", "BM_IndexNamesOnly"}) {
    const double growth = reporter.Growth(name, kSmall, kLarge);
    if (growth > 0)
      std::printf("%s: x10 values take x%.1f the time (linear: x10; a scan per value: x100)\n", name, growth);
  }
  benchmark::Shutdown();
  return 0;
}
