#include "sim/lib/StandInSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/rtl/CmdLine.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Failures.h"
#include "platform/win/Files.h"
#include "platform/win/Machine.h"
#include "platform/win/Paths.h"
#include "platform/win/PersonSettings.h"
#include "platform/win/Process.h"
#include "platform/win/ProcessRunner.h"
#include "platform/win/RegistryHive.h"
#include "platform/win/ShellFolders.h"

namespace fs = std::filesystem;

namespace sim {

// ---- invocation -------------------------------------------------------------------------

Invocation Invocation::FromProcess(int argc, char** argv) {
  Invocation inv;
  inv.commandLine = rtl::CmdLine();
  String first = argc > 0 ? rtl::FromUtf8(argv[0]) : String();
  // Started by the runner, argv[0] is the Windows path the program was started by (which a
  // link on the machine keeps); by hand, the host's own path.
  inv.program = first.size() > 2 && first[1] == u':' ? first : win::GetModuleFileNameSelf();
  for (int i = 1; i < argc; ++i) inv.args.push_back(rtl::FromUtf8(argv[i]));
  return inv;
}

std::optional<Invocation> Invocation::FromCommandLine(const String& commandLine) {
  auto program = win::FindProgramOnCommandLine(commandLine);
  if (!program) return std::nullopt;
  Invocation inv;
  inv.program = program->path;
  inv.commandLine = commandLine;
  inv.args = win::SplitArguments(std::u16string_view(commandLine).substr(program->argumentsStart));
  return inv;
}

String Invocation::Folder() const {
  return rtl::ExtractFilePath(program);
}
String Invocation::FileName() const {
  return rtl::ExtractFileName(program);
}

// ---- journal --------------------------------------------------------------------------------

void Journal(const Invocation& inv, const std::string& line) {
  win::AppendJournal(*win::Machine::Current(), "programs",
                     rtl::ToUtf8(inv.FileName()) + "[" + std::to_string(win::GetCurrentProcessId()) + "]: " + line);
}

std::string CodeText(DWORD code) {
  std::string text = std::to_string(code);
  if (code > 0xFFFF) text += " (0x" + rtl::ToUtf8(rtl::IntToHex(code, 8)) + ")";
  return text;
}

DWORD Finish(const Invocation& inv, DWORD code) {
  Journal(inv, "exit code " + CodeText(code));
  return code;
}

void RequestRestart(const Invocation& inv) {
  Journal(inv, "restart requested");
  win::AppendJournal(*win::Machine::Current(), "restart", rtl::ToUtf8(inv.FileName()) + " requests a restart");
}

bool PersonCancels() {
  return win::PersonSwitch("Cancel");
}

// ---- machine folders ------------------------------------------------------------------------

// The folders as the platform gives them (a value naming no folder of the machine is said and
// counts as missing); a missing one is where a plain machine has it.
String WindowsDir() {
  return win::MachineFolderSetting("Windows").value_or(u"C:\\Windows");
}

bool Is64BitMachine() {
  return win::Machine::Current()->Is64Bit();
}

String ProgramFilesDir(bool bits64) {
  String folder = win::MachineFolderSetting("ProgramFiles").value_or(u"C:\\Program Files");
  if (bits64 && win::Machine::Current()->Is64Bit())
    folder = win::MachineFolderSetting("ProgramFiles64").value_or(folder);
  return folder;
}

int OsCode() {
  return static_cast<int>(win::Machine::Current()->SettingInt("Version", "OsCode", 6100064));
}

// ---- Uninstall entries ----------------------------------------------------------------------

namespace {

win::REGSAM View(bool view64) {
  return view64 ? win::KEY_WOW64_64KEY : win::KEY_WOW64_32KEY;
}

String EntryPath(const String& keyName) {
  return String(kUninstallKey) + u"\\" + keyName;
}

// Fault points for the tests: machine.ini [Failures] KillBeforeUninstallEntry=1 or
// KillAfterUninstallEntry=1 ends the stand-in as a kill would, with the entry's values made and
// not saved, or saved where a second write would have followed.
void KillAtFaultPoint(const char* point) {
  if (win::FailureInjected(point)) ::kill(::getpid(), SIGKILL);
}

}  // namespace

win::LSTATUS WriteUninstallEntry(bool view64, const String& keyName, const std::vector<EntryValue>& values) {
  std::vector<win::RegValueData> data;
  for (const auto& v : values) {
    std::string bytes = v.type == win::REG_DWORD
                            ? std::string(reinterpret_cast<const char*>(&v.number), sizeof v.number)
                            : win::reg::BytesFromUtf16(v.text + u'\0');
    data.push_back({v.name, v.type, std::move(bytes)});
  }
  // One save: a kill or a failure leaves the entry whole or absent, never half of it.
  KillAtFaultPoint("KillBeforeUninstallEntry");
  win::LSTATUS s = win::RegCreateKeyWithValues(win::HKEY_LOCAL_MACHINE, EntryPath(keyName).c_str(),
                                               win::KEY_ALL_ACCESS | View(view64), data);
  KillAtFaultPoint("KillAfterUninstallEntry");
  return s;
}

win::LSTATUS DeleteUninstallEntry(bool view64, const String& keyName) {
  win::RegKey uninstall;
  win::LSTATUS s = win::RegOpenKeyExW(win::HKEY_LOCAL_MACHINE, kUninstallKey, 0, win::KEY_ALL_ACCESS | View(view64),
                                      uninstall.put());
  if (s != win::ERROR_SUCCESS) return s;
  return win::RegDeleteTreeW(uninstall.get(), keyName.c_str());
}

win::LSTATUS ResaveUninstallEntry(bool view64, const String& keyName) {
  win::RegKey key;
  win::LSTATUS s = win::RegOpenKeyExW(win::HKEY_LOCAL_MACHINE, EntryPath(keyName).c_str(), 0,
                                      win::KEY_ALL_ACCESS | View(view64), key.put());
  if (s != win::ERROR_SUCCESS) return s;
  DWORD type = 0, size = 0;
  s = win::RegQueryValueExW(key.get(), u"DisplayName", nullptr, &type, nullptr, &size);
  if (s != win::ERROR_SUCCESS) return s;
  std::vector<win::BYTE> data(size);
  s = win::RegQueryValueExW(key.get(), u"DisplayName", nullptr, &type, data.data(), &size);
  if (s != win::ERROR_SUCCESS) return s;
  return win::RegSetValueExW(key.get(), u"DisplayName", 0, type, data.data(), size);
}

bool UninstallEntryExists(bool view64, const String& keyName) {
  win::RegKey key;
  return win::RegOpenKeyExW(win::HKEY_LOCAL_MACHINE, EntryPath(keyName).c_str(), 0, win::KEY_READ | View(view64),
                            key.put()) == win::ERROR_SUCCESS;
}

std::optional<String> UninstallEntryString(bool view64, const String& keyName, const String& name) {
  win::RegKey key;
  if (win::RegOpenKeyExW(win::HKEY_LOCAL_MACHINE, EntryPath(keyName).c_str(), 0, win::KEY_READ | View(view64),
                         key.put()) != win::ERROR_SUCCESS) {
    return std::nullopt;
  }
  String text;
  if (win::RegQueryString(key.get(), name.c_str(), text) != win::ERROR_SUCCESS) return std::nullopt;
  return text;
}

std::optional<DWORD> UninstallEntryNumber(bool view64, const String& keyName, const String& name) {
  win::RegKey key;
  if (win::RegOpenKeyExW(win::HKEY_LOCAL_MACHINE, EntryPath(keyName).c_str(), 0, win::KEY_READ | View(view64),
                         key.put()) != win::ERROR_SUCCESS) {
    return std::nullopt;
  }
  DWORD type = 0, value = 0, size = sizeof value;
  if (win::RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<win::BYTE*>(&value), &size) !=
          win::ERROR_SUCCESS ||
      type != win::REG_DWORD) {
    return std::nullopt;
  }
  return value;
}

