/*
 * Tests the uninstall operations that the step objects share, with each call made directly on an
 * object built as the worker builds it. buildUninstallCmdLine is checked against a table of kind,
 * silent setting, run flag, parameters and command. makeOldVersionUninstallCmd is checked against
 * commands and INF files that exist or do not, with the current folder set to C:\W. A last group
 * runs every uninstall kind against an uninstall entry that has no UninstallString, and an entry
 * that has one, and checks the debug output and what is left behind.
 */
#include <gmock/gmock.h>

#include <filesystem>

#include "engine/steps/Processitemkinds.h"
#include "platform/win/Paths.h"
#include "storage/rsStorage.h"
#include "tests/support/TempMachine.h"
#include "tests/support/engine/StepMachine.h"

namespace {

// A product code written straight after "/I" or "/X" in the MSI rows, with no blank in between, as
// msiexec command lines are written.
const std::string G = "{6E1C7A4B-2D3F-4A5B-9C8D-0123456789AB}";

// A step object of the kind, made as the worker makes it, for the shared operations.
struct Item {
  // Members are built in declaration order: storage comes before config, which takes its address,
  // and step comes before object, which is given &step. Reordering the fields would hand the
  // object pointers to members not yet built.
  Item(int kind, bool runSilent) : config(&storage), step(u"UnInstall_Step_", 6100064, 0) {
    step.MsiDPinstExeType = kind;
    // No thread and no snapshot are given; these operations work only on the step and the command.
    // The kind must be one that findStepKind knows, since its result is used at once.
    object = findStepKind(kind)->create(&step, nullptr, &config, nullptr, runSilent, 3);
  }
  TrsStorage storage;
  SetupIniData config;
  OneSetupParam step;
  std::unique_ptr<ProcessItemBase> object;
};

// One row of the command-line table: kind is MsiDPinstExeType, silentType is SilentType, and
// runSilent is the run's silent flag. command is edited in place and must equal expected.
struct SilentCase {
  int kind;
  int silentType;
  bool runSilent;
  std::string setupParamSilent;
  std::string command;
  std::string expected;
};

class BuildUninstallCmdLine : public ::testing::TestWithParam<SilentCase> {};

// hotFixParamSilent is set to text that appears in no expected command, so the hotfix rows (kind
// 910) show that SetupParamSilent is used instead. The call must return true in every row, even
// when it leaves the command unchanged.
TEST_P(BuildUninstallCmdLine, MakesTheCommandSilentForTheKindInTheSilentFormOnly) {
  const auto& c = GetParam();
  Item item(c.kind, c.runSilent);
  item.step.SilentType = c.silentType;
  item.step.SetupParamSilent = rtl::FromUtf8(c.setupParamSilent);
  item.step.hotFixParamSilent = u"/hotfix-params-are-not-used";
  String command = rtl::FromUtf8(c.command);
  EXPECT_TRUE(item.object->buildUninstallCmdLine(command, &item.step));
  EXPECT_EQ(rtl::ToUtf8(command), c.expected);
}

// In these rows SilentType 11 makes the command silent even when runSilent is false, while 12 and
// 13 do so only when runSilent is true. A command left alone keeps its "/I". For MSI, an empty
// SetupParamSilent appends " /quiet"; otherwise the parameters and a blank go after the msiexec
// name. For example, "MsiExec.exe /I{G}" with "/qn" becomes "MsiExec.exe /qn /x{G}". DPInst's
// default " /sw " leaves two blanks before "/u". Kinds 92 and 310, and the empty command, come
// back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, BuildUninstallCmdLine,
    ::testing::Values(
        // MSI: " /quiet" at the end, or the parameters after the msiexec name; then "/I" -> "/x".
        SilentCase{7, 11, false, "", "MsiExec.exe /I" + G, "MsiExec.exe /x" + G + " /quiet"},
        SilentCase{7, 13, true, "/qn", "MsiExec.exe /I" + G, "MsiExec.exe /qn /x" + G},
        SilentCase{7, 12, true, "", "msiexec.exe /i" + G, "msiexec.exe /x" + G + " /quiet"},
        SilentCase{7, 13, false, "", "MsiExec.exe /I" + G, "MsiExec.exe /I" + G},
        SilentCase{7, 12, false, "/qn", "MsiExec.exe /I" + G, "MsiExec.exe /I" + G},
        SilentCase{7, 11, false, "/qn", "\"C:\\Windows\\System32\\MsiExec.exe\" /I" + G,
                   "\"C:\\Windows\\System32\\MsiExec.exe\" /qn /x" + G},
        SilentCase{7, 11, false, "", "MsiExec.exe /i \"C:\\a b\\p.msi\"", "MsiExec.exe /x \"C:\\a b\\p.msi\" /quiet"},
        SilentCase{7, 11, false, "", "MsiExec.exe /I", "MsiExec.exe /x /quiet"},
        // "/I" inside a path or another option stays.
        SilentCase{7, 11, false, "", "C:\\Apps /Inst\\msiexec.exe /Ipsum /I" + G,
                   "C:\\Apps /Inst\\msiexec.exe /Ipsum /x" + G + " /quiet"},
        SilentCase{7, 11, false, "", "MsiExec.exe /X" + G, "MsiExec.exe /X" + G + " /quiet"},
        SilentCase{7, 11, false, "/qn", "C:\\P\\un.exe /I" + G, "C:\\P\\un.exe /I" + G},
        // DPInst: the parameters or " /sw " after the first of its names that occurs.
        SilentCase{8, 11, false, "", "C:\\P\\DIFX\\X\\dpinst.exe /u C:\\W\\a.inf",
                   "C:\\P\\DIFX\\X\\dpinst.exe /sw  /u C:\\W\\a.inf"},
        SilentCase{8, 13, true, "/q /se", "C:\\P\\DIFX\\X\\dpinst.exe /u C:\\W\\a.inf",
                   "C:\\P\\DIFX\\X\\dpinst.exe /q /se /u C:\\W\\a.inf"},
        SilentCase{8, 11, false, "", "C:\\P\\DPInstX64.exe /u C:\\W\\a.inf",
                   "C:\\P\\DPInstX64.exe /sw  /u C:\\W\\a.inf"},
        SilentCase{8, 11, false, "", "\"C:\\Program Files\\DIFX\\dpinst64.exe\" /u C:\\W\\a.inf",
                   "\"C:\\Program Files\\DIFX\\dpinst64.exe\" /sw  /u C:\\W\\a.inf"},
        SilentCase{8, 13, false, "", "C:\\P\\dpinst.exe /u C:\\W\\a.inf", "C:\\P\\dpinst.exe /u C:\\W\\a.inf"},
        SilentCase{8, 11, false, "", "C:\\P\\setup.exe /u", "C:\\P\\setup.exe /u"},
        // Setup program and hotfix: SetupParamSilent after the first ".EXE", after its closing quote.
        SilentCase{9, 11, false, "/s", "\"C:\\P\\un.exe\" /x", "\"C:\\P\\un.exe\" /s /x"},
        SilentCase{9, 13, true, "/S", "C:\\Program Files\\App\\un.exe /x", "C:\\Program Files\\App\\un.exe /S /x"},
        SilentCase{9, 11, false, "/S", "C:\\Program Files\\App\\UN.EXE", "C:\\Program Files\\App\\UN.EXE /S"},
        SilentCase{9, 11, false, "", "\"C:\\P\\un.exe\" /x", "\"C:\\P\\un.exe\" /x"},
        SilentCase{9, 13, false, "/s", "\"C:\\P\\un.exe\" /x", "\"C:\\P\\un.exe\" /x"},
        SilentCase{9, 11, false, "/s", "C:\\P\\uninstall.bat", "C:\\P\\uninstall.bat"},
        SilentCase{910, 11, false, "/quiet", "C:\\Windows\\System32\\wusa.exe /uninstall /kb:2999226",
                   "C:\\Windows\\System32\\wusa.exe /quiet /uninstall /kb:2999226"},
        SilentCase{910, 11, false, "", "C:\\Windows\\System32\\wusa.exe /uninstall /kb:2999226",
                   "C:\\Windows\\System32\\wusa.exe /uninstall /kb:2999226"},
        // Automatic DPInst and command lines run their command as it stands, silent or not.
        SilentCase{92, 11, true, "/q", "C:\\P\\dpinst.exe /u C:\\W\\a.inf", "C:\\P\\dpinst.exe /u C:\\W\\a.inf"},
        SilentCase{310, 11, true, "/q", "MsiExec.exe /I" + G, "MsiExec.exe /I" + G},
        SilentCase{7, 11, true, "", "", ""}));

