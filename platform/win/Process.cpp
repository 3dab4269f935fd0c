#include "platform/win/Process.h"

#include <sys/syscall.h>
#include <unistd.h>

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

}  // namespace win
