// Inserting and finding keys in the in-memory configuration store, at a tenth of and at the size
// of the largest configuration the program writes (24,000 step sections, about 1,000,000 keys).
// Both sizes are repeated (five interleaved repetitions); after the runs, the growth of the median
// time for ten times the keys is printed beside what n·log n allows. Every run checks the number
// of keys it inserted or found.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/TimesReporter.h"
#include "platform/rtl/SysUtils.h"
#include "storage/rsStorage.h"

namespace {

// Names of the shape the configuration uses: 42 step settings per section.
const std::vector<String>& KeyNames() {
  static const std::vector<String> names = [] {
    const char16_t* base[] = {u"SetupType",         u"SilentType",  u"ItemName",      u"SetupFile",
                              u"SetupParam",        u"SilentParam", u"DeviceString",  u"bUnLockApDll",
                              u"unLockApDllString", u"UpgradeLink", u"DowngradeLink", u"ShowUpgradMsg",
                              u"msiForceNoRestart", u"ProductCode", u"ProductName",   u"ProductVersion"};
    std::vector<String> out;
    for (int i = 0; i < 42; ++i) out.push_back(String(base[i % 16]) + rtl::IntToStr(i / 16));
    return out;
  }();
  return names;
}

String SectionName(int64_t i) {
  static const char16_t* os[] = {u"OsWin7_64", u"OsWin7_32", u"OsWin8_64", u"OsWinXP_32"};
  return String(os[i % 4]) + (i % 8 < 4 ? u"_Install_Step_" : u"_UnInstall_Step_") + rtl::IntToStr(i / 8 + 1);
}

// The sections in a fixed scrambled order, so that insertions land all over the lists.
std::vector<int64_t> Scrambled(int64_t count) {
  std::vector<int64_t> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937_64(42));
  return order;
}

void Fill(TrsStorage& storage, int64_t sections) {
  for (int64_t s : Scrambled(sections)) {
    storage.SetRootSection(SectionName(s));
    for (const String& key : KeyNames()) storage.WriteInteger(key, 1);
  }
}

int64_t SectionsFor(int64_t keys) {
  return keys / 42;
}

// Section by section, as the program writes its configuration.
void BM_InsertKeys(benchmark::State& state) {
  rtl::SetFormatSettings(rtl::TFormatSettings{});
  const int64_t sections = SectionsFor(state.range(0));
  for (auto _ : state) {
    auto storage = std::make_unique<TrsStorage>();
    Fill(*storage, sections);
    if (storage->GetKeyItemCount() != sections * 42) state.SkipWithError("wrong key count");
    // Releasing the store is not part of inserting.
    state.PauseTiming();
    storage.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * sections * 42);
}

// Every key written into an existing section picked at random: no insertion lands at the end.
void BM_InsertKeysScattered(benchmark::State& state) {
  rtl::SetFormatSettings(rtl::TFormatSettings{});
  const int64_t sections = SectionsFor(state.range(0));
  std::vector<std::pair<int64_t, size_t>> writes;
  for (int64_t s = 0; s < sections; ++s)
    for (size_t k = 0; k < KeyNames().size(); ++k) writes.emplace_back(s, k);
  std::shuffle(writes.begin(), writes.end(), std::mt19937_64(7));
  for (auto _ : state) {
    TrsStorage storage;
    for (int64_t s = 0; s < sections; ++s) storage.SectionAdd(SectionName(s));
    for (const auto& [s, k] : writes) storage.WriteInteger(u"\\" + SectionName(s) + u"\\" + KeyNames()[k], 1);
    if (storage.GetKeyItemCount() != sections * 42) state.SkipWithError("wrong key count");
  }
  state.SetItemsProcessed(state.iterations() * sections * 42);
}

// Every key read back by name, section by section in another scrambled order.
void BM_FindKeys(benchmark::State& state) {
  rtl::SetFormatSettings(rtl::TFormatSettings{});
  const int64_t sections = SectionsFor(state.range(0));
  TrsStorage storage;
  Fill(storage, sections);
  std::vector<int64_t> order = Scrambled(sections);
  std::reverse(order.begin(), order.end());
  for (auto _ : state) {
    int64_t sum = 0;
    for (int64_t s : order) {
      storage.SetRootSection(SectionName(s));
      for (const String& key : KeyNames()) sum += storage.ReadInteger(key, 0);
    }
    if (sum != sections * 42) state.SkipWithError("a key was not found");
  }
  state.SetItemsProcessed(state.iterations() * sections * 42);
}

constexpr int64_t kSmall = 100'800, kLarge = 1'008'000;

#define STORE_BENCHMARK(function) \
  BENCHMARK(function)->Arg(kSmall)->Arg(kLarge)->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond)
STORE_BENCHMARK(BM_InsertKeys);
STORE_BENCHMARK(BM_InsertKeysScattered);
STORE_BENCHMARK(BM_FindKeys);

}  // namespace

int main(int argc, char** argv) {
  // Freed memory stays with the process, and every benchmark warms up before it is measured:
  // each measured iteration then works on memory the process already holds. Otherwise only the
  // larger size would pay the kernel's first touch of fresh memory in every iteration (the
  // smaller one reuses its heap), a cost that is not the store's.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  InitializeInterleaved(&argc, argv);
  TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Ten times the keys: n·log n allows this many times the time.
  const double allowed = 10.0 * std::log2(double(kLarge)) / std::log2(double(kSmall));
  for (const char* name : {"BM_InsertKeys", "BM_InsertKeysScattered", "BM_FindKeys"}) {
    const double growth = reporter.Growth(name, kSmall, kLarge);
    if (growth > 0) std::printf("%s: x10 keys take x%.1f the time (n log n: x%.1f)\n", name, growth, allowed);
  }
  reporter.Print("growth for 10x keys inserted into random existing sections", "1x keys",
                 reporter.Milliseconds("BM_InsertKeysScattered/" + std::to_string(kLarge)),
                 reporter.Milliseconds("BM_InsertKeysScattered/" + std::to_string(kSmall)), 13,
                 TimesReporter::SpreadOf(reporter.PairRatios("BM_InsertKeysScattered/" + std::to_string(kLarge),
                                                             "BM_InsertKeysScattered/" + std::to_string(kSmall))));
  benchmark::Shutdown();
  return reporter.ExitStatus();
}
