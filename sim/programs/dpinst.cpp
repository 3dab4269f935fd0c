// The stand-in for DPInst (and its kept copy) on the simulated machine.
#include "platform/rtl/CmdLine.h"
#include "platform/win/Process.h"
#include "sim/lib/StandIns.h"

int main(int argc, char** argv) {
  rtl::InitCommandLine(argc, argv);
  win::ExitProcess(sim::RunDPInst(sim::Invocation::FromProcess(argc, argv)));
}
