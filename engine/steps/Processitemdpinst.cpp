/*
 * Both operations go to the shared helpers, installDPInstPackage and uninstallMatchingPrograms,
 * with this object passed as their context.
 */
#include "engine/steps/Processitemdpinst.h"

#include "engine/steps/Processitemshared.h"

ProcessItemDPInst::ProcessItemDPInst(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
                                     InstallRegData* installRegData, bool bAllSilent, int osRestartType)
    : ProcessItemBase(oneSetupParam, thread, setupIniData, installRegData, bAllSilent, osRestartType) {}

bool ProcessItemDPInst::doInstall(OneSetupParam* param) {
  return installDPInstPackage(*this, param);
}

bool ProcessItemDPInst::doUninstall(OneSetupParam* param) {
  return uninstallMatchingPrograms(*this, param);
}
