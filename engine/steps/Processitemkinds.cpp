/*
 * Maps each step kind number to the class that runs it and to whether the chain calls doInstall or
 * doUninstall. make<T> gives one factory per class with the signature that the table's create
 * field needs. findStepKind searches this table, or any other table it is given, row by row.
 */
#include "engine/steps/Processitemkinds.h"

#include <array>

#include "engine/steps/Processitemautodpinst.h"
#include "engine/steps/Processitemcmdline.h"
#include "engine/steps/Processitemdpinst.h"
#include "engine/steps/Processitemhotfixexe.h"
#include "engine/steps/Processitemmsi.h"
#include "engine/steps/Processitemremovedrvstore.h"
#include "engine/steps/Processitemremoveoldversion.h"
#include "engine/steps/Processitemsetupexe.h"

namespace {

// Returns the base pointer, so the caller owns the object and destroys it through the virtual
// destructor.
template <class T>
std::unique_ptr<ProcessItemBase> make(OneSetupParam* param, TThread* thread, SetupIniData* setupIniData,
                                      InstallRegData* installRegData, bool bAllSilent, int osRestartType) {
  return std::make_unique<T>(param, thread, setupIniData, installRegData, bAllSilent, osRestartType);
}

constexpr auto I = StepOperation::Install;
constexpr auto U = StepOperation::Uninstall;

// Most classes serve two rows, one per operation; the two removal classes have only an uninstall
// row.
const std::array<StepKind, 14> kStepKinds{{
    {kStepMsiInstall, "ProcessItemMsi", I, make<ProcessItemMsi>},
    {kStepMsiUninstall, "ProcessItemMsi", U, make<ProcessItemMsi>},
    {kStepDPInstInstall, "ProcessItemDPInst", I, make<ProcessItemDPInst>},
    {kStepDPInstUninstall, "ProcessItemDPInst", U, make<ProcessItemDPInst>},
    {kStepAutoDPInstInstall, "ProcessItemAutoDPInst", I, make<ProcessItemAutoDPInst>},
    {kStepAutoDPInstUninstall, "ProcessItemAutoDPInst", U, make<ProcessItemAutoDPInst>},
    {kStepSetupExeInstall, "ProcessItemSetupExe", I, make<ProcessItemSetupExe>},
    {kStepSetupExeUninstall, "ProcessItemSetupExe", U, make<ProcessItemSetupExe>},
    {kStepCmdLineInstall, "ProcessItemCmdLine", I, make<ProcessItemCmdLine>},
    {kStepCmdLineUninstall, "ProcessItemCmdLine", U, make<ProcessItemCmdLine>},
    {kStepHotfixInstall, "ProcessItemHotFixExe", I, make<ProcessItemHotFixExe>},
    {kStepHotfixUninstall, "ProcessItemHotFixExe", U, make<ProcessItemHotFixExe>},
    {kStepRemoveDrvStore, "ProcessItemRemoveDrvStore", U, make<ProcessItemRemoveDrvStore>},
    {kStepRemoveOldVersion, "ProcessItemRemoveOldVersion", U, make<ProcessItemRemoveOldVersion>},
}};

}  // namespace

std::span<const StepKind> stepKinds() {
  return kStepKinds;
}

const StepKind* findStepKind(std::span<const StepKind> kinds, int kind) {
  // Linear search: with duplicate kinds the first row wins, and an unknown kind gives null.
  for (const StepKind& row : kinds)
    if (row.kind == kind) return &row;
  return nullptr;
}

const StepKind* findStepKind(int kind) {
  return findStepKind(kStepKinds, kind);
}
