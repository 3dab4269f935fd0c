// Reading the largest configuration (12 Windows versions x 2 lists x 1000 steps) through the
// configuration model from a loaded store, against the store's own load of the same file: the
// model's read on its own with the debug output off, and as a process's first read, with the debug
// switch on (as it is from the start of the process until the configuration has been read). Every
// read is checked for its step count. Prints the ratios of the medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/TimesReporter.h"
#include "model/Setupinidata.h"
#include "sim/lib/TempMachine.h"
#include "storage/rsIniData.h"
#include "storage/rsStorage.h"
#include "tools/Mydebugmsg.h"

namespace {

constexpr const char16_t* kFile = u"C:\\Vornel\\Vornel.vnx";

void Attach(TrsStorage& st, TrsIniData& data) {
  data.SetFileDir(TrsStreamFileDir::fdCustom);
  data.SetOptions({TrsStreamDataOption::doAutoCreateDir});
  data.SetUnicode(true);
  data.SetFileName(kFile);
  st.SetOptions({});
  st.SetStorageData(&data);
}

// One machine with the configuration file, every step's texts filled.
struct Setting {
  sim::TempMachine machine;
  Setting() {
    TrsStorage st;
    TrsIniData data;
    Attach(st, data);
    st.SetRootSection(u"InstallData");
    st.WriteInteger(u"MaxStepCount", 1000);
    SetupIniData model(&st);
    for (int code : SetupIniData::kOsCodes) {
      OsSetupParam* os = model.getOsSetupParam(code);
      for (auto* list : {&os->m_installItems, &os->m_uninstallItems}) {
        for (OneSetupParam& step : *list) {
          step.m_setupExe = u"Maker\\Driver\\" + step.SetupApName + u"\\setup.exe";
          step.SetupParamSilent = u"/S /f2";
          step.InstallDisplayName = u"Maker Tuner Driver";
          step.InstallGuid = u"{6B1F3C2A-7D4E-4E8B-9A51-0C2D3E4F5A6B}";
          step.DeviceString = u"USB\\VID_1234&PID_5678;PCI\\VEN_1131&DEV_7160";
          step.m_nextSetupItem = step.SetupApName + u"_next";
        }
      }
    }
    model.writeIniFile(&st);
    st.Save();
    st.SetStorageData(nullptr);
  }
};

Setting& TheSetting() {
  static Setting setting;
  return setting;
}

void BM_StorageLoad(benchmark::State& state) {
  TheSetting();
  for (auto _ : state) {
    auto st = std::make_unique<TrsStorage>();
    TrsIniData data;
    Attach(*st, data);
    st->Load();
    state.PauseTiming();
    if (st->GetSectionItemCount() < 24000) state.SkipWithError("the store loaded too few sections");
    st->SetStorageData(nullptr);
    st.reset();
    state.ResumeTiming();
  }
}

// The model read from a store loaded beforehand (not timed), with the debug switch as given.
void ModelRead(benchmark::State& state, int debugSwitch) {
  TheSetting();
  for (auto _ : state) {
    state.PauseTiming();
    auto st = std::make_unique<TrsStorage>();
    TrsIniData data;
    Attach(*st, data);
    st->Load();
    g_bOutputDebugString = debugSwitch;
    state.ResumeTiming();
    auto model = std::make_unique<SetupIniData>(st.get());
    state.PauseTiming();
    if (model->getOsSetupParam(6100064)->m_installItems.size() != 1000) state.SkipWithError("wrong step count");
    model.reset();
    st->SetStorageData(nullptr);
    st.reset();
    state.ResumeTiming();
  }
  g_bOutputDebugString = 0;
}
void BM_ModelRead(benchmark::State& state) {
  ModelRead(state, 0);
}
void BM_ModelFirstReadWithDebugOutput(benchmark::State& state) {
  ModelRead(state, 1);
}

BENCHMARK(BM_StorageLoad)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_ModelRead)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_ModelFirstReadWithDebugOutput)->Unit(benchmark::kMillisecond)->MinTime(0.2);

}  // namespace

int main(int argc, char** argv) {
  InitializeInterleaved(&argc, argv);
  TheSetting();
  TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.Ratio("model read from a loaded store", "the store's load", "BM_ModelRead", "BM_StorageLoad", 1.2);
  reporter.Ratio("model read, first in a process (debug output on)", "the store's load",
                 "BM_ModelFirstReadWithDebugOutput", "BM_StorageLoad", 1.2);
  benchmark::Shutdown();
  return reporter.ExitStatus();
}
