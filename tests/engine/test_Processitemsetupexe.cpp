/*
 * Runs the setup-program step kinds through StepMachine on a simulated 32-bit and 64-bit Windows 7
 * machine, once for each instantiated value. The constructor places setup.exe with a setup.ini
 * beside it, makes the step an install of that program with silent and normal parameters, and sets
 * the global response file path. Each test then calls m.Run and checks the command lines run, the
 * debug and posted messages, the uninstall entries, the log, the response file and the reboot
 * flag. The uninstall tests first run the install so that an entry and an install folder exist,
 * then turn the same step into an uninstall and run it again.
 */
#include <gmock/gmock.h>

#include "platform/win/ShellFolders.h"
#include "tests/support/engine/StepMachine.h"

using steptest::kWin7_32;
using steptest::kWin7_64;
using steptest::Lines;
using steptest::StepMachine;

namespace {

const std::string kKey = "{2B9F3C1D-7E6A-4F20-8D1B-3C4E5F60718A}";

class SetupExeStep : public ::testing::TestWithParam<int> {
 protected:
  // m is built from GetParam(), so every test below runs once for each OS value listed at the end
  // of the file.
  SetupExeStep() : m(GetParam()) {
    m.PlaceProgram("setup.exe", "C:\\setup\\tools\\setup.exe");
    // The ini gives the key, name and version of the entry that the install leaves, the folder
    // name under Program Files, a bitness that follows m.Is64(), and the exit code that later
    // shows up as ResultCode in the response file.
    m.WriteFile("C:\\setup\\tools\\setup.ini",
                "[Setup]\r\nDisplayName=Vornel Sample Tools\r\nDisplayVersion=3.0.1.0\r\nKeyName=" + kKey +
                    "\r\nInstallDir=Sample Tools\r\nBits=" + (m.Is64() ? "64" : "32") +
                    "\r\nSilentSwitch=/S\r\nExitCode=1641\r\nUninstallForm=quoted\r\n");
    m.step.MsiDPinstExeType = kStepSetupExeInstall;
    m.step.m_setupExe = u"tools\\setup.exe";
    m.step.SetupParamSilent = u"/S /f2";
    m.step.SetupParamNoSilent = u"/lang=en";
    // A global rather than a field of the step, so it lasts across the two runs in the uninstall
    // tests, which clear it before their second run.
    g_responseFileName = u"C:\\result.ini";
  }
  std::string LocalAppData() const {
    char folder[win::MAX_PATH] = {};
    win::SHGetFolderPathA(nullptr, win::CSIDL_LOCAL_APPDATA, nullptr, 0, folder);
    return folder;
  }
  // On the 64-bit machine the folder sits directly under "C:\Program Files"; on 32-bit it sits
  // under m.ProgramFiles(). The ini's Bits line follows the same choice.
  std::string InstallDir() const { return (m.Is64() ? "C:\\Program Files" : m.ProgramFiles()) + "\\Sample Tools"; }
  StepMachine m;
};

// With kSilentAlways and Run(false) the silent parameters are used. Because they contain /f2, the
// log path is added straight after it in quotes with no blank, giving "/S
// /f2"<LocalAppData>\...log"". The response file keeps the ini's exit code, and m_bNeedReboot is
// still 0 afterwards.
TEST_P(SetupExeStep, SilentInstallAppendsTheLogPathToF2AndWritesTheResponseFile) {
  m.step.SilentType = kSilentAlways;
  EXPECT_TRUE(m.Run(false));
  const std::string log = LocalAppData() + "\\Brantall.log";
  EXPECT_EQ(m.Commands(), Lines{"\"C:\\setup\\tools\\setup.exe\" /S /f2\"" + log + "\""});
  EXPECT_THAT(m.debug, ::testing::Contains("************ IniFileName = C:\\setup\\tools\\setup.exe, Exist = 1"));
  EXPECT_EQ(m.posted, (Lines{"INSTALL Step 1", "INSTALL Step 2"}));
  EXPECT_EQ(m.Entries(m.Is64()), Lines{kKey});
  EXPECT_NE(m.ReadFile(log).find("installed Vornel Sample Tools"), std::string::npos);
  EXPECT_EQ(m.ReadFile("C:\\result.ini"), "[ResponseResult]\r\nResultCode=1641\r\nDateTime=26/03/19 12:00:00\r\n");
  EXPECT_EQ(m.config.m_bNeedReboot, 0);
}

// Under kSilentByCmdParam, a Run(false) takes SetupParamNoSilent. The "/f2" in it gets no log
// path, because only the silent parameters are extended.
TEST_P(SetupExeStep, NormalInstallTakesTheNormalParametersAndNoLogPath) {
  m.step.SilentType = kSilentByCmdParam;
  m.step.SetupParamNoSilent = u"/f2 /lang=en";
  EXPECT_TRUE(m.Run(false));
  EXPECT_EQ(m.Commands(), Lines{"\"C:\\setup\\tools\\setup.exe\" /f2 /lang=en"});
  EXPECT_EQ(m.Entries(m.Is64()), Lines{kKey});
}

// An empty LocalAppData setting leaves no folder to build the log path from, so even a silent run
// keeps "/f2 /S" as written.
TEST_P(SetupExeStep, WithoutALocalApplicationDataFolderNothingIsAppended) {
  m.Machine()->SetSetting("Folders", "LocalAppData", "");
  m.step.SetupParamSilent = u"/f2 /S";
  EXPECT_TRUE(m.Run(true));
  EXPECT_EQ(m.Commands(), Lines{"\"C:\\setup\\tools\\setup.exe\" /f2 /S"});
}

// When the program path does not exist, the debug line reports Exist = 0 and Run gives false.
// Nothing is run or posted, and no response file is written; it reads as "<missing>".
TEST_P(SetupExeStep, AMissingProgramRunsPostsAndWritesNothing) {
  m.step.m_setupExe = u"tools\\missing.exe";
  EXPECT_FALSE(m.Run(true));
  EXPECT_THAT(m.debug, ::testing::Contains("************ IniFileName = C:\\setup\\tools\\missing.exe, Exist = 0"));
  EXPECT_EQ(m.Commands(), Lines{});
  EXPECT_EQ(m.posted, Lines{});
  EXPECT_EQ(m.ReadFile("C:\\result.ini"), "<missing>");
}

// After the install, the entry's uninstaller is run in quotes with SetupParamSilent after the
// closing quote. The entry and the install folder are both gone afterwards. The messages carry the
// entry's display name and not the step name.
TEST_P(SetupExeStep, SilentUninstallPutsTheSilentSwitchAfterTheQuotedUninstaller) {
  ASSERT_TRUE(m.Run(true));
  m.SetPersonCancels(true);  // a silent uninstaller shows no page to cancel
  m.step.MsiDPinstExeType = kStepSetupExeUninstall;
  m.step.UninstallDisplayName = u"Sample Tools";
  m.step.SetupParamSilent = u"/S";
  g_responseFileName.clear();
  EXPECT_TRUE(m.Run(true, 1));
  EXPECT_EQ(m.Commands(), Lines{"\"" + InstallDir() + "\\uninst.exe\" /S"});
  EXPECT_EQ(m.posted, (Lines{"UNINSTALL Vornel Sample Tools 1", "UNINSTALL Vornel Sample Tools 2"}));
  EXPECT_EQ(m.Entries(m.Is64()), Lines{});
  EXPECT_FALSE(win::DirectoryExists(rtl::FromUtf8(InstallDir())));
  EXPECT_EQ(m.config.m_bNeedReboot, 0);
}

// A non-silent uninstall runs the entry's command as stored, without SetupParamSilent. Because
// SetPersonCancels(true) cancels the uninstaller's page, the entry stays.
TEST_P(SetupExeStep, NormalUninstallRunsTheEntrysCommandUnchanged) {
  ASSERT_TRUE(m.Run(true));
  m.SetPersonCancels(true);
  m.step.MsiDPinstExeType = kStepSetupExeUninstall;
  m.step.UninstallDisplayName = u"Sample Tools";
  m.step.SetupParamSilent = u"/S";
  EXPECT_TRUE(m.Run(false));
  EXPECT_EQ(m.Commands(), Lines{"\"" + InstallDir() + "\\uninst.exe\""});
  EXPECT_EQ(m.Entries(m.Is64()), Lines{kKey});  // the person cancelled
}

// Both values go through StepMachine's constructor, so 64-bit and 32-bit registry views and
// folders are each exercised.
INSTANTIATE_TEST_SUITE_P(Windows, SetupExeStep, ::testing::Values(kWin7_32, kWin7_64));

}  // namespace
