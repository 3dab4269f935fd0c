// Starting, waiting for and ending processes on the machine. Processes are real host processes:
// a Windows command line is split by the Windows rules, the program is found as Windows finds
// it and started directly (never through a shell) from the host file its Windows path names.
// Children report their full 32-bit exit code on an inherited channel (see ExitProcess).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/rtl/Strings.h"
#include "platform/win/Handles.h"
#include "platform/win/Types.h"

namespace win {

constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x20;

constexpr DWORD PROCESS_TERMINATE = 0x0001;
constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;

// The start-up record. Its fields are accepted and not used: a child opens its windows the
// default way.
struct STARTUPINFOW {
  DWORD cb;
  char16_t* lpReserved;
  char16_t* lpDesktop;
  char16_t* lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
  WORD wShowWindow, cbReserved2;
  BYTE* lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
};

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

// Starts the program of a command line. Supported as the program uses it: no application name
// (nullptr; the program comes from the command line) and the caller's environment (nullptr);
// the security attributes and the start-up record are not used. The child gets the caller's
// current folder unless currentDirectory names another one, and every signal's default action
// but SIGXFSZ's, which stays ignored (a write beyond the file-size limit fails). Fails (FALSE,
// last error set) when the program is not found (ERROR_FILE_NOT_FOUND), is not a program
// (ERROR_BAD_EXE_FORMAT, ERROR_ACCESS_DENIED) or cannot be started.
BOOL CreateProcessW(const char16_t* applicationName, const char16_t* commandLine, const void* processAttributes,
                    const void* threadAttributes, BOOL inheritHandles, DWORD creationFlags, const void* environment,
                    const char16_t* currentDirectory, const STARTUPINFOW* startupInfo,
                    PROCESS_INFORMATION* processInformation);

// STILL_ACTIVE while the process runs, then its exit code. Only for processes this process started.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);

// Waits until the process (or the thread's process) has ended: WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// A handle to a process of this machine (see ToolHelp.h for which processes that is); other
// processes of the host are refused with ERROR_ACCESS_DENIED, an id that names no process with
// ERROR_INVALID_PARAMETER. The handle keeps naming the process it was opened for, also after its
// id has been given to another process.
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);

// Ends the process named by the handle; its exit code becomes the given code. The program's own
// process is never ended (ERROR_ACCESS_DENIED). Needs PROCESS_TERMINATE on an opened handle.
BOOL TerminateProcess(HANDLE process, DWORD exitCode);

constexpr DWORD QS_ALLINPUT = 0x04FF;

// Waits until the process (or thread) of the one handle has ended (WAIT_OBJECT_0) or the calling
// thread's queue holds input (WAIT_OBJECT_0 + 1), or the time is up (WAIT_TIMEOUT). It blocks:
// no CPU is used meanwhile. The caller serves the queue (ProcessThreadMessages) and waits again.
// Only one handle is supported (count 1, waitAll FALSE); the wake mask is taken as QS_ALLINPUT.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);

// ---- command lines --------------------------------------------------------------------------

// The program that a command line starts, as CreateProcessW finds it: a quoted first token, or
// the shortest blank-separated prefix of an unquoted line that names a program file. A name
// without a folder is searched for in the executable's folder, the current folder, System32 and
// the Windows folder; ".exe" is added to a name without an extension.
struct ProgramOnCommandLine {
  String path;                     // full Windows path of the program
  std::filesystem::path hostPath;  // the host file it maps to
  size_t argumentsStart = 0;       // index in the command line where the arguments begin
};
std::optional<ProgramOnCommandLine> FindProgramOnCommandLine(std::u16string_view commandLine);

// Splits the arguments part of a command line by the Windows C run-time rules: blanks separate
// outside quotes, double quotes group, 2n backslashes before a quote give n backslashes and the
// quote takes its effect, 2n+1 give n and a literal quote, and "" inside quotes is a literal quote.
std::vector<String> SplitArguments(std::u16string_view arguments);

}  // namespace win
