// The installed-programs snapshot: the Uninstall entries of the registry, searched by display
// name and GUID, and the install-needed decision by version.
#pragma once

#include <map>

#include "platform/rtl/Classes.h"
#include "platform/win/Types.h"

class OneSetupParam;

// One installed program.
class OsUninstallData : public TObject {
 public:
  String keyName;  // "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\" + subkey name
  String displayName;
  String displayVersion;
  String uninstallString;
  // The registry view the entry was read from (0 the default view, else KEY_WOW64_64KEY), so
  // that deleting it works on the same entry.
  win::DWORD view = 0;
};

class InstallRegData {
 public:
  explicit InstallRegData(int osCode);

  // Empties the list, then adds one line (subkey name, record) per entry whose display name
  // contains the filter (every entry for an empty filter).
  void listByDisplayName(TStringList* list, const String& filter);
  // Empties the list, then adds one line per entry whose display name contains the name (an
  // empty name matches nothing) and whose uninstall command contains the GUID (when given).
  void findInstalled(TStringList* list, const String& name, const String& guid);
  // True when the step is needed; false when an equal or newer version is installed. The
  // matching entry is copied into the record.
  bool checkNeedInstall(const OneSetupParam* step, OsUninstallData* record);
  // Deletes the entry's key (with its subkeys) in the view it was read from.
  void deleteUninstallKey(const OsUninstallData* record);

  const std::map<String, OsUninstallData>& items() const { return m_items; }

 private:
  void readView(win::DWORD view);
  const OsUninstallData* firstMatch(const String& name, const String& guid) const;

  std::map<String, OsUninstallData> m_items;  // by subkey name, code-unit order
  int m_osCode;
};
