#include "platform/win/Process.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/win/Paths.h"

namespace win {

String GetModuleFileNameSelf() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return WindowsPath(exe);
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

DWORD GetCurrentThreadId() { return static_cast<DWORD>(::syscall(SYS_gettid)); }

void ExitProcess(DWORD exitCode) {
  if (const char* fdText = std::getenv(kExitCodeChannelVariable)) {
    char* end = nullptr;
    long fd = std::strtol(fdText, &end, 10);
    if (end != fdText && *end == '\0' && fd > 2) {
      unsigned char bytes[4] = {static_cast<unsigned char>(exitCode), static_cast<unsigned char>(exitCode >> 8),
                                static_cast<unsigned char>(exitCode >> 16), static_cast<unsigned char>(exitCode >> 24)};
      ssize_t n;
      do {
        n = ::write(static_cast<int>(fd), bytes, sizeof bytes);
      } while (n < 0 && errno == EINTR);
      ::close(static_cast<int>(fd));
    }
  }
  std::exit(static_cast<int>(exitCode & 0xFF));
}

}  // namespace win
