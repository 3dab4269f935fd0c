/*
 * Holds the installer configuration: global settings, plus an install list and an uninstall list
 * of steps for each of twelve OS codes. SetupIniData reads its "InstallData" settings first, then
 * passes MaxStepCount to each OsSetupParam. Each OsSetupParam builds its steps, and each step
 * reads its own section. kStepFields describes a step's settings once. Writing walks that table
 * key by key, while reading uses StepReader to match it against the section's sorted keys in one
 * pass. The constructor also fills the shared path-macro map that the command-line getters expand.
 */
#include "model/Setupinidata.h"

#include <variant>

#include "platform/rtl/CmdLine.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Process.h"
#include "storage/rsStorage.h"
#include "tools/Dirtools_2.h"
#include "tools/Mydebugmsg.h"
#include "tools/Ostools_2.h"

// Shared by every configuration: filled by the SetupIniData constructor and walked by
// expandPathMacro in key order.
std::map<String, String> g_pathMacroMap;
const String kMacroProgramFile = u"$(PROGRAM_FILE)";
const String kMacroProgramFileX64 = u"$(PROGRAM_FILE_X64)";
const String kMacroCommonAppData = u"$(COMMON_APPDATA)";
const String kMacroLocalAppData = u"$(LOCAL_APPDATA)";
const String kMacroAppData = u"$(APPDATA)";
const String kMacroSetupExePath = u"$(SETUP_EXE_PATH)";

