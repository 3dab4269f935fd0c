// msiexec over the simulation's package files: a package is an INI text
//   [Package] ProductCode, ProductName, ProductVersion, Manufacturer, Platform (x86 or x64),
//             Restart (1: the install and the removal need a restart), ExitCode (forced: nothing
//             is installed and msiexec ends with it)
// An install writes the product's Uninstall entry in the package's view; that entry is what
// msiexec knows of installed products.
#include <cstring>

#include "platform/rtl/IniFiles.h"
#include "platform/win/Files.h"
#include "sim/lib/StandIns.h"

namespace sim {

namespace {

// None marks that no /i or /x was given; ParseArgs rejects that case.
enum class Action { None, Install, Remove };

struct MsiArgs {
  Action action = Action::None;
  String target;  // package path or {PRODUCT-CODE}
  bool quiet = false;
  bool noRestart = false;
};

// A second /i or /x, an unknown argument, or a missing action fails the whole command line.
bool ParseArgs(const std::vector<String>& args, MsiArgs& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    const String& a = args[i];
    std::optional<String> value;
    Action action = Action::None;
    // An attached value counts only when it is empty or starts with '{' or '"'. A bare /i or /x
    // takes the next argument, whatever it is.
    if ((value = SwitchValue(a, u"/i")))
      action = Action::Install;
    else if ((value = SwitchValue(a, u"/x")))
      action = Action::Remove;
    if (action != Action::None && (value->empty() || value->front() == u'{' || value->front() == u'"')) {
      if (out.action != Action::None) return false;
      out.action = action;
      out.target = *value;
      if (out.target.empty()) {
        if (i + 1 >= args.size()) return false;
        out.target = args[++i];
      }
      continue;
    }
    // /q matches with any suffix, like /qn or /qb, while /quiet and /passive must match exactly.
    if (IsSwitch(a, u"/quiet") || IsSwitch(a, u"/passive") || SwitchValue(a, u"/q")) {
      out.quiet = true;
    } else if (IsSwitch(a, u"/norestart")) {
      out.noRestart = true;
    } else {
      return false;
    }
  }
  return out.action != Action::None;
}

bool IsProductCode(const String& text) {
  // Only the braces are checked, so "{}" passes.
  return !text.empty() && text.front() == u'{' && text.back() == u'}';
}

struct Package {
  String code, name, version, manufacturer;
  bool x64 = false;
  bool restart = false;
  std::optional<DWORD> exitCode;
};

bool ReadPackage(const String& path, Package& p) {
  if (!win::FileExists(path)) return false;
  TIniFile ini(path);
  // The code is upper-cased so that it matches the keys written by Install and looked up by
  // Remove.
  p.code = rtl::UpperCase(ini.ReadString(u"Package", u"ProductCode", u""));
  p.name = ini.ReadString(u"Package", u"ProductName", u"");
  p.version = ini.ReadString(u"Package", u"ProductVersion", u"");
  p.manufacturer = ini.ReadString(u"Package", u"Manufacturer", u"");
  // Any Platform other than x64, case-insensitive, means a 32-bit install.
  p.x64 = rtl::SameText(ini.ReadString(u"Package", u"Platform", u"x86"), u"x64");
  p.restart = NumberOr(ini.ReadString(u"Package", u"Restart", u""), 0) != 0;
  String forced = ini.ReadString(u"Package", u"ExitCode", u"");
  // An ExitCode value that NumberOr cannot read becomes 1603.
  if (!forced.empty()) p.exitCode = static_cast<DWORD>(NumberOr(forced, 1603));
  // The fields are filled even when false is returned.
  return IsProductCode(p.code) && !p.name.empty();
}

// The view in which a product is installed: 64-bit first; nullopt when it is not installed.
std::optional<bool> InstalledView(const String& code) {
  // A product present in both views reports the 64-bit one; the 64-bit view is checked only on a
  // 64-bit machine.
  if (Is64BitMachine() && UninstallEntryExists(true, code)) return true;
  if (UninstallEntryExists(false, code)) return false;
  return std::nullopt;
}

// Three outcomes: success with no restart; restart required under /norestart; otherwise a restart
// is requested and the initiated code is returned.
DWORD AfterChange(const Invocation& inv, const MsiArgs& args, bool restart) {
  if (!restart) return Finish(inv, kMsiSuccess);
  if (args.noRestart) return Finish(inv, kMsiRestartRequired);
  RequestRestart(inv);
  return Finish(inv, kMsiRestartInitiated);
}

// Takes an installed product away with its Uninstall entry.
DWORD RemoveProduct(const Invocation& inv, const MsiArgs& args, const String& code, bool view64) {
  // Read before the delete, since the value is stored in the entry that the delete removes.
  bool restart = UninstallEntryNumber(view64, code, u"RestartOnChange").value_or(0) != 0;
  if (win::LSTATUS s = DeleteUninstallEntry(view64, code); s != win::ERROR_SUCCESS) {
    Journal(inv, "cannot delete the Uninstall entry: " + rtl::ToUtf8(win::SysErrorMessage(s)));
    return Finish(inv, kMsiFatalError);
  }
  Journal(inv, "removed " + rtl::ToUtf8(code));
  return AfterChange(inv, args, restart);
}

DWORD Install(const Invocation& inv, const MsiArgs& args) {
  // The product's own UninstallString ("MsiExec.exe /I{CODE}") comes back here, so removal from
  // the entry runs through the maintenance page.
  if (IsProductCode(args.target)) {
    // Maintenance of an installed product. With its full interface it shows the maintenance
    // page, where the machine's person (who asked for the product's removal to get there)
    // chooses Remove, or Cancel with [Person] Cancel=1; without it nothing changes.
    String code = rtl::UpperCase(args.target);
    std::optional<bool> view64 = InstalledView(code);
    if (!view64) return Finish(inv, kMsiUnknownProduct);
    if (args.quiet) {
      Journal(inv, "maintenance of " + rtl::ToUtf8(code) + ": nothing changed");
      return Finish(inv, kMsiSuccess);
    }
    if (PersonCancels()) {
      Journal(inv, "maintenance page of " + rtl::ToUtf8(code) + ": the person chose Cancel");
      return Finish(inv, kMsiUserExit);
    }
    Journal(inv, "maintenance page of " + rtl::ToUtf8(code) + ": the person chose Remove");
    return RemoveProduct(inv, args, code, *view64);
  }
  Package p;
  if (!ReadPackage(args.target, p)) {
    Journal(inv, "cannot open the package " + rtl::ToUtf8(args.target));
    return Finish(inv, kMsiPackageOpenFailed);
  }
  // The person may cancel before a forced exit code applies.
  if (!args.quiet && PersonCancels()) {
    Journal(inv, "the person cancelled the installation");
    return Finish(inv, kMsiUserExit);
  }
  // A forced code ends the run without writing an entry, whatever its value.
  if (p.exitCode) {
    Journal(inv, "the package ends the installation with its own exit code");
    return Finish(inv, *p.exitCode);
  }
  std::vector<EntryValue> values = {
      {u"DisplayName", win::REG_SZ, p.name},
      {u"DisplayVersion", win::REG_SZ, p.version},
      {u"Publisher", win::REG_SZ, p.manufacturer},
      {u"InstallSource", win::REG_SZ, rtl::ExtractFilePath(args.target)},
      {u"UninstallString", win::REG_EXPAND_SZ, u"MsiExec.exe /I" + p.code},
      {u"WindowsInstaller", win::REG_DWORD, {}, 1},
  };
  // Stored so that a later removal knows it needs a restart.
  if (p.restart) values.push_back({u"RestartOnChange", win::REG_DWORD, {}, 1});
  if (win::LSTATUS s = WriteUninstallEntry(p.x64, p.code, values); s != win::ERROR_SUCCESS) {
    Journal(inv, "cannot write the Uninstall entry: " + rtl::ToUtf8(win::SysErrorMessage(s)));
    return Finish(inv, kMsiFatalError);
  }
  Journal(inv, "installed " + rtl::ToUtf8(p.name) + " " + rtl::ToUtf8(p.version) + " " + rtl::ToUtf8(p.code) +
                   (p.x64 ? " (64-bit)" : " (32-bit)"));
  return AfterChange(inv, args, p.restart);
}

DWORD Remove(const Invocation& inv, const MsiArgs& args) {
  String code = rtl::UpperCase(args.target);
  // Testing the target rather than the upper-cased code gives the same answer, since upper-casing
  // does not change braces.
  if (!IsProductCode(args.target)) {
    Package p;
    if (!ReadPackage(args.target, p)) {
      Journal(inv, "cannot open the package " + rtl::ToUtf8(args.target));
      return Finish(inv, kMsiPackageOpenFailed);
    }
    code = p.code;
  }
  std::optional<bool> view64 = InstalledView(code);
  if (!view64) {
    Journal(inv, "no installed product " + rtl::ToUtf8(code));
    return Finish(inv, kMsiUnknownProduct);
  }
  // Cancellation is offered only once the product is known to be installed.
  if (!args.quiet && PersonCancels()) {
    Journal(inv, "the person cancelled the removal");
    return Finish(inv, kMsiUserExit);
  }
  return RemoveProduct(inv, args, code, *view64);
}

}  // namespace

DWORD RunMsiexec(const Invocation& inv) {
  Journal(inv, "started: " + rtl::ToUtf8(inv.commandLine));
  MsiArgs args;
  // Parsing comes before the lock, so a bad command line never touches the lock.
  if (!ParseArgs(inv.args, args)) return Finish(inv, kMsiInvalidCommandLine);
  InstallLock lock;
  // If the lock is not held and there is an error, the lock could not be created; if it is not
  // held and there is no error, another installation holds it.
  if (!lock.Held() && lock.Error() != 0) {
    Journal(inv, "the machine cannot be written: cannot make its installation lock: " +
                     std::string(std::strerror(lock.Error())));
    return Finish(inv, kMsiFatalError);
  }
  if (!lock.Held()) return Finish(inv, kMsiInstallAlreadyRunning);
  return args.action == Action::Install ? Install(inv, args) : Remove(inv, args);
}

}  // namespace sim
