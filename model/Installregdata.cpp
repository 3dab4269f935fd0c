/*
 * Builds an in-memory snapshot of the machine's Uninstall registry entries, keyed by subkey name,
 * and searches it. The constructor reads one or two registry views through readView. For each
 * entry, readView records its full key path, display name, version, uninstall command and view.
 * When a subkey name turns up more than once, the first record stored for it wins.
 * listByDisplayName, findInstalled and checkNeedInstall search that snapshot with case-insensitive
 * substring tests. deleteUninstallKey removes an entry's key from the view its record names. The
 * lists filled here hold pointers into the snapshot's map.
 */
#include "model/Installregdata.h"

#include "model/Setupinidata.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Machine.h"
#include "platform/win/Registry.h"
#include "tools/Mydebugmsg.h"
#include "tools/Perinffile2.h"

namespace {

const String kUninstallKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// True for the OS codes on which only the default registry view is read, without asking the
// machine.
bool is32BitCode(int osCode) {
  return osCode == 5100032 || osCode == 6000032 || osCode == 6100032 || osCode == 6200032 || osCode == 6300032;
}

// True for the OS codes on which the 64-bit view is read before the default one, whatever the
// machine reports.
bool is64BitCode(int osCode) {
  return osCode == 5200064 || osCode == 6000064 || osCode == 6100064 || osCode == 6200064 || osCode == 6300064;
}

// A value that is missing or not text reads as the empty text.
String readText(win::HKEY key, const char16_t* name) {
  String value;
  if (win::RegQueryString(key, name, value) != win::ERROR_SUCCESS) return {};
  return value;
}

// Both search texts arrive upper-cased, so the test is case-insensitive on both sides. For
// example, name "TOOL" and GUID "{X1}" match an entry shown as "My Tool 2" whose uninstall command
// holds "{x1}". An empty GUID skips the second test.
bool matches(const OsUninstallData& entry, const String& upperName, const String& upperGuid) {
  if (upperName.empty()) return false;
  if (rtl::UpperCase(entry.displayName).find(upperName) == String::npos) return false;
  return upperGuid.empty() || rtl::UpperCase(entry.uninstallString).find(upperGuid) != String::npos;
}

}  // namespace

InstallRegData::InstallRegData(int osCode) : m_osCode(osCode) {
  // On 64-bit Windows the 64-bit view comes first, so an entry present in both views keeps
  // its 64-bit record. Other OS codes read the views the machine has.
  bool read64 = is64BitCode(osCode) || (!is32BitCode(osCode) && win::Machine::Current()->Is64Bit());
  if (read64) readView(win::KEY_WOW64_64KEY);
  readView(0);
}

void InstallRegData::readView(win::DWORD view) {
  // The same access, view bit included, opens both the Uninstall key and each entry, so every
  // entry comes from the view being read.
  const win::REGSAM access = win::KEY_READ | view;
  win::RegKey uninstall;
  if (win::RegOpenKeyExW(win::HKEY_LOCAL_MACHINE, kUninstallKey.c_str(), 0, access, uninstall.put()) !=
      win::ERROR_SUCCESS) {
    return;
  }
  // Enumeration stops at the first status other than success or ERROR_MORE_DATA, normally
  // ERROR_NO_MORE_ITEMS past the last subkey.
  for (win::DWORD index = 0;; ++index) {
    char16_t name[256];
    win::DWORD length = 256;
    win::LSTATUS status = win::RegEnumKeyExW(uninstall.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == win::ERROR_MORE_DATA) continue;  // names are at most 255 characters
    if (status != win::ERROR_SUCCESS) break;
    String subkey(name, length);
    String path = kUninstallKey + u"\\" + subkey;
    win::RegKey entryKey;
    if (win::RegOpenKeyExW(win::HKEY_LOCAL_MACHINE, path.c_str(), 0, access, entryKey.put()) != win::ERROR_SUCCESS) {
      // An entry that cannot be opened is left out of the snapshot.
      continue;
    }
    OsUninstallData record;
    record.keyName = path;
    record.displayName = readText(entryKey.get(), u"DisplayName");
    record.displayVersion = readText(entryKey.get(), u"DisplayVersion");
    record.uninstallString = readText(entryKey.get(), u"UninstallString");
    record.view = view;
    // emplace leaves an existing record untouched, so a subkey name already read from an earlier
    // view keeps that view's record.
    m_items.emplace(subkey, std::move(record));
  }
}

