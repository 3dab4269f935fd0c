#include "platform/win/DebugOutput.h"

#include <algorithm>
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

// The current machine's debug journal, kept open from one line to the next; opened again when
// another machine becomes the current one or when it could not be opened.
std::mutex g_journalLock;
std::weak_ptr<const Machine> g_journalMachine;
std::unique_ptr<JournalFile> g_journal;

void AppendToJournal(std::string lines) {
  std::shared_ptr<const Machine> machine = Machine::Current();
  std::lock_guard lock(g_journalLock);
  if (!g_journal || !g_journal->IsOpen() || g_journalMachine.lock() != machine) {
    g_journal = std::make_unique<JournalFile>(*machine, "debug");
    g_journalMachine = machine;
  }
  g_journal->Append(std::move(lines));
}

void Output(const String& text) {
  std::shared_ptr<const DebugOutputHook> hook;
  {
    std::lock_guard lock(g_hookLock);
    hook = g_hook;
  }
  if (hook) (*hook)(text);

  const std::string prefix =
      "[" + std::to_string(GetCurrentProcessId()) + ":" + std::to_string(GetCurrentThreadId()) + "] ";
  const std::string utf8 = rtl::ToUtf8(text);
  // Trailing line ends are the line's own end; inner ones start a new journal line with the
  // same prefix, all in one write.
  const size_t last = utf8.find_last_not_of("\r\n");
  const size_t end = last == std::string::npos ? 0 : last + 1;
  std::string lines;
  lines.reserve(prefix.size() + end + 1);
  lines += prefix;
  for (size_t i = 0;;) {
    const size_t brk = std::min(utf8.find_first_of("\r\n", i), end);
    lines.append(utf8, i, brk - i);
    if (brk == end) break;
    i = brk + 1;
    if (utf8[brk] == '\r' && i < end && utf8[i] == '\n') ++i;
    lines += '\n';
    lines += prefix;
  }
  try {
    AppendToJournal(std::move(lines));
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
