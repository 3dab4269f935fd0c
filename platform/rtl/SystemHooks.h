// What the run-time library asks of the system below it: the machine's code page and regional
// settings, reading a file on the machine's drives, the directory search, the program's own path
// and the last error's text. The Windows layer fills the table in when the program starts, so
// the run-time library never includes it; until then (or in a program without it) files cannot
// be read or searched and the settings are the run-time's defaults.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

// One entry of a directory search.
struct FindEntry {
  String name;
  int attributes = 0;
};

struct SystemHooks {
  // The code page the machine names, or 0 when it names none.
  int (*ansiCodePage)() = nullptr;
  TFormatSettings (*formatSettings)() = nullptr;
  // The whole file at a Windows path; denyWrite refuses a file that a program is writing.
  bool (*readWholeFile)(std::u16string_view path, std::string& bytes, bool denyWrite) = nullptr;
  // The text of the calling thread's last error.
  String (*lastErrorMessage)() = nullptr;
  // The program's own path, as a Windows path.
  String (*moduleFileName)() = nullptr;
  // A directory search: a handle (null when nothing matches) and the first entry, the next entry
  // (false at the end), the end of the search.
  void* (*findFirst)(std::u16string_view pattern, FindEntry& entry) = nullptr;
  bool (*findNext)(void* handle, FindEntry& entry) = nullptr;
  void (*findClose)(void* handle) = nullptr;
};

// The table in force; set once at start, read from any thread afterwards.
const SystemHooks& GetSystemHooks();
void SetSystemHooks(const SystemHooks& hooks);

}  // namespace rtl
