// The process token and its privileges. Each process starts with the privileges that machine.ini
// [Token] gives (a privilege's name with "enabled", "default" (enabled by default), "disabled"
// or "absent"; a missing name is absent); enabling or disabling one changes this process's token
// only, as on Windows. machine.ini [Failures] can make each call fail, for the failure paths.
#pragma once

#include "platform/win/Handles.h"
#include "platform/win/Types.h"

namespace win {

struct LUID {
  DWORD LowPart;
  LONG HighPart;
};

struct LUID_AND_ATTRIBUTES {
  LUID Luid;
  DWORD Attributes;
};

// A privilege set: the count, then that many entries (the record has room for one; larger sets
// are built in a bigger buffer, as on Windows).
struct TOKEN_PRIVILEGES {
  DWORD PrivilegeCount;
  LUID_AND_ATTRIBUTES Privileges[1];
};
static_assert(sizeof(TOKEN_PRIVILEGES) == 16);

constexpr DWORD SE_PRIVILEGE_ENABLED_BY_DEFAULT = 0x00000001;
constexpr DWORD SE_PRIVILEGE_ENABLED = 0x00000002;
constexpr DWORD SE_PRIVILEGE_REMOVED = 0x00000004;

constexpr DWORD TOKEN_QUERY = 0x0008;
constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;
constexpr DWORD TOKEN_READ = 0x00020008;
constexpr DWORD TOKEN_ALL_ACCESS = 0x000F01FF;

enum TOKEN_INFORMATION_CLASS { TokenUser = 1, TokenGroups = 2, TokenPrivileges = 3 };

// The pseudo handle of the calling process (needs no closing).
HANDLE GetCurrentProcess();

// Opens the token of the calling process (only its pseudo handle is accepted) with the access
// asked for; the handle is closed with CloseHandle.
BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, HANDLE* token);

// Privilege names and their identifiers on the local system (systemName empty or null);
// an unknown name gives ERROR_NO_SUCH_PRIVILEGE.
BOOL LookupPrivilegeValueA(const char* systemName, const char* name, LUID* luid);
BOOL LookupPrivilegeValueW(const char16_t* systemName, const char16_t* name, LUID* luid);
// The name of an identifier; *nameLength is the buffer's size in characters on entry and the
// name's length on success, or the size needed (ERROR_INSUFFICIENT_BUFFER).
BOOL LookupPrivilegeNameW(const char16_t* systemName, const LUID* luid, char16_t* name, DWORD* nameLength);

// Enables, disables or removes the privileges of newState (needs TOKEN_ADJUST_PRIVILEGES).
// Returns TRUE also when some of them are not in the token: the last error is then
// ERROR_NOT_ALL_ASSIGNED (else ERROR_SUCCESS). previousState, when given, receives the
// earlier state of the privileges that changed (bufferLength bytes of room).
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAllPrivileges, const TOKEN_PRIVILEGES* newState,
                           DWORD bufferLength, TOKEN_PRIVILEGES* previousState, DWORD* returnLength);

// TokenPrivileges: the token's privileges in identifier order (needs TOKEN_QUERY). A buffer too
// small fails with ERROR_INSUFFICIENT_BUFFER and *returnLength the size needed.
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, void* information, DWORD length,
                         DWORD* returnLength);

// Whether the privilege is enabled in this process's token (the check that guarded calls such
// as ExitWindowsEx make).
bool ProcessPrivilegeEnabled(const char* name);

// Drops this process's token so that the next OpenProcessToken loads it from machine.ini again
// (a process that switches machines, and tests).
void ResetProcessToken();

}  // namespace win
