// The host's entry into the program: records how it was started, then runs the Windows entry point.
#include "app/Vornel.h"
#include "platform/rtl/CmdLine.h"
#include "platform/win/Machine.h"
#include "platform/win/Process.h"

int main(int argc, char** argv) {
  // A WINSIM_MACHINE folder that holds no machine: the line that says so, and the program's
  // exit code as always.
  if (!win::Machine::OpenCurrentOrSay()) return 0;
  // Its folder is the one of the path it was started by, also when that is a link on a drive.
  String startedAs = win::StartedAsPath(argc > 0 ? argv[0] : nullptr);
  if (!startedAs.empty()) win::SetModuleFileNameSelf(startedAs);
  rtl::InitCommandLine(argc, argv);
  return WinMain(nullptr, nullptr, nullptr, 1);
}
