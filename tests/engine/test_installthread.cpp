// The install worker's chain with stand-in step kinds on a simulated machine: order and pauses,
// links and replacement, the stop flag, the device check, the category filter, ending the
// processes that hold a step's files, unknown kinds, cycles, and the posted progress messages.
#include <gtest/gtest.h>

#include "engine/confirmUpgradeForm.h"
#include "platform/forms/ScriptDriver.h"
#include "platform/rtl/CmdLine.h"
#include "platform/win/DeviceTable.h"
#include "storage/rsIniData.h"
#include "tests/support/ChildPrograms.h"
#include "tests/support/Pump.h"
#include "tests/support/engine/EngineTestSupport.h"

namespace {

using enginetest::AddInstalled;
using enginetest::Configuration;
using enginetest::DebugLines;
using enginetest::StandInLog;
using Lines = std::vector<std::string>;

// One message that reached the main form. Its defaulted == lets whole vectors be compared in
// order.
struct Posted {
  win::UINT msg;
  win::WPARAM wParam;
  win::LPARAM lParam;
  bool operator==(const Posted&) const = default;
};

// Used by gtest to print failures. Any message other than WM_INSTALL_MSG is printed as
// WM_UNINSTALL_MSG, since only these two are recorded.
std::ostream& operator<<(std::ostream& out, const Posted& p) {
  return out << (p.msg == WM_INSTALL_MSG ? "WM_INSTALL_MSG" : "WM_UNINSTALL_MSG") << "(" << p.wParam << ", " << p.lParam
             << ")";
}

// The expected install message: wParam is the step's address and lParam is the phase. Each step
// that runs posts phase 1 and then phase 2.
Posted Install(const OneSetupParam& step, int phase) {
  return {WM_INSTALL_MSG, reinterpret_cast<win::WPARAM>(&step), phase};
}

class InstallChain : public testing::Test {
 protected:
  // A bare program name sets no options, so the category filter is off unless a test sets "/ap".
  // Both message kinds are recorded on the main form, where the worker posts them.
  InstallChain() {
    rtl::SetCommandLine(u"Vornel.exe");
    application.CreateForm(mainForm);
    for (win::UINT msg : {WM_INSTALL_MSG, WM_UNINSTALL_MSG}) {
      mainForm->SetMessageHandler(msg, [this](forms::TMessage& m) { posted.push_back({m.Msg, m.WParam, m.LParam}); });
    }
  }
  // Restored because some tests change the process-wide command line, and it would otherwise carry
  // over into the next test.
  ~InstallChain() override { rtl::SetCommandLine(u"Vornel.exe"); }

  // Runs the configuration's list on the worker, as the main window does, and waits for the
  // termination handler; then takes what the stand-ins did and serves the posted messages.
  void Run(bool silent = true) {
    // A fresh snapshot is taken at each run, after the test's AddInstalled calls, so the run sees
    // them. runLogStart marks the shared log's length, so Ran returns only this run's entries.
    snapshot = std::make_unique<InstallRegData>(config.data->m_curOsCode);
    runLogStart = StandInLog().Entries().size();
    stopped = false;
    // The thread is made suspended, so useStepKinds can take effect before Start. It is given the
    // fixture's handler, so that termination sets stopped.
    auto* thread = new InstallThread(true, config.data.get(), config.data.get(), snapshot.get(), silent, onStop());
    thread->useStepKinds(enginetest::StandInKinds());
    thread->Start();
    // Messages are pumped on the main thread until the worker has ended, because synchronised
    // questions are answered there. The final Pump delivers posts still queued, so that posted is
    // complete.
    ASSERT_TRUE(testsupport::PumpUntil([this] { return stopped; }));
    driver.Pump();
  }
  // Runs as the thread's termination handler. It is the only place that sets stopped, which ends
  // PumpUntil.
  void onTestThreadStop(TObject*) { stopped = true; }
  InstallThread::TerminateHandler onStop() { return {this, &InstallChain::onTestThreadStop}; }

