// Removal of driver packages from the driver store (kind 93).
#pragma once

#include "engine/steps/Processitembase.h"

class ProcessItemRemoveDrvStore : public ProcessItemBase {
 public:
  ProcessItemRemoveDrvStore(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
                            InstallRegData* installRegData, bool bAllSilent, int osRestartType);

  bool doInstall(OneSetupParam* param) override;
  bool doUninstall(OneSetupParam* param) override;
};
