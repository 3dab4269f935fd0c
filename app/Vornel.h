// The program's main module: the entry point with its privilege gate, and the two token
// operations it uses.
#pragma once

#include "platform/win/Types.h"

// Checks the driver-loading privilege, writes the start-up banner, creates the main window when
// the privilege is there and runs the message loop. Returns 0 in every case.
int WinMain(win::HINSTANCE instance, win::HINSTANCE previousInstance, char* commandLine, int showCommand);

// True when the process token lists "SeLoadDriverPrivilege" and it is enabled, or has been
// enabled now.
bool hasLoadDriverPrivilege();

// Enables or disables a privilege of a token opened for adjusting privileges; true when the
// adjustment call succeeded.
bool setPrivilege(win::HANDLE token, const char* privilegeName, bool enable);
