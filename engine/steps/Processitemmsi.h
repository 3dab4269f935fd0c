// MSI packages: installs a package with msiexec (kind 1) and removes installed programs through their uninstall
// commands (kind 7).
#pragma once

#include "engine/steps/Processitembase.h"

class ProcessItemMsi : public ProcessItemBase {
 public:
  ProcessItemMsi(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
                 InstallRegData* installRegData, bool bAllSilent, int osRestartType);

  bool doInstall(OneSetupParam* param) override;
  bool doUninstall(OneSetupParam* param) override;
};