namespace {

// Writes "************ Enter NAME, LINE *******************" while the debug switch is 1 (defined
// below, with the step reading: a step list writes the same text for each of its thousand steps,
// and the text of a place is made once).
void debugEnter(const char* name, int line);

// One stored setting of a step: its key and the member that holds it.
struct StepField {
  // The configuration key, compared and looked up by its text.
  const char16_t* key;
  // The member the key stores. The alternative held also decides whether the value is read as text
  // or as an integer.
  std::variant<String OneSetupParam::*, int OneSetupParam::*, bool OneSetupParam::*> member;
};

// The stored settings in their reading order; writing takes the same order with UninstallGuid
// moved to the end.
const StepField kStepFields[] = {
    {u"SetupExeName", &OneSetupParam::m_setupExe},
    {u"m_cmdLineExe", &OneSetupParam::m_cmdLineExe},
    {u"UpgradelFalse_NextRunItem", &OneSetupParam::UpgradelFalse_NextRunItem},
    {u"UpgradelTrue_NextRunItem", &OneSetupParam::UpgradelTrue_NextRunItem},
    {u"m_nextSetupItem", &OneSetupParam::m_nextSetupItem},
    {u"m_stopAllSetupAfterThisItem", &OneSetupParam::m_stopAllSetupAfterThisItem},
    {u"m_cmdLineParam_Silent", &OneSetupParam::m_cmdLineParam_Silent},
    {u"m_cmdLineParam_NoSilent", &OneSetupParam::m_cmdLineParam_NoSilent},
    {u"SetupMsiFile", &OneSetupParam::SetupMsiFile},
    {u"HotFixExeName", &OneSetupParam::HotFixExeName},
    {u"HotFixFileName", &OneSetupParam::HotFixFileName},
    {u"hotFixParamSilent", &OneSetupParam::hotFixParamSilent},
    {u"hotFixParamNoSilent", &OneSetupParam::hotFixParamNoSilent},
    {u"msiForceNoRestart", &OneSetupParam::msiForceNoRestart},
    {u"DPInstFile", &OneSetupParam::DPInstFile},
    {u"RemoveOldVersionDisplayName", &OneSetupParam::RemoveOldVersionDisplayName},
    {u"RemoveOldVersionGuid", &OneSetupParam::RemoveOldVersionGuid},
    {u"removeOldDrvStoreInf", &OneSetupParam::removeOldDrvStoreInf},
    {u"removeOldDrvStoreVidPid", &OneSetupParam::removeOldDrvStoreVidPid},
    {u"InstallDisplayName", &OneSetupParam::InstallDisplayName},
    {u"InstallGuid", &OneSetupParam::InstallGuid},
    {u"InstallVersion", &OneSetupParam::InstallVersion},
    {u"setupExePathType", &OneSetupParam::setupExePathType},
    {u"SetupApName", &OneSetupParam::SetupApName},
    {u"SetupParamSilent", &OneSetupParam::SetupParamSilent},
    {u"DeviceMustExist", &OneSetupParam::DeviceMustExist},
    {u"bUnLockApDll", &OneSetupParam::bUnLockApDll},
    {u"DeviceString", &OneSetupParam::DeviceString},
    {u"unLockApDllString", &OneSetupParam::unLockApDllString},
    {u"SetupParamNoSilent", &OneSetupParam::SetupParamNoSilent},
    {u"SilentType", &OneSetupParam::SilentType},
    {u"NoItemInProgramAndFeature", &OneSetupParam::NoItemInProgramAndFeature},
    {u"MsiDPinstExeType", &OneSetupParam::MsiDPinstExeType},
    {u"SetupApType", &OneSetupParam::SetupApType},
    {u"InstallOption", &OneSetupParam::InstallOption},
    {u"ShowUpgradMsg", &OneSetupParam::m_showUpgradMsg},
    {u"UninstallDisplayName", &OneSetupParam::UninstallDisplayName},
    {u"UninstallGuid", &OneSetupParam::UninstallGuid},
    {u"UninstallDrvStoreInf", &OneSetupParam::UninstallDrvStoreInf},
    {u"UninstallDrvStoreVidPid", &OneSetupParam::UninstallDrvStoreVidPid},
};

// Passes the field's current value as the default, so a missing key leaves the field as it was. A
// bool goes through the integer reader: a stored 0 gives false, any other number gives true, and a
// true field with no key stays true.
void readField(OneSetupParam& step, const StepField& field, TrsStorage* storage) {
  const std::u16string_view key = field.key;
  std::visit(
      [&](auto member) {
        using T = std::remove_reference_t<decltype(step.*member)>;
        if constexpr (std::is_same_v<T, String>) {
          step.*member = storage->ReadString(key, step.*member);
        } else if constexpr (std::is_same_v<T, int>) {
          step.*member = storage->ReadInteger(key, step.*member);
        } else {
          step.*member = storage->ReadInteger(key, step.*member ? 1 : 0) != 0;
        }
      },
      field.member);
}

// A bool is stored as the integer 1 or 0, the form readField turns back into a bool.
void writeField(const OneSetupParam& step, const StepField& field, TrsStorage* storage) {
  const std::u16string_view key = field.key;
  std::visit(
      [&](auto member) {
        using T = std::remove_cv_t<std::remove_reference_t<decltype(step.*member)>>;
        if constexpr (std::is_same_v<T, String>) {
          storage->WriteString(key, step.*member);
        } else if constexpr (std::is_same_v<T, int>) {
          storage->WriteInteger(key, step.*member);
        } else {
          storage->WriteInteger(key, step.*member ? 1 : 0);
        }
      },
      field.member);
}

// For example, OS name "Foo", list part "_Inst_" and number 2 give the section "Foo_Inst_2".
String sectionName(const String& osName, const char16_t* listPart, int number) {
  return osName + listPart + rtl::IntToStr(number);
}

// The cap on steps per list: reading stops at it, and writing deletes every leftover numbered
// section below it.
constexpr int kMaxSteps = 1000;

}  // namespace

// ParamStr(0) is the running program's path, so this is its folder; "$(SETUP_EXE_PATH)" and the
// setup-folder base path both use it.
String getSetupExeFolder() {
  return rtl::ExtractFilePath(rtl::ParamStr(0));
}

// ---- OneSetupParam -----------------------------------------------------------------------

