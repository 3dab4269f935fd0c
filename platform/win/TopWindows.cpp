/*
 * Keeps other programs' top-level windows as a tab-separated table in windows.txt under the
 * machine root, one line per window in stacking order, with the first line on top. Every change
 * runs through ChangeWindowTable: it takes the machine's "windows" lock, reads the whole table,
 * lets one lambda edit the list, and writes the file back only when the lambda says it changed it.
 * Pure readers such as FindFrom, GetWindowRect and IsWindowVisible read the file without the lock.
 * Answer acts out messages according to each window's behaviour, and each one is journalled. A
 * hung window makes a send poll the table until the window answers, goes away or the time runs
 * out.
 */
#include "platform/win/TopWindows.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <sstream>

#include "platform/rtl/Clock.h"
#include "platform/rtl/Strings.h"
#include "platform/win/Notices.h"

namespace win {

namespace {

// Other programs' windows have odd handles from here on; the handles of this process's own
// windows are even, so the two never meet.
constexpr uintptr_t kFirstHandle = 0x30001;
constexpr uintptr_t kLastHandle = 0x7FFFFFFF;
// How often a send to a hung window looks whether the program answers again.
constexpr uint32_t kHungPollMs = 100;

// Keeps empty fields: "a\t\tb" gives three fields and a trailing tab gives an empty last one, so n
// tabs always give n + 1 fields.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    size_t end = line.find('\t', start);
    fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

template <class T>
bool ParseNumber(std::string_view text, T& value, int base = 10) {
  if (base == 16) {
    if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
    text.remove_prefix(2);
  }
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool ParseWindowRect(const std::string& text, RECT& rect) {
  // Needs exactly four comma-separated integers; the last one takes everything to the end, so
  // "1,2,3,4,5" fails because "4,5" is no number. On failure, the edges parsed so far are already
  // written to rect.
  LONG* parts[] = {&rect.left, &rect.top, &rect.right, &rect.bottom};
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    size_t end = i < 3 ? text.find(',', start) : text.size();
    if (end == std::string::npos) return false;
    if (!ParseNumber(std::string_view(text).substr(start, end - start), *parts[i])) return false;
    start = end + 1;
  }
  return true;
}

std::string WindowHandleText(HWND hwnd) {
  uintptr_t handle = reinterpret_cast<uintptr_t>(hwnd);
  char digits[16];
  // Lowercase hex, zero-padded to at least eight digits: 0x30001 gives "0x00030001". The 16 digits
  // cover a 64-bit value, and ParseNumber with base 16 reads the text back.
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, handle, 16);
  std::string hex(digits, end);
  return "0x" + std::string(hex.size() < 8 ? 8 - hex.size() : 0, '0') + hex;
}

namespace {

uintptr_t HandleValue(HWND hwnd) {
  return reinterpret_cast<uintptr_t>(hwnd);
}

bool WriteWindowTable(const Machine& machine, const std::vector<TopWindowRecord>& windows) {
  // The header starts with '#', which ParseWindowLine skips, so it never reads back as a window.
  std::string text = "# handle\tclass\ttitle\tleft,top,right,bottom\tshow\tprocess\tbehaviour\n";
  for (const auto& w : windows) text += FormatWindowLine(w) + '\n';
  return WriteFileAtomic(machine.Root() / "windows.txt", text);
}

// Runs `change` on the table under the machine's window lock and writes the table back when
// it says it changed something. Gives `failed` with the last error set when the lock or the
// table cannot be had or the table cannot be written.
template <class Change, class Result>
Result ChangeWindowTable(Change change, Result failed) {
  auto machine = Machine::Current();
  // The lock is held until the table is written back, so two changers never edit the same copy and
  // lose one another's change.
  MachineLock lock(*machine, "windows");
  std::vector<TopWindowRecord> windows;
  if (!lock.Held() || !ReadWindowTable(*machine, windows)) {
    SetLastError(ErrorFromErrno(errno));
    return failed;
  }
  bool changed = false;
  // The lambda may set its own last error and return a failure value; with changed left false,
  // nothing is written and that value is passed on.
  Result result = change(*machine, windows, changed);
  if (changed && !WriteWindowTable(*machine, windows)) {
    SetLastError(ErrorFromErrno(errno));
    return failed;
  }
  return result;
}

// The table for a reader; false with the last error set when it cannot be read.
bool ReadTable(std::vector<TopWindowRecord>& windows) {
  if (ReadWindowTable(*Machine::Current(), windows)) return true;
  SetLastError(ErrorFromErrno(errno));
  return false;
}

std::vector<TopWindowRecord>::iterator FindRecord(std::vector<TopWindowRecord>& windows, HWND hwnd) {
  return std::find_if(windows.begin(), windows.end(),
                      [&](const TopWindowRecord& w) { return w.handle == HandleValue(hwnd); });
}

std::string MessageName(UINT msg) {
  switch (msg) {
    case WM_CLOSE: return "WM_CLOSE";
    case WM_COMMAND: return "WM_COMMAND";
    case WM_SYSCOMMAND: return "WM_SYSCOMMAND";
    default: return "0x" + std::to_string(msg);
  }
}

void Journal(const Machine& machine, const char* how, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
             const std::string& outcome) {
  AppendJournal(machine, "windows",
                std::string(how) + ' ' + WindowHandleText(hwnd) + ' ' + MessageName(msg) + ' ' +
                    std::to_string(wParam) + ' ' + std::to_string(lParam) + ' ' + outcome);
}

// What the window's program does with a message it handles; returns the outcome's word.
std::string Answer(std::vector<TopWindowRecord>& windows, std::vector<TopWindowRecord>::iterator window, UINT msg,
                   WPARAM wParam, bool& changed) {
  // The command id is wParam's low word; the low four bits of a system command are masked off, as
  // Windows does.
  const bool cancel = msg == WM_COMMAND && (wParam & 0xFFFF) == IDCANCEL;
  const bool sysClose = msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE;
  // WM_CLOSE and SC_CLOSE close any window, but IDCANCEL closes only a Normal one, so an
  // IgnoreCancel window ignores it. Erasing invalidates `window`, so callers must not use their
  // iterator after Answer; callers deal with Hung windows before calling it.
  if (msg == WM_CLOSE || sysClose || (cancel && window->behaviour == WindowBehaviour::Normal)) {
    windows.erase(window);
    changed = true;
    return "closed";
  }
  // Restore acts only on a minimized or maximized window; a hidden or normal one is left alone and
  // the message counts as ignored.
  if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_RESTORE &&
      (window->show == WindowShowState::Minimized || window->show == WindowShowState::Maximized)) {
    window->show = WindowShowState::Normal;
    changed = true;
    return "restored";
  }
  return "ignored";
}

bool SameTitle(const std::string& stored, const char16_t* wanted) {
  return !wanted || rtl::SameText(rtl::FromUtf8(stored), wanted);
}

HWND FindFrom(HWND childAfter, const char16_t* className, const char16_t* windowName) {
  std::vector<TopWindowRecord> windows;
  if (!ReadTable(windows)) return nullptr;
  auto it = windows.begin();
  if (childAfter) {
    it = FindRecord(windows, childAfter);
    if (it == windows.end()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    ++it;
  }
  for (; it != windows.end(); ++it) {
    if (SameTitle(it->className, className) && SameTitle(it->title, windowName)) {
      return reinterpret_cast<HWND>(it->handle);
    }
  }
  // No match gives a null handle with ERROR_SUCCESS, which tells it apart from a bad childAfter or
  // an unreadable table.
  SetLastError(ERROR_SUCCESS);
  return nullptr;
}

struct AnsiArg {
  // A null argument stays null, so it still matches any window, while an empty text becomes an
  // empty String. get() points into value, so the AnsiArg must outlive the call it feeds.
  explicit AnsiArg(const char* text) : present(text != nullptr), value(text ? rtl::AnsiToString(text) : String()) {}
  const char16_t* get() const { return present ? value.c_str() : nullptr; }
  bool present;
  String value;
};

}  // namespace

std::optional<WindowBehaviour> ParseWindowBehaviour(const std::string& text) {
  if (text.empty() || text == "normal") return WindowBehaviour::Normal;
  if (text == "ignore-cancel") return WindowBehaviour::IgnoreCancel;
  if (text == "hung") return WindowBehaviour::Hung;
  return std::nullopt;
}

std::string WindowBehaviourName(WindowBehaviour behaviour) {
  switch (behaviour) {
    case WindowBehaviour::Normal: return "normal";
    case WindowBehaviour::IgnoreCancel: return "ignore-cancel";
    case WindowBehaviour::Hung: return "hung";
  }
  return "normal";
}

std::optional<WindowShowState> ParseWindowShowState(const std::string& text) {
  if (text.empty() || text == "normal") return WindowShowState::Normal;
  if (text == "hidden") return WindowShowState::Hidden;
  if (text == "minimized") return WindowShowState::Minimized;
  if (text == "maximized") return WindowShowState::Maximized;
  return std::nullopt;
}

std::string WindowShowStateName(WindowShowState show) {
  switch (show) {
    case WindowShowState::Normal: return "normal";
    case WindowShowState::Hidden: return "hidden";
    case WindowShowState::Minimized: return "minimized";
    case WindowShowState::Maximized: return "maximized";
  }
  return "normal";
}

bool ParseWindowLine(const std::string& rawLine, TopWindowRecord& window) {
  std::string line = rawLine;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty() || line[0] == '#') return false;
  std::vector<std::string> f = SplitTabs(line);
  // Exactly seven fields: a title holding a tab would give eight and drop the line, which is why
  // OpenTopWindow checks its texts with IsTableField.
  if (f.size() != 7) return false;
  TopWindowRecord w;
  auto show = ParseWindowShowState(f[4]);
  auto behaviour = ParseWindowBehaviour(f[6]);
  // The handle must be in the odd top-window range. A line that fails any check is skipped and
  // leaves `window` untouched, since the record is built apart and moved in only at the end.
  if (!ParseNumber(f[0], w.handle, 16) || !IsTopWindowHandle(reinterpret_cast<HWND>(w.handle)) ||
      !ParseWindowRect(f[3], w.rect) || !show || !ParseNumber(f[5], w.processId) || !behaviour) {
    return false;
  }
  w.className = f[1];
  w.title = f[2];
  w.show = *show;
  w.behaviour = *behaviour;
  window = std::move(w);
  return true;
}

