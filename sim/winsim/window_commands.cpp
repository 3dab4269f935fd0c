// winsim window: open, list and close the top-level windows of other programs.
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>

#include "platform/rtl/Strings.h"
#include "platform/win/Messages.h"
#include "platform/win/TopWindows.h"
#include "sim/winsim/Commands.h"

namespace winsim {

namespace {

// Reads the options as name-value pairs, fills a window record that starts at the rectangle
// 100,100 to 600,460, and opens the window only when a title was given; on success the new
// window's handle is printed for window close to take back.
int Open(const Args& args) {
  win::TopWindowRecord window;
  window.rect = {100, 100, 600, 460};
  bool titled = false;
  // Steps by two because every known option takes exactly one value, the word after it.
  for (size_t i = 0; i < args.size(); i += 2) {
    const std::string& name = args[i];
    // What the option takes, for the message when its value is missing or wrong.
    const char* takes = name == "--title"       ? "a title"
                        : name == "--class"     ? "a class name"
                        : name == "--rect"      ? "L,T,R,B"
                        : name == "--show"      ? "normal, hidden, minimized or maximized"
                        : name == "--behaviour" ? "normal, ignore-cancel or hung"
                        : name == "--pid"       ? "a process id"
                                                : nullptr;
    if (!takes) return WrongUse("window open", Unexpected(name));
    // An option given last with no word after it ends here, before its value is read.
    if (i + 1 >= args.size()) return WrongUse("window open", name + " needs " + takes);
    const std::string& value = args[i + 1];
    bool ok = true;
    if (name == "--title") {
      window.title = value;
      titled = true;
    } else if (name == "--class") {
      window.className = value;
    } else if (name == "--rect") {
      ok = win::ParseWindowRect(value, window.rect);
    } else if (name == "--show") {
      auto show = win::ParseWindowShowState(value);
      ok = show.has_value();
      if (show) window.show = *show;
    } else if (name == "--behaviour") {
      auto behaviour = win::ParseWindowBehaviour(value);
      ok = behaviour.has_value();
      if (behaviour) window.behaviour = *behaviour;
    } else {
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), window.processId);
      ok = ec == std::errc() && end == value.data() + value.size();
    }
    if (!ok) return WrongUse("window open", name + " takes " + takes + ", not " + Quoted(value));
  }
  // The title is the only option that must be given; every other field keeps its default.
  if (!titled) return WrongUse("window open", "--title is missing");
  win::HWND hwnd = win::OpenTopWindow(window);
  if (!hwnd) {
    std::cerr << "winsim window open: " << rtl::ToUtf8(win::LastErrorMessage()) << "\n";
    return 1;
  }
  std::cout << win::WindowHandleText(hwnd) << "\n";
  return 0;
}

int Close(const Args& args) {
  // Exactly one word, the handle, is allowed.
  if (auto problem = PositionalProblem(args, {"HANDLE"}, 1); !problem.empty()) return WrongUse("window close", problem);
  // A handle is written as window open and window list show it: "0x" and hex digits.
  uintptr_t handle = 0;
  std::string_view text = args[0];
  // The size test needs at least one digit after the prefix, so "0x" alone is refused, as is a
  // bare "1f".
  const bool prefixed = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (prefixed) text.remove_prefix(2);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), handle, 16);
  // A value too large for uintptr_t makes from_chars report out of range, and it is refused like
  // any bad digit.
  if (!prefixed || ec != std::errc() || end != text.data() + text.size()) {
    return WrongUse("window close", "not a window handle: " + Quoted(args[0]) +
                                        " (a handle is 0x and hex digits, as window open prints it)");
  }
  // The text has already been checked as a handle, so a failure here is reported as no window
  // having that handle.
  if (!win::CloseTopWindow(reinterpret_cast<win::HWND>(handle))) {
    std::cerr << "winsim window close: no window has the handle " << args[0] << " (winsim window list shows them)\n";
    return 1;
  }
  return 0;
}

}  // namespace

int CmdWindow(const Args& args) {
  if (args.empty()) return WrongUse("window", "open, list or close is missing");
  // The rest drops the subcommand word, so Open and Close see only their own arguments.
  Args rest(args.begin() + 1, args.end());
  if (args[0] == "open") return Open(rest);
  if (args[0] == "close") return Close(rest);
  if (args[0] != "list") return WrongUse("window", "unknown subcommand " + Quoted(args[0]) + " (open, list or close)");
  // window list takes no arguments: the first extra word is named as unexpected.
  if (!rest.empty()) return WrongUse("window list", Unexpected(rest[0]));
  std::vector<win::TopWindowRecord> windows;
  if (!win::ReadWindowTable(*win::Machine::Current(), windows)) {
    std::cerr << "winsim window list: cannot read windows.txt: " << std::strerror(errno) << "\n";
    return 1;
  }
  // Prints one formatted line per record, in the order ReadWindowTable filled the vector.
  for (const auto& w : windows) std::cout << win::FormatWindowLine(w) << "\n";
  return 0;
}

}  // namespace winsim