OneSetupParam::OneSetupParam(const String& namePrefix, int osCode, int stepNumber)
    : m_osCode(osCode), SetupApName(namePrefix + rtl::IntToStr(stepNumber)) {}

// The section must be current before readStoredFields, which reads only from the store's current
// section.
void OneSetupParam::readIniFile(const String& section, TrsStorage* storage) {
  debugEnter("OneSetupParam::readIniFile", __LINE__);
  storage->SetRootSection(section);
  readStoredFields(storage);
}

void OneSetupParam::writeIniFile(const String& section, TrsStorage* storage) const {
  myDebugMsgW(
      rtl::Format(u"************ Enter %s *******************", {String(u"OneSetupParam::writeIniFile")}).c_str());
  storage->SetRootSection(section);
  // UninstallGuid is skipped during the walk and written after every other setting.
  const StepField* uninstallGuid = nullptr;
  for (const auto& field : kStepFields) {
    if (std::u16string_view(field.key) == u"UninstallGuid") {
      uninstallGuid = &field;
      continue;
    }
    writeField(*this, field, storage);
  }
  writeField(*this, *uninstallGuid, storage);
}

String OneSetupParam::getSetupExeBasePath() const {
  // Any value other than kSetupExePathProgramFiles falls back to the setup program's folder.
  return setupExePathType == kSetupExePathProgramFiles ? getProgramFilesDir() : getSetupExeFolder();
}

String OneSetupParam::getSetupExeFullPath() const {
  if (m_setupExe.empty()) return {};
  // m_setupExe is appended to the base path as it stands, with no separator added.
  return getSetupExeBasePath() + m_setupExe;
}

String OneSetupParam::getCmdLineExe() const {
  // An empty setting stays empty without consulting the macro map; the two parameter getters below
  // follow the same rule.
  return m_cmdLineExe.empty() ? String() : expandPathMacro(m_cmdLineExe);
}

String OneSetupParam::getCmdLineParamSilent() const {
  return m_cmdLineParam_Silent.empty() ? String() : expandPathMacro(m_cmdLineParam_Silent);
}

String OneSetupParam::getCmdLineParamNoSilent() const {
  return m_cmdLineParam_NoSilent.empty() ? String() : expandPathMacro(m_cmdLineParam_NoSilent);
}

String OneSetupParam::getItemString() const {
  const String* parts[] = {&SetupApName,
                           &HotFixExeName,
                           &HotFixFileName,
                           &m_setupExe,
                           &SetupMsiFile,
                           &DPInstFile,
                           &m_cmdLineExe,
                           &InstallDisplayName,
                           &InstallVersion,
                           &InstallGuid,
                           &RemoveOldVersionDisplayName,
                           &RemoveOldVersionGuid,
                           &removeOldDrvStoreInf,
                           &removeOldDrvStoreVidPid,
                           &UninstallDisplayName,
                           &UninstallGuid};
  String out;
  for (const String* part : parts) {
    // A bar goes before every part but the first, so the sixteen parts always give fifteen bars.
    // Empty parts are kept, so two empty parts in a row show as "||".
    if (!out.empty() || part != parts[0]) out += u'|';
    out += *part;
  }
  return out;
}

// Each macro is searched for once, and only its first occurrence is replaced. PosText gives a
// 1-based position, with 0 for not found, hence pos - 1 as the index. Replacements run in the
// map's key order, each on the text the earlier ones produced.
String OneSetupParam::expandPathMacro(const String& text) {
  String result = text;
  for (const auto& [macro, folder] : g_pathMacroMap) {
    int pos = rtl::PosText(macro, result);
    if (pos == 0) continue;
    result.replace(static_cast<size_t>(pos - 1), macro.size(), folder);
  }
  return result;
}

// ---- OsSetupParam ------------------------------------------------------------------------

OsSetupParam::OsSetupParam(int osCode) : m_osName(rtl::S(getOsName(osCode))), m_osCode(osCode) {}