void InstallRegData::listByDisplayName(TStringList* list, const String& filter) {
  list->Clear();
  const String upper = rtl::UpperCase(filter);
  for (auto& [subkey, entry] : m_items) {
    if (upper.empty() || rtl::UpperCase(entry.displayName).find(upper) != String::npos) {
      list->AddObject(subkey, &entry);
    }
  }
}

void InstallRegData::findInstalled(TStringList* list, const String& name, const String& guid) {
  list->Clear();
  const String upperName = rtl::UpperCase(name);
  const String upperGuid = rtl::UpperCase(guid);
  for (auto& [subkey, entry] : m_items) {
    if (matches(entry, upperName, upperGuid)) list->AddObject(subkey, &entry);
  }
}

// Returns the first match in subkey-name order, which is the map's order.
const OsUninstallData* InstallRegData::firstMatch(const String& name, const String& guid) const {
  const String upperName = rtl::UpperCase(name);
  const String upperGuid = rtl::UpperCase(guid);
  for (const auto& [subkey, entry] : m_items) {
    if (matches(entry, upperName, upperGuid)) return &entry;
  }
  return nullptr;
}

bool InstallRegData::checkNeedInstall(const OneSetupParam* step, OsUninstallData* record) {
  myDebugMsgW(rtl::Format(u"Check Install Item = %s, version = %s, guid = %s",
                          {step->InstallDisplayName, step->InstallVersion, step->InstallGuid})
                  .c_str());
  // The record is written only on a match; with no match the caller's record keeps what it held.
  const OsUninstallData* entry = firstMatch(step->InstallDisplayName, step->InstallGuid);
  if (!entry) {
    myDebugMsgW(u"Not Find Os Item same as install Item, return true");
    return true;
  }
  myDebugMsgW(
      rtl::Format(u"***** Match item = %s, unistall param = %s", {entry->displayName, entry->uninstallString}).c_str());
  *record = *entry;
  // Both versions go through parseVersionString. Only a wanted version greater than the installed
  // one leads to true; equal and older both give false.
  VersionNumber installed = parseVersionString(entry->displayVersion);
  VersionNumber wanted = parseVersionString(step->InstallVersion);
  if (installed == wanted) {
    myDebugMsgW(u"Os Version == install Version, return false");
    return false;
  }
  if (wanted < installed) {
    myDebugMsgW(u"Os Version > install Version, return false");
    return false;
  }
  myDebugMsgW(u"Os Version < install Version, return true");
  return true;
}

void InstallRegData::deleteUninstallKey(const OsUninstallData* record) {
  win::RegKey uninstall;
  if (win::RegOpenKeyExW(win::HKEY_LOCAL_MACHINE, kUninstallKey.c_str(), 0, win::KEY_ALL_ACCESS | record->view,
                         uninstall.put()) != win::ERROR_SUCCESS) {
    return;
  }
  // The subkey name is what follows the last backslash (it may hold "/").
  const size_t slash = record->keyName.rfind(u'\\');
  // With keyName ending in "\Uninstall\Tool_1" the subkey deleted is "Tool_1".
  const String subkey = slash == String::npos ? record->keyName : record->keyName.substr(slash + 1);
  // The tree is removed relative to the Uninstall key opened in the record's view.
  win::RegDeleteTreeW(uninstall.get(), subkey.c_str());
}
