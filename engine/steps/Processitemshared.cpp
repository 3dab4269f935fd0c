/*
 * These are the helpers the step classes call from doInstall and doUninstall. The silent test
 * decides the options for both DPInst installs and uninstall commands, and each program run sits
 * between a start and an end progress message.
 */
#include "engine/steps/Processitemshared.h"

#include "platform/rtl/Strings.h"
#include "platform/win/Files.h"
#include "tools/Execute_2.h"
#include "tools/Mydebugmsg.h"

bool isSilentForm(const ProcessItemBase& item, const OneSetupParam* param) {
  return param->SilentType == kSilentAlways || item.m_bAllSilent;
}

bool reportFileExists(const String& path) {
  // An empty path counts as missing without asking the file system.
  bool exists = !path.empty() && win::FileExists(path);
  myDebugMsgW((u"************ IniFileName = " + path + u", Exist = " + (exists ? u"1" : u"0")).c_str());
  return exists;
}

bool uninstallMatchingPrograms(ProcessItemBase& item, OneSetupParam* param) {
  TStringList installed;
  // Without install registry data the list stays empty, nothing runs, and the result is still
  // true.
  if (item.m_installRegData) {
    item.m_installRegData->findInstalled(&installed, param->UninstallDisplayName, param->UninstallGuid);
  }
  for (int i = 0; i < installed.Count(); ++i) {
    auto* entry = static_cast<OsUninstallData*>(installed.Objects(i));
    item.postUninstallMsg(entry, kProgressStart);
    // An entry left without its command (its installer ended part-way) cannot be removed by it.
    if (rtl::Trim(entry->uninstallString).empty())
      myDebugMsgW((u"UninstallString is empty, nothing to run for :" + entry->keyName).c_str());
    String cmdLine = entry->uninstallString;
    // The command is edited in a copy, so the registry entry's string stays as it was.
    item.buildUninstallCmdLine(cmdLine, param);
    int exitCode = executeAndWait(cmdLine.c_str());
    // Only the MSI uninstall kind passes its exit code to the reboot rule.
    if (param->MsiDPinstExeType == kStepMsiUninstall) {
      item.setRebootFlag(RebootRule::MsiUninstall, static_cast<uint32_t>(exitCode));
    }
    item.postUninstallMsg(entry, kProgressEnd);
  }
  return true;
}

bool installDPInstPackage(ProcessItemBase& item, OneSetupParam* param) {
  const String program = getSetupExeFolder() + param->DPInstFile;
  if (!reportFileExists(program)) return false;
  item.postInstallMsg(param, kProgressStart);
  String params = u"/f /lm /d /se /el";
  if (isSilentForm(item, param)) params = u"/sw " + params;
  // "/sa" goes in front last, so a silent step with NoItemInProgramAndFeature 1 gives "/sa /sw /f
  // /lm /d /se /el".
  if (param->NoItemInProgramAndFeature == 1) params = u"/sa " + params;
  const int exitCode = executeProgramAndWait(program, params);
  item.setRebootFlag(RebootRule::DPInstInstall, static_cast<uint32_t>(exitCode));
  item.postInstallMsg(param, kProgressEnd);
  return true;
}
