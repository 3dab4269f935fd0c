#include "engine/steps/Processitemcmdline.h"

#include "tools/Mydebugmsg.h"

ProcessItemCmdLine::ProcessItemCmdLine(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
    InstallRegData* installRegData, bool bAllSilent, int osRestartType)
    : ProcessItemBase(oneSetupParam, thread, setupIniData, installRegData, bAllSilent, osRestartType) {}

// Not built yet: the step does nothing.
bool ProcessItemCmdLine::doInstall(OneSetupParam*) {
  myDebugMsgA("ProcessItemCmdLine::doInstall: work not built yet");
  return false;
}

bool ProcessItemCmdLine::doUninstall(OneSetupParam*) {
  myDebugMsgA("ProcessItemCmdLine::doUninstall: work not built yet");
  return false;
}
