#include "engine/steps/Processitemhotfixexe.h"

#include "tools/Mydebugmsg.h"

ProcessItemHotFixExe::ProcessItemHotFixExe(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
    InstallRegData* installRegData, bool bAllSilent, int osRestartType)
    : ProcessItemBase(oneSetupParam, thread, setupIniData, installRegData, bAllSilent, osRestartType) {}

// Not built yet: the step does nothing.
bool ProcessItemHotFixExe::doInstall(OneSetupParam*) {
  myDebugMsgA("ProcessItemHotFixExe::doInstall: work not built yet");
  return false;
}

bool ProcessItemHotFixExe::doUninstall(OneSetupParam*) {
  myDebugMsgA("ProcessItemHotFixExe::doUninstall: work not built yet");
  return false;
}
