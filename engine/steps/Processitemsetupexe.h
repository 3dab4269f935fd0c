// Setup programs: runs the step's setup program (kind 3) and removes installed programs through their uninstall
// commands (kind 9).
#pragma once

#include "engine/steps/Processitembase.h"

class ProcessItemSetupExe : public ProcessItemBase {
 public:
  ProcessItemSetupExe(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
                      InstallRegData* installRegData, bool bAllSilent, int osRestartType);

  bool doInstall(OneSetupParam* param) override;
  bool doUninstall(OneSetupParam* param) override;
};
