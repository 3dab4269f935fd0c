#include "platform/win/Process.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/win/Paths.h"

namespace win {

namespace {
std::mutex g_selfPathLock;
String g_selfPath;  // set by SetModuleFileNameSelf; empty: the real one
}  // namespace

void SetModuleFileNameSelf(const String& path) {
  std::lock_guard lock(g_selfPathLock);
  g_selfPath = path;
}

String GetModuleFileNameSelf() {
  {
    std::lock_guard lock(g_selfPathLock);
    if (!g_selfPath.empty()) return g_selfPath;
  }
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