bool OsSetupParam::operator==(const OsSetupParam& other) const {
  // The run mode is not part of the configuration.
  return m_installItems == other.m_installItems && m_uninstallItems == other.m_uninstallItems &&
         m_osName == other.m_osName && m_curInstallIndex == other.m_curInstallIndex &&
         m_curUninstallIndex == other.m_curUninstallIndex && m_osCode == other.m_osCode;
}

// Copies the lists, cursors and run mode but keeps this object's OS name and code, so the copied
// steps are later written under this OS's section names.
void OsSetupParam::pasteItemsFrom(const OsSetupParam& other) {
  m_installItems = other.m_installItems;
  m_uninstallItems = other.m_uninstallItems;
  m_curInstallIndex = other.m_curInstallIndex;
  m_curUninstallIndex = other.m_curUninstallIndex;
  m_runMode = other.m_runMode;
}

void OsSetupParam::readIniFile(TrsStorage* storage, int stepCount) {
  // A stepCount above 1000 is capped. Zero or a negative count reads no steps, but both lists are
  // still cleared.
  const int n = stepCount > kMaxSteps ? kMaxSteps : stepCount;
  m_installItems.clear();
  m_installItems.reserve(static_cast<size_t>(n > 0 ? n : 0));
  for (int i = 0; i < n; ++i) {
    // Steps are numbered from 0, so the first is named "Install_Step_0" until a stored SetupApName
    // replaces that.
    m_installItems.emplace_back(u"Install_Step_", m_osCode, i);
    m_installItems.back().readIniFile(sectionName(m_osName, u"_Inst_", i), storage);
  }
  m_uninstallItems.clear();
  m_uninstallItems.reserve(static_cast<size_t>(n > 0 ? n : 0));
  for (int i = 0; i < n; ++i) {
    m_uninstallItems.emplace_back(u"UnInstall_Step_", m_osCode, i);
    m_uninstallItems.back().readIniFile(sectionName(m_osName, u"_UnInst_", i), storage);
  }
}

void OsSetupParam::writeIniFile(TrsStorage* storage, int stepCount) const {
  auto writeList = [&](const std::vector<OneSetupParam>& items, const char16_t* listPart) {
    int i = 0;
    // Writes the first stepCount steps, or fewer if the list is shorter.
    for (; i < stepCount && i < static_cast<int>(items.size()); ++i) {
      items[static_cast<size_t>(i)].writeIniFile(sectionName(m_osName, listPart, i), storage);
    }
    // Resets the root section, then removes every section from the first unwritten number up to
    // 999. For example, stepCount 6 with 4 steps writes 0 to 3 and deletes 4 to 999.
    storage->SetRootSection(String());
    for (int j = i; j < kMaxSteps; ++j) storage->SectionDelete(sectionName(m_osName, listPart, j));
  };
  writeList(m_installItems, u"_Inst_");
  writeList(m_uninstallItems, u"_UnInst_");
}

void OsSetupParam::setCurInstallIndex(int index) {
  // An out-of-range index is ignored and the cursor keeps its value.
  if (index >= 0 && index < static_cast<int>(m_installItems.size())) m_curInstallIndex = index;
}

void OsSetupParam::setCurUninstallIndex(int index) {
  if (index >= 0 && index < static_cast<int>(m_uninstallItems.size())) m_curUninstallIndex = index;
}

namespace {
// Serves both the const and non-const getters; the return type follows the vector's constness.
template <typename Items>
auto itemAt(Items& items, int index, int current) -> decltype(&items[0]) {
  // -1 selects the list's cursor. Any other negative or too-large index yields nullptr, and so
  // does a cursor past the end after the list was read shorter.
  if (index == -1) index = current;
  if (index < 0 || index >= static_cast<int>(items.size())) return nullptr;
  return &items[static_cast<size_t>(index)];
}
}  // namespace

