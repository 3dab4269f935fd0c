// The sample setup program and its uninstaller: one program that reads the INI beside it named
// like itself (setup.exe reads setup.ini). A [Setup] section makes it the setup program:
//   DisplayName, DisplayVersion, Publisher, KeyName (the Uninstall key: a name or a GUID),
//   InstallDir (below Program Files), Bits (32 or 64), SilentSwitch (e.g. /S), ExitCode,
//   Uninstaller (its file name, uninst.exe by default), UninstallForm (quoted or unquoted path),
//   UninstallArgs (text after the path), UninstallExitCode
// The setup program writes its files, a copy of itself as the uninstaller with an INI whose
// [Uninstall] section says what to remove, and its Uninstall entry. /f2"PATH" writes a log.
#include "platform/rtl/IniFiles.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "sim/lib/StandIns.h"

namespace sim {

namespace {

constexpr DWORD kNoSetupData = 1;

struct SetupRun {
  explicit SetupRun(const Invocation& i) : inv(i) {}
  const Invocation& inv;
  bool silent = false;
  String logPath;
  std::string log;

  void Note(const std::string& line) {
    Journal(inv, line);
    log += line + "\r\n";
  }
  DWORD End(DWORD code) {
    Note("exit code " + CodeText(code));
    if (!logPath.empty()) win::WriteWholeFile(logPath, log);
    return code;
  }
};

String IniLine(const String& key, const String& value) {
  return key + u"=" + value + u"\r\n";
}

DWORD Setup(SetupRun& run, const TIniFile& ini) {
  auto get = [&](const char16_t* key, const char16_t* def) { return ini.ReadString(u"Setup", key, def); };
  String name = get(u"DisplayName", u""), keyName = get(u"KeyName", u"");
  if (keyName.empty()) keyName = name;
  bool bits64 = get(u"Bits", u"32") == u"64";
  String dir = ProgramFilesDir(bits64) + u"\\" + get(u"InstallDir", name.c_str());
  String uninstaller = dir + u"\\" + get(u"Uninstaller", u"uninst.exe");

  String readme = name + u" " + get(u"DisplayVersion", u"") + u"\r\n";
  String uninstallIni = u"[Uninstall]\r\n" + IniLine(u"DisplayName", name) + IniLine(u"KeyName", keyName) +
                        IniLine(u"InstallDir", dir) + IniLine(u"Bits", bits64 ? u"64" : u"32") +
                        IniLine(u"SilentSwitch", get(u"SilentSwitch", u"")) +
                        IniLine(u"ExitCode", get(u"UninstallExitCode", u"0"));
  if (!win::ForceDirectories(dir) || !win::WriteWholeFile(dir + u"\\readme.txt", rtl::StringToAnsi(readme)) ||
      !CopyMachineFile(run.inv.program, uninstaller) ||
      !win::WriteWholeFile(rtl::ChangeFileExt(uninstaller, u".ini"), rtl::StringToAnsi(uninstallIni))) {
    run.Note("cannot write the files into " + rtl::ToUtf8(dir));
    return run.End(kMsiFatalError);
  }
  String command =
      rtl::SameText(get(u"UninstallForm", u"quoted"), u"unquoted") ? uninstaller : u"\"" + uninstaller + u"\"";
  String args = get(u"UninstallArgs", u"");
  if (!args.empty()) command += u" " + args;
  win::LSTATUS s = WriteUninstallEntry(bits64, keyName,
                                       {{u"DisplayName", win::REG_SZ, name},
                                        {u"DisplayVersion", win::REG_SZ, get(u"DisplayVersion", u"")},
                                        {u"Publisher", win::REG_SZ, get(u"Publisher", u"")},
                                        {u"InstallLocation", win::REG_SZ, dir},
                                        {u"UninstallString", win::REG_SZ, command}});
  if (s != win::ERROR_SUCCESS) {
    run.Note("cannot write the Uninstall entry: " + rtl::ToUtf8(win::SysErrorMessage(s)));
    return run.End(kMsiFatalError);
  }
  run.Note("installed " + rtl::ToUtf8(name) + " into " + rtl::ToUtf8(dir));
  return run.End(static_cast<DWORD>(NumberOr(get(u"ExitCode", u"0"), 0)));
}

DWORD Uninstall(SetupRun& run, const TIniFile& ini) {
  auto get = [&](const char16_t* key) { return ini.ReadString(u"Uninstall", key, u""); };
  bool bits64 = get(u"Bits") == u"64";
  String keyName = get(u"KeyName");
  if (UninstallEntryExists(bits64, keyName)) {
    if (win::LSTATUS s = DeleteUninstallEntry(bits64, keyName); s != win::ERROR_SUCCESS) {
      run.Note("cannot delete the Uninstall entry: " + rtl::ToUtf8(win::SysErrorMessage(s)));
      return run.End(kMsiFatalError);
    }
  }
  // The files go with their folder, this program included; only a folder below Program Files.
  String dir = win::GetFullPathName(get(u"InstallDir")).value_or(u"");
  bool belowProgramFiles = false;
  for (bool pf64 : {false, true}) {
    String base = win::GetFullPathName(ProgramFilesDir(pf64)).value_or(u"") + u"\\";
    belowProgramFiles = belowProgramFiles || (dir.size() > base.size() && rtl::PosText(base, dir) == 1);
  }
  if (!belowProgramFiles) {
    run.Note("will not remove " + rtl::ToUtf8(dir) + ": not below Program Files");
    return run.End(kMsiFatalError);
  }
  if (!RemoveMachinePath(dir)) {
    run.Note("cannot remove all of " + rtl::ToUtf8(dir));
    return run.End(kMsiFatalError);
  }
  run.Note("removed " + rtl::ToUtf8(get(u"DisplayName")) + " from " + rtl::ToUtf8(dir));
  return run.End(static_cast<DWORD>(NumberOr(get(u"ExitCode"), 0)));
}

}  // namespace

DWORD RunSampleSetup(const Invocation& inv) {
  Journal(inv, "started: " + rtl::ToUtf8(inv.commandLine));
  String iniPath = rtl::ChangeFileExt(inv.program, u".ini");
  if (!win::FileExists(iniPath)) {
    Journal(inv, "no " + rtl::ToUtf8(rtl::ExtractFileName(iniPath)) + " beside the program");
    return Finish(inv, kNoSetupData);
  }
  TIniFile ini(iniPath);
  bool isSetup = !ini.ReadString(u"Setup", u"DisplayName", u"").empty();
  bool isUninstall = !ini.ReadString(u"Uninstall", u"KeyName", u"").empty();
  if (!isSetup && !isUninstall) {
    Journal(inv, "no [Setup] or [Uninstall] section in " + rtl::ToUtf8(iniPath));
    return Finish(inv, kNoSetupData);
  }
  String silentSwitch = ini.ReadString(isSetup ? u"Setup" : u"Uninstall", u"SilentSwitch", u"");
  SetupRun run(inv);
  for (const auto& a : inv.args) {
    if (!silentSwitch.empty() && IsSwitch(a, silentSwitch)) run.silent = true;
    if (auto log = SwitchValue(a, u"/f2"); log && !log->empty()) run.logPath = *log;
  }
  if (!run.silent && PersonCancels()) {
    run.Note("the person cancelled");
    return run.End(kMsiUserExit);
  }
  return isSetup ? Setup(run, ini) : Uninstall(run, ini);
}

}  // namespace sim
