/*
 * Forwards to the same shared helpers as ProcessItemDPInst, so a change to installDPInstPackage or
 * uninstallMatchingPrograms reaches the kinds of both classes.
 */
#include "engine/steps/Processitemautodpinst.h"

#include "engine/steps/Processitemshared.h"

ProcessItemAutoDPInst::ProcessItemAutoDPInst(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
                                             InstallRegData* installRegData, bool bAllSilent, int osRestartType)
    : ProcessItemBase(oneSetupParam, thread, setupIniData, installRegData, bAllSilent, osRestartType) {}

bool ProcessItemAutoDPInst::doInstall(OneSetupParam* param) {
  return installDPInstPackage(*this, param);
}

// The command runs as the entry holds it (buildUninstallCmdLine leaves kind 92 alone).
bool ProcessItemAutoDPInst::doUninstall(OneSetupParam* param) {
  return uninstallMatchingPrograms(*this, param);
}
