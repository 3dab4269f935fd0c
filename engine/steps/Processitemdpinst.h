// Driver packages with the step's DPInst copy: installs (kind 2) and removes installed programs through their uninstall
// commands (kind 8).
#pragma once

#include "engine/steps/Processitembase.h"

class ProcessItemDPInst : public ProcessItemBase {
 public:
  ProcessItemDPInst(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
                    InstallRegData* installRegData, bool bAllSilent, int osRestartType);

  bool doInstall(OneSetupParam* param) override;
  bool doUninstall(OneSetupParam* param) override;
};
