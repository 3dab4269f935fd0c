// Loading and saving the largest configuration the program can write (section InstallData and
// 12 Windows versions x 2 step lists x 1000 steps x 40 keys), by the storage and, on the same
// content, by SimpleIni. Prints both times and their ratio for the load and for the save.
#include <benchmark/benchmark.h>

#include <SimpleIni.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "bench/TimesReporter.h"
#include "platform/rtl/Strings.h"
#include "storage/rsIniData.h"
#include "storage/rsStorage.h"
#include "sim/lib/TempMachine.h"

namespace {

const char* const kOsNames[12] = {"Os98SE",    "OsWin2000", "OsXP32",     "OsXP64",     "OsVista32", "OsVista64",
                                  "OsWin7_32", "OsWin7_64", "OsWin8_32",  "OsWin8_64",  "OsWin81_32", "OsWin81_64"};

// The 40 settings of a step: the text ones hold paths, names and parameters; the others numbers.
struct StepKey {
  const char* name;
  bool text;
};
const StepKey kStepKeys[40] = {
    {"AlwaysInstall", false}, {"DPInstFile", true}, {"DeviceMustExist", false}, {"DeviceString", true},
    {"HotFixExeName", true}, {"HotFixFileName", true}, {"InstallDisplayName", true}, {"InstallGuid", true},
    {"InstallNewerVerOnly", false}, {"InstallOption", false}, {"InstallVersion", true}, {"MsiDPinstExeType", false},
    {"NoItemInProgramAndFeature", false}, {"RemoveOldVersionDisplayName", true}, {"RemoveOldVersionGuid", true},
    {"SetupApName", true}, {"SetupApType", false}, {"SetupExeName", true}, {"SetupMsiFile", true},
    {"SetupParamNoSilent", true}, {"SetupParamSilent", true}, {"ShowUpgradMsg", false}, {"SilentType", false},
    {"UninstallDisplayName", true}, {"UninstallDrvStoreInf", true}, {"UninstallDrvStoreVidPid", true},
    {"UninstallGuid", true}, {"UpgradelFalse_NextRunItem", true}, {"UpgradelTrue_NextRunItem", true},
    {"bUnLockApDll", false}, {"hotFixParamNoSilent", true}, {"hotFixParamSilent", true}, {"m_cmdLineExe", true},
    {"m_cmdLineParam_NoSilent", true}, {"m_cmdLineParam_Silent", true}, {"msiForceNoRestart", false},
    {"removeOldDrvStoreInf", false}, {"removeOldDrvStoreVidPid", false}, {"setupExePathType", false},
    {"unLockApDllString", true},
};

std::string StepText(const char* key, int step) {
  return std::string("\"C:\\Program Files\\Maker\\Driver ") + std::to_string(step) + "\\" + key + ".exe\" /S";
}

// The configuration as the storage holds it.
void Fill(TrsStorage& st) {
  st.SetRootSection(u"InstallData");
  st.WriteString(u"SetupCaption", u"Maker Driver Setup");
  st.WriteString(u"CmdLineParameter", u"");
  st.WriteInteger(u"MainFormVisible", 1);
  st.WriteInteger(u"MaxStepCount", 1000);
  st.WriteInteger(u"OsRestartType", 1);
  st.WriteInteger(u"bOutputDebugString", 0);
  for (const char* os : kOsNames) {
    for (const char* list : {"_Inst_", "_UnInst_"}) {
      for (int step = 0; step < 1000; ++step) {
        st.SetRootSection(rtl::FromUtf8(std::string(os) + list + std::to_string(step)));
        for (const StepKey& key : kStepKeys) {
          if (key.text) {
            st.WriteString(rtl::FromUtf8(key.name), rtl::FromUtf8(StepText(key.name, step)));
          } else {
            st.WriteInteger(rtl::FromUtf8(key.name), step % 7);
          }
        }
      }
    }
  }
  st.SetRootSection(u"");
}

// The whole benchmark setting: one machine, the configuration file written by the storage, and
// the same content as the UTF-8 file that SimpleIni reads.
struct Setting {
  sim::TempMachine machine;
  std::filesystem::path simpleFile;
  static constexpr const char16_t* kFile = u"C:\\Vornel\\Vornel.vnx";

