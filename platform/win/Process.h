// The running process: its own executable path and ids.
#pragma once

#include <filesystem>
#include <string>

#include "platform/rtl/Strings.h"
#include "platform/win/Types.h"

namespace win {

// The executable's own path as a Windows path: the one set by SetModuleFileNameSelf, else the
// path it was started by when that names it on a drive of the machine (StartedAsPath), else
// /proc/self/exe mapped onto the machine.
String GetModuleFileNameSelf();
// Makes the program's own path read as the given Windows path, as if it had been started from
// there (tests run the program's windows in-process as if from a medium on the machine); an
// empty path goes back to the real one.
void SetModuleFileNameSelf(const String& path);
// The Windows path the program was started by (argv[0]) when it names this very executable on a
// drive of the machine: the path the platform's runner gives ("D:\\Vornel.exe"), or a host path
// typed by a person. A copy or a link placed on a drive thus keeps its drive's path, where
// /proc/self/exe would name the link's target. Empty otherwise.
String StartedAsPath(const char* argv0);
// The same for any process: its argv[0], the host folder a relative argv[0] is taken from, and
// its executable (the host file).
String StartedAsPath(const std::string& argv0, const std::filesystem::path& folder,
                     const std::filesystem::path& executable);
DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();

// Name of the environment variable that carries the 32-bit exit-code channel: the number of an
// inherited descriptor on which a program of the machine reports its full exit code.
inline constexpr const char* kExitCodeChannelVariable = "WINSIM_EXIT_FD";
// Name of the environment variable with which the machine's process runner marks the processes
// it starts (its value is the machine folder): they, and the program itself, are the machine's
// processes. WINSIM_MACHINE alone marks nothing: a user's shell may carry it.
inline constexpr const char* kMachineProcessVariable = "WINSIM_STARTED_ON";

// Ends the process with a 32-bit exit code: the code goes to the exit-code channel when the
// process has one (4 bytes, little-endian), and its low 8 bits become the host exit status.
[[noreturn]] void ExitProcess(DWORD exitCode);

}  // namespace win
