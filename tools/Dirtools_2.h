// The recursive wildcard file search `Dir` and the special-folder getters.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/rtl/Classes.h"

namespace win {
class FilePattern;
class FolderListing;
}  // namespace win

// Searches a folder and every folder below it for the entries that match a specification
// (folder + file-name pattern, such as "C:\\pkg\\*.inf") and an attribute mask, when made.
// The results are paths: a folder's own matches in the order the file system lists them
// first, then each subfolder's tree. Folders whose names begin with "." and links to folders
// are not searched. Each folder is read once, for its matches and its subfolders alike.
class Dir {
 public:
  Dir(std::u16string spec, int attribMask);
  ~Dir();
  Dir(const Dir&) = delete;
  Dir& operator=(const Dir&) = delete;

  // Appends every result, in search order, to the list; lines already there stay.
  void getFileList(TStringList* list);

 private:
  // Searches the folder read by the listing, whose path as the search path writes it is
  // `folder` (drive + directory, "" for the current folder), and the folders below it.
  void scan(const std::u16string& folder, win::FolderListing& listing, const win::FilePattern& pattern);

  std::u16string m_spec;
  int8_t m_attribMask;  // only the low 8 bits are kept; widened with the sign where used
  std::deque<std::u16string> m_results;
};

// ---- special folders --------------------------------------------------------------------
// Each gives the folder followed by "\", or "Error" when Windows reports none; every call asks
// the shell again.

String getProgramFilesDir();
// The Program Files folder of 64-bit programs: on 64-bit Windows, where this 32-bit program is
// told the "... (x86)" folder, that name without its " (x86)" ending.
String getProgramFilesX64Dir();
String getCommonAppDataDir();
String getAppDataDir();
String getLocalAppDataDir();