std::string FormatWindowLine(const TopWindowRecord& w) {
  return WindowHandleText(reinterpret_cast<HWND>(w.handle)) + '\t' + w.className + '\t' + w.title + '\t' +
         std::to_string(w.rect.left) + ',' + std::to_string(w.rect.top) + ',' + std::to_string(w.rect.right) + ',' +
         std::to_string(w.rect.bottom) + '\t' + WindowShowStateName(w.show) + '\t' + std::to_string(w.processId) +
         '\t' + WindowBehaviourName(w.behaviour);
}

bool ReadWindowTable(const Machine& machine, std::vector<TopWindowRecord>& windows) {
  windows.clear();
  std::string text;
  // Each call starts from an empty list; a line that does not parse is dropped on its own, so one
  // bad line costs only its window.
  if (!ReadHostFileIfExists(machine.Root() / "windows.txt", text)) return false;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    TopWindowRecord w;
    if (ParseWindowLine(line, w)) windows.push_back(std::move(w));
  }
  return true;
}

std::vector<TopWindowRecord> ReadWindowTable(const Machine& machine) {
  std::vector<TopWindowRecord> windows;
  ReadWindowTable(machine, windows);
  return windows;
}

HWND OpenTopWindow(const TopWindowRecord& window) {
  // The table gives back only what its lines can hold.
  if (!IsTableField(window.className) || !IsTableField(window.title)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return ChangeWindowTable(
      [&](Machine& machine, std::vector<TopWindowRecord>& windows, bool& changed) -> HWND {
        // Handles are never given twice on a machine, so a stale handle cannot reach a new window.
        uintptr_t handle = static_cast<uintptr_t>(machine.SettingInt("Windows", "NextHandle", kFirstHandle));
        // A stored value that is even or out of range starts again at kFirstHandle.
        if (!IsTopWindowHandle(reinterpret_cast<HWND>(handle))) handle = kFirstHandle;
        // Raising the value past every handle in the table keeps it odd and unused: with
        // NextHandle 0x30005 and 0x30009 in the table, the window gets 0x3000B and NextHandle
        // becomes 0x3000D.
        for (const auto& w : windows) handle = std::max(handle, w.handle + 2);
        // The counter is saved before the table changes. If saving fails, changed stays false and
        // nothing is written; if the later table write fails, the number is spent but never handed
        // out twice.
        if (!machine.SetSetting("Windows", "NextHandle", std::to_string(handle + 2))) {
          SetLastError(ErrorFromErrno(errno));
          return nullptr;
        }
        TopWindowRecord record = window;
        record.handle = handle;
        windows.insert(windows.begin(), record);
        changed = true;
        return reinterpret_cast<HWND>(handle);
      },
      static_cast<HWND>(nullptr));
}

bool CloseTopWindow(HWND hwnd) {
  return ChangeWindowTable(
      [&](Machine&, std::vector<TopWindowRecord>& windows, bool& changed) {
        auto it = FindRecord(windows, hwnd);
        if (it == windows.end()) return false;
        windows.erase(it);
        changed = true;
        return true;
      },
      false);
}

bool SetTopWindowBehaviour(HWND hwnd, WindowBehaviour behaviour) {
  return ChangeWindowTable(
      [&](Machine&, std::vector<TopWindowRecord>& windows, bool& changed) {
        auto it = FindRecord(windows, hwnd);
        if (it == windows.end()) return false;
        it->behaviour = behaviour;
        changed = true;
        return true;
      },
      false);
}

bool IsTopWindowHandle(HWND hwnd) {
  uintptr_t h = HandleValue(hwnd);
  // Checks only that the handle is odd and in range: 0x30001 passes, while 0x30002 (a handle of
  // this process's own windows) and 0x10001 fail. Whether the window exists is not checked.
  return (h & 1) && h >= kFirstHandle && h <= kLastHandle;
}

bool TopWindowExists(HWND hwnd) {
  if (!IsTopWindowHandle(hwnd)) return false;
  std::vector<TopWindowRecord> windows;
  return ReadTable(windows) && FindRecord(windows, hwnd) != windows.end();
}

HWND FindWindowW(const char16_t* className, const char16_t* windowName) {
  return FindFrom(nullptr, className, windowName);
}

HWND FindWindowA(const char* className, const char* windowName) {
  AnsiArg c(className), w(windowName);
  return FindFrom(nullptr, c.get(), w.get());
}

HWND FindWindowExA(HWND parent, HWND childAfter, const char* className, const char* windowName) {
  // Top windows here have no children, so any parent finds nothing; this is reported as
  // ERROR_SUCCESS.
  if (parent) {
    SetLastError(ERROR_SUCCESS);
    return nullptr;
  }
  AnsiArg c(className), w(windowName);
  return FindFrom(childAfter, c.get(), w.get());
}

BOOL PostMessageToTopWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ChangeWindowTable(
      [&](Machine& machine, std::vector<TopWindowRecord>& windows, bool& changed) -> BOOL {
        auto it = FindRecord(windows, hwnd);
        if (it == windows.end()) {
          SetLastError(ERROR_INVALID_WINDOW_HANDLE);
          return FALSE;
        }
        // A hung program never takes the message from its queue.
        std::string outcome =
            it->behaviour == WindowBehaviour::Hung ? "lost (hung)" : Answer(windows, it, msg, wParam, changed);
        // The post is journalled even when it is lost or ignored; the table is rewritten only when
        // Answer changed it.
        Journal(machine, "post", hwnd, msg, wParam, lParam, outcome);
        return TRUE;
      },
      FALSE);
}

