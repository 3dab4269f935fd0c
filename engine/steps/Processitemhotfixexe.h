// Hotfixes: installs an update package (kind 31) and removes installed programs through their uninstall commands (kind
// 910).
#pragma once

#include "engine/steps/Processitembase.h"

class ProcessItemHotFixExe : public ProcessItemBase {
 public:
  ProcessItemHotFixExe(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
                       InstallRegData* installRegData, bool bAllSilent, int osRestartType);

  bool doInstall(OneSetupParam* param) override;
  bool doUninstall(OneSetupParam* param) override;
};
