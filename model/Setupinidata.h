// The configuration model: the global settings of "InstallData", one step list pair per
// supported Windows version, and the settings of one step with its path macros.
#pragma once

#include <atomic>
#include <map>
#include <vector>

#include "platform/rtl/Strings.h"

class TrsStorage;

// Step kinds (MsiDPinstExeType).
enum : int {
  kStepMsiInstall = 1,
  kStepMsiUninstall = 7,
  kStepDPInstInstall = 2,
  kStepDPInstUninstall = 8,
  kStepAutoDPInstInstall = 91,
  kStepAutoDPInstUninstall = 92,
  kStepSetupExeInstall = 3,
  kStepSetupExeUninstall = 9,
  kStepCmdLineInstall = 300,
  kStepCmdLineUninstall = 310,
  kStepHotfixInstall = 31,
  kStepHotfixUninstall = 910,
  kStepRemoveDrvStore = 93,
  kStepRemoveOldVersion = 931,
};

// Base folder of SetupExeName (setupExePathType).
enum : int { kSetupExePathSetupFolder = 18, kSetupExePathProgramFiles = 19 };
// Silence rule (SilentType).
enum : int { kSilentAlways = 11, kSilentNever = 12, kSilentByCmdParam = 13 };
// Step category (SetupApType).
enum : int { kApTypeDriver = 100, kApTypeEncoder = 101, kApTypePlugin = 102, kApTypeAp = 103 };
// Version rule (InstallOption).
enum : int { AlwaysInstall = 105, InstallNewerVerOnly = 106 };

// The path macros that command-line steps may use, and their folders, filled once when the
// configuration model is built. Ordered by code unit.
extern std::map<String, String> g_pathMacroMap;
extern const String kMacroProgramFile;     // "$(PROGRAM_FILE)"
extern const String kMacroProgramFileX64;  // "$(PROGRAM_FILE_X64)"
extern const String kMacroCommonAppData;   // "$(COMMON_APPDATA)"
extern const String kMacroLocalAppData;    // "$(LOCAL_APPDATA)"
extern const String kMacroAppData;         // "$(APPDATA)"
extern const String kMacroSetupExePath;    // "$(SETUP_EXE_PATH)"

// The running program's folder, up to and including the last backslash.
String getSetupExeFolder();

// One install or uninstall step; every field but m_osCode is stored under its own key.
class OneSetupParam {
 public:
  OneSetupParam(const String& namePrefix, int osCode, int stepNumber);

  bool operator==(const OneSetupParam& other) const = default;

  void readIniFile(const String& section, TrsStorage* storage);
  void writeIniFile(const String& section, TrsStorage* storage) const;

  String getSetupExeBasePath() const;
  String getSetupExeFullPath() const;
  String getCmdLineExe() const;
  String getCmdLineParamSilent() const;
  String getCmdLineParamNoSilent() const;
  // The debug description: sixteen fields joined by "|".
  String getItemString() const;

  static String expandPathMacro(const String& text);

  // Fields, in declared order, named by their configuration keys.
  int setupExePathType = kSetupExePathSetupFolder;
  int msiForceNoRestart = 0;
  String HotFixExeName = u"wusa.exe";
  String HotFixFileName;
  String hotFixParamSilent = u"/quiet /norestart";
  String hotFixParamNoSilent;
  String m_setupExe;  // key "SetupExeName"
  String SetupMsiFile;
  String DPInstFile;
  String m_cmdLineExe;
  String m_cmdLineParam_Silent;
  String m_cmdLineParam_NoSilent;
  String InstallDisplayName;
  String InstallVersion = u"0.0.0.0000";
  String InstallGuid;
  String RemoveOldVersionDisplayName;
  String RemoveOldVersionGuid;
  String removeOldDrvStoreInf;
  String removeOldDrvStoreVidPid;
  String UninstallDisplayName;
  String UninstallGuid;
  String SetupParamSilent;
  String SetupParamNoSilent;
  int SilentType = kSilentByCmdParam;
  int m_osCode;  // not stored
  int NoItemInProgramAndFeature = 1;
  int DeviceMustExist = 0;
  int bUnLockApDll = 0;
  String DeviceString;
  String unLockApDllString;
  int MsiDPinstExeType = kStepMsiInstall;
  int SetupApType = kApTypeAp;
  String SetupApName;
  int InstallOption = InstallNewerVerOnly;
  bool m_showUpgradMsg = false;  // key "ShowUpgradMsg"
  String UninstallDrvStoreInf;
  String UninstallDrvStoreVidPid;
  String UpgradelFalse_NextRunItem;
  String UpgradelTrue_NextRunItem;
  String m_nextSetupItem;
  int m_stopAllSetupAfterThisItem = 0;

