// The main window's command line: every row of the token table, the configured command line
// used only without arguments, and the visibility that follows.
#include <gtest/gtest.h>

#include <memory>

#include "app/VornelMainForm.h"
#include "model/Setupinidata.h"
#include "platform/rtl/CmdLine.h"
#include "storage/rsStorage.h"
#include "tests/support/TempMachine.h"

namespace {

struct CommandLineCase {
  const char16_t* arguments;         // after the program's path
  const char16_t* cmdLineParameter;  // the configured command line
  int mainFormVisibleSetting;        // MainFormVisible as the file had it
  int install;
  int uninstall;
  bool silent;
  bool visible;
  const char16_t* responseFile;
  int mainFormVisibleAfter;
};

class ParseCommandLine : public ::testing::TestWithParam<CommandLineCase> {
 protected:
  ParseCommandLine() {
    g_responseFileName.clear();
    // The window as built, before its creation handler: parseCommandLine needs only the live
    // configuration.
    form = std::make_unique<TsetupMain_Form>(nullptr);
    form->m_setupIniData = std::make_unique<SetupIniData>(&storage);
  }
  ~ParseCommandLine() override {
    rtl::SetCommandLine(u"");
    g_responseFileName.clear();
  }

  testsupport::TempMachine machine;
  TrsStorage storage;
  std::unique_ptr<TsetupMain_Form> form;
};

TEST_P(ParseCommandLine, SetsTheSwitchesAndTheVisibility) {
  const CommandLineCase& c = GetParam();
  rtl::SetCommandLine(String(u"\"D:\\Vornel.exe\" ") + c.arguments);
  form->m_setupIniData->CmdLineParameter = c.cmdLineParameter;
  form->m_setupIniData->MainFormVisible = c.mainFormVisibleSetting;

  form->parseCommandLine();

  EXPECT_EQ(form->m_bCmdInstall, c.install);
  EXPECT_EQ(form->m_bCmdUninstall, c.uninstall);
  EXPECT_EQ(form->m_bSilent, c.silent);
  EXPECT_EQ(form->isMainFormVisible(), c.visible);
  EXPECT_EQ(g_responseFileName, c.responseFile);
  EXPECT_EQ(form->m_setupIniData->MainFormVisible, c.mainFormVisibleAfter);
  EXPECT_FALSE(form->m_bTimerStarted);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, ParseCommandLine,
    ::testing::Values(
        // Nothing: a shown window, no switch.
        CommandLineCase{u"", u"", 1, 0, 0, false, true, u"", 1},
        // The rows of the table, each alone.
        CommandLineCase{u"1", u"", 1, 1, 0, false, true, u"", 1},
        CommandLineCase{u"0", u"", 1, 0, 1, false, true, u"", 1},
        CommandLineCase{u"/x", u"", 1, 0, 1, false, true, u"", 1},
        CommandLineCase{u"/s", u"", 1, 1, 0, true, false, u"", 1},
        CommandLineCase{u"-S", u"", 1, 1, 0, true, false, u"", 1},
        CommandLineCase{u"/S0", u"", 1, 0, 1, true, false, u"", 1},
        CommandLineCase{u"/su", u"", 1, 0, 1, true, false, u"", 1},
        CommandLineCase{u"/S1", u"", 1, 1, 0, true, false, u"", 1},
        CommandLineCase{u"/driver", u"", 1, 0, 0, false, true, u"", 1},
        CommandLineCase{u"/ENCODER /PLUGIN /AP", u"", 1, 0, 0, false, true, u"", 1},
        // /S sets the install flag only as the one token; a category switch sets no run flag.
        CommandLineCase{u"/S /DRIVER", u"", 1, 0, 0, true, false, u"", 1},
        CommandLineCase{u"/S 0", u"", 1, 0, 1, true, false, u"", 1},
        // Flags accumulate: install and uninstall together (the timer then uninstalls).
        CommandLineCase{u"1 0", u"", 0, 1, 1, false, false, u"", 0},
        // The response file: the token from its fourth character, upper-cased as the token is.
        CommandLineCase{u"-F2c:\\temp\\result.txt", u"", 1, 0, 0, false, true, u"C:\\TEMP\\RESULT.TXT", 1},
        CommandLineCase{u"/S \"-f2D:\\My Result.txt\"", u"", 1, 0, 0, true, false, u"D:\\MY RESULT.TXT", 1},
        CommandLineCase{u"x-F2abc", u"", 1, 0, 0, false, true, u"2ABC", 1},
        // Any other token ends the parsing and clears the switches, also a silent one before it.
        CommandLineCase{u"bogus /S", u"", 1, 0, 0, false, true, u"", 1},
        CommandLineCase{u"/S1 bogus 0", u"", 1, 0, 0, false, true, u"", 1},
        CommandLineCase{u"/S bogus", u"", 0, 0, 0, false, true, u"", 1},
        // Without arguments the configured command line is split at blanks.
        CommandLineCase{u"", u"/S1", 1, 1, 0, true, false, u"", 1},
        CommandLineCase{u"", u"  /s0    /DRIVER ", 1, 0, 1, true, false, u"", 1},
        CommandLineCase{u"", u"/S\t", 1, 1, 0, true, false, u"", 1},
        // A part of blanks alone (a tab) is an empty token: any other token.
        CommandLineCase{u"", u"/S \t", 0, 0, 0, false, true, u"", 1},
        // Arguments make the configured command line irrelevant.
        CommandLineCase{u"1", u"/S1", 1, 1, 0, false, true, u"", 1},
        // MainFormVisible 0 hides the window without any switch.
        CommandLineCase{u"", u"", 0, 0, 0, false, false, u"", 0}));

}  // namespace
