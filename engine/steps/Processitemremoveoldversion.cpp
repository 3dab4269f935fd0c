#include "engine/steps/Processitemremoveoldversion.h"

#include "tools/Mydebugmsg.h"

ProcessItemRemoveOldVersion::ProcessItemRemoveOldVersion(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
    InstallRegData* installRegData, bool bAllSilent, int osRestartType)
    : ProcessItemBase(oneSetupParam, thread, setupIniData, installRegData, bAllSilent, osRestartType) {}

// Not built yet: the step does nothing.
bool ProcessItemRemoveOldVersion::doInstall(OneSetupParam*) {
  myDebugMsgA("ProcessItemRemoveOldVersion::doInstall: work not built yet");
  return false;
}

bool ProcessItemRemoveOldVersion::doUninstall(OneSetupParam*) {
  myDebugMsgA("ProcessItemRemoveOldVersion::doUninstall: work not built yet");
  return false;
}