OneSetupParam* OsSetupParam::getInstallItem(int index) {
  return itemAt(m_installItems, index, m_curInstallIndex);
}
OneSetupParam* OsSetupParam::getUninstallItem(int index) {
  return itemAt(m_uninstallItems, index, m_curUninstallIndex);
}
const OneSetupParam* OsSetupParam::getInstallItem(int index) const {
  return itemAt(m_installItems, index, m_curInstallIndex);
}
const OneSetupParam* OsSetupParam::getUninstallItem(int index) const {
  return itemAt(m_uninstallItems, index, m_curUninstallIndex);
}

OneSetupParam* OsSetupParam::findItemByName(const String& name) {
  // Any run mode other than 3 searches the uninstall list.
  auto& items = m_runMode == 3 ? m_installItems : m_uninstallItems;
  for (auto& step : items) {
    if (step.SetupApName == name) return &step;
  }
  return nullptr;
}

// ---- SetupIniData ------------------------------------------------------------------------

const int SetupIniData::kOsCodes[kOsCount] = {5100032, 5200064, 6000032, 6000064, 5000032, 4110000,
                                              6100032, 6100064, 6200032, 6200064, 6300032, 6300064};

// m_curOsCode is set from getOsCode() before anything is read, so getOsSetupParam(-1) works from
// the start.
SetupIniData::SetupIniData(TrsStorage* storage) : m_curOsCode(getOsCode()) {
  debugEnter("SetupIniData::SetupIniData", __LINE__);
  readIniFile(storage);
  // A macro already in the map keeps its folder.
  g_pathMacroMap.emplace(kMacroProgramFile, getProgramFilesDir());
  g_pathMacroMap.emplace(kMacroProgramFileX64, getProgramFilesX64Dir());
  g_pathMacroMap.emplace(kMacroCommonAppData, getCommonAppDataDir());
  g_pathMacroMap.emplace(kMacroLocalAppData, getLocalAppDataDir());
  g_pathMacroMap.emplace(kMacroAppData, getAppDataDir());
  g_pathMacroMap.emplace(kMacroSetupExePath, getSetupExeFolder());
}

// index must lie in 0 to 11, since it is not checked. The array follows kOsCodes, so member(i) is
// the member of kOsCodes[i].
OsSetupParam* SetupIniData::member(int index) {
  OsSetupParam* members[kOsCount] = {&m_osXP32,    &m_osXP64,    &m_osVista32,  &m_osVista64,
                                     &m_os2000,    &m_os98SE,    &m_osWin7_32,  &m_osWin7_64,
                                     &m_osWin8_32, &m_osWin8_64, &m_osWin81_32, &m_osWin81_64};
  return members[index];
}

const OsSetupParam* SetupIniData::member(int index) const {
  // Shares the table with the non-const overload; nothing is written through the cast.
  return const_cast<SetupIniData*>(this)->member(index);
}

bool SetupIniData::operator==(const SetupIniData& other) const {
  // The reboot flag belongs to a run, not to the configuration.
  for (int i = 0; i < kOsCount; ++i) {
    // Each list pair is compared by OsSetupParam::operator==, which leaves out the run mode.
    if (!(*member(i) == *other.member(i))) return false;
  }
  return MainFormVisible == other.MainFormVisible && bOutputDebugString == other.bOutputDebugString &&
         OsRestartType == other.OsRestartType && CmdLineParameter == other.CmdLineParameter &&
         MyOsUninstallItemString == other.MyOsUninstallItemString && m_curOsCode == other.m_curOsCode &&
         MaxStepCount == other.MaxStepCount && SetupCaption == other.SetupCaption &&
         m_bSaveTextIniFile == other.m_bSaveTextIniFile;
}

namespace {
// The order in which the step lists are read and written.
constexpr int kListOrder[SetupIniData::kOsCount] = {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 4, 5};
}  // namespace

