// Every edge case of the step kinds' command lines, one configuration per row, each run on a fresh
// machine with the stand-in programs; the rows compare the command lines the programs were started with.
#include "tests/support/engine/StepMachine.h"

using steptest::Lines;
using steptest::StepMachine;

namespace {

const std::string G = "{6E1C7A4B-2D3F-4A5B-9C8D-0123456789AB}";
const std::string kLog = "\"C:\\Users\\User\\AppData\\Local\\Brantall.log\"";

struct EdgeCase {
  int kind;
  int silentType;
  bool runSilent;
  const char* setupParamSilent;
  // The command of the installed program "Edge Product" that the uninstall kinds find; none when empty.
  std::string entryCommand;
  void (*configure)(OneSetupParam& step);
  Lines expected;
};

void None(OneSetupParam&) {}
void MsiPackage(OneSetupParam& s) {
  s.SetupMsiFile = u"pkg.msi";
}
void MsiForced(OneSetupParam& s) {
  s.SetupMsiFile = u"pkg.msi";
  s.msiForceNoRestart = 1;
}
void DPInstNoEntry(OneSetupParam& s) {
  s.DPInstFile = u"DPInst.exe";
  s.NoItemInProgramAndFeature = 1;
}
void DPInstWithEntry(OneSetupParam& s) {
  s.DPInstFile = u"DPInst.exe";
  s.NoItemInProgramAndFeature = 0;
}
void Setup(OneSetupParam& s) {
  s.m_setupExe = u"setup.exe";
  s.SetupParamNoSilent = u"/lang=en";
}
void SetupF2Inside(OneSetupParam& s) {
  Setup(s);
  s.SetupParamSilent = u"/F2 /S";
}
void CmdLine(OneSetupParam& s) {
  s.m_cmdLineExe = u"$(SETUP_EXE_PATH)setup.exe";
  s.m_cmdLineParam_Silent = u"/S";
  s.m_cmdLineParam_NoSilent = u"";
}
void HotFix(OneSetupParam& s) {
  s.HotFixFileName = u"kb.msu";
}
void HotFixMissing(OneSetupParam& s) {
  s.HotFixFileName = u"gone.msu";
}

class StepEdgeCases : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(StepEdgeCases, RunTheExpectedCommandLines) {
  const auto& c = GetParam();
  StepMachine m;
  m.WriteFile("C:\\setup\\pkg.msi", "[Package]\r\nProductCode=" + G + "\r\nProductName=Pkg\r\nProductVersion=1.0\r\n");
  m.DriverMedium("C:\\setup", "2.1.0.7", "", false);
  m.PlaceProgram("setup.exe", "C:\\setup\\setup.exe");
  m.WriteFile("C:\\setup\\setup.ini", "[Setup]\r\nDisplayName=Sample\r\nSilentSwitch=/S\r\n");
  m.WriteFile("C:\\setup\\kb.msu", "[Update]\r\nKB=2999226\r\n");
  // Uninstallers that only say how they were started.
  m.PlaceProgram("setup.exe", "C:\\P\\un.exe");
  m.PlaceProgram("setup.exe", "C:\\Program Files\\App\\un.exe");
  m.PlaceProgram("DPInst.exe", "C:\\P\\DIFX\\X\\dpinst.exe");
  if (!c.entryCommand.empty()) {
    sim::WriteUninstallEntry(false, u"EdgeProduct",
                             {{u"DisplayName", win::REG_SZ, u"Edge Product"},
                              {u"UninstallString", win::REG_SZ, rtl::FromUtf8(c.entryCommand)}});
  }
  m.step.MsiDPinstExeType = c.kind;
  m.step.SilentType = c.silentType;
  m.step.SetupParamSilent = rtl::FromUtf8(c.setupParamSilent);
  m.step.UninstallDisplayName = u"Edge Product";
  m.step.RemoveOldVersionDisplayName = u"Edge Product";
  c.configure(m.step);
  m.Run(c.runSilent);
  EXPECT_EQ(m.Commands(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StepEdgeCases,
    ::testing::Values(
        // MSI uninstall (7): " /quiet" or the silent parameters, "/I" -> "/x"; the normal form unchanged.
        EdgeCase{7, 13, true, "", "MsiExec.exe /I" + G, None, {"MsiExec.exe /x" + G + " /quiet"}},
        EdgeCase{7, 13, true, "/qn", "MsiExec.exe /I" + G, None, {"MsiExec.exe /qn /x" + G}},
        EdgeCase{7, 13, false, "", "MsiExec.exe /I" + G, None, {"MsiExec.exe /I" + G}},
        EdgeCase{7, 12, true, "", "MsiExec.exe /I" + G, None, {"MsiExec.exe /x" + G + " /quiet"}},
        EdgeCase{7,
                 11,
                 false,
                 "/qn",
                 "\"C:\\Windows\\System32\\MsiExec.exe\" /I" + G,
                 None,
                 {"\"C:\\Windows\\System32\\MsiExec.exe\" /qn /x" + G}},
        EdgeCase{7,
                 11,
                 false,
                 "",
                 "C:\\Windows\\System32\\msiexec.exe /Ipsum /i" + G,
                 None,
                 {"C:\\Windows\\System32\\msiexec.exe /Ipsum /x" + G + " /quiet"}},
        // DPInst uninstall (8): " /sw " (two blanks before the next option) or the silent parameters.
        EdgeCase{8,
                 11,
                 false,
                 "",
                 "C:\\P\\DIFX\\X\\dpinst.exe /u C:\\W\\a.inf",
                 None,
                 {"C:\\P\\DIFX\\X\\dpinst.exe /sw  /u C:\\W\\a.inf"}},
        EdgeCase{8,
                 13,
                 true,
                 "/q",
                 "\"C:\\P\\DIFX\\X\\dpinst.exe\" /u C:\\W\\a.inf",
                 None,
                 {"\"C:\\P\\DIFX\\X\\dpinst.exe\" /q /u C:\\W\\a.inf"}},
        // Setup-program (9) and hotfix (910) uninstall: after the first ".EXE", after its closing quote.
        EdgeCase{9, 11, false, "/s", "\"C:\\P\\un.exe\" /x", None, {"\"C:\\P\\un.exe\" /s /x"}},
        EdgeCase{9, 11, false, "", "\"C:\\P\\un.exe\" /x", None, {"\"C:\\P\\un.exe\" /x"}},
        EdgeCase{
            9, 13, true, "/S", "C:\\Program Files\\App\\un.exe /x", None, {"C:\\Program Files\\App\\un.exe /S /x"}},
        EdgeCase{910,
                 11,
                 false,
                 "/quiet",
                 "C:\\Windows\\System32\\wusa.exe /uninstall /kb:1",
                 None,
                 {"C:\\Windows\\System32\\wusa.exe /quiet /uninstall /kb:1"}},
        // Automatic DPInst (92) and command-line (310) uninstall: unchanged in a silent run.
        EdgeCase{92,
                 11,
                 true,
                 "/q",
                 "C:\\P\\DIFX\\X\\dpinst.exe /u C:\\W\\a.inf",
                 None,
                 {"C:\\P\\DIFX\\X\\dpinst.exe /u C:\\W\\a.inf"}},
        EdgeCase{310, 11, true, "/q", "\"C:\\P\\un.exe\" /x", None, {"\"C:\\P\\un.exe\" /x"}},
        // Empty and garbage uninstall commands start nothing.
        EdgeCase{9, 11, true, "/s", "@@ garbage", None, {}},
        // Old versions (931), whatever the silent flags.
        EdgeCase{931, 12, false, "", "MsiExec.exe /I" + G, None, {"MsiExec.exe /x" + G + " /quiet"}},
        EdgeCase{931, 12, false, "", "C:\\P\\DIFX\\X\\dpinst.exe /u C:\\W\\gone.inf", None, {}},
        EdgeCase{931,
                 12,
                 false,
                 "",
                 "C:\\P\\DIFX\\X\\dpinst.exe /u C:\\setup\\tuner.inf",
                 None,
                 {"C:\\P\\DIFX\\X\\dpinst.exe /sw  /u C:\\setup\\tuner.inf"}},
        // An INF path without its drive cannot be found: the entry goes instead.
        EdgeCase{931, 12, false, "", "C:\\P\\DIFX\\X\\dpinst.exe /u tuner.inf", None, {}},
        EdgeCase{931, 12, false, "", "\"C:\\P\\un.exe\" /x", None, {"\"C:\\P\\un.exe\" /x"}},
        // MSI install (1).
        EdgeCase{1, 13, true, "", "", MsiPackage, {"\"msiExec.exe\" /i \"C:\\setup\\pkg.msi\" /quiet /norestart "}},
        EdgeCase{1, 13, false, "", "", MsiForced, {"\"msiExec.exe\" /i \"C:\\setup\\pkg.msi\" /norestart "}},
        EdgeCase{1, 11, false, "", "", MsiForced, {"\"msiExec.exe\" /i \"C:\\setup\\pkg.msi\" /quiet /norestart "}},
        EdgeCase{1, 12, false, "", "", MsiPackage, {"\"msiExec.exe\" /i \"C:\\setup\\pkg.msi\" "}},
        // DPInst install (2, 91).
        EdgeCase{2, 12, true, "", "", DPInstNoEntry, {"\"C:\\setup\\DPInst.exe\" /sa /sw /f /lm /d /se /el"}},
        EdgeCase{2, 13, false, "", "", DPInstWithEntry, {"\"C:\\setup\\DPInst.exe\" /f /lm /d /se /el"}},
        EdgeCase{91, 13, false, "", "", DPInstNoEntry, {"\"C:\\setup\\DPInst.exe\" /sa /f /lm /d /se /el"}},
        EdgeCase{91, 11, false, "", "", DPInstWithEntry, {"\"C:\\setup\\DPInst.exe\" /sw /f /lm /d /se /el"}},
        // Setup program (3): the log path right after the silent text that holds "/F2".
        EdgeCase{3, 13, true, "/s /f2", "", Setup, {"\"C:\\setup\\setup.exe\" /s /f2" + kLog}},
        EdgeCase{3, 13, false, "/s /f2", "", Setup, {"\"C:\\setup\\setup.exe\" /lang=en"}},
        EdgeCase{3, 11, false, "", "", SetupF2Inside, {"\"C:\\setup\\setup.exe\" /F2 /S" + kLog}},
        // Command line (300): path macros; an empty parameter text leaves the blank after the program.
        EdgeCase{300, 13, true, "", "", CmdLine, {"\"C:\\setup\\setup.exe\" /S"}},
        EdgeCase{300, 13, false, "", "", CmdLine, {"\"C:\\setup\\setup.exe\" "}},
        // Hotfix (31): the defaults; a missing package still runs the installer.
        EdgeCase{31, 13, true, "", "", HotFix, {"\"wusa.exe\" \"C:\\setup\\kb.msu\" /quiet /norestart"}},
        EdgeCase{31, 13, false, "", "", HotFix, {"\"wusa.exe\" \"C:\\setup\\kb.msu\" "}},
        EdgeCase{31, 13, true, "", "", HotFixMissing, {"\"wusa.exe\" \"C:\\setup\\gone.msu\" /quiet /norestart"}}));

}  // namespace
