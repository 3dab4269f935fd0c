// The response file: the result of the last MSI, setup-program or command-line install, left
// for the program that started the installer.
#pragma once

#include "platform/rtl/Strings.h"

// The file's name from the command line's "-F2" token; empty when none was given. Set by the
// main window before a run starts.
extern String g_responseFileName;

// The file's bytes: "[ResponseResult]", "ResultCode=" with the exit code in decimal and
// "DateTime=" with the local date and time as "yy/mm/dd hh:nn:ss", where "/" and ":" are the
// user's regional date and time separators; 8-bit text, each line ended by CR LF.
AnsiString responseFileText(int exitCode);
// Replaces the named file (relative names against the current folder) with the text of the
// exit code and the current time, atomically, so that a reader never sees half a file. Writes
// nothing when no file is named. A file that cannot be written (a full disk, a read-only file)
// is said with the system's reason in the debug output and on stderr, and the earlier file of
// that name is removed, since its result is not this step's; the run goes on.
void writeResponseFile(int exitCode);
