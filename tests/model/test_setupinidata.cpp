/*
 * Tests SetupIniData, the installer configuration model. It keeps per-OS settings, each holding an
 * install list and an uninstall list of OneSetupParam steps, and reads and writes them through a
 * TrsStorage in sections such as InstallData and OsWin7_64_Inst_N. ConfigModel gives each test a
 * fake machine and an empty storage. Put and PutInt seed values before the model is built, because
 * the constructor reads the storage at once. The tests cover defaults, step counts, key order and
 * letter case, error propagation, debug logging, equality, pasting steps, lookups and path macro
 * expansion.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "model/Setupinidata.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Process.h"
#include "storage/rsStorage.h"
#include "tests/support/TempMachine.h"
#include "tools/Mydebugmsg.h"

using testsupport::TempMachine;

namespace {

// The configuration keys of a step, in the order a step writes them.
const std::vector<String> kStepKeysInWriteOrder = {u"SetupExeName",
                                                   u"m_cmdLineExe",
                                                   u"UpgradelFalse_NextRunItem",
                                                   u"UpgradelTrue_NextRunItem",
                                                   u"m_nextSetupItem",
                                                   u"m_stopAllSetupAfterThisItem",
                                                   u"m_cmdLineParam_Silent",
                                                   u"m_cmdLineParam_NoSilent",
                                                   u"SetupMsiFile",
                                                   u"HotFixExeName",
                                                   u"HotFixFileName",
                                                   u"hotFixParamSilent",
                                                   u"hotFixParamNoSilent",
                                                   u"msiForceNoRestart",
                                                   u"DPInstFile",
                                                   u"RemoveOldVersionDisplayName",
                                                   u"RemoveOldVersionGuid",
                                                   u"removeOldDrvStoreInf",
                                                   u"removeOldDrvStoreVidPid",
                                                   u"InstallDisplayName",
                                                   u"InstallGuid",
                                                   u"InstallVersion",
                                                   u"setupExePathType",
                                                   u"SetupApName",
                                                   u"SetupParamSilent",
                                                   u"DeviceMustExist",
                                                   u"bUnLockApDll",
                                                   u"DeviceString",
                                                   u"unLockApDllString",
                                                   u"SetupParamNoSilent",
                                                   u"SilentType",
                                                   u"NoItemInProgramAndFeature",
                                                   u"MsiDPinstExeType",
                                                   u"SetupApType",
                                                   u"InstallOption",
                                                   u"ShowUpgradMsg",
                                                   u"UninstallDisplayName",
                                                   u"UninstallDrvStoreInf",
                                                   u"UninstallDrvStoreVidPid",
                                                   u"UninstallGuid"};

// The machine is declared first, so it is built before the storage and destroyed after it.
class ConfigModel : public ::testing::Test {
 protected:
  TempMachine machine;
  TrsStorage storage;

  // SetRootSection stays set after the write, so the storage's current section is the last one
  // put.
  void Put(const String& section, const String& key, const String& value) {
    storage.SetRootSection(section);
    storage.WriteString(key, value);
  }
  void PutInt(const String& section, const String& key, int value) {
    storage.SetRootSection(section);
    storage.WriteInteger(key, value);
  }
  // Checks only that the section exists, not which keys it holds.
  bool Has(const String& section) { return storage.SectionExist(section); }
};

// With nothing stored, every OS code gets six install steps and six uninstall steps. Each step is
// named by its list prefix and index, and each carries its list's code.
TEST_F(ConfigModel, EmptyStorageGivesSixDefaultStepsPerListForEveryWindows) {
  SetupIniData data(&storage);
  EXPECT_EQ(data.MaxStepCount, 6);
  EXPECT_EQ(data.SetupCaption, u"Setup Form");
  EXPECT_EQ(data.OsRestartType, 3);
  EXPECT_EQ(data.MainFormVisible, 1);
  // Every code in kOsCodes must yield settings with both lists filled.
  for (int code : SetupIniData::kOsCodes) {
    const OsSetupParam* os = data.getOsSetupParam(code);
    ASSERT_EQ(os->m_installItems.size(), 6u);
    ASSERT_EQ(os->m_uninstallItems.size(), 6u);
    EXPECT_EQ(os->m_installItems[5].SetupApName, u"Install_Step_5");
    EXPECT_EQ(os->m_uninstallItems[0].SetupApName, u"UnInstall_Step_0");
    EXPECT_EQ(os->m_installItems[0].m_osCode, code);
  }
  EXPECT_EQ(data.getOsSetupParam(6100064)->m_osName, u"OsWin7_64");
  // getItemString joins the step name and its fields with '|'. For a default step only wusa.exe
  // and 0.0.0.0000 are non-empty.
  EXPECT_EQ(data.getOsSetupParam(6100064)->m_installItems[0].getItemString(),
            u"Install_Step_0|wusa.exe|||||||0.0.0.0000|||||||");
}

// A key missing from storage leaves its field as it was, not reset to a default. CmdLineParameter
// is the exception: it is read with an empty default, so an empty storage clears "/S" but keeps
// "Kept".
TEST_F(ConfigModel, MissingKeysKeepTheFieldsButCmdLineParameterIsReadWithAnEmptyDefault) {
  Put(u"InstallData", u"SetupCaption", u"Driver Setup");
  Put(u"OsWin7_64_Inst_1", u"SetupApName", u"Main");
  // Stored as "5", the flag still reads as true.
  Put(u"OsWin7_64_Inst_1", u"ShowUpgradMsg", u"5");
  SetupIniData data(&storage);
  EXPECT_EQ(data.SetupCaption, u"Driver Setup");
  const OneSetupParam& step = data.getOsSetupParam(6100064)->m_installItems[1];
  EXPECT_EQ(step.SetupApName, u"Main");
  EXPECT_TRUE(step.m_showUpgradMsg);
  OneSetupParam expected(u"Install_Step_", 6100064, 1);
  expected.SetupApName = u"Main";
  expected.m_showUpgradMsg = true;
  // Step equality compares every field, so this also shows that no other field was touched.
  EXPECT_EQ(step, expected);  // only the name and the flag changed

  TrsStorage other;
  data.CmdLineParameter = u"/S";
  data.SetupCaption = u"Kept";
  data.readIniFile(&other);
  EXPECT_EQ(data.CmdLineParameter, u"");
  EXPECT_EQ(data.SetupCaption, u"Kept");
}

TEST_F(ConfigModel, ReadingSetsTheDebugSwitch) {
  // g_bOutputDebugString is global and shared by every test, so the test sets it to 1 again at the
  // end.
  g_bOutputDebugString = 1;
  PutInt(u"InstallData", u"bOutputDebugString", 2);
  SetupIniData data(&storage);
  EXPECT_EQ(g_bOutputDebugString, 2);
  TrsStorage empty;
  // An empty storage has no bOutputDebugString key, so the global is not changed.
  data.readIniFile(&empty);
  EXPECT_EQ(g_bOutputDebugString, 2);  // the field keeps what it held
  g_bOutputDebugString = 1;
}

// With the switch on, a read writes one line for itself and one per step it reads, each to the
// journal as "[pid:tid] TEXT"; with the switch off it writes none.
TEST_F(ConfigModel, ReadingWritesOneDebugLinePerStep) {
  // The first model, built with the switch on, writes one line for its constructor and one for
  // readIniFile, then one per step read. The second model, built with the switch off, adds
  // nothing.
  PutInt(u"InstallData", u"MaxStepCount", 2);
  g_bOutputDebugString = 1;
  SetupIniData data(&storage);
  g_bOutputDebugString = 0;
  SetupIniData silent(&storage);
  g_bOutputDebugString = 1;

  // Debug lines go to journal/debug.log under the fake machine's root.
  std::ifstream in(machine.Root() / "journal" / "debug.log", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u + 12 * 2 * 2);
  const std::string head = "\\[" + std::to_string(win::GetCurrentProcessId()) + ":" +
                           std::to_string(win::GetCurrentThreadId()) + "\\] \\*{12} Enter ";
  // regex_match must match the whole line, so extra text before or after the pattern fails the
  // check.
  auto expectLine = [&](size_t at, const std::string& function) {
    EXPECT_TRUE(std::regex_match(lines[at], std::regex(head + function + ", \\d+ \\*{19}"))) << lines[at];
  };
  expectLine(0, "SetupIniData::SetupIniData");
  expectLine(1, "SetupIniData::readIniFile");
  for (size_t i = 2; i < lines.size(); ++i) expectLine(i, "OneSetupParam::readIniFile");
}

// maxStepCount is the stored value. read is the length each list should get.
struct StepCountCase {
  int maxStepCount;
  size_t read;
};

class StepCounts : public ConfigModel, public ::testing::WithParamInterface<StepCountCase> {};

// Zero and negative counts give empty lists, and counts above 1000 are cut to 1000 steps.
// MaxStepCount itself keeps the stored number, so 2000 stays 2000 while each list holds 1000.
TEST_P(StepCounts, ListsHoldTheStepCountCappedAtAThousand) {
  PutInt(u"InstallData", u"MaxStepCount", GetParam().maxStepCount);
  SetupIniData data(&storage);
  EXPECT_EQ(data.getOsSetupParam(5100032)->m_installItems.size(), GetParam().read);
  EXPECT_EQ(data.getOsSetupParam(4110000)->m_uninstallItems.size(), GetParam().read);
  EXPECT_EQ(data.MaxStepCount, GetParam().maxStepCount);  // written back as read
}

INSTANTIATE_TEST_SUITE_P(Table, StepCounts,
                         ::testing::Values(StepCountCase{0, 0}, StepCountCase{-4, 0}, StepCountCase{3, 3},
                                           StepCountCase{2000, 1000}));

// Three steps are read, so writing keeps Inst_0 to Inst_2 and deletes higher sections below 1000,
// such as 3 and 5. Inst_1000 is left alone. The uninstall lists are written too, and afterwards
// the root section is reset to empty.
TEST_F(ConfigModel, WritingDeletesTheSectionsPastTheListBelowAThousand) {
  PutInt(u"InstallData", u"MaxStepCount", 3);
  for (int i : {0, 1, 2, 3, 4, 5, 1000}) Put(u"OsWin7_64_Inst_" + rtl::IntToStr(i), u"SetupApName", u"s");
  SetupIniData data(&storage);
  ASSERT_EQ(data.getOsSetupParam(6100064)->m_installItems.size(), 3u);
  data.writeIniFile(&storage);
  EXPECT_TRUE(Has(u"OsWin7_64_Inst_2"));
  EXPECT_FALSE(Has(u"OsWin7_64_Inst_3"));
  EXPECT_FALSE(Has(u"OsWin7_64_Inst_5"));
  EXPECT_TRUE(Has(u"OsWin7_64_Inst_1000"));
  EXPECT_TRUE(Has(u"OsWin7_64_UnInst_2"));
  EXPECT_EQ(storage.RootSection(), u"");

  // A raised count writes the steps the lists hold and still deletes the numbers above.
  data.MaxStepCount = 10;
  // The lists still hold three steps, so no OsXP32_Inst_3 is created. Steps are written from the
  // lists' lengths, and the count of 10 is only saved.
  data.writeIniFile(&storage);
  EXPECT_TRUE(Has(u"OsXP32_Inst_2"));
  EXPECT_FALSE(Has(u"OsXP32_Inst_3"));
  storage.SetRootSection(u"InstallData");
  EXPECT_EQ(storage.ReadInteger(u"MaxStepCount", 0), 10);
}

// SetOnKeyAdd reports each key as it is created, so the vector records the exact write order. The
// bool flag is written as the integer 1.
TEST_F(ConfigModel, AStepWritesAllFortyKeysWithUninstallGuidLast) {
  std::vector<String> written;
  storage.SetOnKeyAdd([&](TrsStorage*, const String& key) { written.push_back(key); });
  OneSetupParam step(u"Install_Step_", 6100064, 0);
  step.m_showUpgradMsg = true;
  step.writeIniFile(u"OsWin7_64_Inst_0", &storage);
  EXPECT_EQ(written, kStepKeysInWriteOrder);
  storage.SetRootSection(u"OsWin7_64_Inst_0");
  EXPECT_EQ(storage.ReadInteger(u"ShowUpgradMsg", 0), 1);
  EXPECT_EQ(storage.ReadString(u"HotFixExeName", u""), u"wusa.exe");
}

// The constructor does not catch the conversion error of "loud", so the rtl::Exception reaches the
// caller.
TEST_F(ConfigModel, ANonNumberUnderAnIntegerKeyReachesTheCaller) {
  Put(u"OsXP32_Inst_0", u"SilentType", u"loud");
  EXPECT_THROW(SetupIniData data(&storage), rtl::Exception);
}

// A step's keys are found whatever their letter case, among keys of other names, and when
// another thread wrote them.
TEST_F(ConfigModel, AStepFindsItsKeysInAnyCaseAmongOtherKeys) {
  PutInt(u"InstallData", u"MaxStepCount", 2);
  // Values written on another thread and joined before construction must be seen by the model.
  std::thread([&] {
    Put(u"OsXP32_Inst_0", u"SetupApName", u"FromThread");
    PutInt(u"OsXP32_Inst_0", u"SilentType", kSilentNever);
  }).join();
  // Keys whose names are prefixes or extensions of SetupApName must not be taken for it.
  for (const char16_t* other : {u"AAA", u"SetupApNameX", u"SetupAp", u"ZZZ"}) Put(u"OsXP32_Inst_1", other, u"other");
  Put(u"OsXP32_Inst_1", u"setupapname", u"Lower");
  Put(u"OsXP32_Inst_1", u"UNINSTALLGUID", u"{G}");
  Put(u"OsXP32_Inst_1", u"ShowUpgradMsg", u"1");
  SetupIniData data(&storage);
  const std::vector<OneSetupParam>& steps = data.getOsSetupParam(5100032)->m_installItems;
  OneSetupParam first(u"Install_Step_", 5100032, 0);
  first.SetupApName = u"FromThread";
  first.SilentType = kSilentNever;
  // Every field other than the two set here keeps its default.
  EXPECT_EQ(steps[0], first);
  OneSetupParam second(u"Install_Step_", 5100032, 1);
  second.SetupApName = u"Lower";
  second.UninstallGuid = u"{G}";
  second.m_showUpgradMsg = true;
  EXPECT_EQ(steps[1], second);
}

// Reading takes the settings in their own order: the key cursor is left on the last one found,
// and a value that does not convert leaves the settings after it (in that order) as they were.
TEST_F(ConfigModel, AStepIsReadInTheOrderOfItsSettings) {
  PutInt(u"InstallData", u"MaxStepCount", 1);
  Put(u"Os98SE_UnInst_0", u"SetupApName", u"Last");
  Put(u"Os98SE_UnInst_0", u"SetupExeName", u"first.exe");
  SetupIniData data(&storage);
  // SetupExeName was stored after SetupApName yet is read before it. The cursor ending on
  // SetupApName therefore follows the read order, not the storage order.
  EXPECT_EQ(storage.KeyWrapper().Name(), u"SetupApName");

  Put(u"OsXP32_Inst_0", u"unLockApDllString", u"before");     // read before SilentType
  PutInt(u"OsXP32_Inst_0", u"NoItemInProgramAndFeature", 0);  // read after it
  Put(u"OsXP32_Inst_0", u"SilentType", u"loud");
  EXPECT_THROW(data.readIniFile(&storage), rtl::Exception);
  const OneSetupParam& step = data.getOsSetupParam(5100032)->m_installItems[0];
  EXPECT_EQ(step.unLockApDllString, u"before");
  // 1 is what the step held before the failed read. The stored 0 after SilentType was never
  // reached.
  EXPECT_EQ(step.NoItemInProgramAndFeature, 1);
}

// m_bNeedReboot and m_runMode are left out of ==, but the current install index is included.
// Strings compare with case, so a lower-cased step name or caption differs, and a step's own
// m_osCode counts too.
TEST_F(ConfigModel, EqualityComparesTheConfigurationButNotTheRunState) {
  SetupIniData a(&storage);
  SetupIniData b = a;
  b.m_bNeedReboot = 1;
  b.getOsSetupParam(6100064)->m_runMode = 5;
  EXPECT_TRUE(a == b);
  b.getOsSetupParam(6100064)->setCurInstallIndex(2);
  EXPECT_FALSE(a == b);

  SetupIniData c = a;
  c.getOsSetupParam(5100032)->m_installItems[0].SetupApName = u"install_step_0";
  EXPECT_FALSE(a == c);
  SetupIniData d = a;
  d.getOsSetupParam(5100032)->m_installItems[0].m_osCode = 6100064;
  EXPECT_FALSE(a == d);
  SetupIniData e = a;
  e.SetupCaption = u"setup form";
  EXPECT_FALSE(a == e);
}

// pasteItemsFrom copies the run mode, the current indexes and both lists, whose steps keep the
// source's code 5100032. The target's name and code stay, so writing puts the pasted steps under
// the target's own sections.
TEST_F(ConfigModel, PasteTakesTheStepsButKeepsTheTargetsNameAndCode) {
  Put(u"OsXP32_Inst_0", u"SetupApName", u"FromXP");
  SetupIniData data(&storage);
  OsSetupParam* xp = data.getOsSetupParam(5100032);
  xp->m_runMode = 5;
  xp->setCurUninstallIndex(4);
  OsSetupParam* win7 = data.getOsSetupParam(6100064);
  win7->pasteItemsFrom(*xp);
  EXPECT_EQ(win7->m_osName, u"OsWin7_64");
  EXPECT_EQ(win7->m_osCode, 6100064);
  EXPECT_EQ(win7->m_runMode, 5);
  EXPECT_EQ(win7->getCurUninstallIndex(), 4);
  EXPECT_EQ(win7->m_installItems[0].m_osCode, 5100032);
  data.writeIniFile(&storage);
  storage.SetRootSection(u"OsWin7_64_Inst_0");
  EXPECT_EQ(storage.ReadString(u"SetupApName", u""), u"FromXP");
}

TEST_F(ConfigModel, LookupsByOsCodeIndexAndName) {
  SetupIniData data(&storage);
  EXPECT_EQ(data.getOsSetupParam(6300064), &data.m_osWin81_64);
  // A code the model has no settings for falls back to m_osVista32, and -1 means the settings for
  // m_curOsCode.
  EXPECT_EQ(data.getOsSetupParam(100000000), &data.m_osVista32);
  data.m_curOsCode = 5000032;
  EXPECT_EQ(data.getOsSetupParam(-1), &data.m_os2000);

  OsSetupParam* os = data.getOsSetupParam(6100032);
  // After 6, which is past the six steps, and then -1, the index reads 0.
  os->setCurInstallIndex(6);
  os->setCurInstallIndex(-1);
  EXPECT_EQ(os->getCurInstallIndex(), 0);
  os->setCurInstallIndex(5);
  // -1 means the current item, here index 5. An index past the list gives nullptr.
  EXPECT_EQ(os->getInstallItem(-1), &os->m_installItems[5]);
  EXPECT_EQ(os->getInstallItem(6), nullptr);

  os->m_uninstallItems[2].SetupApName = u"Remove";
  os->m_installItems[3].SetupApName = u"";
  EXPECT_EQ(os->findItemByName(u"Remove"), nullptr);  // install list while the run mode is 3
  // An empty name is matched like any other, finding step 3.
  EXPECT_EQ(os->findItemByName(u""), &os->m_installItems[3]);
  os->m_runMode = 5;
  EXPECT_EQ(os->findItemByName(u"Remove"), &os->m_uninstallItems[2]);
  // Names compare with case, so "remove" is not found.
  EXPECT_EQ(os->findItemByName(u"remove"), nullptr);

  // Settings built from a code alone have empty lists, so any index gives nullptr.
  OsSetupParam empty(6100032);
  EXPECT_EQ(empty.getUninstallItem(0), nullptr);
}

// g_pathMacroMap is global. SetUp saves it and installs fixed paths, and TearDown puts the saved
// map back for the other tests.
class PathMacros : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = g_pathMacroMap;
    g_pathMacroMap = {{kMacroAppData, u"C:\\Users\\U\\AppData\\Roaming\\"},
                      {kMacroSetupExePath, u"D:\\Medium\\"},
                      {kMacroProgramFile, u"C:\\Program Files (x86)\\"}};
  }
  void TearDown() override { g_pathMacroMap = saved; }
  std::map<String, String> saved;
};

// Macro names match ignoring case, and only the first occurrence of each macro is replaced. In
// "$(APPDATA)a;$(APPDATA)b" the second stays as it is, while two different macros in one string
// are both expanded.
TEST_F(PathMacros, EachMacroIsReplacedOnceWithoutRegardToCase) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"$(SETUP_EXE_PATH)tool.exe", u"D:\\Medium\\tool.exe"},
      {u"$(setup_exe_path)tool.exe", u"D:\\Medium\\tool.exe"},
      {u"$(APPDATA)a;$(APPDATA)b", u"C:\\Users\\U\\AppData\\Roaming\\a;$(APPDATA)b"},
      {u"$(APPDATA)x $(SETUP_EXE_PATH)y", u"C:\\Users\\U\\AppData\\Roaming\\x D:\\Medium\\y"},
      {u"no macro", u"no macro"},
  };
  for (const auto& c : cases) EXPECT_EQ(OneSetupParam::expandPathMacro(c.in), c.out) << rtl::ToUtf8(c.in);

  OneSetupParam step(u"Install_Step_", 6100064, 0);
  EXPECT_EQ(step.getCmdLineExe(), u"");
  // getCmdLineParamSilent returns the stored silent parameters with their macros expanded.
  step.m_cmdLineParam_Silent = u"/log \"$(APPDATA)x.log\"";
  EXPECT_EQ(step.getCmdLineParamSilent(), u"/log \"C:\\Users\\U\\AppData\\Roaming\\x.log\"");
}

TEST(SetupExePaths, BaseFolderByPathType) {
  TempMachine machine;
  OneSetupParam step(u"Install_Step_", 6100064, 0);
  EXPECT_EQ(step.getSetupExeFullPath(), u"");
  step.m_setupExe = u"Maker\\setup.exe";
  step.setupExePathType = kSetupExePathProgramFiles;
  EXPECT_EQ(step.getSetupExeFullPath(), u"C:\\Program Files (x86)\\Maker\\setup.exe");
  step.setupExePathType = kSetupExePathSetupFolder;
  EXPECT_EQ(step.getSetupExeFullPath(), getSetupExeFolder() + u"Maker\\setup.exe");
  EXPECT_EQ(getSetupExeFolder().back(), u'\\');
}

}  // namespace
