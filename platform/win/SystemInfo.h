// Version and system information of the simulated machine (machine.ini [Version] and [System]),
// the module and export lookup that finds optional calls by name, the Windows folder, and the
// restart request (recorded in the machine's journal, never carried out on the host).
#pragma once

#include "platform/win/Types.h"

namespace win {

using CHAR = char;
using WCHAR = char16_t;
using DWORD_PTR = uintptr_t;

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

constexpr BYTE VER_NT_WORKSTATION = 1;
constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
constexpr BYTE VER_NT_SERVER = 3;

// The plain version record (148 bytes).
struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};

// The extended record (156 bytes). It starts with the plain one, so its address is passed
// where the plain record is asked for, as on Windows.
struct OSVERSIONINFOEXA : OSVERSIONINFOA {
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};

static_assert(sizeof(OSVERSIONINFOA) == 148);
static_assert(sizeof(OSVERSIONINFOEXA) == 156);

// Fills the record whose size field says which one it is (148 or 156); any other size fails
// with ERROR_INSUFFICIENT_BUFFER. machine.ini [Failures] GetVersionExA lists sizes that fail.
BOOL GetVersionExA(OSVERSIONINFOA* info);

constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
constexpr WORD PROCESSOR_ARCHITECTURE_IA64 = 6;
constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
constexpr WORD PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF;

struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  void* lpMinimumApplicationAddress;
  void* lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};

// The system as a program of the process's bitness sees it, and as the machine really is.
// GetNativeSystemInfo exists only where machine.ini [System] NativeSystemInfo is 1: programs
// find it through GetModuleHandleA("kernel32.dll") and GetProcAddress.
void GetSystemInfo(SYSTEM_INFO* info);
void GetNativeSystemInfo(SYSTEM_INFO* info);

// The system modules a program may look calls up in ("kernel32.dll", "kernel32", any letter
// case); null with ERROR_MOD_NOT_FOUND for any other name.
HMODULE GetModuleHandleA(const char* moduleName);
// A call of such a module by name; null with ERROR_PROC_NOT_FOUND when the machine lacks it.
FARPROC GetProcAddress(HMODULE module, const char* procName);

// The Windows folder (machine.ini [Folders] Windows). Returns its length when it fits the
// buffer (size counts the terminating zero), the size needed when it does not, and 0 with
// ERROR_PATH_NOT_FOUND when the machine names none.
UINT GetWindowsDirectoryW(WCHAR* buffer, UINT size);
UINT GetWindowsDirectoryA(CHAR* buffer, UINT size);

constexpr UINT EWX_LOGOFF = 0x00;
constexpr UINT EWX_SHUTDOWN = 0x01;
constexpr UINT EWX_REBOOT = 0x02;
constexpr UINT EWX_FORCE = 0x04;
constexpr UINT EWX_POWEROFF = 0x08;
constexpr UINT EWX_FORCEIFHUNG = 0x10;

// Asks the machine to log off, shut down or restart: on the NT platform only with
// SeShutdownPrivilege enabled in the process token (else FALSE, ERROR_PRIVILEGE_NOT_HELD).
// The request is recorded as one line in journal/restart.log; the host is never touched. A
// request that cannot be recorded (no room for the line) fails with the error of the write.
BOOL ExitWindowsEx(UINT flags, DWORD reason);

}  // namespace win
