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
  scan(m_spec);
}

Dir::~Dir() = default;

void Dir::getFileList(TStringList* list) {
  for (const auto& path : m_results) list->Add(path);
}

std::u16string Dir::makeWildcardPattern(const std::u16string& spec) {
  String drive, dir;
  rtl::fnsplit(spec, &drive, &dir, nullptr, nullptr);
  return rtl::fnmerge(drive, dir, u"*", u"*");
}

std::u16string Dir::makeSubDirSpec(const std::u16string& spec, const std::u16string& subDir) {
  String drive, dir, name, ext;
  rtl::fnsplit(spec, &drive, &dir, &name, &ext);
  return rtl::fnmerge(drive, dir + subDir + u"\\", name, ext);
}

std::u16string Dir::makeFullPath(const std::u16string& spec) {
  String drive, dir;
  rtl::fnsplit(spec, &drive, &dir, nullptr, nullptr);
  return rtl::fnmerge(drive, dir, u"", u"");
}

void Dir::scan(std::u16string spec) {
  const int mask = m_attribMask;  // widened with its sign

  // The subfolders, in listing order. Links to folders are left alone, so that a link to a
  // folder above cannot make the search endless.
  std::vector<std::u16string> subDirSpecs;
  rtl::ffblk entry;
  for (int found = rtl::findfirst(makeWildcardPattern(spec), &entry, rtl::FA_DIREC); found == 0;
       found = rtl::findnext(&entry)) {
    const bool link = (entry.ff_attrib & win::FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if ((entry.ff_attrib & rtl::FA_DIREC) && !link && !entry.ff_name.empty() && entry.ff_name[0] != u'.') {
      subDirSpecs.push_back(makeSubDirSpec(spec, entry.ff_name));
    }
  }
  rtl::findclose(&entry);

  // This folder's matches.
  const std::u16string folder = makeFullPath(spec);
  for (int found = rtl::findfirst(spec, &entry, mask); found == 0; found = rtl::findnext(&entry)) {
    if (!entry.ff_name.empty() && entry.ff_name[0] != u'.' && (entry.ff_attrib & mask) != 0) {
      m_results.push_back(folder + entry.ff_name);
    }
  }
  rtl::findclose(&entry);

  for (const auto& child : subDirSpecs) scan(child);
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
