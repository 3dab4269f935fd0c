/*
 * Searches directories through the platform's system hooks, filtering entries with an attribute
 * mask, and splits or joins paths as plain strings. findfirst closes any search the block still
 * holds, opens a new one, and relies on findnext to skip entries the mask rejects. findclose
 * clears the handle, so a later close, including the one in the destructor, returns -1 without
 * calling the hook.
 */
#include "platform/rtl/Dir.h"

#include "platform/rtl/SystemHooks.h"

namespace rtl {
namespace {

// Copies the entry to the block when the mask lets it through.
bool Take(FindEntry& entry, ffblk* blk) {
  // A rejected entry leaves the block untouched, so it still holds the last entry that passed.
  if (!PassesAttributeMask(entry.attributes, blk->ff_mask)) return false;
  blk->ff_attrib = entry.attributes;
  blk->ff_name = std::move(entry.name);
  return true;
}

}  // namespace

bool PassesAttributeMask(int attributes, int mask) {
  // Example: attributes FA_HIDDEN | FA_ARCH (0x22) give special 0x02; mask 0 rejects it, and mask
  // FA_HIDDEN passes it. An entry with only FA_ARCH has special 0 and passes any mask.
  const int special = attributes & (FA_HIDDEN | FA_SYSTEM | FA_DIREC);
  return special == 0 || (special & mask) != 0;
}

ffblk::~ffblk() {
  findclose(this);
}

int findfirst(std::u16string_view pathname, ffblk* blk, int attrib) {
  // Closing first keeps a reused block from holding a handle it could no longer close.
  findclose(blk);
  blk->ff_mask = attrib;
  const SystemHooks& system = GetSystemHooks();
  if (!system.findFirst) return -1;
  FindEntry entry;
  void* handle = system.findFirst(pathname, entry);
  if (!handle) return -1;
  blk->ff_handle = handle;
  // When the first entry fails the mask, findnext keeps reading. If nothing passes, the search is
  // closed.
  if (Take(entry, blk) || findnext(blk) == 0) return 0;
  findclose(blk);
  return -1;
}

int findnext(ffblk* blk) {
  if (!blk->ff_handle) return -1;
  FindEntry entry;
  while (GetSystemHooks().findNext(blk->ff_handle, entry)) {
    if (Take(entry, blk)) return 0;
  }
  return -1;
}

int findclose(ffblk* blk) {
  if (!blk->ff_handle) return -1;
  GetSystemHooks().findClose(blk->ff_handle);
  blk->ff_handle = nullptr;
  return 0;
}

int fnsplit(std::u16string_view path, String* drive, String* dir, String* name, String* ext) {
  int flags = 0;
  size_t start = 0;
  // Example: "C:\dir\file.txt" gives drive "C:", dir "\dir\", name "file", ext ".txt" and flags
  // DRIVE | DIRECTORY | FILENAME | EXTENSION = 0x1E.
  if (path.size() >= 2 && path[1] == u':') {
    flags |= DRIVE;
    start = 2;
  }
  if (drive) *drive = String(path.substr(0, start));
  size_t last = path.find_last_of(u"\\/");
  size_t nameStart = (last == std::u16string_view::npos || last < start) ? start : last + 1;
  if (nameStart > start) flags |= DIRECTORY;
  if (dir) *dir = String(path.substr(start, nameStart - start));
  std::u16string_view component = path.substr(nameStart);
  size_t dot = component.rfind(u'.');
  if (dot == std::u16string_view::npos) dot = component.size();
  // A leading dot, as in ".profile", leaves the name empty and makes the whole component the
  // extension, so FILENAME stays unset.
  if (dot > 0) flags |= FILENAME;
  if (dot < component.size()) flags |= EXTENSION;
  if (name) *name = String(component.substr(0, dot));
  if (ext) *ext = String(component.substr(dot));
  if (path.find_first_of(u"*?") != std::u16string_view::npos) flags |= WILDCARDS;
  return flags;
}

String fnmerge(std::u16string_view drive, std::u16string_view dir, std::u16string_view name, std::u16string_view ext) {
  String out(drive);
  // Example: ("C", "dir", "a", "txt") gives "C:dir\a.txt". Parts that already carry their
  // separators are joined unchanged.
  if (!out.empty() && out.back() != u':') out += u':';
  out += dir;
  if (!dir.empty() && dir.back() != u'\\' && dir.back() != u'/') out += u'\\';
  out += name;
  if (!ext.empty() && ext.front() != u'.') out += u'.';
  out += ext;
  return out;
}

}  // namespace rtl
