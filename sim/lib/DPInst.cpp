// DPInst: puts each driver package (INF) of its folder into the driver store, installs it on a
// present device whose hardware id it carries, writes its "Windows Driver Package" Uninstall entry
// (unless /sa) and keeps a copy of itself under Program Files for the removal; removes a package
// with /u INF (also /uINF) or /D /U INF.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/win/DeviceTable.h"
#include "platform/win/Files.h"
#include "platform/win/Machine.h"
#include "platform/win/Paths.h"
#include "sim/lib/DriverPackage.h"
#include "sim/lib/StandIns.h"

namespace fs = std::filesystem;

namespace sim {

String DriverStoreDir() {
  int code = OsCode();
  if (code < 5100032) return {};
  return WindowsDir() + (code % 100 == 32 ? u"\\System32\\DRVSTORE" : u"\\System32\\DriverStore\\FileRepository");
}

namespace {

struct DPInstArgs {
  bool remove = false;
  String removeInf;
  String path;  // /PATH
  bool noEntry = false;
};

bool ParseArgs(const std::vector<String>& args, DPInstArgs& out, String& bad) {
  static const char16_t* const kAccepted[] = {u"/f",  u"/lm", u"/d", u"/se", u"/el", u"/sw",
                                              u"/sh", u"/c",  u"/q", u"/p",  u"/a"};
  for (size_t i = 0; i < args.size(); ++i) {
    const String& a = args[i];
    if (IsSwitch(a, u"/u")) {
      if (i + 1 >= args.size()) return false;
      out.remove = true;
      out.removeInf = args[++i];
    } else if (auto glued = SwitchValue(a, u"/u"); glued && !glued->empty()) {
      out.remove = true;  // "/uC:\a.inf": the INF right after the switch
      out.removeInf = *glued;
    } else if (IsSwitch(a, u"/path")) {
      if (i + 1 >= args.size()) return false;
      out.path = args[++i];
    } else if (IsSwitch(a, u"/sa")) {
      out.noEntry = true;
    } else {
      bool known = false;
      for (const char16_t* s : kAccepted) known = known || IsSwitch(a, s);
      if (!known) {
        bad = a;
        return false;
      }
    }
  }
  return true;
}

String Arch() {
  return Is64BitMachine() ? u"amd64" : u"x86";
}

// The driver-store folder of a package: "name.inf_arch_hash".
String StoreFolder(const DriverPackage& p) {
  return DriverStoreDir() + u"\\" + rtl::LowerCase(rtl::ExtractFileName(p.infPath)) + u"_" + Arch() + u"_" +
         rtl::FromUtf8(p.contentHash);
}

String EntryName(const std::string& hash) {
  return rtl::UpperCase(rtl::FromUtf8(hash));
}

// The kept copy: this program's own name when it is one of DPInst's, else DPInst.exe.
String KeptCopyPath(const Invocation& inv) {
  String name = inv.FileName();
  String upper = rtl::UpperCase(name);
  if (upper != u"DPINST.EXE" && upper != u"DPINSTX64.EXE" && upper != u"DPINST64.EXE") name = u"DPInst.exe";
  return ProgramFilesDir(false) + u"\\" + kDPInstKeptFolder + u"\\" + name;
}

// Whether the kept copy is a copy of the program already: its own file (not a link to the
// program's) with the same bytes.
bool IsCopyOf(const String& kept, const String& program) {
  auto keptHost = win::HostPath(kept);
  auto programHost = win::HostPath(program);
  struct stat a = {}, b = {};
  if (!keptHost || !programHost || ::stat(keptHost->c_str(), &a) != 0 || ::stat(programHost->c_str(), &b) != 0 ||
      (a.st_dev == b.st_dev && a.st_ino == b.st_ino) || a.st_size != b.st_size) {
    return false;
  }
  std::string keptBytes, programBytes;
  return win::ReadHostFile(*keptHost, keptBytes) && win::ReadHostFile(*programHost, programBytes) &&
         keptBytes == programBytes;
}

// The kept copy is a copy of its own, never a link to the medium's file (which may change or go
// with the medium), and on the disk before its name is: a new one is made whole before it has a
// name, another one replaces it through a temporary file and a rename, so that a kill leaves the
// old copy or the new one. The kept copy itself running (/P /PATH) keeps itself.
bool KeepCopy(const Invocation& inv, const String& kept) {
  if (rtl::SameText(win::GetFullPathName(inv.program).value_or(inv.program), kept)) return true;
  return IsCopyOf(kept, inv.program) || CopyMachineFile(inv.program, kept, true);
}

// Copies the INF and the driver files beside it (.sys, .cat, .dll) into the store folder.
bool CopyToStore(const DriverPackage& p, const String& folder) {
  if (!win::ForceDirectories(folder)) return false;
  if (!CopyMachineFile(p.infPath, folder + u"\\" + rtl::ExtractFileName(p.infPath))) return false;
  auto host = win::HostPath(rtl::ExtractFileDir(p.infPath));
  std::error_code ec;
  if (!host) return false;
  for (const auto& entry : fs::directory_iterator(*host, ec)) {
    String name = rtl::FromUtf8(entry.path().filename().string());
    String ext = rtl::UpperCase(rtl::ExtractFileExt(name));
    if (entry.is_regular_file() && (ext == u".SYS" || ext == u".CAT" || ext == u".DLL")) {
      if (!CopyMachineFile(rtl::ExtractFilePath(p.infPath) + name, folder + u"\\" + name)) return false;
    }
  }
  return true;
}

// The present device that one of the package's ids names, or "".
std::string MatchingDevice(const DriverPackage& p) {
  std::vector<win::DeviceRecord> devices;
  win::ReadDeviceTable(*win::Machine::Current(), devices);  // a table that cannot be read has no match
  for (const auto& device : devices) {
    for (const auto& id : device.hardwareIds) {
      for (const auto& want : p.hardwareIds) {
        if (rtl::SameText(rtl::FromUtf8(id), want)) return device.instanceId;
      }
    }
  }
  return {};
}

DWORD Install(const Invocation& inv, const DPInstArgs& args) {
  String folder = args.path.empty() ? inv.Folder() : rtl::IncludeTrailingPathDelimiter(args.path);
  std::vector<String> infs;
  win::WIN32_FIND_DATAW found;
  win::HANDLE search = win::FindFirstFileW(folder + u"*.inf", &found);
  if (search != win::INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY)) infs.push_back(folder + found.cFileName);
    } while (win::FindNextFileW(search, &found));
    win::FindClose(search);
  }
  if (infs.empty()) {
    Journal(inv, "no driver package in " + rtl::ToUtf8(folder));
    return Finish(inv, DPInstCode(true, false, 0, 0, 0));
  }
  // Without its kept copy no entry could remove a package, so none goes into the store; with /sa
  // (no entries) the packages go in, and the run still reports the copy's failure.
  String kept = KeptCopyPath(inv);
  const bool keptOk = KeepCopy(inv, kept);
  if (!keptOk) {
    Journal(inv, "cannot keep a copy at " + rtl::ToUtf8(kept) + ": " + std::strerror(errno) +
                     (args.noEntry ? "" : "; no package is put into the driver store"));
  }
  DWORD failed = 0, storeOnly = 0, installed = 0;
  bool restart = false;
  for (const auto& inf : infs) {
    DriverPackage p;
    std::string name = rtl::ToUtf8(rtl::ExtractFileName(inf));
    if (!keptOk && !args.noEntry) {
      Journal(inv, name + ": failed");
      ++failed;
      continue;
    }
    if (!ReadDriverPackage(inf, p) || p.forceFail || DriverStoreDir().empty()) {
      Journal(inv, name + ": failed");
      ++failed;
      continue;
    }
    String store = StoreFolder(p);
    String storeInf = store + u"\\" + rtl::ExtractFileName(inf);
    // The Uninstall entry goes first: a kill before the package is whole in the store leaves an
    // entry whose removal finishes the job (a removal whose package is not in the store removes
    // the entry), never a package that nothing lists.
    const bool listed = !args.noEntry;
    const String entry = EntryName(p.contentHash);
    const bool wasListed = listed && UninstallEntryExists(Is64BitMachine(), entry);
    if (listed) {
      String displayName = u"Windows Driver Package - " + p.provider + u" (" +
                           rtl::ChangeFileExt(rtl::ExtractFileName(inf), u"") + u") " + p.className + u"  (" +
                           p.driverDate + u" " + p.driverVersion + u")";
      win::LSTATUS s = WriteUninstallEntry(Is64BitMachine(), entry,
                                           {{u"DisplayName", win::REG_SZ, displayName},
                                            {u"DisplayVersion", win::REG_SZ, p.driverVersion},
                                            {u"Publisher", win::REG_SZ, p.provider},
                                            {u"UninstallString", win::REG_SZ, kept + u" /u " + storeInf},
                                            {u"NoModify", win::REG_DWORD, {}, 1},
                                            {u"NoRepair", win::REG_DWORD, {}, 1}});
      if (s != win::ERROR_SUCCESS) {
        Journal(inv, name + ": cannot write the Uninstall entry: " + rtl::ToUtf8(win::SysErrorMessage(s)));
        ++failed;
        continue;
      }
    }
    // A package that is not whole in the store goes again, what this run made of it with it; its
    // entry goes after it, and stays when the package cannot go.
    const bool wasInStore = win::DirectoryExists(store);
    if (!CopyToStore(p, store)) {
      Journal(inv, name + ": cannot copy it into the driver store: " + std::strerror(errno));
      if (!wasInStore && !RemoveMachinePath(store)) {
        Journal(inv, name + ": cannot remove its part in " + rtl::ToUtf8(store));
      } else if (listed && !wasListed) {
        DeleteUninstallEntry(Is64BitMachine(), entry);
      }
      ++failed;
      continue;
    }
    std::string device = MatchingDevice(p);
    if (device.empty()) {
      Journal(inv, name + ": put into the driver store as " + rtl::ToUtf8(storeInf));
      ++storeOnly;
    } else {
      Journal(inv, name + ": installed on " + device + " from " + rtl::ToUtf8(storeInf));
      ++installed;
    }
    restart = restart || p.forceRestart;
  }
  if (restart) RequestRestart(inv);
  return Finish(inv, DPInstCode(failed > 0 || !keptOk, restart, failed, storeOnly, installed));
}

