#include "tools/Dirtools_2.h"

#include <vector>

#include "platform/rtl/Dir.h"
#include "platform/win/Files.h"
#include "platform/win/ShellFolders.h"

// ---- Dir --------------------------------------------------------------------------------
// Every path of a search is built in its own strings, so searches on several threads share
// nothing; no path is cut to a fixed length.

Dir::Dir(std::u16string spec, int attribMask)
    : m_spec(std::move(spec)), m_attribMask(static_cast<int8_t>(attribMask & 0xFF)) {
  String drive, dir, name, ext;
  rtl::fnsplit(m_spec, &drive, &dir, &name, &ext);
  const std::u16string folder = rtl::fnmerge(drive, dir, u"", u"");
  const std::u16string pattern = name + ext;
  // A search path that ends in a separator names no entry, here or below.
  if (pattern.empty()) return;
  win::FolderListing listing(folder.empty() ? u"." : std::u16string_view(folder));
  scan(folder, listing, win::FilePattern(pattern));
}

Dir::~Dir() = default;

void Dir::getFileList(TStringList* list) {
  for (const auto& path : m_results) list->Add(path);
}

void Dir::scan(const std::u16string& folder, win::FolderListing& listing, const win::FilePattern& pattern) {
  const int mask = m_attribMask;  // widened with its sign

  // One read of the folder gives its matches, in listing order, and its subfolders, in listing
  // order too. Links to folders are left alone, so that a link to a folder above cannot make
  // the search endless.
  std::vector<String> subDirs;
  for (auto& entry : listing.ReadEntries()) {
    if (entry.name.empty() || entry.name[0] == u'.') continue;
    const int attrib = static_cast<int>(entry.attributes);
    if (pattern.MatchesUpper(entry.upperName) && rtl::PassesAttributeMask(attrib, mask) && (attrib & mask) != 0) {
      m_results.push_back(folder + entry.name);
    }
    if ((attrib & rtl::FA_DIREC) && !(attrib & win::FILE_ATTRIBUTE_REPARSE_POINT)) {
      subDirs.push_back(std::move(entry.name));
    }
  }

  for (const auto& name : subDirs) {
    win::FolderListing child(listing, name);
    scan(folder + name + u"\\", child, pattern);
  }
}

// ---- special folders --------------------------------------------------------------------

namespace {

// The shell's folder by the 8-bit call, or nothing when the query fails.
bool shellFolder(int csidl, String& folder) {
  char path[win::MAX_PATH] = {};
  if (win::FAILED(win::SHGetFolderPathA(nullptr, csidl, nullptr, win::SHGFP_TYPE_CURRENT, path))) return false;
  folder = rtl::AnsiToString(path);
  return true;
}

String folderOrError(int csidl) {
  String folder;
  return shellFolder(csidl, folder) ? folder + u"\\" : String(u"Error");
}

}  // namespace

String getProgramFilesDir() {
  return folderOrError(win::CSIDL_PROGRAM_FILES);
}

String getProgramFilesX64Dir() {
  String folder;
  if (!shellFolder(win::CSIDL_PROGRAM_FILES, folder)) return u"Error";
  constexpr std::u16string_view kX86Ending = u" (X86)";
  const String upper = rtl::UpperCase(folder);
  if (upper.size() >= kX86Ending.size() &&
      std::u16string_view(upper).substr(upper.size() - kX86Ending.size()) == kX86Ending) {
    folder.resize(folder.size() - kX86Ending.size());
  }
  return folder + u"\\";
}

String getCommonAppDataDir() {
  return folderOrError(win::CSIDL_COMMON_APPDATA);
}

String getAppDataDir() {
  return folderOrError(win::CSIDL_APPDATA);
}

String getLocalAppDataDir() {
  return folderOrError(win::CSIDL_LOCAL_APPDATA);
}
