/*
 * Runs the step's own program with its silent or normal parameters, chosen by isSilentForm,
 * between start and end progress messages. It then writes the exit code to the response file. The
 * uninstall kind goes to the shared uninstallMatchingPrograms helper.
 */
#include "engine/steps/Processitemcmdline.h"

#include "engine/steps/Processitemshared.h"
#include "engine/steps/responseFile.h"
#include "tools/Execute_2.h"

ProcessItemCmdLine::ProcessItemCmdLine(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
                                       InstallRegData* installRegData, bool bAllSilent, int osRestartType)
    : ProcessItemBase(oneSetupParam, thread, setupIniData, installRegData, bAllSilent, osRestartType) {}

bool ProcessItemCmdLine::doInstall(OneSetupParam* param) {
  const String program = param->getCmdLineExe();
  // A missing program posts no progress and returns false.
  if (!reportFileExists(program)) return false;
  postInstallMsg(param, kProgressStart);
  const String params = isSilentForm(*this, param) ? param->getCmdLineParamSilent() : param->getCmdLineParamNoSilent();
  const int exitCode = executeProgramAndWait(program, params);
  postInstallMsg(param, kProgressEnd);
  writeResponseFile(exitCode);
  return true;
}

// The command runs as the entry holds it (buildUninstallCmdLine leaves kind 310 alone).
bool ProcessItemCmdLine::doUninstall(OneSetupParam* param) {
  return uninstallMatchingPrograms(*this, param);
}
