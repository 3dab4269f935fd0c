/*
 * Kind 93 removes driver-store packages named by the step's INF name and VID/PID, between a
 * progress start and end. It returns removeDrvStorePackages' result, which is false when no kept
 * DPInst copy exists.
 */
#include "engine/steps/Processitemremovedrvstore.h"

ProcessItemRemoveDrvStore::ProcessItemRemoveDrvStore(OneSetupParam* oneSetupParam, TThread* thread,
                                                     SetupIniData* setupIniData, InstallRegData* installRegData,
                                                     bool bAllSilent, int osRestartType)
    : ProcessItemBase(oneSetupParam, thread, setupIniData, installRegData, bAllSilent, osRestartType) {}

// Kind 93 runs the uninstall operation only.
bool ProcessItemRemoveDrvStore::doInstall(OneSetupParam*) {
  return false;
}

bool ProcessItemRemoveDrvStore::doUninstall(OneSetupParam* param) {
  postInstallMsg(param, kProgressStart);
  const bool removed = removeDrvStorePackages(param->UninstallDrvStoreInf, param->UninstallDrvStoreVidPid);
  postInstallMsg(param, kProgressEnd);
  return removed;
}
