/*
 * Gives the engine tests step kinds whose items only log and post progress: StandInKinds copies
 * the first 14 rows of stepKinds() and sets each row's create to makeStandIn, so a run builds
 * StandInItem objects in place of real installs. Each item adds "name operation @ms" to the shared
 * StandInLog, with the time taken from rtl's current clock.
 */
#include "tests/support/engine/EngineTestSupport.h"

#include <array>

namespace enginetest {

namespace {

class StandInItem : public ProcessItemBase {
 public:
  using ProcessItemBase::ProcessItemBase;

  bool doInstall(OneSetupParam* param) override {
    log(param, "install");
    postInstallMsg(param, kProgressStart);
    postInstallMsg(param, kProgressEnd);
    return true;
  }
  bool doUninstall(OneSetupParam* param) override {
    log(param, "uninstall");
    TStringList found;
    // One start and end pair is posted for each installed entry found for the uninstall display
    // name and GUID; when none is found, nothing is posted, yet the call still returns true.
    m_installRegData->findInstalled(&found, param->UninstallDisplayName, param->UninstallGuid);
    for (int i = 0; i < found.Count(); ++i) {
      auto* entry = static_cast<OsUninstallData*>(found.Objects(i));
      postUninstallMsg(entry, kProgressStart);
      postUninstallMsg(entry, kProgressEnd);
    }
    return true;
  }

 private:
  void log(OneSetupParam* param, const char* operation) {
    StandInLog().Add(rtl::ToUtf8(param->SetupApName) + " " + operation + " @" +
                     std::to_string(rtl::CurrentClock().NowMs()));
  }
};

std::unique_ptr<ProcessItemBase> makeStandIn(OneSetupParam* param, TThread* thread, SetupIniData* setupIniData,
                                             InstallRegData* installRegData, bool bAllSilent, int osRestartType) {
  return std::make_unique<StandInItem>(param, thread, setupIniData, installRegData, bAllSilent, osRestartType);
}

}  // namespace

RunLog& StandInLog() {
  static RunLog log;
  return log;
}

std::span<const StepKind> StandInKinds() {
  // The lambda runs once, at the first call; stepKinds() must have at least 14 rows.
  static const std::array<StepKind, 14> kinds = [] {
    std::array<StepKind, 14> rows{};
    for (size_t i = 0; i < rows.size(); ++i) {
      rows[i] = stepKinds()[i];
      rows[i].create = makeStandIn;
    }
    return rows;
  }();
  return kinds;
}

std::vector<std::string> DebugLines::Own() {
  static const char* const kOthers[] = {"Check Install Item", "Not Find Os Item",      "***** Match item",
                                        "Os Version",         "**** New Install Item", "**** Delete Install Item",
                                        "Enter Functin",      "Leave Functin"};
  std::vector<std::string> own;
  for (const std::string& line : All()) {
    bool other = false;
    // rfind at position 0 tests for a prefix, so a line such as "Enter Functin X" is left out of
    // Own.
    for (const char* prefix : kOthers) other = other || line.rfind(prefix, 0) == 0;
    if (!other) own.push_back(line);
  }
  return own;
}

bool DebugLines::Contains(const std::string& line) {
  for (const std::string& l : All())
    if (l == line) return true;
  return false;
}

}  // namespace enginetest
