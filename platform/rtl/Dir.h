// The run-time library's directory search with an attribute mask (findfirst, findnext,
// findclose) and its path splitting and merging (fnsplit, fnmerge), on wide strings.
#pragma once

#include "platform/rtl/Strings.h"

namespace rtl {

constexpr int FA_RDONLY = 0x01;
constexpr int FA_HIDDEN = 0x02;
constexpr int FA_SYSTEM = 0x04;
constexpr int FA_LABEL = 0x08;
constexpr int FA_DIREC = 0x10;
constexpr int FA_ARCH = 0x20;
constexpr int FA_NORMAL = 0x80;

// One search: the entry found last, and the open search behind it (closed by findclose, or
// when the block goes).
struct ffblk {
  int ff_attrib = 0;
  String ff_name;

  ffblk() = default;
  ~ffblk();
  ffblk(const ffblk&) = delete;
  ffblk& operator=(const ffblk&) = delete;

  void* ff_handle = nullptr;
  int ff_mask = 0;
};

// The filter findfirst applies with an attribute mask: whether an entry of these attributes
// passes it (see findfirst).
bool PassesAttributeMask(int attributes, int mask);

// Start a search of the entries matching the path's pattern. The attribute mask filters
// before the caller sees an entry: one with none of the hidden, system and directory bits is
// always returned; one with any of them only when the mask holds at least one of its bits of
// the three. 0 when an entry was found, -1 when none (the search is then closed).
int findfirst(std::u16string_view pathname, ffblk* blk, int attrib);
// The next entry: 0, or -1 at the end.
int findnext(ffblk* blk);
// Ends the search; 0, or -1 when none was open.
int findclose(ffblk* blk);

// The flags fnsplit returns: which parts the path has.
constexpr int WILDCARDS = 0x01;
constexpr int EXTENSION = 0x02;
constexpr int FILENAME = 0x04;
constexpr int DIRECTORY = 0x08;
constexpr int DRIVE = 0x10;

// Splits a path into drive ("C:" when the second character is ":"), directory (up to and
// including the last "\" or "/"), name (the last component up to its last ".") and extension
// (from that "." on). No part is cut to a length. Null outputs are skipped.
int fnsplit(std::u16string_view path, String* drive, String* dir, String* name, String* ext);
// Joins the parts, adding the ":" after a drive, the "\" after a directory and the "." before
// an extension where they are missing.
String fnmerge(std::u16string_view drive, std::u16string_view dir, std::u16string_view name, std::u16string_view ext);

}  // namespace rtl
