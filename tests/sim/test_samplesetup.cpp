#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/win/Files.h"
#include "platform/win/Registry.h"
#include "tests/support/FileHelpers.h"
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

namespace {

namespace fs = std::filesystem;

// What stops a stand-in from changing the registry's machine part.
enum class Stop { ReadOnlyHive, NoAdministrator, FileSizeLimit };

struct StopCase {
  const char* name;
  Stop stop;
};

const StopCase kStops[] = {{"a read-only hive", Stop::ReadOnlyHive},
                           {"a token without administrator rights", Stop::NoAdministrator},
                           {"the file-size limit", Stop::FileSizeLimit}};

// Makes the machine refuse changes of HKEY_LOCAL_MACHINE as the case says, while the object lives.
// The file-size limit lets every other file be written (the hive is made larger than the largest
// of them first) and the hive grow by less than an entry.
class Stopped {
 public:
  Stopped(const StandInMachine& m, Stop stop) : m_m(m), m_stop(stop) {
    const fs::path hive = m.Root() / "registry" / "HKLM.txt";
    if (stop == Stop::ReadOnlyHive) fs::permissions(hive, fs::perms::all, fs::perm_options::remove);
    if (stop == Stop::NoAdministrator) m.Machine()->SetSetting("Token", "Admin", "0");
    if (stop == Stop::FileSizeLimit) {
      const std::string padding(fs::file_size(m.Host("C:\\winsim\\setup.exe")) + (64 << 10), 'p');
      EXPECT_EQ(win::RegCreateKeyWithValues(win::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Padding", win::KEY_ALL_ACCESS,
                                            {{u"Padding", win::REG_BINARY, padding}}),
                win::ERROR_SUCCESS);
      m_limit.emplace(fs::file_size(hive) + 100);
    }
  }
  ~Stopped() {
    m_limit.reset();
    if (m_stop == Stop::ReadOnlyHive) {
      fs::permissions(m_m.Root() / "registry" / "HKLM.txt", fs::perms::owner_read | fs::perms::owner_write,
                      fs::perm_options::add);
    }
    if (m_stop == Stop::NoAdministrator) m_m.Machine()->SetSetting("Token", "Admin", "1");
  }