// ---- the installation lock ------------------------------------------------------------------

InstallLock::InstallLock() {
  fs::path file = win::Machine::Current()->Root() / ".install.lock";
  m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A lock file that is there locks as well when it can only be read; when it is not there, the
  // error is why it could not be made (a folder that cannot be written), not that it is missing.
  if (m_fd < 0 && errno != ENOENT) {
    const int cannotMake = errno;
    m_fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0 && errno == ENOENT) errno = cannotMake;
  }
  if (m_fd < 0) {
    m_error = errno;
    return;
  }
  if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

InstallLock::~InstallLock() {
  if (m_fd >= 0) ::close(m_fd);
}

// ---- arguments and numbers ------------------------------------------------------------------

bool IsSwitch(const String& arg, std::u16string_view name) {
  return rtl::SameText(arg, name);
}

std::optional<String> SwitchValue(const String& arg, std::u16string_view prefix) {
  if (arg.size() < prefix.size() || !rtl::SameText(std::u16string_view(arg).substr(0, prefix.size()), prefix)) {
    return std::nullopt;
  }
  return arg.substr(prefix.size());
}

int64_t NumberOr(const String& text, int64_t def) {
  int64_t v = 0;
  String t = rtl::Trim(text);
  return !t.empty() && rtl::TryStrToInt64(t, v) ? v : def;
}

