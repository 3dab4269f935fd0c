// Reading and writing a registry hive whose one key holds many values, at 4,000 and at 40,000
// values: the hive reader finds each value through the key's index, so both are linear in the
// hive's size. After the runs, the growth of each for ten times the values is printed.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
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

constexpr int64_t kSmall = 4'000, kLarge = 40'000;

double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

#define HIVE_BENCHMARK(function)          \
  BENCHMARK(function)                     \
      ->Arg(kSmall)                       \
      ->Arg(kLarge)                       \
      ->MinWarmUpTime(0.5)                \
      ->Repetitions(3)                    \
      ->ReportAggregatesOnly(true)        \
      ->Unit(benchmark::kMillisecond)     \
      ->ComputeStatistics("min", Fastest)
HIVE_BENCHMARK(BM_ReadHive);
HIVE_BENCHMARK(BM_WriteHive);

}  // namespace

int main(int argc, char** argv) {
  // Freed memory stays with the process, so that the larger size does not pay the kernel's
  // first touch of fresh memory in every iteration while the smaller one reuses its heap.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  benchmark::Initialize(&argc, argv);
  TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* name : {"BM_ReadHive", "BM_WriteHive"}) {
    const double small = reporter.Milliseconds(std::string(name) + "/" + std::to_string(kSmall));
    const double large = reporter.Milliseconds(std::string(name) + "/" + std::to_string(kLarge));
    if (small <= 0 || large <= 0) continue;
    std::printf("%s: x10 values take x%.1f the time (linear: x10)\n", name, large / small);
  }
  benchmark::Shutdown();
  return 0;
}
