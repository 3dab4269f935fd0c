// The configuration the storage benchmarks load and save: section InstallData and 12 Windows
// versions x 2 step lists x N steps x 40 keys, as the program writes it; and the wiring of a
// storage to its file.
#pragma once

#include <string>

#include "platform/rtl/Strings.h"
#include "storage/rsIniData.h"
#include "storage/rsStorage.h"

namespace bench {

inline const char* const kOsNames[12] = {"Os98SE",    "OsWin2000", "OsXP32",     "OsXP64",
                                         "OsVista32", "OsVista64", "OsWin7_32",  "OsWin7_64",
                                         "OsWin8_32", "OsWin8_64", "OsWin81_32", "OsWin81_64"};

// The 40 settings of a step: the text ones hold paths, names and parameters; the others numbers.
struct StepKey {
  const char* name;
  bool text;
};
inline const StepKey kStepKeys[40] = {
    {"AlwaysInstall", false},
    {"DPInstFile", true},
    {"DeviceMustExist", false},
    {"DeviceString", true},
    {"HotFixExeName", true},
    {"HotFixFileName", true},
    {"InstallDisplayName", true},
    {"InstallGuid", true},
    {"InstallNewerVerOnly", false},
    {"InstallOption", false},
    {"InstallVersion", true},
    {"MsiDPinstExeType", false},
    {"NoItemInProgramAndFeature", false},
    {"RemoveOldVersionDisplayName", true},
    {"RemoveOldVersionGuid", true},
    {"SetupApName", true},
    {"SetupApType", false},
    {"SetupExeName", true},
    {"SetupMsiFile", true},
    {"SetupParamNoSilent", true},
    {"SetupParamSilent", true},
    {"ShowUpgradMsg", false},
    {"SilentType", false},
    {"UninstallDisplayName", true},
    {"UninstallDrvStoreInf", true},
    {"UninstallDrvStoreVidPid", true},
    {"UninstallGuid", true},
    {"UpgradelFalse_NextRunItem", true},
    {"UpgradelTrue_NextRunItem", true},
    {"bUnLockApDll", false},
    {"hotFixParamNoSilent", true},
    {"hotFixParamSilent", true},
    {"m_cmdLineExe", true},
    {"m_cmdLineParam_NoSilent", true},
    {"m_cmdLineParam_Silent", true},
    {"msiForceNoRestart", false},
    {"removeOldDrvStoreInf", false},
    {"removeOldDrvStoreVidPid", false},
    {"setupExePathType", false},
    {"unLockApDllString", true},
};

inline std::string StepText(const char* key, int step) {
  return std::string("\"C:\\Program Files\\Maker\\Driver ") + std::to_string(step) + "\\" + key + ".exe\" /S";
}

// The configuration as the storage holds it.
inline void Fill(TrsStorage& st, int steps) {
  st.SetRootSection(u"InstallData");
  st.WriteString(u"SetupCaption", u"Maker Driver Setup");
  st.WriteString(u"CmdLineParameter", u"");
  st.WriteInteger(u"MainFormVisible", 1);
  st.WriteInteger(u"MaxStepCount", steps);
  st.WriteInteger(u"OsRestartType", 1);
  st.WriteInteger(u"bOutputDebugString", 0);
  for (const char* os : kOsNames) {
    for (const char* list : {"_Inst_", "_UnInst_"}) {
      for (int step = 0; step < steps; ++step) {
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

// A storage and its INI back-end over a file given by Windows path, as the program wires them.
inline void Attach(TrsStorage& st, TrsIniData& data, const String& file) {
  data.SetFileDir(TrsStreamFileDir::fdCustom);
  data.SetOptions({TrsStreamDataOption::doAutoCreateDir});
  data.SetUnicode(true);
  data.SetFileName(file);
  st.SetOptions({});
  st.SetStorageData(&data);
}

}  // namespace bench