// One row of the old-version table: existingFile is created with a "[Version]" section before the
// call, and result is what the method returns.
struct OldVersionCase {
  std::string command;
  std::string existingFile;  // "" for none
  std::string expected;
  bool result;
};

class MakeOldVersionUninstallCmd : public ::testing::TestWithParam<OldVersionCase> {};

// Each row gets a fresh TempMachine, so only that row's INF file exists, together with the folder
// made just below.
TEST_P(MakeOldVersionUninstallCmd, MakesTheCommandQuietAndTellsAMissingDPInstPackage) {
  const auto& c = GetParam();
  testsupport::TempMachine machine;
  if (!c.existingFile.empty()) machine.WriteFile(c.existingFile, "[Version]\r\n");
  // Writing a file inside C:\W\folder.inf makes that path a folder, so a command naming it finds
  // no INF file.
  machine.WriteFile("C:\\W\\folder.inf\\inner.txt", "");
  // Whatever the run's flags.
  Item item(931, false);
  // kSilentNever still yields quiet commands in the table, so this method does not follow
  // SilentType.
  item.step.SilentType = kSilentNever;
  String command = rtl::FromUtf8(c.command);
  // The process-wide current folder is put back after the call, so a relative INF path in one row
  // cannot affect later tests.
  const auto previous = std::filesystem::current_path();
  ASSERT_TRUE(win::SetCurrentDirectory(u"C:\\W"));  // where a relative INF path is looked for
  // Gives false and leaves the command untouched when a DPInst command names no existing INF file.
  // MSI commands, other programs, empty text and unreadable text give true.
  const bool result = item.object->makeOldVersionUninstallCmd(command);
  std::filesystem::current_path(previous);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(rtl::ToUtf8(command), c.expected);
}

