// Test program: ends with the 32-bit code given as its first parameter, through the exit-code
// channel. Options before the code:
//   --record FILE   writes the raw command line, the parameters, the current folder, the open
//                   descriptors and its own path (ParamStr(0)) to FILE (a Windows path), one per line
//   --wait-fifo F   first waits until something has been written to the FIFO F and it is closed
//   --sleep-ms N    first sleeps N milliseconds
//   --plain         ends with the host's exit status only (no channel)
//   --signal N      ends by signal N
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/rtl/CmdLine.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"

namespace {

std::string OpenDescriptors() {
  std::string out;
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return out;
  int own = ::dirfd(dir);
  while (dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.' || std::atoi(e->d_name) == own) continue;
    out += out.empty() ? "" : ",";
    out += e->d_name;
  }
  ::closedir(dir);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  rtl::InitCommandLine(argc, argv);
  int i = 1;
  bool plain = false;
  int signal = 0;
  // The options come from argv, which the runner splits by the Windows rules.
  auto param = [&](int index) { return index < argc ? rtl::FromUtf8(argv[index]) : String(); };
  for (; i < argc; ++i) {
    String option = param(i);
    if (option == u"--record") {
      std::string text = rtl::ToUtf8(rtl::CmdLine()) + "\n";
      for (int a = 1; a < argc; ++a) text += std::string("arg=") + argv[a] + "\n";
      text += "argv0=" + std::string(argv[0]) + "\n";
      text += "cwd=" + rtl::ToUtf8(win::GetCurrentDirectory()) + "\n";
      text += "fds=" + OpenDescriptors() + "\n";
      text += "self=" + rtl::ToUtf8(rtl::ParamStr(0)) + "\n";
      win::WriteWholeFile(param(++i), text);
    } else if (option == u"--wait-fifo") {
      auto host = win::HostPath(param(++i));
      int fd = host ? ::open(host->c_str(), O_RDONLY) : -1;
      char buffer[16];
      while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
      }
    } else if (option == u"--sleep-ms") {
      long ms = rtl::StrToInt(param(++i));
      timespec t{ms / 1000, (ms % 1000) * 1000000};
      while (::nanosleep(&t, &t) != 0) {
      }
    } else if (option == u"--plain") {
      plain = true;
    } else if (option == u"--signal") {
      signal = rtl::StrToInt(param(++i));
    } else {
      break;
    }
  }
  if (signal) ::raise(signal);
  auto code = static_cast<win::DWORD>(rtl::StrToInt64Def(param(i), 0));
  if (plain) std::_Exit(static_cast<int>(code & 0xFF));
  win::ExitProcess(code);
}