bool SendMessageToTopWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, bool abortIfHung,
                            LRESULT& result) {
  rtl::Clock& clock = rtl::CurrentClock();
  const uint64_t start = clock.NowMs();
  result = 0;
  enum class Step { Answered, Gone, Hung, Failed };
  for (;;) {
    // Each round takes and drops the lock, so while this send sleeps, another process can change
    // the window, for example make it answer again or close it.
    Step step = ChangeWindowTable(
        [&](Machine& machine, std::vector<TopWindowRecord>& windows, bool& changed) {
          auto it = FindRecord(windows, hwnd);
          if (it == windows.end()) return Step::Gone;
          if (it->behaviour == WindowBehaviour::Hung) return Step::Hung;
          Journal(machine, "send", hwnd, msg, wParam, lParam, Answer(windows, it, msg, wParam, changed));
          return Step::Answered;
        },
        Step::Failed);
    if (step == Step::Failed) return false;
    if (step == Step::Answered) {
      SetLastError(ERROR_SUCCESS);
      return true;
    }
    if (step == Step::Gone) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    const uint64_t waited = clock.NowMs() - start;
    // abortIfHung gives up at the first hung look, and a timeout of 0 also gives up at once. The
    // timeout's journal line is written outside the lock.
    if (abortIfHung || (timeoutMs != INFINITE && waited >= timeoutMs)) {
      Journal(*Machine::Current(), "send", hwnd, msg, wParam, lParam, "timed out (hung)");
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
    // Sleeps in steps of at most kHungPollMs: a 250 ms timeout sleeps 100, 100 and 50 ms, then
    // times out at the next hung look, with waited at 250.
    uint64_t left = timeoutMs == INFINITE ? kHungPollMs : timeoutMs - waited;
    clock.Sleep(static_cast<uint32_t>(std::min<uint64_t>(left, kHungPollMs)));
  }
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return ChangeWindowTable(
      [&](Machine&, std::vector<TopWindowRecord>& windows, bool& changed) -> BOOL {
        auto it = FindRecord(windows, hwnd);
        if (it == windows.end()) {
          SetLastError(ERROR_INVALID_WINDOW_HANDLE);
          return FALSE;
        }
        TopWindowRecord w = *it;
        // A move keeps the size: 10,20,110,220 moved to 50,60 becomes 50,60,150,260. A resize then
        // sets right and bottom from the new left and top.
        if (!(flags & SWP_NOMOVE)) {
          w.rect.right = x + (w.rect.right - w.rect.left);
          w.rect.bottom = y + (w.rect.bottom - w.rect.top);
          w.rect.left = x;
          w.rect.top = y;
        }
        if (!(flags & SWP_NOSIZE)) {
          w.rect.right = w.rect.left + cx;
          w.rect.bottom = w.rect.top + cy;
        }
        if (flags & SWP_HIDEWINDOW) w.show = WindowShowState::Hidden;
        // When both flags are given, hide applies first and show then makes the window Normal
        // again; show leaves a minimized or maximized window as it is.
        if ((flags & SWP_SHOWWINDOW) && w.show == WindowShowState::Hidden) w.show = WindowShowState::Normal;
        // The index is taken before the erase, so without a z-order change the window goes back to
        // the slot it held.
        const auto index = it - windows.begin();
        windows.erase(it);
        auto place = windows.begin() + index;  // where it stood
        if (!(flags & SWP_NOZORDER)) {
          if (insertAfter == HWND_BOTTOM) {
            place = windows.end();
          } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            place = windows.begin();
          } else {
            // After the erase the window cannot find itself, so an insertAfter of its own handle,
            // or of an unknown one, leaves it where it stood.
            auto after = FindRecord(windows, insertAfter);
            if (after != windows.end()) place = after + 1;
          }
        }
        windows.insert(place, w);
        changed = true;
        SetLastError(ERROR_SUCCESS);
        return TRUE;
      },
      FALSE);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  std::vector<TopWindowRecord> windows;
  if (!ReadTable(windows)) return FALSE;
  auto it = FindRecord(windows, hwnd);
  if (it == windows.end() || !rect) {
    SetLastError(it == windows.end() ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *rect = it->rect;
  return TRUE;
}

BOOL ShowWindow(HWND hwnd, int command) {
  return ChangeWindowTable(
      [&](Machine&, std::vector<TopWindowRecord>& windows, bool& changed) -> BOOL {
        auto it = FindRecord(windows, hwnd);
        if (it == windows.end()) {
          SetLastError(ERROR_INVALID_WINDOW_HANDLE);
          return FALSE;
        }
        // The result tells whether the window was visible before the call, not whether the call
        // changed anything.
        const bool wasVisible = it->show != WindowShowState::Hidden;
        WindowShowState show = it->show;
        switch (command) {
          case SW_HIDE: show = WindowShowState::Hidden; break;
          case SW_SHOWMINIMIZED:
          case SW_MINIMIZE: show = WindowShowState::Minimized; break;
          case SW_SHOWMAXIMIZED: show = WindowShowState::Maximized; break;
          case SW_SHOWNORMAL:
          case SW_RESTORE: show = WindowShowState::Normal; break;
          default:  // SW_SHOW, SW_SHOWNOACTIVATE ...: shown in the state it had
            if (show == WindowShowState::Hidden) show = WindowShowState::Normal;
            break;
        }
        // The table is written only when the state really changes: SW_SHOW on a minimized window
        // leaves it minimized, writes nothing and returns TRUE.
        changed = show != it->show;
        it->show = show;
        return wasVisible ? TRUE : FALSE;
      },
      FALSE);
}

BOOL IsWindowVisible(HWND hwnd) {
  std::vector<TopWindowRecord> windows;
  if (!ReadTable(windows)) return FALSE;
  auto it = FindRecord(windows, hwnd);
  // Only Hidden counts as invisible, so a minimized window is visible; an unknown handle or an
  // unreadable table gives FALSE.
  return it != windows.end() && it->show != WindowShowState::Hidden ? TRUE : FALSE;
}

BOOL SystemParametersInfoW(UINT action, UINT uiParam, void* pvParam, UINT winIni) {
  if (action != SPI_GETWORKAREA || !pvParam) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECT area{0, 0, 1920, 1040};
  RECT configured;
  const std::string value = Machine::Current()->Setting("Display", "WorkArea", "");
  // The setting needs room inside: "0,0,0,100" has no width, so the default is used and a notice
  // names the value, while an empty setting falls back silently. area is assigned only after the
  // whole check, since a failed parse can leave configured half filled.
  if (ParseWindowRect(value, configured) && configured.right > configured.left && configured.bottom > configured.top) {
    area = configured;
  } else if (!value.empty()) {
    SayMachineSetting("Display", "WorkArea", value,
                      "is no rectangle left,top,right,bottom with room inside; 0,0,1920,1040 is taken");
  }
  *static_cast<RECT*>(pvParam) = area;
  return TRUE;
}

BOOL SystemParametersInfoA(UINT action, UINT uiParam, void* pvParam, UINT winIni) {
  // The work area holds no text, so the ANSI form is the same as the wide one.
  return SystemParametersInfoW(action, uiParam, pvParam, winIni);
}

}  // namespace win