  Setting() {
    TrsStorage st;
    TrsIniData data;
    Attach(st, data);
    Fill(st);
    st.Save();
    simpleFile = machine.Root() / "simple.ini";
    CSimpleIniA ini(true, false, false);
    st.Load();  // the text exactly as the file has it
    for (int32_t index = -1; index < st.GetSectionItemCount(); ++index) {
      const int32_t id = index < 0 ? 0 : st.GetSectionItem(index)->Id;
      int32_t first, end;
      if (!st.GetKeyRange(id, first, end)) continue;
      const std::string section = rtl::ToUtf8(st.GetSectionPath(index));
      for (int32_t k = first; k < end; ++k) {
        const TrsKeyItem& item = *st.GetKeyItem(k);
        st.KeyWrapper().SetIndex(k);
        std::string value = rtl::ToUtf8(st.KeyWrapper().AsString());
        if (item.Value.kvType == kvtString && !value.empty()) value = "\"" + value + "\"";
        ini.SetValue(section.c_str(), rtl::ToUtf8(item.Name).c_str(), value.c_str());
      }
    }
    ini.SaveFile(simpleFile.c_str());
  }

  static void Attach(TrsStorage& st, TrsIniData& data) {
    data.SetFileDir(TrsStreamFileDir::fdCustom);
    data.SetOptions({TrsStreamDataOption::doAutoCreateDir});
    data.SetUnicode(true);
    data.SetFileName(kFile);
    st.SetOptions({});
    st.SetStorageData(&data);
  }
};

Setting& TheSetting() {
  static Setting setting;
  return setting;
}

void BM_StorageLoad(benchmark::State& state) {
  TheSetting();
  for (auto _ : state) {
    state.PauseTiming();
    auto st = std::make_unique<TrsStorage>();
    TrsIniData data;
    Setting::Attach(*st, data);
    state.ResumeTiming();
    st->Load();
    state.PauseTiming();
    if (st->GetKeyItemCount() != 960006) state.SkipWithError("wrong key count");
    st.reset();
    state.ResumeTiming();
  }
}

void BM_StorageSave(benchmark::State& state) {
  TheSetting();
  TrsStorage st;
  TrsIniData data;
  Setting::Attach(st, data);
  st.Load();
  for (auto _ : state) st.Save();
}

void BM_SimpleIniLoad(benchmark::State& state) {
  const auto file = TheSetting().simpleFile;
  for (auto _ : state) {
    state.PauseTiming();
    auto ini = std::make_unique<CSimpleIniA>(true, false, false);
    state.ResumeTiming();
    if (ini->LoadFile(file.c_str()) < 0) state.SkipWithError("SimpleIni cannot load");
    state.PauseTiming();
    ini.reset();
    state.ResumeTiming();
  }
}

void BM_SimpleIniSave(benchmark::State& state) {
  const auto file = TheSetting().simpleFile;
  CSimpleIniA ini(true, false, false);
  ini.LoadFile(file.c_str());
  const auto out = file.parent_path() / "simple-saved.ini";
  for (auto _ : state) {
    if (ini.SaveFile(out.c_str()) < 0) state.SkipWithError("SimpleIni cannot save");
  }
}

BENCHMARK(BM_StorageLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SimpleIniLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StorageSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SimpleIniSave)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto line = [&](const char* what, const char* ours, const char* theirs) {
    const double a = reporter.Milliseconds(ours), b = reporter.Milliseconds(theirs);
    if (a <= 0 || b <= 0) return;
    std::printf("%s: storage %.1f ms, SimpleIni %.1f ms, ratio %.2f\n", what, a, b, a / b);
  };
  line("load", "BM_StorageLoad", "BM_SimpleIniLoad");
  line("save", "BM_StorageSave", "BM_SimpleIniSave");
  benchmark::Shutdown();
  return 0;
}