DWORD Remove(const Invocation& inv, const DPInstArgs& args) {
  String inf = win::GetFullPathName(args.removeInf).value_or(args.removeInf);
  String store = DriverStoreDir();
  String folder;
  if (!store.empty() && rtl::SameText(rtl::ExtractFileDir(rtl::ExtractFileDir(inf)), store)) {
    folder = rtl::ExtractFileDir(inf);  // the INF of a package folder of the store
  } else {
    DriverPackage p;  // a package INF: its store copy
    if (ReadDriverPackage(inf, p)) folder = StoreFolder(p);
  }
  const String entry = folder.empty() ? String() : EntryName(rtl::ToUtf8(folder.substr(folder.rfind(u'_') + 1)));
  const bool inStore = !folder.empty() && win::DirectoryExists(folder);
  std::vector<bool> listedIn;
  for (bool view64 : {true, false}) {
    if (!entry.empty() && UninstallEntryExists(view64, entry)) listedIn.push_back(view64);
  }
  if (!inStore && listedIn.empty()) {
    Journal(inv, "no driver-store package of " + rtl::ToUtf8(inf));
    return Finish(inv, DPInstCode(true, false, 1, 0, 0));
  }
  // The package first, its Uninstall entry last: a removal cut short between the two leaves the
  // entry, and the entry's removal (this one again) finishes it.
  if (inStore && !RemoveMachinePath(folder)) {
    Journal(inv, "cannot remove " + rtl::ToUtf8(folder) + " from the driver store");
    return Finish(inv, DPInstCode(true, false, 1, 0, 0));
  }
  for (bool view64 : listedIn) {
    if (win::LSTATUS s = DeleteUninstallEntry(view64, entry); s != win::ERROR_SUCCESS) {
      Journal(inv,
              "cannot delete the Uninstall entry " + rtl::ToUtf8(entry) + ": " + rtl::ToUtf8(win::SysErrorMessage(s)));
      return Finish(inv, DPInstCode(true, false, 1, 0, 0));
    }
  }
  Journal(inv, inStore ? "removed " + rtl::ToUtf8(folder) + " from the driver store"
                       : rtl::ToUtf8(folder) + " was gone from the driver store; removed its Uninstall entry " +
                             rtl::ToUtf8(entry));
  return Finish(inv, 0);
}

}  // namespace

DWORD RunDPInst(const Invocation& inv) {
  Journal(inv, "started: " + rtl::ToUtf8(inv.commandLine));
  DPInstArgs args;
  String bad;
  if (!ParseArgs(inv.args, args, bad)) {
    Journal(inv, "bad command line" + (bad.empty() ? std::string() : ": " + rtl::ToUtf8(bad)));
    return Finish(inv, DPInstCode(true, false, 0, 0, 0));
  }
  // Copies of the kept copy that a kill cut short go on every run; a removal also takes away the
  // kept copy's folders when nothing else is left in them.
  const String kept = KeptCopyPath(inv);
  if (auto host = win::HostPath(kept)) win::RemoveDeadTemporaries(*host);
  if (!args.remove) return Install(inv, args);
  RemoveEmptyFolders(rtl::ExtractFileDir(kept), ProgramFilesDir(false));
  return Remove(inv, args);
}

}  // namespace sim
