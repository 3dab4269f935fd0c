/*
 * Runs wusa through the installer's own execute helpers on a StandInMachine, and checks its exit
 * codes and the Uninstall entry it writes for KB2999226.
 */
#include <gtest/gtest.h>

#include "tests/support/StandInMachine.h"
#include "tools/Execute_2.h"

using simtest::Entry;
using simtest::StandInMachine;

namespace {

// Package text with CRLF line ends; a Restart of 1 makes the install end with 3010 instead of 0.
std::string Update(int restart) {
  return "[Update]\r\nKB=2999226\r\nName=Update for Windows (KB2999226)\r\nRestart=" + std::to_string(restart) + "\r\n";
}

// The installer's hotfix step: "wusa.exe", the quoted package and the hotfix parameters.
int RunHotfix(const std::string& params) {
  return executeProgramAndWait(u"wusa.exe", u"\"C:\\setup\\kb.msu\" " + rtl::FromUtf8(params));
}

TEST(Wusa, ExitCodes) {
  struct Case {
    const char* name;
    std::string package;
    std::string params;
    bool installedBefore;
    bool cancel;
    int code;
  } cases[] = {
      {"installs", Update(0), "/quiet /norestart", false, false, 0},
      {"needs a restart", Update(1), "/quiet /norestart", false, false, 3010},
      {"installed already", Update(0), "/quiet /norestart", true, false, 0x240006},
      {"no package", "", "/quiet /norestart", false, false, 1},
      {"bad package", "[Update]\r\nKB=none\r\n", "/quiet /norestart", false, false, 1},
      {"person cancels", Update(0), "", false, true, 1602},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh machine. When installedBefore is set, the package is installed once
    // before the measured run.
    StandInMachine m;
    if (!c.package.empty()) m.WriteFile("C:\\setup\\kb.msu", c.package);
    if (c.installedBefore) {
      ASSERT_EQ(RunHotfix("/quiet /norestart"), 0);
    }
    m.SetPersonCancels(c.cancel);
    EXPECT_EQ(RunHotfix(c.params), c.code);
    bool installed = Entry(true, "KB2999226", u"DisplayName") == "Update for Windows (KB2999226)";
    // The entry exists after a run that ends with 0 or 3010. It also stays from the earlier
    // install when the second run reports 0x240006.
    EXPECT_EQ(installed, c.code == 0 || c.code == 3010 || c.installedBefore);
  }
}

TEST(Wusa, TheEntryRemovesTheUpdate) {
  StandInMachine m;
  m.WriteFile("C:\\setup\\kb.msu", Update(0));
  ASSERT_EQ(RunHotfix("/quiet /norestart"), 0);
  std::string command = Entry(true, "KB2999226", u"UninstallString");
  EXPECT_EQ(command, "C:\\Windows\\System32\\wusa.exe /uninstall /kb:2999226");
  // A silent hotfix uninstall step puts its silent parameters after ".exe".
  std::string silent = "C:\\Windows\\System32\\wusa.exe /quiet /norestart /uninstall /kb:2999226";
  EXPECT_EQ(executeAndWait(rtl::FromUtf8(silent).c_str()), 0);
  // Entry reports <missing> once the update is gone, and a second uninstall then ends with 1.
  EXPECT_EQ(Entry(true, "KB2999226", u"DisplayName"), "<missing>");
  EXPECT_EQ(executeAndWait(rtl::FromUtf8(silent).c_str()), 1);
}

}  // namespace
