// The stand-in for the sample setup program and its uninstaller on the simulated machine.
#include "platform/rtl/CmdLine.h"
#include "platform/win/Machine.h"
#include "platform/win/Process.h"
#include "sim/lib/StandIns.h"

int main(int argc, char** argv) {
  if (!win::Machine::OpenCurrentOrSay()) return 1;
  rtl::InitCommandLine(argc, argv);
  win::ExitProcess(sim::RunSampleSetup(sim::Invocation::FromProcess(argc, argv)));
}
