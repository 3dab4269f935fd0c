/*
 * Runs the configured hotfix installer, giving it the package path in the setup folder and the
 * silent or normal parameters. The uninstall kind uses the shared helper.
 */
#include "engine/steps/Processitemhotfixexe.h"

#include "engine/steps/Processitemshared.h"
#include "tools/Execute_2.h"

ProcessItemHotFixExe::ProcessItemHotFixExe(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
                                           InstallRegData* installRegData, bool bAllSilent, int osRestartType)
    : ProcessItemBase(oneSetupParam, thread, setupIniData, installRegData, bAllSilent, osRestartType) {}

// The installer runs whether or not the package is there: the file test only feeds the debug line.
bool ProcessItemHotFixExe::doInstall(OneSetupParam* param) {
  const String program = param->HotFixExeName;
  reportFileExists(program);
  postInstallMsg(param, kProgressStart);
  // The package path is quoted so that spaces stay inside one argument.
  const String params = u"\"" + getSetupExeFolder() + param->HotFixFileName + u"\" " +
                        (isSilentForm(*this, param) ? param->hotFixParamSilent : param->hotFixParamNoSilent);
  // The exit code is dropped: this kind writes no response file and sets no reboot flag.
  executeProgramAndWait(program, params);
  postInstallMsg(param, kProgressEnd);
  return true;
}

bool ProcessItemHotFixExe::doUninstall(OneSetupParam* param) {
  return uninstallMatchingPrograms(*this, param);
}
