// The step-kind table: each of the fourteen step kinds (MsiDPinstExeType) with the class that
// runs it and the operation the chain calls.
#pragma once

#include <memory>
#include <span>

#include "engine/steps/Processitembase.h"

enum class StepOperation { Install, Uninstall };

struct StepKind {
  int kind;
  const char* className;
  StepOperation operation;
  // Makes the step object with the six constructor arguments.
  std::unique_ptr<ProcessItemBase> (*create)(OneSetupParam* param, TThread* thread, SetupIniData* setupIniData,
                                             InstallRegData* installRegData, bool bAllSilent, int osRestartType);
};

// The fourteen kinds, in the table's order.
std::span<const StepKind> stepKinds();
// The row of a kind in the fourteen, or in another table; null for a kind outside it.
const StepKind* findStepKind(int kind);
const StepKind* findStepKind(std::span<const StepKind> kinds, int kind);
