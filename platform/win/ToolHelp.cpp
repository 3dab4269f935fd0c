/*
 * Builds tool-help snapshots from the host's /proc. The process list takes every numeric /proc
 * entry that IsMachineProcess accepts, and the thread list reads each such process's task
 * directory. The module list folds one process's memory maps into one entry per mapped file on the
 * machine's drives. CreateToolhelp32Snapshot fills every list asked for at once into a Snapshot
 * kernel object, so later First/Next calls walk a fixed copy and never read /proc again. Step
 * serves all six walking calls, each list with its own cursor.
 */
#include "platform/win/ToolHelp.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "platform/win/Machine.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"

namespace fs = std::filesystem;

namespace win {
namespace {

// Reads the whole file in one go; a process that has ended or a file that cannot be opened gives
// an empty text, which StatFields, ProcessModules and IsMachineProcess turn into no fields, no
// modules and false.
std::string ReadProcFile(DWORD pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Succeeds only when the whole text is the number: "12" parses, but "12 ", "" and a value too big
// for T fail, so an odd /proc field is never half read.
template <class T>
bool ParseNumber(std::string_view text, T& value, int base = 10) {
  auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return err == std::errc() && end == text.data() + text.size();
}

// The fields of /proc/PID/stat after the command name (field 3 on).
std::vector<std::string> StatFields(DWORD pid) {
  std::string stat = ReadProcFile(pid, "stat");
  // The command name in parentheses may itself hold spaces and ')', so the last ')' ends it; the
  // rest splits on white space, with index 0 the state (field 3), 1 the parent id, 17 the thread
  // count and 19 the start time.
  size_t close = stat.rfind(')');
  std::vector<std::string> fields;
  if (close == std::string::npos) return fields;
  std::istringstream in(stat.substr(close + 1));
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

// Copies a text into a fixed 8-bit field, cut to fit, zero-terminated.
template <size_t N>
void CopyAnsi(char (&field)[N], const String& text) {
  AnsiString ansi = rtl::StringToAnsi(text);
  // At most N - 1 bytes are kept, leaving room for the terminator: szModule has 256 bytes, so a
  // 300-byte name keeps its first 255.
  size_t n = std::min(ansi.size(), N - 1);
  std::memcpy(field, ansi.data(), n);
  field[n] = '\0';
}

// The Windows path of a process's program: the runner gives it as argv[0]; a process started
// otherwise (the program itself under a host shell) is named by the host path it was started
// by when that is on a drive (a link placed there keeps its drive's path), else by its host
// executable.
String ProgramPath(DWORD pid) {
  std::string cmdline = ReadProcFile(pid, "cmdline");
  std::string argv0 = cmdline.substr(0, cmdline.find('\0'));
  // A drive path such as C:\x.exe in argv[0] is taken as is; the length and alpha checks keep out
  // a bare "C:" and any host path.
  if (argv0.size() >= 3 && std::isalpha(static_cast<unsigned char>(argv0[0])) && argv0[1] == ':' && argv0[2] == '\\') {
    return rtl::FromUtf8(argv0);
  }
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code ec;
  fs::path exe = fs::read_symlink(proc + "/exe", ec);
  if (ec) return rtl::FromUtf8(argv0);
  String started = StartedAsPath(argv0, fs::read_symlink(proc + "/cwd", ec), exe);
  if (!started.empty()) return started;
  String win = WindowsPath(exe);
  // An executable that lies off the machine's drives has no Windows path, so only its host file
  // name is given.
  return win.empty() ? rtl::FromUtf8(exe.filename().string()) : win;
}

// One mapped file: base is where its first mapping starts and end where its last one ends, so end
// - base spans all its pieces and any gaps between them.
struct Module {
  String path;
  uintptr_t base = 0;
  uintptr_t end = 0;
};

// The files a process has mapped, in address order, each once, as Windows paths.
std::vector<Module> ProcessModules(DWORD pid) {
  std::vector<Module> modules;
  std::map<std::string, size_t> index;  // host file -> its module (SIZE_MAX: left out)
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  std::istringstream maps(ReadProcFile(pid, "maps"));
  for (std::string line; std::getline(maps, line);) {
    // "start-end perms offset dev inode   path"
    size_t slash = line.find('/');
    // Lines without a '/' name no file (anonymous memory, the heap, the stack and the like).
    if (slash == std::string::npos) continue;
    std::string host = line.substr(slash);
    if (host.size() > 10 && host.compare(host.size() - 10, 10, " (deleted)") == 0) continue;
    size_t dash = line.find('-'), space = line.find(' ');
    uintptr_t start = 0, end = 0;
    if (dash == std::string::npos || space == std::string::npos || dash > space ||
        !ParseNumber(std::string_view(line).substr(0, dash), start, 16) ||
        !ParseNumber(std::string_view(line).substr(dash + 1, space - dash - 1), end, 16)) {
      continue;
    }
    // A file is mapped in several pieces: it is one module, named once.
    auto [known, added] = index.emplace(host, modules.size());
    // A later piece of a known file only widens its end. For a file left out, the index holds
    // SIZE_MAX, which the bound check turns away, so WindowsPath runs only once per file.
    if (!added) {
      if (known->second < modules.size()) modules[known->second].end = std::max(modules[known->second].end, end);
      continue;
    }
    String path = WindowsPath(host);
    if (path.empty()) {
      known->second = SIZE_MAX;  // not on the machine's drives
      continue;
    }
    // The program itself is named as it was started: a link on a drive by its drive's path.
    if (!ec && host == exe.string()) path = ProgramPath(pid);
    modules.push_back({path, start, end});
  }
  return modules;
}

std::vector<DWORD> MachineProcessIds() {
  std::vector<DWORD> ids;
  std::error_code ec;
  // A failure to open or step /proc ends the walk with the ids found so far; non-numeric entries
  // such as self fail ParseNumber and are skipped.
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    DWORD pid = 0;
    if (ParseNumber(it->path().filename().string(), pid) && IsMachineProcess(pid)) ids.push_back(pid);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::vector<DWORD> ThreadIds(DWORD pid) {
  std::vector<DWORD> ids;
  std::error_code ec;
  for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/task", ec), end; !ec && it != end;
       it.increment(ec)) {
    DWORD tid = 0;
    if (ParseNumber(it->path().filename().string(), tid)) ids.push_back(tid);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

class Snapshot : public KernelObject {
 public:
  std::vector<PROCESSENTRY32> processes;
  std::vector<MODULEENTRY32> modules;
  std::vector<THREADENTRY32> threads;
  size_t nextProcess = 0, nextModule = 0, nextThread = 0;
};

template <class Entry>
BOOL Step(HANDLE handle, Entry* entry, std::vector<Entry> Snapshot::*list, size_t Snapshot::*cursor, bool first) {
  auto snapshot = HandleObjectAs<Snapshot>(handle);
  if (!snapshot) return FALSE;
  if (!entry || entry->dwSize < sizeof(Entry)) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  size_t& next = (*snapshot).*cursor;
  // First rewinds only this list's cursor, so a process walk does not disturb a module walk on the
  // same handle.
  if (first) next = 0;
  const auto& entries = (*snapshot).*list;
  // Past the end the cursor stays put, so every further Next fails the same way until First
  // rewinds it.
  if (next >= entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  DWORD size = entry->dwSize;
  *entry = entries[next++];
  entry->dwSize = size;
  return TRUE;
}

}  // namespace

bool IsMachineProcess(DWORD pid) {
  if (pid == static_cast<DWORD>(::getpid())) return true;
  std::string environ = ReadProcFile(pid, "environ");
  static const std::string kKey = std::string(kMachineProcessVariable) + "=";
  for (size_t at = 0; at < environ.size();) {
    size_t end = environ.find('\0', at);
    if (end == std::string::npos) end = environ.size();
    std::string_view entry(environ.data() + at, end - at);
    // Only the first entry with the variable's name decides. Its value must name the same
    // directory as the machine root, so another spelling or a link to the root also counts; a path
    // that does not exist gives false through ec.
    if (entry.substr(0, kKey.size()) == kKey) {
      std::error_code ec;
      return fs::equivalent(fs::path(entry.substr(kKey.size())), Machine::Current()->Root(), ec);
    }
    at = end + 1;
  }
  return false;
}

std::optional<unsigned long long> ProcessStartTime(DWORD pid) {
  auto fields = StatFields(pid);
  unsigned long long start = 0;
  if (fields.size() < 20 || !ParseNumber(fields[19], start)) return std::nullopt;
  return start;
}

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId) {
  // Flags with none of the three bits give a snapshot whose walks all fail at once with
  // ERROR_NO_MORE_FILES.
  auto snapshot = std::make_shared<Snapshot>();
  if (flags & TH32CS_SNAPPROCESS) {
    for (DWORD pid : MachineProcessIds()) {
      auto fields = StatFields(pid);
      if (fields.size() < 20) continue;  // ended meanwhile
      PROCESSENTRY32 e{};
      e.dwSize = sizeof e;
      e.th32ProcessID = pid;
      ParseNumber(fields[1], e.th32ParentProcessID);
      ParseNumber(fields[17], e.cntThreads);
      e.pcPriClassBase = 8;
      CopyAnsi(e.szExeFile, rtl::ExtractFileName(ProgramPath(pid)));
      snapshot->processes.push_back(e);
    }
  }
  if (flags & TH32CS_SNAPTHREAD) {
    // The id list is read again here, so a process that starts or ends between the two reads can
    // be in one list and not the other.
    for (DWORD pid : MachineProcessIds()) {
      for (DWORD tid : ThreadIds(pid)) {
        THREADENTRY32 e{};
        e.dwSize = sizeof e;
        e.th32ThreadID = tid;
        e.th32OwnerProcessID = pid;
        e.tpBasePri = 8;
        snapshot->threads.push_back(e);
      }
    }
  }
  if (flags & TH32CS_SNAPMODULE) {
    DWORD pid = processId == 0 ? static_cast<DWORD>(::getpid()) : processId;
    // Either failure here also drops the process and thread lists already taken, since the
    // snapshot is never turned into a handle.
    if (!fs::exists("/proc/" + std::to_string(pid))) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
    }
    if (!IsMachineProcess(pid)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    for (const auto& module : ProcessModules(pid)) {
      MODULEENTRY32 e{};
      e.dwSize = sizeof e;
      e.th32ModuleID = 1;
      e.th32ProcessID = pid;
      e.GlblcntUsage = e.ProccntUsage = 0xFFFF;
      e.modBaseAddr = reinterpret_cast<BYTE*>(module.base);
      e.modBaseSize = static_cast<DWORD>(module.end - module.base);
      e.hModule = reinterpret_cast<HMODULE>(module.base);
      CopyAnsi(e.szModule, rtl::ExtractFileName(module.path));
      CopyAnsi(e.szExePath, module.path);
      snapshot->modules.push_back(e);
    }
  }
  return NewHandle(snapshot);
}

BOOL Process32First(HANDLE s, PROCESSENTRY32* e) {
  return Step(s, e, &Snapshot::processes, &Snapshot::nextProcess, true);
}
BOOL Process32Next(HANDLE s, PROCESSENTRY32* e) {
  return Step(s, e, &Snapshot::processes, &Snapshot::nextProcess, false);
}
BOOL Module32First(HANDLE s, MODULEENTRY32* e) {
  return Step(s, e, &Snapshot::modules, &Snapshot::nextModule, true);
}
BOOL Module32Next(HANDLE s, MODULEENTRY32* e) {
  return Step(s, e, &Snapshot::modules, &Snapshot::nextModule, false);
}
BOOL Thread32First(HANDLE s, THREADENTRY32* e) {
  return Step(s, e, &Snapshot::threads, &Snapshot::nextThread, true);
}
BOOL Thread32Next(HANDLE s, THREADENTRY32* e) {
  return Step(s, e, &Snapshot::threads, &Snapshot::nextThread, false);
}

}  // namespace win
