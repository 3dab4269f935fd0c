/*
 * Installs an MSI package by running msiexec with "/i" on the package in the installer's folder.
 * Uninstall goes through the shared removal of matching programs. Install returns false only when
 * the package is missing; any exit code still returns true and is written to the response file.
 */
#include "engine/steps/Processitemmsi.h"

#include "engine/steps/Processitemshared.h"
#include "engine/steps/responseFile.h"
#include "tools/Execute_2.h"

ProcessItemMsi::ProcessItemMsi(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
                               InstallRegData* installRegData, bool bAllSilent, int osRestartType)
    : ProcessItemBase(oneSetupParam, thread, setupIniData, installRegData, bAllSilent, osRestartType) {}

bool ProcessItemMsi::doInstall(OneSetupParam* param) {
  const String package = getSetupExeFolder() + param->SetupMsiFile;
  if (!reportFileExists(package)) return false;
  postInstallMsg(param, kProgressStart);
  String params = u"/i \"" + package + u"\" ";
  if (isSilentForm(*this, param)) params += u"/quiet /norestart ";
  // The Pos test, where 0 means not found, keeps "/norestart" from being added twice when the
  // silent form has already added it.
  if (param->msiForceNoRestart == 1 && rtl::Pos(u"/norestart", params) == 0) params += u"/norestart ";
  const int exitCode = executeProgramAndWait(u"msiExec.exe", params);
  postInstallMsg(param, kProgressEnd);
  writeResponseFile(exitCode);
  return true;
}

bool ProcessItemMsi::doUninstall(OneSetupParam* param) {
  return uninstallMatchingPrograms(*this, param);
}