// Example: with C:\W\a.inf present, "C:\P\dpinst.exe /u C:\W\a.inf" gets " /sw " after the program
// and gives true; without the file it stays unchanged and gives false. A path runs until it names
// an existing file, so "C:\Drv Files\a.inf /q" finds the file before " /q". An unclosed quote
// takes everything after it, so "a.inf /q" names no file. A relative path counts only when no "/u"
// comes before it.
INSTANTIATE_TEST_SUITE_P(
    Table, MakeOldVersionUninstallCmd,
    ::testing::Values(
        OldVersionCase{"MsiExec.exe /I" + G, "", "MsiExec.exe /x" + G + " /quiet", true},
        OldVersionCase{"MSIEXEC.EXE /i \"C:\\a b\\p.msi\"", "", "MSIEXEC.EXE /x \"C:\\a b\\p.msi\" /quiet", true},
        OldVersionCase{"\"C:\\Windows\\System32\\msiexec.exe\" /X" + G, "",
                       "\"C:\\Windows\\System32\\msiexec.exe\" /X" + G + " /quiet", true},
        OldVersionCase{"C:\\P\\dpinst.exe /u C:\\W\\a.inf", "C:\\W\\a.inf", "C:\\P\\dpinst.exe /sw  /u C:\\W\\a.inf",
                       true},
        OldVersionCase{"C:\\P\\dpinst.exe /u C:\\W\\a.inf", "", "C:\\P\\dpinst.exe /u C:\\W\\a.inf", false},
        OldVersionCase{"C:\\P\\DPINSTX64.EXE /u c:\\w\\A.INF", "C:\\W\\a.inf",
                       "C:\\P\\DPINSTX64.EXE /sw  /u c:\\w\\A.INF", true},
        OldVersionCase{"\"C:\\Program Files\\DIFX\\DPInst64.exe\" /u \"C:\\Drv Files\\a.inf\"", "C:\\Drv Files\\a.inf",
                       "\"C:\\Program Files\\DIFX\\DPInst64.exe\" /sw  /u \"C:\\Drv Files\\a.inf\"", true},
        OldVersionCase{"\"C:\\Program Files\\DIFX\\DPInst64.exe\" /u \"C:\\Drv Files\\a.inf\"", "",
                       "\"C:\\Program Files\\DIFX\\DPInst64.exe\" /u \"C:\\Drv Files\\a.inf\"", false},
        OldVersionCase{"C:\\P\\dpinst.exe /u C:\\Drv Files\\a.inf /q", "C:\\Drv Files\\a.inf",
                       "C:\\P\\dpinst.exe /sw  /u C:\\Drv Files\\a.inf /q", true},
        OldVersionCase{"C:\\P\\dpinst.exe /u C:\\W\\folder.inf", "", "C:\\P\\dpinst.exe /u C:\\W\\folder.inf", false},
        // A tab stands for a blank, as the command line is split; DPInst reads the path right after /u.
        OldVersionCase{"C:\\P\\dpinst.exe /u\tC:\\W\\a.inf", "C:\\W\\a.inf", "C:\\P\\dpinst.exe /sw  /u\tC:\\W\\a.inf",
                       true},
        OldVersionCase{"C:\\P\\dpinst.exe\t/u C:\\Drv Files\\a.inf\t/q", "C:\\Drv Files\\a.inf",
                       "C:\\P\\dpinst.exe /sw \t/u C:\\Drv Files\\a.inf\t/q", true},
        OldVersionCase{"C:\\P\\dpinst.exe /uC:\\W\\a.inf", "C:\\W\\a.inf", "C:\\P\\dpinst.exe /sw  /uC:\\W\\a.inf",
                       true},
        OldVersionCase{"C:\\P\\dpinst.exe /UC:\\W\\a.inf /q", "C:\\W\\a.inf",
                       "C:\\P\\dpinst.exe /sw  /UC:\\W\\a.inf /q", true},
        OldVersionCase{"C:\\P\\dpinst.exe /xC:\\W\\a.inf", "C:\\W\\a.inf", "C:\\P\\dpinst.exe /xC:\\W\\a.inf", false},
        // An unclosed quote runs to the end, as the command line is split.
        OldVersionCase{"C:\\P\\dpinst.exe /u \"C:\\W\\a.inf", "C:\\W\\a.inf",
                       "C:\\P\\dpinst.exe /sw  /u \"C:\\W\\a.inf", true},
        OldVersionCase{"C:\\P\\dpinst.exe /u \"C:\\W\\a.inf /q", "C:\\W\\a.inf",
                       "C:\\P\\dpinst.exe /u \"C:\\W\\a.inf /q", false},
        OldVersionCase{"C:\\P\\dpinst.exe /u \"C:\\W\\a.inf", "", "C:\\P\\dpinst.exe /u \"C:\\W\\a.inf", false},
        // Without a colon the whole text after the program is the path, in the current folder.
        OldVersionCase{"C:\\P\\dpinst.exe a.inf", "C:\\W\\a.inf", "C:\\P\\dpinst.exe /sw  a.inf", true},
        OldVersionCase{"\"C:\\P\\dpinst.exe\"  a.inf ", "C:\\W\\a.inf", "\"C:\\P\\dpinst.exe\" /sw   a.inf ", true},
        OldVersionCase{"C:\\P\\dpinst.exe a.inf", "", "C:\\P\\dpinst.exe a.inf", false},
        OldVersionCase{"C:\\P\\dpinst.exe /u a.inf", "C:\\W\\a.inf", "C:\\P\\dpinst.exe /u a.inf", false},
        // A colon without a drive path after it names no file.
        OldVersionCase{"C:\\P\\dpinst.exe /u:C:\\W\\a.inf", "C:\\W\\a.inf", "C:\\P\\dpinst.exe /u:C:\\W\\a.inf", false},
        OldVersionCase{"C:\\P\\dpinst.exe", "", "C:\\P\\dpinst.exe", false},
        OldVersionCase{"\"C:\\P\\un.exe\" /x", "", "\"C:\\P\\un.exe\" /x", true}, OldVersionCase{"", "", "", true},
        OldVersionCase{"@@ garbage ::", "", "@@ garbage ::", true}));

