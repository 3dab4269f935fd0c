#include "engine/steps/Processitemmsi.h"

#include "tools/Mydebugmsg.h"

ProcessItemMsi::ProcessItemMsi(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
    InstallRegData* installRegData, bool bAllSilent, int osRestartType)
    : ProcessItemBase(oneSetupParam, thread, setupIniData, installRegData, bAllSilent, osRestartType) {}

// Not built yet: the step does nothing.
bool ProcessItemMsi::doInstall(OneSetupParam*) {
  myDebugMsgA("ProcessItemMsi::doInstall: work not built yet");
  return false;
}

bool ProcessItemMsi::doUninstall(OneSetupParam*) {
  myDebugMsgA("ProcessItemMsi::doUninstall: work not built yet");
  return false;
}
