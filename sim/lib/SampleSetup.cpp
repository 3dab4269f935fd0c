// The sample setup program and its uninstaller: one program that reads the INI beside it named
// like itself (setup.exe reads setup.ini). A [Setup] section makes it the setup program:
//   DisplayName, DisplayVersion, Publisher, KeyName (the Uninstall key: a name or a GUID),
//   InstallDir (below Program Files), Bits (32 or 64), SilentSwitch (e.g. /S), ExitCode,
//   Uninstaller (its file name, uninst.exe by default), UninstallForm (quoted or unquoted path),
//   UninstallArgs (text after the path), UninstallExitCode
// The setup program writes its files, a copy of itself as the uninstaller with an INI whose
// [Uninstall] section says what to remove, and its Uninstall entry. /f2"PATH" writes a log.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/rtl/IniFiles.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/ProcessRunner.h"
#include "platform/win/Registry.h"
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

// The files of an installed folder go before the entry that lists them: first what the product
// installed, then the uninstaller's INI (without it the uninstaller finds its work by the entry),
// the uninstaller, and the folder. Stops at the first that cannot go; false then. (Between the
// uninstaller's going and the entry's, a kill leaves an entry whose program is gone; every other
// order leaves files that nothing lists.)
bool RemoveInstalledFiles(const String& dir, const String& uninstaller) {
  const String own[] = {rtl::ExtractFileName(rtl::ChangeFileExt(uninstaller, u".ini")),
                        rtl::ExtractFileName(uninstaller)};
  auto host = win::HostPath(dir);
  if (!host) return false;
  std::vector<String> content;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(*host, ec)) {
    const String name = rtl::FromUtf8(entry.path().filename().string());
    if (!rtl::SameText(name, own[0]) && !rtl::SameText(name, own[1])) content.push_back(name);
  }
  if (ec && ec != std::errc::no_such_file_or_directory) return false;
  for (const auto& name : content) {
    if (!RemoveMachinePath(dir + u"\\" + name)) return false;
  }
  for (const auto& name : own) {
    if (!RemoveMachinePath(dir + u"\\" + name)) return false;
  }
  return RemoveMachinePath(dir);
}

// Why the last file operation failed, for the journal.
std::string Cause() {
  return std::strerror(errno);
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
  // What this run wrote goes again when it fails: the folder when it made it, else its own files.
  // An entry that listed the folder before this run keeps listing it, files and all.
  const bool listedBefore = UninstallEntryExists(bits64, keyName);
  const bool folderExisted = win::DirectoryExists(dir);
  auto fail = [&](const std::string& why) {
    run.Note(why);
    if (!listedBefore) {
      const bool undone = folderExisted ? RemoveMachinePath(dir + u"\\readme.txt") &&
                                              RemoveMachinePath(rtl::ChangeFileExt(uninstaller, u".ini")) &&
                                              RemoveMachinePath(uninstaller)
                                        : RemoveInstalledFiles(dir, uninstaller);
      // The entry goes only when nothing it lists is left.
      if (!undone) {
        run.Note("cannot remove what was written into " + rtl::ToUtf8(dir));
      } else if (UninstallEntryExists(bits64, keyName)) {
        DeleteUninstallEntry(bits64, keyName);
      }
    }
    return run.End(kMsiFatalError);
  };
  // The uninstaller first, then the entry that names it, then what it removes: a run cut short
  // after the entry leaves what the entry's uninstaller removes.
  if (!win::ForceDirectories(dir) || !CopyMachineFile(run.inv.program, uninstaller, true) ||
      !win::WriteWholeFile(rtl::ChangeFileExt(uninstaller, u".ini"), rtl::StringToAnsi(uninstallIni))) {
    return fail("cannot write the files into " + rtl::ToUtf8(dir) + ": " + Cause());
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
    return fail("cannot write the Uninstall entry: " + rtl::ToUtf8(win::SysErrorMessage(s)));
  }
  if (!win::WriteWholeFile(dir + u"\\readme.txt", rtl::StringToAnsi(readme))) {
    return fail("cannot write the files into " + rtl::ToUtf8(dir) + ": " + Cause());
  }
  run.Note("installed " + rtl::ToUtf8(name) + " into " + rtl::ToUtf8(dir));
  return run.End(static_cast<DWORD>(NumberOr(get(u"ExitCode", u"0"), 0)));
}

// What the uninstaller removes: from its INI, or from the entry that names it.
struct Installed {
  String displayName, keyName, installDir;
  bool bits64 = false;
  DWORD exitCode = 0;
};