// An installed program whose entry lost its uninstall command: the uninstall kinds name it in the
// debug output, run nothing and leave the entry to the person.
class EntryWithoutCommand : public ::testing::TestWithParam<int> {};

// The entry has a DisplayName and DisplayVersion but no UninstallString. Run still gives true and
// posts both UNINSTALL messages, but runs nothing and leaves the entry in place.
TEST_P(EntryWithoutCommand, IsNamedInTheDebugOutputAndNothingRuns) {
  steptest::StepMachine m;
  ASSERT_EQ(sim::WriteUninstallEntry(
                false, u"HalfEntry",
                {{u"DisplayName", win::REG_SZ, u"Half Product"}, {u"DisplayVersion", win::REG_SZ, u"1.0"}}),
            win::ERROR_SUCCESS);
  // Every uninstall kind in the instantiation below gets the same entry and the same expectations.
  m.step.MsiDPinstExeType = GetParam();
  m.step.UninstallDisplayName = u"Half Product";
  m.step.SetupParamSilent = u"/S";
  EXPECT_TRUE(m.Run(true));
  EXPECT_THAT(m.debug, ::testing::Contains("UninstallString is empty, nothing to run for "
                                           ":SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\HalfEntry"));
  EXPECT_EQ(m.Commands(), steptest::Lines{});
  EXPECT_EQ(m.posted, (steptest::Lines{"UNINSTALL Half Product 1", "UNINSTALL Half Product 2"}));
  EXPECT_TRUE(sim::UninstallEntryExists(false, u"HalfEntry"));
}

