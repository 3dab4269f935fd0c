// Tool-help snapshots of the machine's processes, one process's modules and all threads, read
// from /proc. The machine's processes are the host processes that the machine's process runner
// started (it marks them in their environment) and the program itself; no other process of the
// host is ever listed, opened or ended, not even one that merely names the machine in
// WINSIM_MACHINE. Texts are 8-bit, in the machine's ANSI code page.
#pragma once

#include <optional>
#include <vector>

#include "platform/win/Handles.h"
#include "platform/win/Types.h"

namespace win {

constexpr DWORD TH32CS_SNAPPROCESS = 0x2;
constexpr DWORD TH32CS_SNAPTHREAD = 0x4;
constexpr DWORD TH32CS_SNAPMODULE = 0x8;
constexpr DWORD MAX_MODULE_NAME32 = 255;

struct PROCESSENTRY32 {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  ULONG_PTR th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  char szExeFile[MAX_PATH];  // the executable's file name
};

struct MODULEENTRY32 {
  DWORD dwSize;
  DWORD th32ModuleID;
  DWORD th32ProcessID;
  DWORD GlblcntUsage;
  DWORD ProccntUsage;
  BYTE* modBaseAddr;
  DWORD modBaseSize;
  HMODULE hModule;
  char szModule[MAX_MODULE_NAME32 + 1];  // file name
  char szExePath[MAX_PATH];              // full Windows path
};

struct THREADENTRY32 {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ThreadID;
  DWORD th32OwnerProcessID;
  LONG tpBasePri;
  LONG tpDeltaPri;
  DWORD dwFlags;
};

// A snapshot of what the flags ask for, taken now. Modules are those of processId (0: this
// process): the files it has mapped that lie on the machine's drives, as Windows paths, in
// address order. INVALID_HANDLE_VALUE on failure (ERROR_ACCESS_DENIED for a process not of
// this machine, ERROR_INVALID_PARAMETER for one that does not exist). Closed with CloseHandle.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);

// The snapshot's first or next entry; FALSE with ERROR_NO_MORE_FILES after the last one, and
// ERROR_BAD_LENGTH when the record's dwSize is smaller than the record.
BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry);
BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry);
BOOL Module32First(HANDLE snapshot, MODULEENTRY32* entry);
BOOL Module32Next(HANDLE snapshot, MODULEENTRY32* entry);
BOOL Thread32First(HANDLE snapshot, THREADENTRY32* entry);
BOOL Thread32Next(HANDLE snapshot, THREADENTRY32* entry);

// Whether a host process belongs to this machine (see above).
bool IsMachineProcess(DWORD processId);
// The process's start time in clock ticks after boot: with the id, it names one process for good.
std::optional<unsigned long long> ProcessStartTime(DWORD processId);

}  // namespace win
