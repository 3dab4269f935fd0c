// Removal of older installed versions and their driver-store packages (kind 931).
#pragma once

#include "engine/steps/Processitembase.h"

class ProcessItemRemoveOldVersion : public ProcessItemBase {
 public:
  ProcessItemRemoveOldVersion(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
                              InstallRegData* installRegData, bool bAllSilent, int osRestartType);

  bool doInstall(OneSetupParam* param) override;
  bool doUninstall(OneSetupParam* param) override;
};