void SetupIniData::readIniFile(TrsStorage* storage) {
  debugEnter("SetupIniData::readIniFile", __LINE__);
  storage->SetRootSection(u"InstallData");
  // Unlike the other settings, CmdLineParameter defaults to empty rather than its current value,
  // so a missing key clears it.
  CmdLineParameter = storage->ReadString(u"CmdLineParameter", String());
  MyOsUninstallItemString = storage->ReadString(u"MyOsUninstallItemString", MyOsUninstallItemString);
  SetupCaption = storage->ReadString(u"SetupCaption", SetupCaption);
  m_bSaveTextIniFile = storage->ReadInteger(u"m_bSaveTextIniFile", m_bSaveTextIniFile);
  MainFormVisible = storage->ReadInteger(u"MainFormVisible", MainFormVisible);
  bOutputDebugString = storage->ReadInteger(u"bOutputDebugString", bOutputDebugString);
  OsRestartType = storage->ReadInteger(u"OsRestartType", OsRestartType);
  MaxStepCount = storage->ReadInteger(u"MaxStepCount", MaxStepCount);
  // The lists are read only after MaxStepCount, and in kListOrder, which puts members 4 and 5
  // last.
  for (int index : kListOrder) member(index)->readIniFile(storage, MaxStepCount);
  // The debug switch takes effect only here, after every list is read, so the step reading above
  // logs under the earlier setting.
  g_bOutputDebugString = bOutputDebugString;
}

void SetupIniData::writeIniFile(TrsStorage* storage) const {
  storage->SetRootSection(u"InstallData");
  storage->WriteString(u"CmdLineParameter", CmdLineParameter);
  storage->WriteString(u"MyOsUninstallItemString", MyOsUninstallItemString);
  storage->WriteString(u"SetupCaption", SetupCaption);
  storage->WriteInteger(u"m_bSaveTextIniFile", m_bSaveTextIniFile);
  storage->WriteInteger(u"MainFormVisible", MainFormVisible);
  storage->WriteInteger(u"bOutputDebugString", bOutputDebugString);
  storage->WriteInteger(u"OsRestartType", OsRestartType);
  storage->WriteInteger(u"MaxStepCount", MaxStepCount);
  // Each list writes at most MaxStepCount steps and deletes the sections above, so lowering
  // MaxStepCount drops stored steps.
  for (int index : kListOrder) member(index)->writeIniFile(storage, MaxStepCount);
}

OsSetupParam* SetupIniData::getOsSetupParam(int osCode) {
  if (osCode == -1) osCode = m_curOsCode;
  for (int i = 0; i < kOsCount; ++i) {
    if (kOsCodes[i] == osCode) return member(i);
  }
  return &m_osVista32;
}

const OsSetupParam* SetupIniData::getOsSetupParam(int osCode) const {
  return const_cast<SetupIniData*>(this)->getOsSetupParam(osCode);
}

// ---- reading a step's settings in one walk --------------------------------------------------

namespace {

void debugEnter(const char* name, int line) {
  // Only the value 1 turns the message on.
  if (g_bOutputDebugString.load() != 1) return;
  // The text of the last place that wrote, in this thread.
  thread_local const char* lastName = nullptr;
  thread_local int lastLine = 0;
  thread_local String text;
  // name is compared by pointer, so repeated calls from one place reuse the cached text.
  if (name != lastName || line != lastLine) {
    text = u"************ Enter " + rtl::S(name) + u", " + rtl::IntToStr(line) + u" *******************";
    lastName = name;
    lastLine = line;
  }
  myDebugMsgW(text.c_str());
}

constexpr size_t kStepFieldCount = std::size(kStepFields);

// Finds a step's settings in the store's current section by one walk over its keys, which the
// store keeps ordered by their names' sort keys: the settings' sort keys are made once and put in
// that order, instead of each name being looked up on its own (a hash of the name and a search of
// all keys each). The values are taken during the walk and kept aside.
class StepReader {
 public:
  struct Values {
    // Reset to -1 at the start of take, so a field keeps -1 unless its key is found.
    int32_t positions[kStepFieldCount];  // -1: no key
    String texts[kStepFieldCount];
    int32_t numbers[kStepFieldCount];
  };

