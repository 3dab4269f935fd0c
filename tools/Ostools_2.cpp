/*
 * Folds the version fields Windows reports into one OS code. The NT 6.0 to 6.3 codes are 6000000
 * plus 100000 per minor version, plus 32 or 64 for the native processor's width; every other
 * version maps to a fixed value. getOsCode computes this once per process, getOsName turns a code
 * back into its name, and rebootSystem uses the code to decide whether the shutdown privilege must
 * be enabled before the restart.
 */
#include "tools/Ostools_2.h"

#include <cstring>
#include <mutex>

#include "platform/win/SystemInfo.h"
#include "platform/win/Token.h"

namespace {

// getOsName names this same value "OsUnknown".
constexpr int kOsUnknown = 100000000;

// Versions 6.0 to 6.3 tell 32 from 64-bit by the native processor.
int nt6Code(const OsVersionValues& v) {
  // Without GetNativeSystemInfo, or on any processor but AMD64, the code ends in 32. For example,
  // 6.1 on AMD64 gives 6000000 + 100000 + 64 = 6100064.
  bool is64 = v.nativeInfoFound && v.nativeArchitecture == win::PROCESSOR_ARCHITECTURE_AMD64;
  return 6000000 + static_cast<int>(v.minorVersion) * 100000 + (is64 ? 64 : 32);
}

std::once_flag g_osCodeOnce;
// Written only inside call_once on g_osCodeOnce, so every reader after call_once sees the final
// value.
int g_osCode = kOsUnknown;

}  // namespace

OsVersionValues queryOsVersion() {
  OsVersionValues values;
  win::OSVERSIONINFOEXA info{};
  info.dwOSVersionInfoSize = sizeof(win::OSVERSIONINFOEXA);
  if (!win::GetVersionExA(&info)) {
    // The same record is asked again with the plain size, for a system that rejects the extended
    // one.
    info.dwOSVersionInfoSize = sizeof(win::OSVERSIONINFOA);
    if (!win::GetVersionExA(&info)) return values;
  }
  values.queried = true;
  values.platformId = info.dwPlatformId;
  values.majorVersion = info.dwMajorVersion;
  values.minorVersion = info.dwMinorVersion;
  // strnlen bounds the copy by the array even when the text fills it without a terminator.
  values.csdVersion.assign(info.szCSDVersion, ::strnlen(info.szCSDVersion, sizeof info.szCSDVersion));

  using GetNativeSystemInfoFn = void (*)(win::SYSTEM_INFO*);
  // Looked up by name, so the program still loads where kernel32 lacks it. In a 32-bit process
  // under WOW64 it reports the real processor.
  if (win::HMODULE kernel = win::GetModuleHandleA("kernel32.dll")) {
    if (auto proc = win::GetProcAddress(kernel, "GetNativeSystemInfo")) {
      win::SYSTEM_INFO si{};
      reinterpret_cast<GetNativeSystemInfoFn>(proc)(&si);
      values.nativeInfoFound = true;
      values.nativeArchitecture = si.wProcessorArchitecture;
    }
  }
  return values;
}

int osCodeFromVersion(const OsVersionValues& v) {
  if (!v.queried) return kOsUnknown;
  const uint32_t major = v.majorVersion, minor = v.minorVersion;
  if (v.platformId == win::VER_PLATFORM_WIN32_WINDOWS) {
    if (major == 4 && minor == 0) return 4000000;
    // Windows 98 whose service text has 'A' as its second character, such as " A ", gets the 98 SE
    // code.
    if (major == 4 && minor == 10) return v.csdVersion.size() > 1 && v.csdVersion[1] == 'A' ? 4110000 : 4100000;
    if (major == 4 && minor == 90) return 4900000;
    return kOsUnknown;
  }
  if (v.platformId == win::VER_PLATFORM_WIN32_NT) {
    // NT 3.x and 4 share one code; NT 6.4 and later, and 7 and later, fall through to unknown.
    if (major <= 4) return 3510000;
    if (major == 5 && minor == 0) return 5000032;
    if (major == 5 && minor == 1) return 5100032;
    if (major == 5 && minor == 2) return 5200064;  // XP x64 and the 2003 family, whatever the processor
    if (major == 6 && minor <= 3) return nt6Code(v);
  }
  return kOsUnknown;
}

int getOsCode() {
  // Several threads ask; the query runs once and its result, also a failure's, is kept.
  std::call_once(g_osCodeOnce, [] { g_osCode = osCodeFromVersion(queryOsVersion()); });
  return g_osCode;
}

const char* getOsName(int osCode) {
  switch (osCode) {
    case 3510000: return "OsNt";
    case 4000000: return "Os95";
    case 4100000: return "Os98";
    case 4110000: return "Os98SE";
    case 4900000: return "OsMe";
    case 5000032: return "Os2000";
    case 5100032: return "OsXP32";
    case 5200064: return "OsXP64";
    case 6000032: return "OsVista32";
    case 6000064: return "OsVista64";
    case 6100032: return "OsWin7_32";
    case 6100064: return "OsWin7_64";
    case 6200032: return "OsWin8_32";
    case 6200064: return "OsWin8_64";
    case 6300032: return "OsWin81_32";
    case 6300064: return "OsWin81_64";
    case 100000000: return "OsUnknown";
    default: return "OsError";
  }
}

int rebootSystem() {
  int osCode = getOsCode();
  // The 95 family has no process tokens, so the privilege step is skipped there.
  bool windows95Family = osCode == 4000000 || osCode == 4100000 || osCode == 4110000 || osCode == 4900000;
  if (!windows95Family) {
    // Failures here are not reported: ExitWindowsEx then fails for lack of the privilege.
    win::HANDLE token = nullptr;
    if (win::OpenProcessToken(win::GetCurrentProcess(), win::TOKEN_ADJUST_PRIVILEGES | win::TOKEN_QUERY, &token)) {
      win::TOKEN_PRIVILEGES privileges{};
      if (win::LookupPrivilegeValueA("", "SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = win::SE_PRIVILEGE_ENABLED;
        // ExitWindowsEx needs SeShutdownPrivilege enabled in the process token to restart an NT
        // system.
        win::AdjustTokenPrivileges(token, win::FALSE, &privileges, 0, nullptr, nullptr);
      }
      win::CloseHandle(token);
    }
  }
  // EWX_FORCEIFHUNG ends only applications that do not answer; the nonzero result means the
  // restart was started, not that it has completed.
  return win::ExitWindowsEx(win::EWX_REBOOT | win::EWX_FORCEIFHUNG, 0);
}
