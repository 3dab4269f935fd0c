#include "engine/steps/Processitemdpinst.h"

#include "tools/Mydebugmsg.h"

ProcessItemDPInst::ProcessItemDPInst(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
    InstallRegData* installRegData, bool bAllSilent, int osRestartType)
    : ProcessItemBase(oneSetupParam, thread, setupIniData, installRegData, bAllSilent, osRestartType) {}

// Not built yet: the step does nothing.
bool ProcessItemDPInst::doInstall(OneSetupParam*) {
  myDebugMsgA("ProcessItemDPInst::doInstall: work not built yet");
  return false;
}

bool ProcessItemDPInst::doUninstall(OneSetupParam*) {
  myDebugMsgA("ProcessItemDPInst::doUninstall: work not built yet");
  return false;
}
