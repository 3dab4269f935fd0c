#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tests/support/FileHelpers.h"
#include "tests/support/StandInMachine.h"
#include "tools/Execute_2.h"

using simtest::Entry;
using simtest::StandInMachine;

namespace {

const std::string kCode = "{6E1C7A4B-2D3F-4A5B-9C8D-0123456789AB}";

std::string Package(const std::string& platform, int restart, const std::string& extra = "") {
  return "[Package]\r\nProductCode=" + kCode +
         "\r\nProductName=Sample Product\r\nProductVersion=1.2.3.4\r\n"
         "Manufacturer=Maker\r\nPlatform=" +
         platform + "\r\nRestart=" + std::to_string(restart) + "\r\n" + extra;
}

// The installer's MSI command line: "msiExec.exe", then /i, the quoted package and its switches.
int InstallMsi(const std::string& switches) {
  return executeProgramAndWait(u"msiExec.exe", u"/i \"C:\\setup\\pkg.msi\" " + rtl::FromUtf8(switches));
}

TEST(Msiexec, InstallWritesTheEntryInThePackagesView) {
  for (bool x64 : {false, true}) {
    SCOPED_TRACE(x64 ? "x64" : "x86");
    StandInMachine m;
    m.WriteFile("C:\\setup\\pkg.msi", Package(x64 ? "x64" : "x86", 0));
    EXPECT_EQ(InstallMsi("/quiet /norestart "), 0);
    EXPECT_EQ(Entry(x64, kCode, u"DisplayName"), "Sample Product");
    EXPECT_EQ(Entry(x64, kCode, u"DisplayVersion"), "1.2.3.4");
    EXPECT_EQ(Entry(x64, kCode, u"UninstallString"), "MsiExec.exe /I" + kCode);
    EXPECT_EQ(Entry(!x64, kCode, u"DisplayName"), "<missing>");
    EXPECT_NE(m.Journal().find("installed Sample Product 1.2.3.4 " + kCode), std::string::npos) << m.Journal();
    EXPECT_NE(m.Journal().find("exit code 0"), std::string::npos);
  }
}

TEST(Msiexec, ExitCodes) {
  struct Case {
    const char* name;
    std::string package;  // "" for no package file
    std::string switches;
    bool cancel;
    bool holdLock;
    int code;
    bool installed;
  } cases[] = {
      {"plain", Package("x86", 0), "", false, false, 0, true},
      {"qn", Package("x86", 0), "/qn", false, false, 0, true},
      {"restart with /norestart", Package("x86", 1), "/quiet /norestart ", false, false, 3010, true},
      {"restart without it", Package("x86", 1), "/quiet ", false, false, 1641, true},
      {"forced code", Package("x86", 0, "ExitCode=1603\r\n"), "/quiet ", false, false, 1603, false},
      {"no package", "", "/quiet /norestart ", false, false, 1619, false},
      {"not a package", "just text", "/quiet /norestart ", false, false, 1619, false},
      {"another install runs", Package("x86", 0), "/quiet /norestart ", false, true, 1618, false},
      {"person cancels", Package("x86", 0), "/norestart ", true, false, 1602, false},
      {"quiet ignores the person", Package("x86", 0), "/quiet /norestart ", true, false, 0, true},
      {"unknown switch", Package("x86", 0), "/bogus ", false, false, 1639, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StandInMachine m;
    if (!c.package.empty()) m.WriteFile("C:\\setup\\pkg.msi", c.package);
    m.SetPersonCancels(c.cancel);
    std::optional<sim::InstallLock> lock;
    if (c.holdLock) lock.emplace();
    EXPECT_EQ(InstallMsi(c.switches), c.code);
    EXPECT_EQ(Entry(false, kCode, u"DisplayName") != "<missing>", c.installed);
    bool restartAsked = !m.Journal("restart").empty();
    EXPECT_EQ(restartAsked, c.code == 1641);
  }
}

// The uninstall commands the installer runs: the entry's own, and the forms it makes silent.
// The entry's own command /I{CODE} opens the maintenance page, where the machine's person removes
// the product or, with [Person] Cancel=1, cancels; quiet, it changes nothing.
TEST(Msiexec, RemovalAndMaintenanceCommands) {
  struct Case {
    std::string command;
    int code;
    bool removed;
    bool cancel = false;
    std::string journal = "";  // a line the run journals
  } cases[] = {
      {"MsiExec.exe /X" + kCode + " /quiet", 0, true},
      {"MsiExec.exe /qn /x" + kCode, 0, true},
      {"MsiExec.exe /x " + kCode + " /quiet", 0, true},
      {"msiexec /x \"C:\\setup\\pkg.msi\" /qn", 0, true},
      {"MsiExec.exe /I" + kCode, 0, true, false, "maintenance page of " + kCode + ": the person chose Remove"},
      {"MsiExec.exe /I" + kCode, 1602, false, true, "maintenance page of " + kCode + ": the person chose Cancel"},
      {"MsiExec.exe /I" + kCode + " /quiet", 0, false, false, "maintenance of " + kCode + ": nothing changed"},
      {"MsiExec.exe /x{00000000-0000-0000-0000-000000000000} /quiet", 1605, false},
      {"MsiExec.exe /I{00000000-0000-0000-0000-000000000000}", 1605, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + (c.cancel ? " (Cancel=1)" : ""));
    StandInMachine m;
    m.WriteFile("C:\\setup\\pkg.msi", Package("x64", 0));
    ASSERT_EQ(InstallMsi("/quiet /norestart "), 0);
    m.SetPersonCancels(c.cancel);
    EXPECT_EQ(executeAndWait(rtl::FromUtf8(c.command).c_str()), c.code);
    EXPECT_EQ(Entry(true, kCode, u"DisplayName") == "<missing>", c.removed);
    EXPECT_NE(m.Journal().find(c.journal), std::string::npos) << m.Journal();
  }
  // A product that needs a restart needs one when it goes too.
  StandInMachine m;
  m.WriteFile("C:\\setup\\pkg.msi", Package("x86", 1));
  ASSERT_EQ(InstallMsi("/quiet /norestart "), 3010);
  EXPECT_EQ(executeAndWait(rtl::FromUtf8("MsiExec.exe /x" + kCode + " /quiet /norestart").c_str()), 3010);
}

TEST(Msiexec, WithoutAdministratorRightsNothingIsInstalled) {
  StandInMachine m(win::MachineSpec{6100064, false, 1252});
  m.WriteFile("C:\\setup\\pkg.msi", Package("x86", 0));
  EXPECT_EQ(InstallMsi("/quiet /norestart "), 1603);
  EXPECT_EQ(Entry(false, kCode, u"DisplayName"), "<missing>");
}

// On a machine whose folder cannot be written msiexec cannot take the installations' lock: it
// fails (1603), not "another installation is in progress" (1618), and journals why (the folder's
// refusal, not that the lock file is missing).
TEST(Msiexec, OnAMachineThatCannotBeWrittenFailsAndSaysWhy) {
  StandInMachine m;
  m.WriteFile("C:\\setup\\pkg.msi", Package("x86", 0));
  std::filesystem::remove(m.Root() / ".install.lock");
  testsupport::UnwritableFolder readOnly(m.Root());
  if (!readOnly.Made()) GTEST_SKIP() << "cannot make a folder that this user cannot write";
  EXPECT_EQ(InstallMsi("/quiet /norestart "), 1603);
  // Permissions stop a user, the folder's immutable attribute root.
  const std::string why = std::strerror(geteuid() == 0 ? EPERM : EACCES);
  EXPECT_NE(m.Journal().find("the machine cannot be written: cannot make its installation lock: " + why + "\n"),
            std::string::npos)
      << m.Journal();
  EXPECT_EQ(Entry(false, kCode, u"DisplayName"), "<missing>");
}

}  // namespace

namespace {

// Command lines msiexec refuses, run through its logic in this process.
TEST(Msiexec, BadCommandLines) {
  StandInMachine m;
  for (const char* line : {"msiexec.exe", "msiexec.exe /i", "msiexec.exe /x", "msiexec.exe /quiet",
                           "msiexec.exe /i a.msi /x{6E1C7A4B-2D3F-4A5B-9C8D-0123456789AB}", "msiexec.exe pkg.msi"}) {
    SCOPED_TRACE(line);
    auto inv = sim::Invocation::FromCommandLine(rtl::FromUtf8(line));
    ASSERT_TRUE(inv);
    EXPECT_EQ(sim::RunMsiexec(*inv), sim::kMsiInvalidCommandLine);
  }
}

}  // namespace
