// The process's command line as the class library gives it: the raw text, and the
// parameters split by its quote rules.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Strings.h"

namespace rtl {

// Records the process's arguments; called once from main(). A process started by the
// platform's runner finds its raw Windows command line in its environment and uses it;
// otherwise the raw line is built from argv, quoting arguments that hold blanks.
void InitCommandLine(int argc, char** argv);
// Sets the raw command line directly (tests).
void SetCommandLine(const String& rawCommandLine);

// The raw command line.
const String& CmdLine();
// Number of parameters after the program name.
int ParamCount();
// Parameter N (1-based); 0 is the executable's own path; "" beyond the count.
String ParamStr(int index);

// Splits a command line by the class library's rules: blanks and control characters
// separate, double quotes group and are removed, a pair of quotes at a parameter's start is skipped.
std::vector<String> SplitParams(const String& commandLine);

}  // namespace rtl
