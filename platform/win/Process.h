// The running process: its own executable path and ids.
#pragma once

#include "platform/rtl/Strings.h"
#include "platform/win/Types.h"

namespace win {

// The executable's own path as a Windows path (/proc/self/exe mapped onto the machine).
String GetModuleFileNameSelf();
DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();

// Name of the environment variable that carries the 32-bit exit-code channel: the number of an
// inherited descriptor on which a program of the machine reports its full exit code.
inline constexpr const char* kExitCodeChannelVariable = "WINSIM_EXIT_FD";

// Ends the process with a 32-bit exit code: the code goes to the exit-code channel when the
// process has one (4 bytes, little-endian), and its low 8 bits become the host exit status.
[[noreturn]] void ExitProcess(DWORD exitCode);

}  // namespace win
