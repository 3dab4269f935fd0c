#include "engine/steps/Processitemremovedrvstore.h"

#include "tools/Mydebugmsg.h"

ProcessItemRemoveDrvStore::ProcessItemRemoveDrvStore(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
    InstallRegData* installRegData, bool bAllSilent, int osRestartType)
    : ProcessItemBase(oneSetupParam, thread, setupIniData, installRegData, bAllSilent, osRestartType) {}

// Not built yet: the step does nothing.
bool ProcessItemRemoveDrvStore::doInstall(OneSetupParam*) {
  myDebugMsgA("ProcessItemRemoveDrvStore::doInstall: work not built yet");
  return false;
}

bool ProcessItemRemoveDrvStore::doUninstall(OneSetupParam*) {
  myDebugMsgA("ProcessItemRemoveDrvStore::doUninstall: work not built yet");
  return false;
}
