/*
 * Writes notices for the person who started the program to stderr, prefixed by the program's file
 * name without extension, and reports each unusable machine.ini section, key and value once per
 * process on stderr and in the debug output.
 */
#include "platform/win/Notices.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <tuple>

#include "platform/rtl/SysUtils.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/Process.h"

namespace win {

void SayOnStderr(const std::string& text) {
  const String program = rtl::ChangeFileExt(rtl::ExtractFileName(GetModuleFileNameSelf()), u"");
  const std::string line = rtl::ToUtf8(program) + ": " + text + "\n";
  std::fputs(line.c_str(), stderr);
}

void SayMachineSetting(const std::string& section, const std::string& key, const std::string& value,
                       const std::string& complaint) {
  static std::mutex lock;
  static std::set<std::tuple<std::string, std::string, std::string>> said;
  {
    std::lock_guard guard(lock);
    // The set's second is false for a triple already said, so repeats return before printing; the
    // mutex keeps two threads from both saying the same one.
    if (!said.emplace(section, key, value).second) return;
  }
  const std::string text = "machine.ini [" + section + "] " + key + "=" + value + " " + complaint;
  SayOnStderr(text);
  OutputDebugStringW(rtl::FromUtf8(text).c_str());
}

}  // namespace win
