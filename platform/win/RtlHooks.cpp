// Fills the run-time library's system table from the simulated machine when the program starts:
// its code page and regional settings, its files and directory search, the program's own path.
#include <charconv>
#include <exception>
#include <optional>
#include <string>

#include "platform/rtl/SystemHooks.h"
#include "platform/win/Files.h"
#include "platform/win/Machine.h"
#include "platform/win/Notices.h"
#include "platform/win/Process.h"

namespace win {
namespace {

// The code pages that Windows gives its programs as their ANSI code page: 8-bit text with ASCII
// as it is. Another (UTF-16's 1200, one that does not exist) would make every 8-bit text unreadable.
bool IsAnsiCodePage(int codePage) {
  return codePage == 874 || codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 ||
         (codePage >= 1250 && codePage <= 1258);
}

int MachineAnsiCodePage() {
  std::string value;
  try {
    value = Machine::Current()->Setting("CodePage", "ANSI", "1252");
  } catch (const std::exception&) {
    return 1252;
  }
  int codePage = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), codePage);
  if (ec == std::errc() && end == value.data() + value.size() && IsAnsiCodePage(codePage)) return codePage;
  SayMachineSetting("CodePage", "ANSI", value,
                    "is no ANSI code page of Windows (874, 932, 936, 949, 950, 1250 to 1258); 1252 is taken");
  return 1252;
}

rtl::TFormatSettings MachineFormatSettings() {
  rtl::TFormatSettings fs;
  try {
    auto machine = Machine::Current();
    const auto settings = machine->SettingsSnapshot();
    const MachineIni& ini = *settings;
    // A separator is one character; the default stands for any other value.
    auto ch = [&](const char* key, char16_t def) {
      const std::optional<std::string> value = ini.Get("Regional", key);
      if (!value) return def;
      const String s = rtl::FromUtf8(*value);
      if (s.size() == 1 && s[0] >= u' ') return s[0];
      SayMachineSetting("Regional", key, *value, "is not one character; " + rtl::ToUtf8(String(1, def)) + " is taken");
      return def;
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
