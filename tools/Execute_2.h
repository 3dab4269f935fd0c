// Running another program and waiting for its exit code on the calling thread, which keeps
// serving its messages meanwhile.
#pragma once

#include "platform/rtl/Strings.h"

// Runs a whole command line (program and arguments as Windows parses them; a program path that
// holds blanks stands in double quotes) and returns the program's exit code once it has ended;
// 259 when it cannot be started.
int executeAndWait(const char16_t* cmdLine);

// Runs the program with the parameters: the command line is the path in double quotes, one
// blank and the parameters. A path that holds a double quote is refused (259).
int executeProgramAndWait(const String& programPath, const String& params);
