// The running process: its own executable path and ids.
#pragma once

#include "platform/rtl/Strings.h"
#include "platform/win/Types.h"

namespace win {

// The executable's own path as a Windows path (/proc/self/exe mapped onto the machine).
String GetModuleFileNameSelf();
DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();

}  // namespace win
