/*
 * Finds INF files by wildcard search with Dir and makes one new PerInfFile per path found. The two
 * driver-store functions first delete what the list holds. They then list every *.inf under the
 * store folder chosen by the OS code. They keep only the paths whose upper-cased file name is
 * wanted, optionally narrowed to INFs holding a given hardware id.
 */
#include "tools/Inffiletools.h"

#include <memory>

#include "platform/rtl/SysUtils.h"
#include "platform/win/SystemInfo.h"
#include "tools/Dirtools_2.h"
#include "tools/Ostools_2.h"

namespace {

constexpr int kAttribMask = 0x27;  // read-only, hidden, system and archive files

// The list is cleared after the deletes, so a refill never starts beside pointers to freed
// objects.
void deleteAll(PerInfFileList& infList) {
  for (PerInfFile* inf : infList) delete inf;
  infList.clear();
}

// Every INF path of the driver store, in search order. An empty driver-store folder means
// there is no driver store: nothing is searched (never the drive's root).
void listDriverStore(TStringList* paths) {
  const String store = getDriverStoreDir();
  if (store.empty()) return;
  Dir dir(store + u"\\*.inf", kAttribMask);
  dir.getFileList(paths);
}

// The file-name part of a path (after the last backslash or colon), upper-cased.
String upperFileName(const String& path) {
  // Both separators count, so "C:\\PKG\\a.inf" and "X:a.inf" each give "A.INF".
  size_t cut = path.find_last_of(u"\\:");
  return rtl::UpperCase(cut == String::npos ? std::u16string_view(path) : std::u16string_view(path).substr(cut + 1));
}

}  // namespace

String getDriverStoreDirFor(int osCode) {
  win::WCHAR buffer[1024] = {};
  win::UINT length = win::GetWindowsDirectoryW(buffer, 1024);
  // Zero is a failed call; a length of 1024 or more is the size the call needs when the buffer is
  // too small. Both give an empty result.
  if (length == 0 || length >= 1024) return {};
  // Codes below 5100032, the XP 32-bit code (2000, NT and the 95 family), have no driver store.
  if (osCode < 5100032) return {};
  const String windows(buffer, length);
  // The last two digits tell the word size: 5100032 gets DRVSTORE, while 5200064 or 6100064 get
  // FileRepository.
  if (osCode % 100 == 32) return windows + u"\\System32\\DRVSTORE";
  return windows + u"\\System32\\DriverStore\\FileRepository";
}

String getDriverStoreDir() {
  return getDriverStoreDirFor(getOsCode());
}

void findInfFiles(String folder, PerInfFileList& infList) {
  // An empty folder becomes "\\", so the search starts at the current drive's root.
  if (folder.empty() || folder.back() != u'\\') folder += u'\\';
  Dir dir(folder + u"*.inf", kAttribMask);
  TStringList paths;
  dir.getFileList(&paths);
  for (int i = 0; i < paths.Count(); ++i) infList.push_back(new PerInfFile(paths[i]));
}

void loadDriverStoreInfs(PerInfFileList& infList, TStringList* infNames) {
  deleteAll(infList);
  TStringList paths;
  listDriverStore(&paths);
  std::vector<String> wanted;
  if (infNames) {
    for (int i = 0; i < infNames->Count(); ++i) wanted.push_back(upperFileName((*infNames)[i]));
  }
  for (int i = 0; i < paths.Count(); ++i) {
    const String name = upperFileName(paths[i]);
    // A null name list takes every path; a non-null empty list takes none.
    bool take = !infNames;
    for (size_t j = 0; !take && j < wanted.size(); ++j) take = wanted[j] == name;
    if (take) infList.push_back(new PerInfFile(paths[i]));
  }
}

void findDriverStoreInfs(PerInfFileList& infList, String infFileName, String vidPid) {
  deleteAll(infList);
  TStringList paths;
  listDriverStore(&paths);
  const String wanted = rtl::UpperCase(infFileName);
  const bool anyId = vidPid.empty();
  const HARDWARE_ID device = anyId ? HARDWARE_ID{} : parseHardwareId(vidPid);
  for (int i = 0; i < paths.Count(); ++i) {
    if (upperFileName(paths[i]) != wanted) continue;
    // An INF without a matching id is deleted when the pointer goes out of scope; only matches are
    // released into the list.
    auto inf = std::make_unique<PerInfFile>(paths[i]);
    bool matches = anyId;
    for (size_t j = 0; !matches && j < inf->m_hardwareIds.size(); ++j) matches = inf->m_hardwareIds[j] == device;
    if (matches) infList.push_back(inf.release());
  }
}