bool RemoveMachinePath(const String& path) {
  auto host = win::HostPath(path);
  if (!host) return false;
  std::error_code ec;
  fs::remove_all(*host, ec);
  win::RemoveDeadTemporaries(*host);
  return !ec && !fs::exists(fs::symlink_status(*host, ec));
}

void RemoveEmptyFolders(const String& folder, const String& top) {
  auto host = win::HostPath(folder);
  auto stop = win::HostPath(top);
  if (!host || !stop) return;
  const fs::path below = host->lexically_relative(*stop);
  if (below.empty() || *below.begin() == "..") return;
  std::error_code ec;
  for (fs::path dir = *host; dir != *stop && fs::is_empty(dir, ec); dir = dir.parent_path()) {
    if (!fs::remove(dir, ec)) break;
  }
}

namespace {

// Reads an open file to its end, handing each piece to write(bytes, count); false (errno kept)
// when a read or a write fails.
template <class Write>
bool CopyOpenFile(int in, Write write) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    if (!write(buffer.data(), static_cast<size_t>(n))) return false;
  }
}

// Makes a file that is not there yet from an open source: written without a name (O_TMPFILE),
// then linked under its name once whole, so that a kill leaves no part of it at all. False with
// errno EOPNOTSUPP when the file system cannot make a file without a name.
bool CreateWhole(int in, const fs::path& dst, mode_t mode, bool flush) {
  const int out = ::open(dst.parent_path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (out < 0) {
    if (errno == EISDIR || errno == EINVAL) errno = EOPNOTSUPP;  // kernels without O_TMPFILE
    return false;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(out);
  const bool ok = CopyOpenFile(in,
                               [out](const char* p, size_t count) {
                                 while (count > 0) {
                                   const ssize_t w = ::write(out, p, count);
                                   if (w < 0 && errno == EINTR) continue;
                                   if (w <= 0) return false;
                                   p += w;
                                   count -= static_cast<size_t>(w);
                                 }
                                 return true;
                               }) &&
                  (!flush || ::fsync(out) == 0) && ::fchmod(out, mode) == 0 &&
                  ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, dst.c_str(), AT_SYMLINK_FOLLOW) == 0;
  const int saved = errno;
  ::close(out);
  errno = saved;
  return ok;
}

}  // namespace

bool CopyMachineFile(const String& from, const String& to, bool flush) {
  auto src = win::HostPath(from);
  auto dst = win::HostPath(to);
  if (!src || !dst) {
    errno = EINVAL;  // a path the machine refuses (a network path, one too long ...)
    return false;
  }
  std::error_code ec;
  fs::create_directories(dst->parent_path(), ec);
  const int in = ::open(src->c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st = {};
  bool ok = ::fstat(in, &st) == 0;
  // The copy keeps the source's permissions (writable by its owner, as the next copy replaces it).
  const mode_t mode = (st.st_mode & 0777) | S_IWUSR;
  // A new file is made whole before it has a name; one that is there is replaced through the
  // save path's temporary file and rename (the target may be a program that runs right now),
  // which also removes the temporaries of copies that were killed part-way.
  struct stat target = {};
  if (ok && ::stat(dst->c_str(), &target) != 0 && errno == ENOENT) {
    win::RemoveDeadTemporaries(*dst);
    if (CreateWhole(in, *dst, mode, flush)) {
      ::close(in);
      return true;
    }
    ok = errno == EOPNOTSUPP && ::lseek(in, 0, SEEK_SET) == 0;
  }
  win::AtomicFileWriter out;
  ok = ok && out.Open(*dst, mode, flush) &&
       CopyOpenFile(in, [&out](const char* p, size_t count) { return out.Write(p, count); });
  const int saved = errno;
  ::close(in);
  errno = saved;
  return ok && out.Commit();
}

}  // namespace sim
