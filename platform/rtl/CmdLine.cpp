/*
 * Keeps the raw command line in a mutex-guarded global, filled by InitCommandLine or
 * SetCommandLine, or on first read from the module file name that the system hooks give.
 * ParamCount and ParamStr split the line again with SplitParams on each call.
 */
#include "platform/rtl/CmdLine.h"

#include <cstdlib>
#include <mutex>

#include "platform/rtl/SystemHooks.h"

namespace rtl {
namespace {

std::mutex g_lock;
String g_cmdLine;
bool g_set = false;

String ModuleFileName() {
  auto hook = GetSystemHooks().moduleFileName;
  return hook ? hook() : String();
}

String QuoteIfNeeded(const String& arg) {
  // An argument holding a blank or tab, or an empty one, is wrapped in quotes: a b becomes "a b".
  if (!arg.empty() && arg.find_first_of(u" \t") == String::npos) return arg;
  return u"\"" + arg + u"\"";
}

}  // namespace

void InitCommandLine(int argc, char** argv) {
  String line;
  if (const char* raw = std::getenv("WINSIM_CMDLINE")) {
    line = FromUtf8(raw);
    // The variable is for this process only; children get their own.
    unsetenv("WINSIM_CMDLINE");
  } else {
    for (int i = 0; i < argc; ++i) {
      if (i > 0) line += u' ';
      // argv[0] is replaced by the module file name from the system hooks.
      line += i == 0 ? QuoteIfNeeded(ModuleFileName()) : QuoteIfNeeded(FromUtf8(argv[i]));
    }
  }
  SetCommandLine(line);
}

void SetCommandLine(const String& rawCommandLine) {
  std::lock_guard lock(g_lock);
  g_cmdLine = rawCommandLine;
  g_set = true;
}

const String& CmdLine() {
  std::lock_guard lock(g_lock);
  if (!g_set) {
    g_cmdLine = QuoteIfNeeded(ModuleFileName());
    g_set = true;
  }
  return g_cmdLine;
}

std::vector<String> SplitParams(const String& commandLine) {
  std::vector<String> params;
  size_t i = 0;
  const size_t n = commandLine.size();
  for (;;) {
    for (;;) {
      while (i < n && commandLine[i] <= u' ') ++i;
      // A pair of quotes before a parameter is skipped, so "" x gives only x.
      if (i + 1 < n && commandLine[i] == u'"' && commandLine[i + 1] == u'"') {
        i += 2;
      } else {
        break;
      }
    }
    if (i >= n) break;
    String param;
    while (i < n && commandLine[i] > u' ') {
      if (commandLine[i] == u'"') {
        ++i;
        while (i < n && commandLine[i] != u'"') param += commandLine[i++];
        if (i < n) ++i;
      } else {
        param += commandLine[i++];
      }
    }
    params.push_back(param);
  }
  return params;
}

int ParamCount() {
  auto params = SplitParams(CmdLine());
  return params.empty() ? 0 : static_cast<int>(params.size()) - 1;
}

String ParamStr(int index) {
  // Index 0 comes from the hooks, not from the line, so it holds even after SetCommandLine.
  if (index == 0) return ModuleFileName();
  auto params = SplitParams(CmdLine());
  if (index < 0 || static_cast<size_t>(index) >= params.size()) return {};
  return params[static_cast<size_t>(index)];
}

}  // namespace rtl
