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

int WindowUsage() {
  return Usage("window");
}

int Open(const Args& args) {
  if (args.size() % 2 != 0) return WindowUsage();
  win::TopWindowRecord window;
  window.rect = {100, 100, 600, 460};
  bool titled = false;
  for (size_t i = 0; i < args.size(); i += 2) {
    const std::string& name = args[i];
    const std::string& value = args[i + 1];
    bool ok = true;
    if (name == "--title") {
      window.title = value;
      titled = true;
    } else if (name == "--class") {
      window.className = value;
    } else if (name == "--rect") {
      ok = ok && win::ParseWindowRect(value, window.rect);
    } else if (name == "--show") {
      auto show = win::ParseWindowShowState(value);
      ok = ok && show;
      if (show) window.show = *show;
    } else if (name == "--behaviour") {
      auto behaviour = win::ParseWindowBehaviour(value);
      ok = ok && behaviour;
      if (behaviour) window.behaviour = *behaviour;
    } else if (name == "--pid") {
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), window.processId);
      ok = ok && ec == std::errc() && end == value.data() + value.size();
    } else {
      ok = false;
    }
    if (!ok) return WindowUsage();
  }
  if (!titled) return WindowUsage();
  win::HWND hwnd = win::OpenTopWindow(window);
  if (!hwnd) {
    std::cerr << "winsim window open: " << rtl::ToUtf8(win::LastErrorMessage()) << "\n";
    return 1;
  }
  std::cout << win::WindowHandleText(hwnd) << "\n";
  return 0;
}

int Close(const Args& args) {
  if (args.size() != 1) return WindowUsage();
  uintptr_t handle = 0;
  std::string_view text = args[0];
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), handle, 16);
  if (ec != std::errc() || end != text.data() + text.size()) return WindowUsage();
  if (!win::CloseTopWindow(reinterpret_cast<win::HWND>(handle))) {
    std::cerr << "winsim window close: no window " << args[0] << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int CmdWindow(const Args& args) {
  if (args.empty()) return WindowUsage();
  Args rest(args.begin() + 1, args.end());
  if (args[0] == "open") return Open(rest);
  if (args[0] == "close") return Close(rest);
  if (args[0] == "list" && rest.empty()) {
    std::vector<win::TopWindowRecord> windows;
    if (!win::ReadWindowTable(*win::Machine::Current(), windows)) {
      std::cerr << "winsim window list: cannot read windows.txt: " << std::strerror(errno) << "\n";
      return 1;
    }
    for (const auto& w : windows) std::cout << win::FormatWindowLine(w) << "\n";
    return 0;
  }
  return WindowUsage();
}

}  // namespace winsim