  // What the stand-ins did in the last run.
  Lines Ran() {
    Lines all = StandInLog().Entries();
    return Lines(all.begin() + static_cast<long>(runLogStart), all.end());
  }

  testsupport::TempMachine machine;
  forms::TApplication application;
  forms::TScriptDriver driver;
  // Timestamps come from this clock. It starts at 1000000 and moves forward by each pause.
  enginetest::RecordingClock clock;  // after the driver: the worker's pauses are recorded
  forms::TForm* mainForm = nullptr;
  Configuration config;
  std::unique_ptr<InstallRegData> snapshot;
  std::vector<Posted> posted;
  bool stopped = false;
  size_t runLogStart = 0;
};

// D is named by no next link, so the chain from A never reaches it. Each step with a next is
// followed by a 500 pause, and the last by a 50 pause. So A runs @1000000, B @1000500 and C
// @1001000, and the pauses are {500, 500, 50}.
TEST_F(InstallChain, RunsLinkedStepsInOrderWithTheirPausesAndMessages) {
  OneSetupParam& a = config.Add(u"A", kStepMsiInstall, u"B");
  OneSetupParam& b = config.Add(u"B", kStepCmdLineInstall, u"C");
  OneSetupParam& c = config.Add(u"C", kStepHotfixInstall);
  config.Add(u"D");  // named by no step
  DebugLines lines;
  Run();
  EXPECT_EQ(Ran(), (Lines{"A install @1000000", "B install @1000500", "C install @1001000"}));
  EXPECT_EQ(clock.Sleeps(), (std::vector<uint32_t>{500, 500, 50}));
  EXPECT_EQ(posted, (std::vector<Posted>{Install(a, 1), Install(a, 2), Install(b, 1), Install(b, 2), Install(c, 1),
                                         Install(c, 2)}));
  const Lines own = lines.Own();
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(own.front(), "InstallThread::Execute Enter");
  EXPECT_EQ(own.back(), "InstallThread::Execute Leave");
  // The debug line appears once per step that runs: three here.
  EXPECT_EQ(std::count(own.begin(), own.end(), "Run Install Exe File"), 3);
}

// Only the tracer's Enter/Leave lines and lines starting "****" or "Run " are kept, so other debug
// output does not affect the order checked.
TEST_F(InstallChain, StepObjectTracesAndTheTracerSurroundEachStep) {
  OneSetupParam& a = config.Add(u"A");
  DebugLines lines;
  Run();
  const std::string item = rtl::ToUtf8(a.getItemString());
  Lines traced;
  for (const std::string& line : lines.All()) {
    if (line.rfind("Enter Functin", 0) == 0 || line.rfind("Leave Functin", 0) == 0 || line.rfind("****", 0) == 0 ||
        line.rfind("Run ", 0) == 0)
      traced.push_back(line);
  }
  EXPECT_EQ(traced,
            (Lines{"Enter Functin = InstallThread::runSetupType, line = 87, " + item, "**** New Install Item :" + item,
                   "Run Install Exe File", "**** Delete Install Item :" + item,
                   "Leave Functin = InstallThread::runSetupType, line = 87"}));
}

// m_runMode 5 makes the run take the steps added with the fourth argument true. Messages carry
// snapshot entry addresses, for {A} then {B} although {B} was added first. R posts nothing, and
// the install step does not run.
TEST_F(InstallChain, UninstallRunTakesTheUninstallListAndPostsPerInstalledProgram) {
  AddInstalled(u"{B}", u"Tuner Driver B", u"1.0");
  AddInstalled(u"{A}", u"Tuner Driver A", u"1.0");
  config.Add(u"Install", kStepMsiInstall);
  OneSetupParam& u = config.Add(u"U", kStepMsiUninstall, u"R", true);
  u.UninstallDisplayName = u"Tuner Driver";
  OneSetupParam& r = config.Add(u"R", kStepRemoveDrvStore, u"", true);
  config.os().m_runMode = 5;
  Run();
  EXPECT_EQ(Ran(), (Lines{"U uninstall @1000000", "R uninstall @1000500"}));
  const auto& items = snapshot->items();
  auto entry = [&](const char16_t* key) { return reinterpret_cast<win::WPARAM>(&items.at(key)); };
  EXPECT_EQ(posted, (std::vector<Posted>{{WM_UNINSTALL_MSG, entry(u"{A}"), 1},
                                         {WM_UNINSTALL_MSG, entry(u"{A}"), 2},
                                         {WM_UNINSTALL_MSG, entry(u"{B}"), 1},
                                         {WM_UNINSTALL_MSG, entry(u"{B}"), 2}}));
  (void)r;
}

// In an install run, the drive-store and old-version removal kinds run their uninstall operation,
// yet they still chain to the next step and pause like install steps.
TEST_F(InstallChain, RemovalKindsRunTheirUninstallOperationInAnInstallRun) {
  config.Add(u"A", kStepRemoveDrvStore, u"B");
  config.Add(u"B", kStepRemoveOldVersion, u"C");
  config.Add(u"C", kStepDPInstInstall);
  Run();
  EXPECT_EQ(Ran(), (Lines{"A uninstall @1000000", "B uninstall @1000500", "C install @1001000"}));
}

TEST_F(InstallChain, StopFlagOnTheNextStepEndsTheRunAtOnceAndIsIgnoredOnTheFirst) {
  config.Add(u"A", kStepMsiInstall, u"B").m_stopAllSetupAfterThisItem = 1;
  config.Add(u"B", kStepMsiInstall, u"C");
  config.Add(u"C").m_stopAllSetupAfterThisItem = 1;
  Run();
  EXPECT_EQ(Ran(), (Lines{"A install @1000000", "B install @1000500"}));
  EXPECT_EQ(clock.Sleeps(), (std::vector<uint32_t>{500}));
}

// "NULL" matches no step, because "NULL2" does not count as a match. U sits in the other list, so
// B's link ends the run. The second run starts at 1000050, after the first run's closing 50 pause.
TEST_F(InstallChain, NextNamesThatFindNoStepEndTheRun) {
  config.Add(u"A", kStepMsiInstall, u"NULL");
  config.Add(u"NULL2");
  config.Add(u"U", kStepMsiUninstall, u"", true);
  config.Add(u"B", kStepMsiInstall, u"U");  // a step of the other list is no step of this one
  Run();
  EXPECT_EQ(Ran(), (Lines{"A install @1000000"}));
  config.list()[0].m_nextSetupItem = u"B";
  Run();
  EXPECT_EQ(Ran(), (Lines{"A install @1000050", "B install @1000550"}));
}

// With no steps, only the Execute Enter and Leave lines appear, and no pause is taken.
TEST_F(InstallChain, AnEmptyListRunsNothing) {
  DebugLines lines;
  Run();
  EXPECT_TRUE(Ran().empty());
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(lines.Own(), (Lines{"InstallThread::Execute Enter", "InstallThread::Execute Leave"}));
  EXPECT_TRUE(clock.Sleeps().empty());
}

// Replacement: the version decision selects a link; the replacing step runs the whole of its
// own decision and leads wherever it leads.
TEST_F(InstallChain, LinkOfTheDecisionReplacesTheStepNestedAndItsOwnNextIsNotUsed) {
  // A's decision is false (the same version is installed, silent run), so X replaces it. X's
  // decision is true, so Y replaces X. Y has no link and runs, then follows its own next, W. The
  // next links of A and X, B and Z, are never used.
  AddInstalled(u"{T}", u"Tuner", u"2.0.0.0");
  OneSetupParam& a = config.Add(u"A", kStepMsiInstall, u"B");
  a.InstallDisplayName = u"Tuner";
  a.InstallOption = InstallNewerVerOnly;  // equal version, silent: not needed
  a.UpgradelFalse_NextRunItem = u"X";
  a.UpgradelTrue_NextRunItem = u"B";
  config.Add(u"B");
  OneSetupParam& x = config.Add(u"X", kStepSetupExeInstall, u"Z");
  x.UpgradelTrue_NextRunItem = u"Y";  // nothing installed of X: needed
  config.Add(u"Y", kStepCmdLineInstall, u"W");
  config.Add(u"Z");
  config.Add(u"W");
  DebugLines lines;
  Run();
  EXPECT_EQ(Ran(), (Lines{"Y install @1000000", "W install @1000500"}));
  // Objects of nested replacements are deleted innermost first.
  Lines deleted;
  for (const std::string& line : lines.All())
    if (line.rfind("**** Delete Install Item :", 0) == 0) deleted.push_back(line.substr(26, 1));
  EXPECT_EQ(deleted, (Lines{"Y", "X", "A", "W"}));
  EXPECT_TRUE(lines.Contains("Check Need Upgrade False"));
  EXPECT_TRUE(lines.Contains("Check Need Upgrade True"));
}

// The decision is false, but only the true link is set. So A runs itself and continues to its own
// next, B, rather than to X.
TEST_F(InstallChain, WithoutTheLinkOfTheDecisionTheStepRunsWhateverTheDecision) {
  AddInstalled(u"{T}", u"Tuner", u"3.0");
  OneSetupParam& a = config.Add(u"A", kStepMsiInstall, u"B");
  a.InstallDisplayName = u"Tuner";
  a.InstallOption = InstallNewerVerOnly;
  a.UpgradelTrue_NextRunItem = u"X";  // the other outcome's link
  config.Add(u"B");
  config.Add(u"X");
  DebugLines lines;
  Run();
  EXPECT_EQ(Ran(), (Lines{"A install @1000000", "B install @1000500"}));
  EXPECT_TRUE(
      lines.Contains("Check Need Upgrade False, But upgradeFalseNextSetupParam==NULL, Run Current Setup Item!"));
}

// The down-grade question on the worker goes to the main thread and waits for the answer.
TEST_F(InstallChain, DownGradeQuestionIsAskedOnTheMainThreadAndItsAnswerDecides) {
  AddInstalled(u"{T}", u"Tuner", u"3.0");
  OneSetupParam& a = config.Add(u"A", kStepMsiInstall, u"B");
  a.InstallDisplayName = u"Tuner";
  a.InstallOption = InstallNewerVerOnly;
  a.UpgradelFalse_NextRunItem = u"X";
  config.Add(u"B");
  config.Add(u"X");
  std::vector<String> captions;
  driver.AnswerModal([&](forms::TCustomForm& form) {
    captions.push_back(form.Caption);
    driver.PressKey(form, 27);  // Escape: no
  });
  driver.AnswerModal([&](forms::TCustomForm& form) {
    captions.push_back(form.Caption);
    driver.PressKey(form, 13);  // Enter: yes
  });
  Run(false);
  EXPECT_EQ(Ran(), (Lines{"X install @1000000"}));
  Run(false);
  EXPECT_EQ(Ran(), (Lines{"A install @1000050", "B install @1000550"}));
  EXPECT_EQ(captions, (std::vector<String>{u"Confirm DownGrade", u"Confirm DownGrade"}));
  EXPECT_EQ(confirmUpDownGradeForm, nullptr);
}

TEST_F(InstallChain, SkippedStepsPostNothingAndLeadToTheirNext) {
  // The existing comment shows that DeviceMustExist with no DeviceString always fails the device
  // check.
  config.Add(u"A", kStepMsiInstall, u"B").DeviceMustExist = 1;  // empty DeviceString: never present
  OneSetupParam& b = config.Add(u"B", kStepMsiInstall, u"C");
  b.SetupApType = kApTypeDriver;
  OneSetupParam& c = config.Add(u"C");
  // "/ap" turns the category filter on, and B's driver category then fails it. Skipped steps post
  // nothing, but each still takes its 500 pause, so C runs at 1001000.
  rtl::SetCommandLine(u"Vornel.exe /ap");
  DebugLines lines;
  Run();
  EXPECT_EQ(Ran(), (Lines{"C install @1001000"}));
  EXPECT_EQ(posted, (std::vector<Posted>{Install(c, 1), Install(c, 2)}));
  EXPECT_TRUE(lines.Contains("Abort this setup, Device Not Exist"));
  EXPECT_TRUE(lines.Contains("Abort this setup, Check Cmd Line Param with setup AP Type False"));
}

// Ending the processes that hold a step's files belongs to a step that runs: it comes after the
// version decision with its links and after the device and category checks.
struct UnlockCase {
  // A name used for both printing and the test's instantiated name. configure adds the steps, ran
  // lists the expected run, and ended says whether the kill line appears.
  const char* name;
  void (*configure)(Configuration& config);
  const char16_t* commandLine;
  Lines ran;
  bool ended;
};

// Lets gtest print a row by its name rather than as raw bytes, since the struct holds a function
// pointer.
void PrintTo(const UnlockCase& c, std::ostream* out) {
  *out << c.name;
}

class UnlockFiles : public InstallChain, public testing::WithParamInterface<UnlockCase> {};

// The child maps C:\App\TUNER.DLL, while the step names "tuner.dll". The ended rows therefore show
// that the name is matched without regard to case.
TEST_P(UnlockFiles, EndsTheHoldersOnlyForAStepThatRuns) {
  childprograms::InstallAll(machine);
  childprograms::MappingChild holder(machine, {"C:\\App\\TUNER.DLL"}, "holder");
  GetParam().configure(config);
  rtl::SetCommandLine(GetParam().commandLine);
  DebugLines lines;
  Run();
  EXPECT_EQ(Ran(), GetParam().ran);
  // The line says whether the holders were to be ended; their end shows a moment later.
  EXPECT_EQ(lines.Contains("******Kill Process mapfiles.exe ***************"), GetParam().ended);
  if (GetParam().ended) {
    // The run has ended it already; the minute is only a guard against a holder left running.
    EXPECT_EQ(win::WaitForSingleObject(holder.child().Handle(), 60000), win::WAIT_OBJECT_0);
  } else {
    // When no kill is expected, the child must end by itself, which shows the run did not end it.
    EXPECT_EQ(holder.EndByItself(), childprograms::kEndedByItself);
  }
}

// A step set to end the holders of tuner.dll. Only a bUnLockApDll value of 1 does this, as the
// FlagOtherThanOne row shows.
OneSetupParam& Unlocking(Configuration& config, const char16_t* name, const char16_t* next = u"") {
  OneSetupParam& step = config.Add(name, kStepMsiInstall, next);
  step.bUnLockApDll = 1;
  step.unLockApDllString = u"tuner.dll";
  return step;
}

// The holders are ended only for a step that actually runs. A step skipped by the device or
// category check does not end them, nor does a step replaced by its link. A replacing step ends
// the holders of its own files.
INSTANTIATE_TEST_SUITE_P(Cases, UnlockFiles,
                         testing::Values(UnlockCase{"StepThatRuns", [](Configuration& c) { Unlocking(c, u"A"); },
                                                    u"Vornel.exe", Lines{"A install @1000000"}, true},
                                         UnlockCase{"FlagOtherThanOne",
                                                    [](Configuration& c) { Unlocking(c, u"A").bUnLockApDll = 2; },
                                                    u"Vornel.exe", Lines{"A install @1000000"}, false},
                                         UnlockCase{"SkippedForAMissingDevice",
                                                    [](Configuration& c) {
                                                      Unlocking(c, u"A", u"B").DeviceMustExist = 1;
                                                      c.Add(u"B");
                                                    },
                                                    u"Vornel.exe", Lines{"B install @1000500"}, false},
                                         UnlockCase{"SkippedByTheCategoryFilter",
                                                    [](Configuration& c) {
                                                      Unlocking(c, u"A", u"B").SetupApType = kApTypeDriver;
                                                      c.Add(u"B");
                                                    },
                                                    u"Vornel.exe /ap", Lines{"B install @1000500"}, false},
                                         UnlockCase{"ReplacedByItsLink",
                                                    [](Configuration& c) {
                                                      Unlocking(c, u"A").UpgradelTrue_NextRunItem = u"B";
                                                      c.Add(u"B");
                                                    },
                                                    u"Vornel.exe", Lines{"B install @1000000"}, false},
                                         UnlockCase{"TheReplacingStepsOwnFiles",
                                                    [](Configuration& c) {
                                                      c.Add(u"A").UpgradelTrue_NextRunItem = u"B";
                                                      Unlocking(c, u"B");
                                                    },
                                                    u"Vornel.exe", Lines{"B install @1000000"}, true}),
                         [](const testing::TestParamInfo<UnlockCase>& info) { return std::string(info.param.name); });

// Kind 42 gets no object and posts nothing, but it still pauses 500 and leads to C, so C runs at
// 1001000.
TEST_F(InstallChain, UnknownKindGetsNoObjectAndTheRunGoesOnWithItsNext) {
  config.Add(u"A", kStepMsiInstall, u"Q");
  config.Add(u"Q", 42, u"C");
  config.Add(u"C");
  DebugLines lines;
  Run();
  EXPECT_EQ(Ran(), (Lines{"A install @1000000", "C install @1001000"}));
  EXPECT_TRUE(lines.Contains("Unknown MsiDPinstExeType 42, skip this setup item :Q"));
}

// A→B→A ends before A would run a second time. The second run starts at 1000550, which is the
// first run's B at 1000500 plus the closing 50 pause. A step naming itself as next runs once.
TEST_F(InstallChain, CycleOfNextNamesEndsTheRunWhenAStepWouldRunAgain) {
  config.Add(u"A", kStepMsiInstall, u"B");
  config.Add(u"B", kStepMsiInstall, u"A");
  DebugLines lines;
  Run();
  EXPECT_EQ(Ran(), (Lines{"A install @1000000", "B install @1000500"}));
  EXPECT_TRUE(lines.Contains("Next Setup Item already ran, the run ends :A"));
  config.list()[0].m_nextSetupItem = u"A";  // a step that names itself
  Run();
  EXPECT_EQ(Ran(), (Lines{"A install @1000550"}));
}

// A is replaced by B, and B's link points back at A, which is being replaced. That link counts as
// no link, so B runs itself and follows its own next, D. A's next, C, is unused.
TEST_F(InstallChain, CycleOfUpgradeLinksCountsAsNoLink) {
  OneSetupParam& a = config.Add(u"A", kStepMsiInstall, u"C");
  a.UpgradelTrue_NextRunItem = u"B";
  OneSetupParam& b = config.Add(u"B", kStepMsiInstall, u"D");
  b.UpgradelTrue_NextRunItem = u"A";
  config.Add(u"C");
  config.Add(u"D");
  OneSetupParam& self = config.Add(u"S");
  self.UpgradelTrue_NextRunItem = u"S";
  DebugLines lines;
  Run();
  // A is replaced by B, whose link leads back to A: B runs itself and leads to D.
  EXPECT_EQ(Ran(), (Lines{"B install @1000000", "D install @1000500"}));
  EXPECT_TRUE(lines.Contains("Upgrade link leads to a setup item being replaced, it counts as no link"));
  // S is copied over the first step and its next is cleared, so the second run starts at S. S's
  // link to itself counts as no link, and S runs.
  config.list()[0] = self;  // a step linked to itself runs itself
  config.list()[0].m_nextSetupItem.clear();
  Run();
  EXPECT_EQ(Ran(), (Lines{"S install @1000550"}));
}

// Debug output is switched off during the run and restored afterwards. The last start time is
// 1000000 + 999 × 500 = 1499500, and 2 messages per step give 2000.
TEST_F(InstallChain, ThousandLinkedStepsRunToTheEnd) {
  for (int i = 0; i < 1000; ++i)
    config.Add(u"S" + rtl::IntToStr(i), kStepMsiInstall, i < 999 ? u"S" + rtl::IntToStr(i + 1) : String());
  const int savedSwitch = g_bOutputDebugString.exchange(0);
  Run();
  g_bOutputDebugString = savedSwitch;
  const Lines ran = Ran();
  ASSERT_EQ(ran.size(), 1000u);
  EXPECT_EQ(ran.back(), "S999 install @" + std::to_string(1000000 + 999 * 500));
  EXPECT_EQ(posted.size(), 2000u);
}

// A configuration file as a product team writes it: the lists run as the file links them.
TEST_F(InstallChain, ListsOfAConfigurationFileRunAsTheFileLinksThem) {
  // Each section holds one step of a list for that OS. Driver links to Tools and Tools links to
  // Player, so the run follows the links rather than the order of the sections. The uninstall
  // section runs only under run mode 5.
  machine.WriteFile("C:\\Cfg\\Vornel.ini",
                    "[InstallData]\r\nMaxStepCount=3\r\nOsRestartType=2\r\n"
                    "[OsWin7_64_Inst_0]\r\nSetupApName=Driver\r\nMsiDPinstExeType=2\r\nInstallOption=105\r\n"
                    "m_nextSetupItem=Tools\r\n"
                    "[OsWin7_64_Inst_1]\r\nSetupApName=Player\r\nMsiDPinstExeType=3\r\n"
                    "[OsWin7_64_Inst_2]\r\nSetupApName=Tools\r\nMsiDPinstExeType=300\r\nm_nextSetupItem=Player\r\n"
                    "[OsWin7_64_UnInst_0]\r\nSetupApName=Remove\r\nMsiDPinstExeType=7\r\n");
  TrsIniData file;
  file.SetFileDir(TrsStreamFileDir::fdCustom);
  file.SetOptions({});
  file.SetFileName(u"C:\\Cfg\\Vornel.ini");
  config.storage.SetOptions({});
  // The file is attached only while Load and Read run, then detached, so the storage keeps no
  // pointer to the local TrsIniData after this test ends.
  config.storage.SetStorageData(&file);
  config.storage.Load();
  config.data = config.Read();
  config.storage.SetStorageData(nullptr);
  Run();
  EXPECT_EQ(Ran(), (Lines{"Driver install @1000000", "Tools install @1000500", "Player install @1001000"}));
  config.os().m_runMode = 5;
  Run();
  // Remove starts at 1001050: Player's start at 1001000 plus the install run's closing 50 pause.
  EXPECT_EQ(Ran(), (Lines{"Remove uninstall @1001050"}));
}

// The worker keeps what it was given: the caller may drop its own references during the run.
TEST_F(InstallChain, SharedObjectsLiveWhileTheThreadUsesThem) {
  // Run() is not used here, so the test builds the thread itself from shared pointers that it can
  // release.
  auto data = config.Read();
  OsSetupParam& os = *data->getOsSetupParam(data->m_curOsCode);
  os.m_installItems.resize(1, OneSetupParam(u"Install_Step_", os.m_osCode, 0));
  os.m_installItems[0].SetupApName = u"Kept";
  // AlwaysInstall with no links lets the single step run without any version question.
  os.m_installItems[0].InstallOption = AlwaysInstall;
  auto regData = std::make_shared<InstallRegData>(data->m_curOsCode);
  // Set by hand because Run(), which normally sets it, is skipped here.
  runLogStart = StandInLog().Entries().size();
  auto* thread = new InstallThread(true, data, data, regData, true, onStop());
  thread->useStepKinds(enginetest::StandInKinds());
  // The test drops its own references before Start. The step still runs, so the thread keeps the
  // data and snapshot alive through its own references.
  data.reset();
  regData.reset();
  thread->Start();
  ASSERT_TRUE(testsupport::PumpUntil([this] { return stopped; }));
  EXPECT_EQ(Ran(), (Lines{"Kept install @1000000"}));
}

}  // namespace