 private:
  const StandInMachine& m_m;
  Stop m_stop;
  std::optional<testsupport::FileSizeLimit> m_limit;
};

// A setup program that cannot write its entry takes away what it wrote, and fails.
TEST(SampleSetup, ASetupThatCannotWriteItsEntryUndoesItsFiles) {
  for (const auto& c : kStops) {
    SCOPED_TRACE(c.name);
    StandInMachine m;
    Medium(m, SetupIni("quoted"));
    int code = 0;
    {
      Stopped stopped(m, c.stop);
      code = executeProgramAndWait(u"C:\\setup\\setup.exe", u"/S");
    }
    EXPECT_EQ(code, 1603) << m.Journal();
    EXPECT_EQ(Entry(false, kKey, u"DisplayName"), "<missing>");
    EXPECT_FALSE(fs::exists(m.Host(kDir))) << m.Journal();
    EXPECT_NE(m.Journal().find("cannot write the Uninstall entry: "), std::string::npos) << m.Journal();
  }
}

// An uninstaller that could not delete its entry removes nothing: the entry and everything it
// lists stay, and the entry's command removes them once the registry can be changed. (A hive that
// becomes smaller fits the file-size limit that it fitted before.)
TEST(SampleSetup, AnUninstallerThatCannotDeleteItsEntryRemovesNothing) {
  for (const auto& c : {kStops[0], kStops[1]}) {
    SCOPED_TRACE(c.name);
    StandInMachine m;
    Medium(m, SetupIni("quoted"));
    ASSERT_EQ(executeProgramAndWait(u"C:\\setup\\setup.exe", u"/S"), 0);
    const std::string command = Entry(false, kKey, u"UninstallString") + " /S";
    int code = 0;
    {
      Stopped stopped(m, c.stop);
      code = executeAndWait(rtl::FromUtf8(command).c_str());
    }
    EXPECT_EQ(code, 1603) << m.Journal();
    EXPECT_EQ(Entry(false, kKey, u"DisplayName"), "Sample Tools");
    for (const char* file : {"readme.txt", "uninst.exe", "uninst.ini"}) {
      EXPECT_TRUE(fs::exists(m.Host(kDir + "\\" + file))) << file;
    }
    EXPECT_EQ(executeAndWait(rtl::FromUtf8(command).c_str()), 0) << m.Journal();
    EXPECT_EQ(Entry(false, kKey, u"DisplayName"), "<missing>");
    EXPECT_FALSE(fs::exists(m.Host(kDir)));
  }
}

// A folder that the uninstaller will not remove (no longer below Program Files) keeps its entry.
TEST(SampleSetup, AnUninstallerThatRefusesItsFolderKeepsItsEntry) {
  StandInMachine m;
  Medium(m, SetupIni("quoted"));
  ASSERT_EQ(executeProgramAndWait(u"C:\\setup\\setup.exe", u"/S"), 0);
  m.Machine()->SetSetting("Folders", "ProgramFiles", "C:\\Other");
  EXPECT_EQ(executeAndWait(rtl::FromUtf8(Entry(false, kKey, u"UninstallString") + " /S").c_str()), 1603);
  EXPECT_EQ(Entry(false, kKey, u"DisplayName"), "Sample Tools");
  EXPECT_TRUE(fs::exists(m.Host(kDir + "\\readme.txt")));
}

// Files that cannot be removed keep the entry that lists them, and the run fails.
TEST(SampleSetup, AnUninstallerWhoseFilesStayKeepsItsEntry) {
  StandInMachine m;
  Medium(m, SetupIni("quoted"));
  ASSERT_EQ(executeProgramAndWait(u"C:\\setup\\setup.exe", u"/S"), 0);
  const std::string command = Entry(false, kKey, u"UninstallString") + " /S";
  {
    testsupport::UnwritableFolder unwritable(m.Host(kDir));
    if (!unwritable.Made()) GTEST_SKIP() << "no folder can be made unwritable here";
    EXPECT_EQ(executeAndWait(rtl::FromUtf8(command).c_str()), 1603);
  }
  EXPECT_EQ(Entry(false, kKey, u"DisplayName"), "Sample Tools");
  EXPECT_TRUE(fs::exists(m.Host(kDir + "\\readme.txt")));
  EXPECT_NE(m.Journal().find("cannot remove all of " + kDir + ": "), std::string::npos) << m.Journal();
  EXPECT_EQ(executeAndWait(rtl::FromUtf8(command).c_str()), 0);
  EXPECT_EQ(Entry(false, kKey, u"DisplayName"), "<missing>");
}

// An uninstaller cut short after its INI went finishes the removal by the entry that names it.
TEST(SampleSetup, AnUninstallerWithoutItsIniFinishesByItsEntry) {
  for (const char* bits : {"32", "64"}) {
    SCOPED_TRACE(bits);
    StandInMachine m;
    Medium(m, SetupIni("unquoted", std::string("Bits=") + bits + "\r\nUninstallExitCode=3010\r\n"));
    ASSERT_EQ(executeProgramAndWait(u"C:\\setup\\setup.exe", u"/S"), 0);
    const bool view64 = std::string(bits) == "64";
    const std::string command = Entry(view64, kKey, u"UninstallString");
    const std::string dir = command.substr(0, command.rfind('\\'));
    fs::remove(m.Host(dir + "\\readme.txt"));
    fs::remove(m.Host(dir + "\\uninst.ini"));
    EXPECT_EQ(executeAndWait(rtl::FromUtf8(command).c_str()), 0) << m.Journal();
    EXPECT_EQ(Entry(view64, kKey, u"DisplayName"), "<missing>");
    EXPECT_FALSE(fs::exists(m.Host(dir)));
    // Without an entry that names it, it does nothing.
    m.PlaceProgram("setup.exe", "C:\\other\\uninst.exe");
    EXPECT_EQ(executeAndWait(u"C:\\other\\uninst.exe"), 1);
  }
}

}  // namespace