Installed FromIni(const TIniFile& ini) {
  auto get = [&](const char16_t* key) { return ini.ReadString(u"Uninstall", key, u""); };
  return {get(u"DisplayName"), get(u"KeyName"), get(u"InstallDir"), get(u"Bits") == u"64",
          static_cast<DWORD>(NumberOr(get(u"ExitCode"), 0))};
}

// The Uninstall entry whose command starts this program: an uninstaller killed after its INI went
// and before its entry did finishes the removal by the entry.
std::optional<Installed> FromEntry(const Invocation& inv) {
  for (bool view64 : {true, false}) {
    win::RegKey uninstall;
    if (win::RegOpenKeyExW(win::HKEY_LOCAL_MACHINE, kUninstallKey, 0,
                           win::KEY_READ | (view64 ? win::KEY_WOW64_64KEY : win::KEY_WOW64_32KEY),
                           uninstall.put()) != win::ERROR_SUCCESS) {
      continue;
    }
    for (DWORD i = 0;; ++i) {
      char16_t name[256];
      DWORD length = 256;
      if (win::RegEnumKeyExW(uninstall.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
          win::ERROR_SUCCESS) {
        break;
      }
      auto command = UninstallEntryString(view64, name, u"UninstallString");
      auto program = command ? win::FindProgramOnCommandLine(*command) : std::nullopt;
      if (program && rtl::SameText(program->path, inv.program)) {
        return Installed{UninstallEntryString(view64, name, u"DisplayName").value_or(u""), name,
                         UninstallEntryString(view64, name, u"InstallLocation").value_or(u""), view64, 0};
      }
    }
  }
  return std::nullopt;
}

DWORD Uninstall(SetupRun& run, const Installed& installed) {
  const bool bits64 = installed.bits64;
  const String& keyName = installed.keyName;
  // The files go with their folder, this program included; only a folder below Program Files.
  String dir = win::GetFullPathName(installed.installDir).value_or(u"");
  bool belowProgramFiles = false;
  for (bool pf64 : {false, true}) {
    String base = win::GetFullPathName(ProgramFilesDir(pf64)).value_or(u"") + u"\\";
    belowProgramFiles = belowProgramFiles || (dir.size() > base.size() && rtl::PosText(base, dir) == 1);
  }
  if (!belowProgramFiles) {
    run.Note("will not remove " + rtl::ToUtf8(dir) + ": not below Program Files");
    return run.End(kMsiFatalError);
  }
  // The entry goes last, after everything it lists, and stays when something of it is left. The
  // files go only when the entry can go as well: the entry is saved once as it stands first (a
  // registry that cannot be written stops the run before anything is removed).
  if (UninstallEntryExists(bits64, keyName)) {
    if (win::LSTATUS s = ResaveUninstallEntry(bits64, keyName); s != win::ERROR_SUCCESS) {
      run.Note("cannot change the Uninstall entry: " + rtl::ToUtf8(win::SysErrorMessage(s)));
      return run.End(kMsiFatalError);
    }
  }
  if (!RemoveInstalledFiles(dir, run.inv.program)) {
    run.Note("cannot remove all of " + rtl::ToUtf8(dir) + ": " + Cause());
    return run.End(kMsiFatalError);
  }
  if (UninstallEntryExists(bits64, keyName)) {
    if (win::LSTATUS s = DeleteUninstallEntry(bits64, keyName); s != win::ERROR_SUCCESS) {
      run.Note("cannot delete the Uninstall entry: " + rtl::ToUtf8(win::SysErrorMessage(s)));
      return run.End(kMsiFatalError);
    }
  }
  run.Note("removed " + rtl::ToUtf8(installed.displayName) + " from " + rtl::ToUtf8(dir));
  return run.End(installed.exitCode);
}

}  // namespace

DWORD RunSampleSetup(const Invocation& inv) {
  Journal(inv, "started: " + rtl::ToUtf8(inv.commandLine));
  String iniPath = rtl::ChangeFileExt(inv.program, u".ini");
  if (!win::FileExists(iniPath)) {
    Journal(inv, "no " + rtl::ToUtf8(rtl::ExtractFileName(iniPath)) + " beside the program");
    // What the person asked for was begun already: the rest goes without a question.
    if (auto installed = FromEntry(inv)) {
      SetupRun run(inv);
      run.Note("finishing the removal by its Uninstall entry " + rtl::ToUtf8(installed->keyName));
      return Uninstall(run, *installed);
    }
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
  return isSetup ? Setup(run, ini) : Uninstall(run, FromIni(ini));
}

}  // namespace sim
