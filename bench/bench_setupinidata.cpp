// Reading and writing the largest configuration (12 Windows versions x 2 lists x 1000 steps)
// through the configuration model, against the storage's own load and save of the same file.
// Prints both times and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/TimesReporter.h"
#include "model/Setupinidata.h"
#include "storage/rsIniData.h"
#include "storage/rsStorage.h"
#include "sim/lib/TempMachine.h"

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

void BM_StorageLoadSave(benchmark::State& state) {
  TheSetting();
  for (auto _ : state) {
    auto st = std::make_unique<TrsStorage>();
    TrsIniData data;
    Attach(*st, data);
    st->Load();
    st->Save();
    st->SetStorageData(nullptr);
  }
}

void BM_ModelReadWrite(benchmark::State& state) {
  TheSetting();
  for (auto _ : state) {
    auto st = std::make_unique<TrsStorage>();
    TrsIniData data;
    Attach(*st, data);
    st->Load();
    SetupIniData model(st.get());
    model.writeIniFile(st.get());
    st->Save();
    if (model.getOsSetupParam(6100064)->m_installItems.size() != 1000) state.SkipWithError("wrong step count");
    st->SetStorageData(nullptr);
  }
}

BENCHMARK(BM_StorageLoadSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ModelReadWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double storage = reporter.Milliseconds("BM_StorageLoadSave");
  const double model = reporter.Milliseconds("BM_ModelReadWrite");
  if (storage > 0 && model > 0) {
    std::printf("storage load+save %.1f ms, through the model %.1f ms, ratio %.2f (goal: at most 2)\n", storage,
                model, model / storage);
  }
  benchmark::Shutdown();
  return 0;
}
