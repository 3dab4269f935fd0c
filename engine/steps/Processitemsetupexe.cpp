#include "engine/steps/Processitemsetupexe.h"

#include "tools/Mydebugmsg.h"

ProcessItemSetupExe::ProcessItemSetupExe(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
    InstallRegData* installRegData, bool bAllSilent, int osRestartType)
    : ProcessItemBase(oneSetupParam, thread, setupIniData, installRegData, bAllSilent, osRestartType) {}

// Not built yet: the step does nothing.
bool ProcessItemSetupExe::doInstall(OneSetupParam*) {
  myDebugMsgA("ProcessItemSetupExe::doInstall: work not built yet");
  return false;
}

bool ProcessItemSetupExe::doUninstall(OneSetupParam*) {
  myDebugMsgA("ProcessItemSetupExe::doUninstall: work not built yet");
  return false;
}
