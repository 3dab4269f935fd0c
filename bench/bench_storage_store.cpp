// Inserting and finding keys in the in-memory configuration store, at a tenth of and at the size
// of the largest configuration the program writes (24,000 step sections, about 1,000,000 keys).
// The fitted complexity is printed as n·log n with its RMS.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "storage/rsStorage.h"

namespace {

// Names of the shape the configuration uses: 42 step settings per section.
const std::vector<String>& KeyNames() {
  static const std::vector<String> names = [] {
    const char16_t* base[] = {u"SetupType", u"SilentType", u"ItemName", u"SetupFile", u"SetupParam",
                              u"SilentParam", u"DeviceString", u"bUnLockApDll", u"unLockApDllString",
                              u"UpgradeLink", u"DowngradeLink", u"ShowUpgradMsg", u"msiForceNoRestart",
                              u"ProductCode", u"ProductName", u"ProductVersion"};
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

int64_t SectionsFor(int64_t keys) { return keys / 42; }

// Section by section, as the program writes its configuration.
void BM_InsertKeys(benchmark::State& state) {
  rtl::SetFormatSettings(rtl::TFormatSettings{});
  const int64_t sections = SectionsFor(state.range(0));
  for (auto _ : state) {
    auto storage = std::make_unique<TrsStorage>();
    Fill(*storage, sections);
    benchmark::DoNotOptimize(storage->GetKeyItemCount());
    // Releasing the store is not part of inserting.
    state.PauseTiming();
    storage.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(sections * 42);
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
    benchmark::DoNotOptimize(storage.GetKeyItemCount());
  }
  state.SetComplexityN(sections * 42);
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
  state.SetComplexityN(sections * 42);
  state.SetItemsProcessed(state.iterations() * sections * 42);
}

BENCHMARK(BM_InsertKeys)->Arg(100'800)->Arg(1'008'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_InsertKeysScattered)
    ->Arg(100'800)
    ->Arg(1'008'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_FindKeys)->Arg(100'800)->Arg(1'008'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

}  // namespace

BENCHMARK_MAIN();