// Six kinds share the path for an entry that has no command, including the automatic DPInst kind.
INSTANTIATE_TEST_SUITE_P(UninstallKinds, EntryWithoutCommand,
                         ::testing::Values(kStepMsiUninstall, kStepDPInstUninstall, kStepAutoDPInstUninstall,
                                           kStepSetupExeUninstall, kStepCmdLineUninstall, kStepHotfixUninstall));

// An entry with its command says nothing of the kind.
TEST(EntryWithCommand, WritesNoEmptyCommandLine) {
  // The entry has an UninstallString naming a program that this test does not place. That is
  // enough to show that the empty-command line is tied to a missing value, not to a failed run.
  steptest::StepMachine m;
  ASSERT_EQ(sim::WriteUninstallEntry(false, u"WholeEntry",
                                     {{u"DisplayName", win::REG_SZ, u"Whole Product"},
                                      {u"UninstallString", win::REG_SZ, u"C:\\P\\gone.exe /x"}}),
            win::ERROR_SUCCESS);
  m.step.MsiDPinstExeType = kStepSetupExeUninstall;
  m.step.UninstallDisplayName = u"Whole Product";
  EXPECT_TRUE(m.Run(true));
  // Each debug line is checked on its own and printed when it fails, so a stray "UninstallString
  // is empty" line shows which line it was.
  for (const std::string& line : m.debug) EXPECT_EQ(line.find("UninstallString is empty"), std::string::npos) << line;
}

}  // namespace
