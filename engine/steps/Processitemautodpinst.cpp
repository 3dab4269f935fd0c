#include "engine/steps/Processitemautodpinst.h"

#include "tools/Mydebugmsg.h"

ProcessItemAutoDPInst::ProcessItemAutoDPInst(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
    InstallRegData* installRegData, bool bAllSilent, int osRestartType)
    : ProcessItemBase(oneSetupParam, thread, setupIniData, installRegData, bAllSilent, osRestartType) {}

// Not built yet: the step does nothing.
bool ProcessItemAutoDPInst::doInstall(OneSetupParam*) {
  myDebugMsgA("ProcessItemAutoDPInst::doInstall: work not built yet");
  return false;
}

bool ProcessItemAutoDPInst::doUninstall(OneSetupParam*) {
  myDebugMsgA("ProcessItemAutoDPInst::doUninstall: work not built yet");
  return false;
}
