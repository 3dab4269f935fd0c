/*
 * Answers version, system, module and Windows folder queries from the machine's settings, and
 * records restart requests. Each call takes a settings snapshot through SettingsOrEmpty, so
 * without a machine every value falls back to the default given at its Get. GetModuleHandleA hands
 * out kKernel32's address as the only module handle, and GetProcAddress accepts only that handle,
 * giving out GetNativeSystemInfo only when [System] NativeSystemInfo allows it. ExitWindowsEx
 * first consults the process token through ProcessPrivilegeEnabled.
 */
#include "platform/win/SystemInfo.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

#include "platform/rtl/SysUtils.h"
#include "platform/win/Failures.h"
#include "platform/win/Machine.h"
#include "platform/win/Notices.h"
#include "platform/win/Process.h"
#include "platform/win/ShellFolders.h"
#include "platform/win/Token.h"

namespace win {
namespace {

// The one system module that programs look calls up in; its handle is this marker's address.
struct Module {
  const char* name;
};
// A static object, so its address stays the same for the whole run and serves as a handle.
constexpr Module kKernel32{"kernel32"};

// The machine's settings as read once and shared, or none when there is no machine.
std::shared_ptr<const MachineIni> SettingsOrEmpty() {
  try {
    return Machine::Current()->SettingsSnapshot();
  } catch (const std::exception&) {
    // Created on the first failure and shared afterwards: an empty settings set whose Get and
    // GetInt return their defaults.
    static const auto none = std::make_shared<const MachineIni>();
    return none;
  }
}

void FillSystemInfo(SYSTEM_INFO* info, WORD architecture) {
  // Zeroing first leaves wReserved and wProcessorRevision at 0. Only the architecture comes from
  // the settings; the other values are fixed, and any architecture but AMD64, IA64 included, gets
  // 586.
  std::memset(info, 0, sizeof *info);
  info->wProcessorArchitecture = architecture;
  info->dwPageSize = 4096;
  info->lpMinimumApplicationAddress = reinterpret_cast<void*>(static_cast<uintptr_t>(0x10000));
  info->lpMaximumApplicationAddress = reinterpret_cast<void*>(static_cast<uintptr_t>(0x7FFEFFFF));
  info->dwActiveProcessorMask = 1;
  info->dwNumberOfProcessors = 1;
  info->dwProcessorType = architecture == PROCESSOR_ARCHITECTURE_AMD64 ? 8664 : 586;
  info->dwAllocationGranularity = 65536;
  info->wProcessorLevel = 6;
}

template <class Char>
UINT CopyOut(const std::basic_string<Char>& text, Char* buffer, UINT size) {
  // When the buffer is null or too small, this returns the size with the terminating zero;
  // otherwise it returns the length without it. For "C:\Windows" (10 characters), size 10 returns
  // 11 and writes nothing, and size 11 writes the text and returns 10.
  if (!buffer || size <= text.size()) return static_cast<UINT>(text.size() + 1);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = Char();
  return static_cast<UINT>(text.size());
}

bool WindowsFolder(String& folder) {
  auto value = MachineFolderSetting("Windows");
  if (!value) {
    // A missing folder and an unusable one both end here; MachineFolderSetting has already
    // reported the unusable one.
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  folder = std::move(*value);
  return true;
}

// [System] values, each one of a few: any other is said and the value shown taken instead.
WORD NativeArchitecture(const MachineIni& ini) {
  const std::string value = ini.Get("System", "NativeArchitecture", "0");
  for (WORD known : {PROCESSOR_ARCHITECTURE_INTEL, PROCESSOR_ARCHITECTURE_IA64, PROCESSOR_ARCHITECTURE_AMD64}) {
    // The text must match exactly: "9" is x64, but "09" or " 9" is reported and taken as 0. A
    // missing key reads as "0".
    if (value == std::to_string(known)) return known;
  }
  SayMachineSetting("System", "NativeArchitecture", value, "is none of 0 (x86), 6 (IA64) and 9 (x64); 0 is taken");
  return PROCESSOR_ARCHITECTURE_INTEL;
}

bool ProcessIs32Bit(const MachineIni& ini) {
  const std::string value = ini.Get("System", "ProcessBits", "32");
  if (value != "32" && value != "64")
    SayMachineSetting("System", "ProcessBits", value, "is neither 32 nor 64; 32 is taken");
  // Only "64" makes a 64-bit process; any other text counts as 32-bit.
  return value != "64";
}

bool HasNativeSystemInfo(const MachineIni& ini) {
  const std::string value = ini.Get("System", "NativeSystemInfo", "1");
  if (value == "1") return true;
  if (value != "0") {
    SayMachineSetting("System", "NativeSystemInfo", value, "is neither 0 nor 1; 1 is taken");
    return true;
  }
  // Every 64-bit Windows has the call: without it a program takes the machine for a 32-bit one
  // and never sees the 64-bit registry view. Kept, for trying that path, but said.
  if (NativeArchitecture(ini) != PROCESSOR_ARCHITECTURE_INTEL) {
    // This only reports the setting: the value 0 still hides the call.
    SayMachineSetting("System", "NativeSystemInfo", value,
                      "on a 64-bit machine (NativeArchitecture " + ini.Get("System", "NativeArchitecture", "") +
                          ") hides GetNativeSystemInfo, which every 64-bit Windows has; 0 is taken, so programs see a "
                          "32-bit Windows");
  }
  return false;
}

}  // namespace

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD size = info->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The size is passed so that [Failures] can fail one record kind and not the other.
  if (FailureInjectedFor("GetVersionExA", size)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const auto settings = SettingsOrEmpty();
  const MachineIni& ini = *settings;
  // With [Version] empty, the defaults below give version 6.1 build 7601 on the NT platform.
  auto number = [&](const char* key, long long def) { return static_cast<DWORD>(ini.GetInt("Version", key, def)); };
  info->dwMajorVersion = number("Major", 6);
  info->dwMinorVersion = number("Minor", 1);
  info->dwBuildNumber = number("Build", 7601);
  info->dwPlatformId = number("PlatformId", VER_PLATFORM_WIN32_NT);
  // The service text in the ANSI code page, cut to the record's 127 characters.
  AnsiString csd = rtl::StringToAnsi(rtl::FromUtf8(ini.Get("Version", "CSDVersion", "")));
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  // The field is cleared first and at most 127 bytes are copied, so the text stays
  // zero-terminated: a 200-byte text keeps its first 127.
  std::memcpy(info->szCSDVersion, csd.data(), std::min(csd.size(), sizeof info->szCSDVersion - 1));
  if (size == sizeof(OSVERSIONINFOEXA)) {
    // The size check above shows the caller passed the extended record, so the cast reaches fields
    // that exist.
    auto* ex = static_cast<OSVERSIONINFOEXA*>(info);
    ex->wServicePackMajor = static_cast<WORD>(ini.GetInt("Version", "ServicePackMajor", 0));
    ex->wServicePackMinor = static_cast<WORD>(ini.GetInt("Version", "ServicePackMinor", 0));
    ex->wSuiteMask = static_cast<WORD>(ini.GetInt("Version", "SuiteMask", 0));
    ex->wProductType = static_cast<BYTE>(ini.GetInt("Version", "ProductType", VER_NT_WORKSTATION));
    ex->wReserved = 0;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

void GetNativeSystemInfo(SYSTEM_INFO* info) {
  if (!info) return;
  FillSystemInfo(info, NativeArchitecture(*SettingsOrEmpty()));
}

void GetSystemInfo(SYSTEM_INFO* info) {
  if (!info) return;
  const auto settings = SettingsOrEmpty();
  const MachineIni& ini = *settings;
  WORD arch = NativeArchitecture(ini);
  // A 32-bit process on 64-bit Windows sees an x86 system.
  if (ProcessIs32Bit(ini)) arch = PROCESSOR_ARCHITECTURE_INTEL;
  FillSystemInfo(info, arch);
}

HMODULE GetModuleHandleA(const char* moduleName) {
  if (moduleName) {
    // The ANSI name is upper-cased, so "Kernel32.dll" matches. A null name finds no module.
    String name = rtl::UpperCase(rtl::AnsiToString(moduleName));
    if (name == u"KERNEL32.DLL" || name == u"KERNEL32") return const_cast<Module*>(&kKernel32);
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

FARPROC GetProcAddress(HMODULE module, const char* procName) {
  // Only the kKernel32 marker is a module; any other handle, null included, is invalid.
  if (module != &kKernel32) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (procName) {
    std::string name = procName;
    // Exported names match exactly, as on Windows.
    if (name == "GetNativeSystemInfo" && HasNativeSystemInfo(*SettingsOrEmpty())) {
      // The settings are read at each lookup, so a changed NativeSystemInfo applies to the next
      // call. To be called, the pointer must be cast back to void(*)(SYSTEM_INFO*).
      return reinterpret_cast<FARPROC>(&GetNativeSystemInfo);
    }
    if (name == "GetSystemInfo") return reinterpret_cast<FARPROC>(&GetSystemInfo);
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

UINT GetWindowsDirectoryW(WCHAR* buffer, UINT size) {
  String folder;
  if (!WindowsFolder(folder)) return 0;
  return CopyOut(folder, buffer, size);
}

UINT GetWindowsDirectoryA(CHAR* buffer, UINT size) {
  String folder;
  if (!WindowsFolder(folder)) return 0;
  return CopyOut(rtl::StringToAnsi(folder), buffer, size);
}

BOOL ExitWindowsEx(UINT flags, DWORD reason) {
  const auto settings = SettingsOrEmpty();
  const MachineIni& ini = *settings;
  // A PlatformId other than NT, such as 1, skips the privilege check altogether.
  bool nt = ini.GetInt("Version", "PlatformId", VER_PLATFORM_WIN32_NT) == VER_PLATFORM_WIN32_NT;
  if (nt && !ProcessPrivilegeEnabled("SeShutdownPrivilege")) {
    SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return FALSE;
  }
  try {
    // flags and reason are only written into the line; nothing acts on them.
    AnsiString line =
        rtl::Format("ExitWindowsEx flags=0x%08X reason=0x%08X process=%u", {flags, reason, GetCurrentProcessId()});
    // A request that cannot be recorded (no room for the line) is not made.
    if (!AppendJournal(*Machine::Current(), "restart", line)) {
      SetLastError(ErrorFromErrno(errno));
      return FALSE;
    }
  } catch (const std::exception&) {
    // No machine to record in, or a throwing format, ends as ERROR_ACCESS_DENIED.
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace win
