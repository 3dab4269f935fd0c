#include "engine/steps/Processitemsetupexe.h"

#include "engine/steps/Processitemshared.h"
#include "engine/steps/responseFile.h"
#include "platform/win/ShellFolders.h"
#include "tools/Execute_2.h"

ProcessItemSetupExe::ProcessItemSetupExe(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
                                         InstallRegData* installRegData, bool bAllSilent, int osRestartType)
    : ProcessItemBase(oneSetupParam, thread, setupIniData, installRegData, bAllSilent, osRestartType) {}

namespace {

// A silent setup program writes its log into the user's local application-data folder when its
// parameters ask for one with "/F2"; nothing is added when Windows gives no such folder.
String withLogPath(const String& silentParams) {
  if (rtl::PosText(u"/F2", silentParams) == 0) return silentParams;
  char folder[win::MAX_PATH] = {};
  if (win::SHGetFolderPathA(nullptr, win::CSIDL_LOCAL_APPDATA, nullptr, 0, folder) != win::S_OK) return silentParams;
  return silentParams + u"\"" + rtl::AnsiToString(folder) + u"\\Brantall.log\"";
}

}  // namespace

bool ProcessItemSetupExe::doInstall(OneSetupParam* param) {
  const String program = param->getSetupExeFullPath();
  if (!reportFileExists(program)) return false;
  postInstallMsg(param, kProgressStart);
  const String params = isSilentForm(*this, param) ? withLogPath(param->SetupParamSilent) : param->SetupParamNoSilent;
  const int exitCode = executeProgramAndWait(program, params);
  postInstallMsg(param, kProgressEnd);
  writeResponseFile(exitCode);
  return true;
}

bool ProcessItemSetupExe::doUninstall(OneSetupParam* param) {
  return uninstallMatchingPrograms(*this, param);
}
