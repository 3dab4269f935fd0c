// The version decision over its whole table: silent run, InstallOption, what is installed,
// ShowUpgradMsg, SetupExeName and the user's answer give the result, the question asked and the
// debug lines.
#include <gtest/gtest.h>

#include <tuple>

#include "engine/confirmUpgradeForm.h"
#include "platform/forms/ScriptDriver.h"
#include "tests/support/engine/EngineTestSupport.h"

namespace {

using enginetest::AddInstalled;
using enginetest::Configuration;
using enginetest::DebugLines;

enum class Installed { None, Older, Equal, Newer };

using DecisionCase = std::tuple<bool /*silent*/, int /*InstallOption*/, Installed, bool /*ShowUpgradMsg*/,
                                bool /*SetupExeName set*/, bool /*answer*/>;

struct Expected {
  bool result;
  std::string question;  // "", "Confirm UpGrade" or "Confirm DownGrade"
  std::vector<std::string> lines;
};

// The decision table as the product defines it.
Expected Decide(bool silent, int option, Installed installed, bool showUpgradMsg, bool setupExe, bool answer) {
  const std::string asked = answer ? "InstallNewerVerOnly! checkNeedUpgrade ask User Need Upgrade return true"
                                   : "InstallNewerVerOnly! checkNeedUpgrade ask User Need Upgrade return false";
  if (installed == Installed::Equal || installed == Installed::Newer) {
    const std::string head = silent ? "m_bAllSilent is true!" : "m_bAllSilent is false!";
    if (option == 106 && silent) return {false, "", {head, "InstallNewerVerOnly! checkNeedUpgrade return false"}};
    if (option == 106)
      return {
          answer, "Confirm DownGrade", {head, "InstallNewerVerOnly! checkNeedUpgrade ask User Need Upgrade", asked}};
    if (option == 105) return {true, "", {head, "AlwaysInstall! checkNeedUpgrade return true"}};
    return {true, "", {head, "Other Case : checkNeedUpgrade return true"}};
  }
  if (!showUpgradMsg) return {true, "", {"Other Case : checkNeedUpgrade return true"}};
  if (!setupExe) return {false, "", {"m_showUpgradMsg==true!", "oneSetupParam->m_setupExe ==  return false"}};
  if (installed == Installed::None)
    return {true, "", {"m_showUpgradMsg==true!", "osOldItem.keyName ==  No old version, return true"}};
  return {answer, "Confirm UpGrade", {"m_showUpgradMsg==true!", "checkNeedUpgrade ask User Need Upgrade", asked}};
}

class VersionDecision : public testing::TestWithParam<DecisionCase> {
 protected:
  testsupport::TempMachine machine;
  forms::TApplication application;
  forms::TScriptDriver driver;
};

TEST_P(VersionDecision, GivesTheResultQuestionAndLinesOfItsRow) {
  const auto [silent, option, installed, showUpgradMsg, setupExe, answer] = GetParam();
  // The installed version of the step's product, by the case (none: another product only).
  static const char16_t* const kVersions[] = {nullptr, u"1.9.0.0", u"2.0.0.0", u"2.1.0.0"};
  if (const char16_t* version = kVersions[static_cast<int>(installed)])
    AddInstalled(u"{TUNER}", u"Tuner Driver", version);
  else
    AddInstalled(u"{OTHER}", u"Another Product", u"2.0.0.0");
  Configuration config;
  InstallRegData snapshot(config.data->m_curOsCode);
  OneSetupParam& step = config.Add(u"Tuner");
  step.InstallDisplayName = u"Tuner Driver";
  step.InstallVersion = u"2.0.0.0";
  step.InstallOption = option;
  step.m_showUpgradMsg = showUpgradMsg;
  step.m_setupExe = setupExe ? u"setup.exe" : u"";

  // A thread that never starts: on the main thread its synchronise call runs the question at once.
  std::unique_ptr<InstallThread> thread(
      new InstallThread(true, config.data.get(), config.data.get(), &snapshot, silent, {}));
  auto owner = findStepKind(kStepMsiInstall)->create(&step, thread.get(), config.data.get(), &snapshot, silent, 3);
  ProcessItemBase& item = *owner;

  std::string asked;
  driver.AnswerModal([&](forms::TCustomForm& form) {
    asked = rtl::ToUtf8(form.Caption);
    EXPECT_EQ(&form, confirmUpDownGradeForm);
    driver.PressKey(form, answer ? 13 : 27);  // Enter, Escape
  });
  DebugLines lines;
  const bool result = item.checkNeedUpgrade(&step);

  const Expected expected = Decide(silent, option, installed, showUpgradMsg, setupExe, answer);
  EXPECT_EQ(result, expected.result);
  EXPECT_EQ(asked, expected.question);
  EXPECT_EQ(lines.Own(), expected.lines);
  EXPECT_EQ(confirmUpDownGradeForm, nullptr);
  const UpDownGradeQuestion& question =
      expected.question == "Confirm DownGrade" ? item.m_downGradeQuestion : item.m_upGradeQuestion;
  if (!expected.question.empty()) {
    EXPECT_EQ(question.answer, answer);
    EXPECT_EQ(question.setupParam, &step);
    EXPECT_EQ(question.installedItem, &osOldItem());
  }
  // The record holds the matching entry, or nothing.
  EXPECT_EQ(osOldItem().displayName, installed == Installed::None ? u"" : u"Tuner Driver");
}

INSTANTIATE_TEST_SUITE_P(WholeTable, VersionDecision,
                         testing::Combine(testing::Bool(), testing::Values(105, 106, 0),
                                          testing::Values(Installed::None, Installed::Older, Installed::Equal,
                                                          Installed::Newer),
                                          testing::Bool(), testing::Bool(), testing::Bool()));

// A step object whose thread is not the install worker asks no one: the answer stays false.
TEST(VersionDecisionWithoutWorker, AsksNoQuestionAndAnswersNo) {
  testsupport::TempMachine machine;
  AddInstalled(u"{TUNER}", u"Tuner Driver", u"3.0");
  Configuration config;
  InstallRegData snapshot(config.data->m_curOsCode);
  OneSetupParam& step = config.Add(u"Tuner");
  step.InstallDisplayName = u"Tuner Driver";
  step.InstallOption = InstallNewerVerOnly;
  auto item = findStepKind(kStepMsiInstall)->create(&step, nullptr, config.data.get(), &snapshot, false, 3);
  EXPECT_FALSE(item->checkNeedUpgrade(&step));
  EXPECT_EQ(item->m_downGradeQuestion.setupParam, &step);
}

}  // namespace
