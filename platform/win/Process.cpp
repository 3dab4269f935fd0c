/*
 * Gives the running process its ids, its exit and its own path as a Windows path. An override set
 * under a mutex comes first. Otherwise argv[0], read from /proc, is kept only when StartedAsPath
 * shows it names /proc/self/exe, else the mapped executable is used. ExitProcess reports the full
 * code on a descriptor named in the environment, then exits with its low byte.
 */
#include "platform/win/Process.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/win/Paths.h"

namespace win {

namespace {
// Guards g_selfPath across threads for the setter and getter below.
std::mutex g_selfPathLock;
String g_selfPath;  // set by SetModuleFileNameSelf; empty: the real one

// The first argument a process was started with, argv[0].
std::string ProcessArgv0(const std::string& process) {
  std::ifstream in("/proc/" + process + "/cmdline", std::ios::binary);
  std::string argv0;
  // cmdline separates arguments with NUL bytes, so reading up to the first NUL gives argv[0]; it
  // is empty when the file cannot be read.
  std::getline(in, argv0, '\0');
  return argv0;
}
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
  const String startedAs = StartedAsPath(ProcessArgv0("self"), std::filesystem::current_path(ec), exe);
  return startedAs.empty() ? WindowsPath(exe) : startedAs;
}

String StartedAsPath(const char* argv0) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !argv0) return {};
  return StartedAsPath(argv0, std::filesystem::current_path(ec), exe);
}

String StartedAsPath(const std::string& startedAs, const std::filesystem::path& folder,
                     const std::filesystem::path& executable) {
  String winPath;
  // A second character ':' (as in "D:\Vornel.exe") marks a Windows path already, taken as it
  // stands.
  if (startedAs.size() > 2 && startedAs[1] == ':') {
    winPath = rtl::FromUtf8(startedAs);
  } else if (startedAs.find('/') != std::string::npos) {
    // The folder is mapped (links resolved); the last component is kept as written.
    const auto host = (folder / startedAs).lexically_normal();
    String parent = WindowsPath(host.parent_path());
    if (parent.empty()) return {};
    if (parent.back() != u'\\') parent += u'\\';
    winPath = parent + rtl::FromUtf8(host.filename().string());
  } else {
    return {};
  }
  // A machine drive only, never the host's root seen as Z:.
  if (winPath.size() < 3 || winPath[0] == u'Z' || winPath[0] == u'z') return {};
  auto host = HostPath(winPath);
  std::error_code ec;
  // Kept only when it names the very host file of the executable, so an unrelated argv[0] yields
  // empty.
  if (!host || !std::filesystem::equivalent(*host, executable, ec) || ec) return {};
  return winPath;
}

DWORD GetCurrentProcessId() {
  return static_cast<DWORD>(::getpid());
}

DWORD GetCurrentThreadId() {
  return static_cast<DWORD>(::syscall(SYS_gettid));
}

void ExitProcess(DWORD exitCode) {
  if (const char* fdText = std::getenv(kExitCodeChannelVariable)) {
    char* end = nullptr;
    long fd = std::strtol(fdText, &end, 10);
    // Only a whole decimal number above 2 passes ("3" does, "3x" and "1" do not), so the standard
    // streams are never written to or closed.
    if (end != fdText && *end == '\0' && fd > 2) {
      // Little-endian: 0xC0000005 is written as 05 00 00 C0.
      unsigned char bytes[4] = {static_cast<unsigned char>(exitCode), static_cast<unsigned char>(exitCode >> 8),
                                static_cast<unsigned char>(exitCode >> 16), static_cast<unsigned char>(exitCode >> 24)};
      ssize_t n;
      do {
        n = ::write(static_cast<int>(fd), bytes, sizeof bytes);
      } while (n < 0 && errno == EINTR);
      ::close(static_cast<int>(fd));
    }
  }
  // The host status keeps only the low byte: 0x103 exits with 3.
  std::exit(static_cast<int>(exitCode & 0xFF));
}

}  // namespace win
