#include "platform/win/PersonSettings.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

#include "platform/rtl/SysUtils.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/Machine.h"
#include "platform/win/Process.h"

namespace win {

std::optional<std::string> PersonSetting(const std::string& key) {
  std::optional<std::string> value = Machine::Current()->Settings().Get("Person", key);
  if (value) *value = rtl::Trim(std::string_view(*value));
  return value;
}

void SayPersonSetting(const std::string& key, const std::string& value, const std::string& complaint) {
  static std::mutex lock;
  static std::set<std::pair<std::string, std::string>> said;
  {
    std::lock_guard guard(lock);
    if (!said.emplace(key, value).second) return;
  }
  const std::string text = "machine.ini [Person] " + key + "=" + value + " " + complaint;
  const String program = rtl::ChangeFileExt(rtl::ExtractFileName(GetModuleFileNameSelf()), u"");
  const std::string line = rtl::ToUtf8(program) + ": " + text + "\n";
  std::fputs(line.c_str(), stderr);
  OutputDebugStringW(rtl::FromUtf8(text).c_str());
}

bool PersonSwitch(const std::string& key) {
  const std::optional<std::string> value = PersonSetting(key);
  if (!value || *value == "0") return false;
  if (*value == "1") return true;
  SayPersonSetting(key, *value, "is neither 0 nor 1; 0 is taken");
  return false;
}

}  // namespace win
