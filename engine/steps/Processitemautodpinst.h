// Driver packages with the DPInst copy that comes with the setup: installs (kind 91) and removes installed programs
// through their uninstall commands (kind 92).
#pragma once

#include "engine/steps/Processitembase.h"

class ProcessItemAutoDPInst : public ProcessItemBase {
 public:
  ProcessItemAutoDPInst(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
                        InstallRegData* installRegData, bool bAllSilent, int osRestartType);

  bool doInstall(OneSetupParam* param) override;
  bool doUninstall(OneSetupParam* param) override;
};