  StepReader() {
    for (size_t f = 0; f < kStepFieldCount; ++f) {
      // CachedName gives each key a shared name record, which take's fast path compares by
      // identity.
      m_names[f] = CachedName(kStepFields[f].key);
      m_order[f] = f;
    }
    // m_order holds field indices sorted by their names' sort keys, the order in which the store
    // keeps its keys.
    std::sort(std::begin(m_order), std::end(m_order),
              [&](size_t a, size_t b) { return m_names[a]->SortKey < m_names[b]->SortKey; });
  }

  // Each setting's key position and value, by field; raises what the store's conversion raises.
  void take(TrsStorage& storage, Values& values) const {
    std::fill(std::begin(values.positions), std::end(values.positions), -1);
    int32_t begin, end;
    // When CurrentKeyRange fails, every position stays -1 and no value is taken.
    if (!storage.CurrentKeyRange(begin, end)) return;
    TrsKeyWrapper& key = storage.KeyWrapper();
    size_t next = 0;  // in m_order
    // Merges two sorted sequences: the section's keys from begin to end and the settings in
    // m_order. The walk ends early once every setting has been passed.
    for (int32_t i = begin; i < end && next < kStepFieldCount; ++i) {
      const SharedName& name = storage.GetKeyItem(i)->NameRef;
      // A key that this thread loaded or wrote shares its name's record with the setting.
      if (name != m_names[m_order[next]]) {
        int order = -1;
        while (next < kStepFieldCount && (order = m_names[m_order[next]]->SortKey.compare(name->SortKey)) < 0) ++next;
        if (order != 0) continue;
      }
      // next moves past the matched setting, so a later key with the same sort key compares
      // against the following setting and is skipped.
      const size_t f = m_order[next++];
      values.positions[f] = i;
      key.SetIndex(i);
      // A value the store cannot convert raises out of take before any field of the step is
      // assigned.
      if (std::holds_alternative<String OneSetupParam::*>(kStepFields[f].member)) {
        values.texts[f] = key.AsString();
      } else {
        values.numbers[f] = key.AsInteger();
      }
    }
  }

 private:
  SharedName m_names[kStepFieldCount];  // by field
  size_t m_order[kStepFieldCount];      // the fields by their names' sort keys
};

}  // namespace

void OneSetupParam::readStoredFields(TrsStorage* storage) {
  // Built on first use and shared by every step read afterwards.
  static const StepReader reader;
  StepReader::Values values;
  try {
    reader.take(*storage, values);
  } catch (const rtl::Exception&) {
    // A value that does not convert: read by name, one setting after the other, which fails at
    // the same setting with the settings before it taken.
    for (const auto& field : kStepFields) readField(*this, field, storage);
    return;
  }
  // last ends at the found field that comes latest in kStepFields order, which need not be the
  // highest key position.
  int32_t last = -1;
  for (size_t f = 0; f < kStepFieldCount; ++f) {
    // A field with no key keeps its value, as readField would leave it.
    if (values.positions[f] < 0) continue;
    last = values.positions[f];
    std::visit(
        [&](auto member) {
          using T = std::remove_reference_t<decltype(this->*member)>;
          if constexpr (std::is_same_v<T, String>) {
            this->*member = std::move(values.texts[f]);
          } else if constexpr (std::is_same_v<T, int>) {
            this->*member = values.numbers[f];
          } else {
            // A stored 0 gives false and any other number gives true, the same rule as readField.
            this->*member = values.numbers[f] != 0;
          }
        },
        kStepFields[f].member);
  }
  // The key cursor designates the last setting's key, as after reading them one by one.
  if (last >= 0) storage->KeyWrapper().SetIndex(last);
}
