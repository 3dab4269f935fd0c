#include <gtest/gtest.h>

#include "platform/win/Files.h"
#include "tests/support/StandInMachine.h"
#include "tools/Execute_2.h"

using simtest::Entry;
using simtest::StandInMachine;

namespace {

const std::string kKey = "{2B9F3C1D-7E6A-4F20-8D1B-3C4E5F60718A}";
const std::string kDir = "C:\\Program Files (x86)\\Sample Tools";

std::string SetupIni(const std::string& form, const std::string& extra = "") {
  return "[Setup]\r\nDisplayName=Sample Tools\r\nDisplayVersion=3.0.1.0\r\nKeyName=" + kKey +
         "\r\nInstallDir=Sample Tools\r\nSilentSwitch=/S\r\nUninstallForm=" + form + "\r\n" + extra;
}

void Medium(const StandInMachine& m, const std::string& ini) {
  m.PlaceProgram("setup.exe", "C:\\setup\\setup.exe");
  m.WriteFile("C:\\setup\\setup.ini", ini);
}

TEST(SampleSetup, SilentInstallWithItsLogAndItsExitCode) {
  StandInMachine m;
  Medium(m, SetupIni("quoted", "ExitCode=1641\r\n"));
  // The installer's silent setup step with /f2: the log path follows without a blank.
  int code = executeProgramAndWait(u"C:\\setup\\setup.exe", u"/S /f2\"C:\\Users\\User\\AppData\\Local\\Brantall.log\"");
  EXPECT_EQ(code, 1641);
  EXPECT_EQ(Entry(false, kKey, u"DisplayName"), "Sample Tools");
  EXPECT_EQ(Entry(false, kKey, u"DisplayVersion"), "3.0.1.0");
  EXPECT_EQ(Entry(false, kKey, u"UninstallString"), "\"" + kDir + "\\uninst.exe\"");
  EXPECT_TRUE(win::FileExists(rtl::FromUtf8(kDir + "\\readme.txt")));
  std::string log;
  ASSERT_TRUE(win::ReadWholeFile(u"C:\\Users\\User\\AppData\\Local\\Brantall.log", log));
  EXPECT_NE(log.find("installed Sample Tools"), std::string::npos) << log;
  EXPECT_NE(log.find("exit code 1641"), std::string::npos) << log;
}

// Both real-world shapes of the entry's command run the uninstaller; a silent step puts its
// silent switch after ".exe" (here in the unquoted form).
TEST(SampleSetup, TheEntryRemovesWhatWasInstalled) {
  struct Case {
    const char* form;
    const char* extra;
    std::string command;  // "" : the entry's own
    int code;
  } cases[] = {
      {"quoted", "", "", 0},
      {"quoted", "UninstallArgs=/x\r\n", "", 0},
      {"unquoted", "", "", 0},
      {"unquoted", "UninstallExitCode=3010\r\n", kDir + "\\uninst.exe /S", 3010},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " " + c.extra);
    StandInMachine m;
    Medium(m, SetupIni(c.form, c.extra));
    ASSERT_EQ(executeProgramAndWait(u"C:\\setup\\setup.exe", u"/S"), 0);
    std::string command = c.command.empty() ? Entry(false, kKey, u"UninstallString") : c.command;
    EXPECT_EQ(executeAndWait(rtl::FromUtf8(command).c_str()), c.code) << command;
    EXPECT_EQ(Entry(false, kKey, u"DisplayName"), "<missing>");
    EXPECT_FALSE(win::DirectoryExists(rtl::FromUtf8(kDir)));
  }
}

TEST(SampleSetup, APersonClicksThroughOrCancels) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancels" : "clicks through");
    StandInMachine m;
    Medium(m, SetupIni("quoted", "Bits=64\r\n"));
    m.SetPersonCancels(cancel);
    EXPECT_EQ(executeProgramAndWait(u"C:\\setup\\setup.exe", u""), cancel ? 1602 : 0);
    EXPECT_EQ(Entry(true, kKey, u"DisplayName") == "Sample Tools", !cancel);
    EXPECT_EQ(win::DirectoryExists(u"C:\\Program Files\\Sample Tools"), !cancel);
    if (cancel) continue;
    // The uninstaller without its switch asks the person too.
    m.SetPersonCancels(true);
    std::string command = Entry(true, kKey, u"UninstallString");
    EXPECT_EQ(executeAndWait(rtl::FromUtf8(command).c_str()), 1602);
    EXPECT_EQ(Entry(true, kKey, u"DisplayName"), "Sample Tools");
  }
}

TEST(SampleSetup, WithoutItsIniItDoesNothing) {
  StandInMachine m;
  m.PlaceProgram("setup.exe", "C:\\setup\\setup.exe");
  EXPECT_EQ(executeProgramAndWait(u"C:\\setup\\setup.exe", u"/S"), 1);
  m.WriteFile("C:\\setup\\setup.ini", "[Other]\r\nx=1\r\n");
  EXPECT_EQ(executeProgramAndWait(u"C:\\setup\\setup.exe", u"/S"), 1);
}

}  // namespace

namespace {

// An uninstaller removes only a folder below Program Files, whatever its INI says.
TEST(SampleSetup, TheUninstallerRemovesNothingOutsideProgramFiles) {
  for (const char* dir : {"C:\\Windows", "Z:\\", "C:\\Program Files (x86)", "C:\\Program Files (x86)\\..\\Windows"}) {
    SCOPED_TRACE(dir);
    StandInMachine m;
    m.PlaceProgram("setup.exe", "C:\\tools\\uninst.exe");
    m.WriteFile("C:\\tools\\uninst.ini",
                std::string("[Uninstall]\r\nKeyName=X\r\nSilentSwitch=/S\r\nInstallDir=") + dir + "\r\n");
    EXPECT_EQ(executeAndWait(u"C:\\tools\\uninst.exe /S"), 1603);
    EXPECT_TRUE(win::DirectoryExists(u"C:\\Windows\\System32"));
    EXPECT_TRUE(win::DirectoryExists(u"C:\\Program Files (x86)"));
  }
}

}  // namespace
