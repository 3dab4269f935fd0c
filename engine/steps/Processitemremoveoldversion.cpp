#include "engine/steps/Processitemremoveoldversion.h"

ProcessItemRemoveOldVersion::ProcessItemRemoveOldVersion(OneSetupParam* oneSetupParam, TThread* thread,
                                                         SetupIniData* setupIniData, InstallRegData* installRegData,
                                                         bool bAllSilent, int osRestartType)
    : ProcessItemBase(oneSetupParam, thread, setupIniData, installRegData, bAllSilent, osRestartType) {}

bool ProcessItemRemoveOldVersion::doInstall(OneSetupParam* param) {
  return doUninstall(param);
}

// Older versions by their own name and GUID, their driver-store packages, then installed programs
// that carry the step's install name and GUID.
bool ProcessItemRemoveOldVersion::doUninstall(OneSetupParam* param) {
  postInstallMsg(param, kProgressStart);
  removeOldVersion(param->RemoveOldVersionDisplayName, param->RemoveOldVersionGuid);
  removeDrvStorePackages(param->removeOldDrvStoreInf, param->removeOldDrvStoreVidPid);
  removeOldVersion(param->InstallDisplayName, param->InstallGuid);
  postInstallMsg(param, kProgressEnd);
  return true;
}