 private:
  // Reads the stored settings from the store's current section; a missing key leaves its field.
  void readStoredFields(TrsStorage* storage);
};

// One Windows version's install and uninstall lists.
class OsSetupParam {
 public:
  explicit OsSetupParam(int osCode);

  bool operator==(const OsSetupParam& other) const;

  void pasteItemsFrom(const OsSetupParam& other);
  void readIniFile(TrsStorage* storage, int stepCount);
  void writeIniFile(TrsStorage* storage, int stepCount) const;

  int getCurInstallIndex() const { return m_curInstallIndex; }
  int getCurUninstallIndex() const { return m_curUninstallIndex; }
  void setCurInstallIndex(int index);
  void setCurUninstallIndex(int index);
  OneSetupParam* getInstallItem(int index = -1);
  OneSetupParam* getUninstallItem(int index = -1);
  const OneSetupParam* getInstallItem(int index = -1) const;
  const OneSetupParam* getUninstallItem(int index = -1) const;
  // The first step of the list that runs (install when m_runMode is 3) named exactly so.
  OneSetupParam* findItemByName(const String& name);

  std::vector<OneSetupParam> m_installItems;
  std::vector<OneSetupParam> m_uninstallItems;
  String m_osName;
  int m_curInstallIndex = 0;
  int m_curUninstallIndex = 0;
  int m_runMode = 3;
  int m_osCode;
};

// The reboot flag: the install worker sets it while the main thread may copy or compare the
// configuration (the editor opened during a run), so it is read and written atomically; it copies
// and converts like the int it stands for.
class RebootFlag {
 public:
  RebootFlag(int value = 0) : m_value(value) {}
  RebootFlag(const RebootFlag& other) : m_value(other.m_value.load()) {}
  RebootFlag& operator=(const RebootFlag& other) {
    m_value.store(other.m_value.load());
    return *this;
  }
  RebootFlag& operator=(int value) {
    m_value.store(value);
    return *this;
  }
  operator int() const { return m_value.load(); }

 private:
  std::atomic<int> m_value;
};

// The whole configuration.
class SetupIniData {
 public:
  // The twelve supported Windows versions, in their fixed order.
  static constexpr int kOsCount = 12;
  static const int kOsCodes[kOsCount];

  explicit SetupIniData(TrsStorage* storage);

  bool operator==(const SetupIniData& other) const;
  bool operator!=(const SetupIniData& other) const { return !(*this == other); }

  void readIniFile(TrsStorage* storage);
  void writeIniFile(TrsStorage* storage) const;

  // The member of an OS code (-1: the current one); the 32-bit Vista member for other codes.
  OsSetupParam* getOsSetupParam(int osCode = -1);
  const OsSetupParam* getOsSetupParam(int osCode = -1) const;

  void setCmdLineParameter(const String& text) { CmdLineParameter = text; }
  void setSetupCaption(const String& text) { SetupCaption = text; }
  void setMyOsUninstallItemString(const String& text) { MyOsUninstallItemString = text; }

  RebootFlag m_bNeedReboot = 0;
  int bOutputDebugString = 0;
  int OsRestartType = 3;
  OsSetupParam m_osXP32{5100032};
  OsSetupParam m_osXP64{5200064};
  OsSetupParam m_osVista32{6000032};
  OsSetupParam m_osVista64{6000064};
  OsSetupParam m_os2000{5000032};
  OsSetupParam m_os98SE{4110000};
  OsSetupParam m_osWin7_32{6100032};
  OsSetupParam m_osWin7_64{6100064};
  OsSetupParam m_osWin8_32{6200032};
  OsSetupParam m_osWin8_64{6200064};
  OsSetupParam m_osWin81_32{6300032};
  OsSetupParam m_osWin81_64{6300064};
  String CmdLineParameter;
  int m_curOsCode;
  int MainFormVisible = 1;
  int MaxStepCount = 6;
  String MyOsUninstallItemString;
  String SetupCaption = u"Setup Form";
  int m_bSaveTextIniFile = 0;

 private:
  // The twelve members in the fixed order of the table above.
  OsSetupParam* member(int index);
  const OsSetupParam* member(int index) const;
};
