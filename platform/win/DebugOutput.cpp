#include "platform/win/DebugOutput.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstring>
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
std::atomic<bool> g_hasHook{false};

// Counts forks in the child: a thread's remembered line prefix is then another process's.
std::atomic<unsigned> g_forkGeneration{0};

// "[pid:tid] " of the calling thread, worked out once per thread and again after a fork.
const std::string& LinePrefix() {
  [[maybe_unused]] static const int registered =
      pthread_atfork(nullptr, nullptr, [] { g_forkGeneration.fetch_add(1, std::memory_order_relaxed); });
  thread_local unsigned generation = ~0u;
  thread_local std::string prefix;
  const unsigned now = g_forkGeneration.load(std::memory_order_relaxed);
  if (generation != now) {
    prefix = "[" + std::to_string(GetCurrentProcessId()) + ":" + std::to_string(GetCurrentThreadId()) + "] ";
    generation = now;
  }
  return prefix;
}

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

// The first "\r" or "\n" from the position on, or npos: a search for each of the two, where a
// search for either would call memchr for every character.
size_t FindLineEnd(std::string_view text, size_t from) {
  const std::string_view rest = text.substr(from);
  size_t found = rest.size();
  for (char brk : {'\r', '\n'}) {
    if (const void* at = std::memchr(rest.data(), brk, found)) found = static_cast<const char*>(at) - rest.data();
  }
  return found == rest.size() ? std::string_view::npos : from + found;
}

void Output(std::u16string_view text) {
  if (g_hasHook.load()) {
    std::shared_ptr<const DebugOutputHook> hook;
    {
      std::lock_guard lock(g_hookLock);
      hook = g_hook;
    }
    if (hook) (*hook)(String(text));
  }

  const std::string& prefix = LinePrefix();
  const std::string utf8 = rtl::ToUtf8(text);
  // Trailing line ends are the line's own end; inner ones start a new journal line with the
  // same prefix, all in one write.
  const size_t last = utf8.find_last_not_of("\r\n");
  const size_t end = last == std::string::npos ? 0 : last + 1;
  std::string lines;
  lines.reserve(prefix.size() + end + 1);
  lines += prefix;
  for (size_t i = 0;;) {
    const size_t brk = std::min(FindLineEnd(utf8, i), end);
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
  Output(text ? std::u16string_view(text) : std::u16string_view());
}

DebugOutputHook SetDebugOutputHook(DebugOutputHook hook) {
  auto next = hook ? std::make_shared<const DebugOutputHook>(std::move(hook)) : nullptr;
  std::lock_guard lock(g_hookLock);
  g_hasHook = next != nullptr;
  auto previous = std::exchange(g_hook, std::move(next));
  return previous ? *previous : DebugOutputHook();
}

}  // namespace win
