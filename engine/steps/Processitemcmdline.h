// Command lines: runs the step's command (kind 300) and removes installed programs through their uninstall commands
// (kind 310).
#pragma once

#include "engine/steps/Processitembase.h"

class ProcessItemCmdLine : public ProcessItemBase {
 public:
  ProcessItemCmdLine(OneSetupParam* oneSetupParam, TThread* thread, SetupIniData* setupIniData,
                     InstallRegData* installRegData, bool bAllSilent, int osRestartType);

  bool doInstall(OneSetupParam* param) override;
  bool doUninstall(OneSetupParam* param) override;
};
