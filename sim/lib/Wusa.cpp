// wusa over the simulation's update packages: an .msu is an INI text
//   [Update] KB (the update's number), Name, Restart (1: needs a restart)
// An installed update is its Uninstall entry "KBnumber" in the machine's native view.
#include "platform/rtl/IniFiles.h"
#include "platform/win/Files.h"
#include "sim/lib/StandIns.h"

namespace sim {

namespace {

// The same exit code 1 covers a bad command line, an unreadable package and an update that is not
// installed.
constexpr DWORD kBadPackage = 1;

struct Update {
  String kb;  // digits
  String name;
  bool restart = false;
};

// False when the file is missing or KB is not a positive number. For example, KB=" KB123 " is
// trimmed, loses its case-ignored "KB" prefix and becomes "123", and Name then defaults to "Update
// for Windows (KB123)".
bool ReadUpdate(const String& path, Update& u) {
  if (!win::FileExists(path)) return false;
  TIniFile ini(path);
  u.kb = rtl::Trim(ini.ReadString(u"Update", u"KB", u""));
  if (auto digits = SwitchValue(u.kb, u"KB")) u.kb = *digits;
  u.name = ini.ReadString(u"Update", u"Name", u"Update for Windows (KB" + u.kb + u")");
  u.restart = NumberOr(ini.ReadString(u"Update", u"Restart", u""), 0) != 0;
  return !u.kb.empty() && NumberOr(u.kb, -1) > 0;
}

String EntryName(const String& kb) {
  return u"KB" + kb;
}

// Any restart returns 3010, even with /norestart; that switch only stops the restart request from
// being journaled.
DWORD Restarted(const Invocation& inv, bool restart, bool noRestart) {
  if (!restart) return Finish(inv, 0);
  if (!noRestart) RequestRestart(inv);
  return Finish(inv, kMsiRestartRequired);
}

}  // namespace

DWORD RunWusa(const Invocation& inv) {
  Journal(inv, "started: " + rtl::ToUtf8(inv.commandLine));
  String package, kb;
  bool uninstall = false, quiet = false, noRestart = false;
  // The first argument without a slash is the package; a second such argument or an unknown switch
  // ends the run with kBadPackage.
  for (const auto& a : inv.args) {
    if (IsSwitch(a, u"/quiet")) {
      quiet = true;
    } else if (IsSwitch(a, u"/norestart")) {
      noRestart = true;
    } else if (IsSwitch(a, u"/uninstall")) {
      uninstall = true;
    } else if (auto v = SwitchValue(a, u"/kb:")) {
      kb = *v;
    } else if (!a.empty() && a[0] != u'/' && package.empty()) {
      package = a;
    } else {
      Journal(inv, "bad command line");
      return Finish(inv, kBadPackage);
    }
  }
  // Only an interactive run can be cancelled, and this is checked before anything changes.
  if (!quiet && PersonCancels()) {
    Journal(inv, "the person cancelled");
    return Finish(inv, kMsiUserExit);
  }
  bool view64 = Is64BitMachine();
  if (uninstall) {
    // Without /kb:, the number is read from the package, so "/uninstall PKG.msu" also works.
    if (kb.empty() && !package.empty()) {
      Update u;
      if (ReadUpdate(package, u)) kb = u.kb;
    }
    if (kb.empty() || !UninstallEntryExists(view64, EntryName(kb))) {
      Journal(inv, "no installed update KB" + rtl::ToUtf8(kb));
      return Finish(inv, kBadPackage);
    }
    // RestartOnChange is read before the entry is deleted, because deleting the entry removes this
    // value too.
    bool restart = UninstallEntryNumber(view64, EntryName(kb), u"RestartOnChange").value_or(0) != 0;
    if (win::LSTATUS s = DeleteUninstallEntry(view64, EntryName(kb)); s != win::ERROR_SUCCESS) {
      Journal(inv, "cannot delete the Uninstall entry: " + rtl::ToUtf8(win::SysErrorMessage(s)));
      return Finish(inv, kMsiFatalError);
    }
    Journal(inv, "removed KB" + rtl::ToUtf8(kb));
    return Restarted(inv, restart, noRestart);
  }
  Update u;
  if (package.empty() || !ReadUpdate(package, u)) {
    Journal(inv, "bad update package " + rtl::ToUtf8(package));
    return Finish(inv, kBadPackage);
  }
  if (UninstallEntryExists(view64, EntryName(u.kb))) {
    Journal(inv, "KB" + rtl::ToUtf8(u.kb) + " is installed already");
    return Finish(inv, kWusaAlreadyInstalled);
  }
  // UninstallString calls wusa again with /uninstall /kb:, so the entry can remove itself.
  std::vector<EntryValue> values = {
      {u"DisplayName", win::REG_SZ, u.name},
      {u"UninstallString", win::REG_EXPAND_SZ, WindowsDir() + u"\\System32\\wusa.exe /uninstall /kb:" + u.kb},
  };
  if (u.restart) values.push_back({u"RestartOnChange", win::REG_DWORD, {}, 1});
  if (win::LSTATUS s = WriteUninstallEntry(view64, EntryName(u.kb), values); s != win::ERROR_SUCCESS) {
    Journal(inv, "cannot write the Uninstall entry: " + rtl::ToUtf8(win::SysErrorMessage(s)));
    return Finish(inv, kMsiFatalError);
  }
  Journal(inv, "installed KB" + rtl::ToUtf8(u.kb));
  return Restarted(inv, u.restart, noRestart);
}

}  // namespace sim
