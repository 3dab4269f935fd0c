#include "platform/win/DebugOutput.h"

#include <exception>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/win/Machine.h"
#include "platform/win/Process.h"

namespace win {
namespace {

std::mutex g_hookLock;
std::shared_ptr<const DebugOutputHook> g_hook;

void Output(const String& text) {
  std::shared_ptr<const DebugOutputHook> hook;
  {
    std::lock_guard lock(g_hookLock);
    hook = g_hook;
  }
  if (hook) (*hook)(text);

  std::string prefix = "[" + std::to_string(GetCurrentProcessId()) + ":" + std::to_string(GetCurrentThreadId()) + "] ";
  std::string utf8 = rtl::ToUtf8(text);
  // Trailing line ends are the line's own end; inner ones start a new journal line with the
  // same prefix, all in one write.
  while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r')) utf8.pop_back();
  std::string lines = prefix;
  for (size_t i = 0; i < utf8.size(); ++i) {
    char c = utf8[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
      lines += '\n';
      lines += prefix;
    } else {
      lines += c;
    }
  }
  try {
    AppendJournal(*Machine::Current(), "debug", lines);
  } catch (const std::exception&) {
    // Debug output never fails its caller.
  }
}

}  // namespace

void OutputDebugStringA(const char* text) {
  Output(text ? rtl::AnsiToString(text) : String());
}

void OutputDebugStringW(const char16_t* text) {
  Output(text ? String(text) : String());
}

DebugOutputHook SetDebugOutputHook(DebugOutputHook hook) {
  auto next = hook ? std::make_shared<const DebugOutputHook>(std::move(hook)) : nullptr;
  std::lock_guard lock(g_hookLock);
  auto previous = std::exchange(g_hook, std::move(next));
  return previous ? *previous : DebugOutputHook();
}

}  // namespace win
