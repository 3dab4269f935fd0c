// Fills the run-time library's system table from the simulated machine when the program starts:
// its code page and regional settings, its files and directory search, the program's own path.
#include <exception>

#include "platform/rtl/SystemHooks.h"
#include "platform/win/Files.h"
#include "platform/win/Machine.h"
#include "platform/win/Process.h"

namespace win {
namespace {

int MachineAnsiCodePage() {
  try {
    return static_cast<int>(Machine::Current()->SettingInt("CodePage", "ANSI", 1252));
  } catch (const std::exception&) {
    return 1252;
  }
}

rtl::TFormatSettings MachineFormatSettings() {
  rtl::TFormatSettings fs;
  try {
    auto machine = Machine::Current();
    MachineIni ini = machine->Settings();
    auto ch = [&](const char* key, char16_t def) {
      String s = rtl::FromUtf8(ini.Get("Regional", key, ""));
      return s.empty() ? def : s[0];
    };
    auto str = [&](const char* key, const String& def) {
      auto v = ini.Get("Regional", key);
      return v ? rtl::FromUtf8(*v) : def;
    };
    fs.DecimalSeparator = ch("DecimalSeparator", fs.DecimalSeparator);
    fs.ThousandSeparator = ch("ThousandSeparator", fs.ThousandSeparator);
    fs.DateSeparator = ch("DateSeparator", fs.DateSeparator);
    fs.TimeSeparator = ch("TimeSeparator", fs.TimeSeparator);
    fs.ShortDateFormat = str("ShortDateFormat", fs.ShortDateFormat);
    fs.LongDateFormat = str("LongDateFormat", fs.LongDateFormat);
    fs.ShortTimeFormat = str("ShortTimeFormat", fs.ShortTimeFormat);
    fs.LongTimeFormat = str("LongTimeFormat", fs.LongTimeFormat);
  } catch (const std::exception&) {
  }
  return fs;
}

bool ReadFile(std::u16string_view path, std::string& bytes, bool denyWrite) {
  return denyWrite ? ReadWholeFileDenyWrite(path, bytes) : ReadWholeFile(path, bytes);
}

void Take(const WIN32_FIND_DATAW& data, rtl::FindEntry& entry) {
  entry.name = data.cFileName;
  entry.attributes = static_cast<int>(data.dwFileAttributes);
}

void* FindFirst(std::u16string_view pattern, rtl::FindEntry& entry) {
  WIN32_FIND_DATAW data;
  HANDLE handle = FindFirstFileW(pattern, &data);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  Take(data, entry);
  return handle;
}

bool FindNext(void* handle, rtl::FindEntry& entry) {
  WIN32_FIND_DATAW data;
  if (!FindNextFileW(handle, &data)) return false;
  Take(data, entry);
  return true;
}

void FindEnd(void* handle) {
  FindClose(handle);
}

const bool g_installed = [] {
  rtl::SystemHooks hooks;
  hooks.ansiCodePage = MachineAnsiCodePage;
  hooks.formatSettings = MachineFormatSettings;
  hooks.readWholeFile = ReadFile;
  hooks.lastErrorMessage = LastErrorMessage;
  hooks.moduleFileName = GetModuleFileNameSelf;
  hooks.findFirst = FindFirst;
  hooks.findNext = FindNext;
  hooks.findClose = FindEnd;
  rtl::SetSystemHooks(hooks);
  return true;
}();

}  // namespace
}  // namespace win

// The build makes every program that links the Windows layer ask for this symbol, so that this
// unit (and the table it fills) is always part of the program.
extern "C" void vornel_win_rtl_hooks() {}
