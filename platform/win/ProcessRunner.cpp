#include "platform/win/ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>

#include "platform/rtl/SysUtils.h"
#include "platform/win/Machine.h"
#include "platform/win/Messages.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"
#include "platform/win/ShellFolders.h"
#include "platform/win/ToolHelp.h"

extern char** environ;

namespace fs = std::filesystem;

namespace win {
namespace {

// The descriptor number at which a child finds its exit-code channel.
constexpr int kChildExitFd = 3;

int PidfdOpen(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int PidfdSendSignal(int pidfd, int sig) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0));
}

// Records the code that a terminator gave, for the runner of the ended process (which may be
// another program of the machine): a file named by the process id and its start time, so that
// a later process with the same id cannot take it.
fs::path TerminationRecord(DWORD pid, unsigned long long startTime) {
  return Machine::Current()->Root() / ".terminated" / (std::to_string(pid) + "-" + std::to_string(startTime));
}

std::optional<DWORD> TakeTerminationRecord(DWORD pid, unsigned long long startTime) {
  fs::path record = TerminationRecord(pid, startTime);
  std::ifstream in(record);
  std::string text;
  if (!in || !std::getline(in, text)) return std::nullopt;
  in.close();
  std::error_code ec;
  fs::remove(record, ec);
  DWORD code = 0;
  auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), code);
  if (err != std::errc()) return std::nullopt;
  return code;
}

class ProcessObject : public KernelObject {
 public:
  ProcessObject(pid_t pid, int pidfd, unsigned long long startTime, bool child, int exitChannel, DWORD access)
      : m_pid(pid),
        m_pidfd(pidfd),
        m_startTime(startTime),
        m_child(child),
        m_exitChannel(exitChannel),
        m_access(access) {}
  ~ProcessObject() override;

  pid_t Pid() const { return m_pid; }
  int Pidfd() const { return m_pidfd; }
  bool IsChild() const { return m_child; }
  DWORD Access() const { return m_access; }
  unsigned long long StartTime() const { return m_startTime; }

  // Collects the child's end when it has ended; the exit code then stays known.
  std::optional<DWORD> ExitCode();

 private:
  pid_t m_pid;
  int m_pidfd;
  unsigned long long m_startTime;
  bool m_child;
  int m_exitChannel;
  DWORD m_access;
  std::mutex m_lock;
  std::optional<DWORD> m_exitCode;
};

// Children whose handles were closed while they still ran: collected on later calls, so that
// they do not stay zombies for the life of the program.
std::mutex g_orphansLock;
std::vector<int> g_orphans;

void CollectOrphans() {
  std::lock_guard lock(g_orphansLock);
  for (size_t i = 0; i < g_orphans.size();) {
    siginfo_t info{};
    if (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(g_orphans[i]), &info, WEXITED | WNOHANG) == 0 &&
        info.si_pid == 0) {
      ++i;  // still running
      continue;
    }
    ::close(g_orphans[i]);
    g_orphans.erase(g_orphans.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

ProcessObject::~ProcessObject() {
  if (m_exitChannel >= 0) ::close(m_exitChannel);
  if (m_child && !m_exitCode) {
    std::lock_guard lock(g_orphansLock);
    g_orphans.push_back(m_pidfd);
    return;
  }
  ::close(m_pidfd);
}

std::optional<DWORD> ProcessObject::ExitCode() {
  std::lock_guard lock(m_lock);
  if (m_exitCode || !m_child) return m_exitCode;
  siginfo_t info{};
  int rc;
  do {
    rc = ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(m_pidfd), &info, WEXITED | WNOHANG);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0 || info.si_pid == 0) return std::nullopt;
  // The full code when the child reported one on its channel (it wrote it before it ended).
  unsigned char bytes[4];
  ssize_t n;
  do {
    n = ::read(m_exitChannel, bytes, sizeof bytes);
  } while (n < 0 && errno == EINTR);
  // Taken in every case, so that a record made as the child ended by itself does not stay behind.
  auto terminatorCode = TakeTerminationRecord(static_cast<DWORD>(m_pid), m_startTime);
  if (n == 4) {
    m_exitCode = DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
  } else if (info.si_code == CLD_EXITED) {
    m_exitCode = static_cast<DWORD>(info.si_status & 0xFF);
  } else {
    m_exitCode = terminatorCode.value_or(1);
  }
  return m_exitCode;
}

// The main thread of a process: its id is the process id; waiting for it waits for the process.
class ThreadObject : public KernelObject {
 public:
  explicit ThreadObject(std::shared_ptr<ProcessObject> process) : m_process(std::move(process)) {}
  const std::shared_ptr<ProcessObject>& Process() const { return m_process; }

 private:
  std::shared_ptr<ProcessObject> m_process;
};

std::shared_ptr<ProcessObject> ProcessOf(HANDLE handle) {
  auto object = HandleObject(handle);
  if (auto process = std::dynamic_pointer_cast<ProcessObject>(object)) return process;
  if (auto thread = std::dynamic_pointer_cast<ThreadObject>(object)) return thread->Process();
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

// ---- finding the program ----------------------------------------------------------------

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}

bool IsRegularFile(const fs::path& host) {
  std::error_code ec;
  return fs::is_regular_file(host, ec);
}

// The host file of a Windows path when it is a file (not a folder).
std::optional<fs::path> ExistingFile(std::u16string_view winPath) {
  auto host = HostPath(winPath);
  if (host && IsRegularFile(*host)) return host;
  return std::nullopt;
}

std::optional<ProgramOnCommandLine> SearchProgram(std::u16string_view name) {
  if (name.empty()) return std::nullopt;
  String file(name);
  if (rtl::ExtractFileExt(file).empty()) file += u".exe";
  std::vector<String> candidates;
  bool hasFolder = file.find_first_of(u"\\/:") != String::npos;
  if (hasFolder) {
    candidates.push_back(file);
  } else {
    String self = GetModuleFileNameSelf();
    if (!self.empty()) candidates.push_back(rtl::ExtractFilePath(self) + file);
    candidates.push_back(rtl::IncludeTrailingPathDelimiter(GetCurrentDirectory()) + file);
    if (const std::optional<String> folder = MachineFolderSetting("Windows")) {
      const String windows = rtl::IncludeTrailingPathDelimiter(*folder);
      candidates.push_back(windows + u"System32\\" + file);
      candidates.push_back(windows + file);
    }
  }
  for (const auto& candidate : candidates) {
    auto full = GetFullPathName(candidate);
    if (!full) continue;
    if (auto host = ExistingFile(*full)) return ProgramOnCommandLine{*full, *host, 0};
  }
  return std::nullopt;
}

DWORD SpawnError(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    default: return ERROR_NOT_ENOUGH_MEMORY;
  }
}

// The environment of a child: ours, with the machine, the mark of the machine's processes, the
// raw command line and the channel.
std::vector<std::string> ChildEnvironment(std::u16string_view commandLine) {
  const std::string machine = "WINSIM_MACHINE", mark = kMachineProcessVariable, cmdLine = "WINSIM_CMDLINE",
                    channel = kExitCodeChannelVariable;
  auto isOwn = [&](std::string_view entry) {
    for (const std::string* name : {&machine, &mark, &cmdLine, &channel}) {
      if (entry.size() > name->size() && entry.compare(0, name->size(), *name) == 0 && entry[name->size()] == '=')
        return true;
    }
    return false;
  };
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    if (!isOwn(*e)) env.emplace_back(*e);
  }
  env.push_back(machine + "=" + Machine::Current()->Root().string());
  env.push_back(mark + "=" + Machine::Current()->Root().string());
  env.push_back(cmdLine + "=" + rtl::ToUtf8(commandLine));
  env.push_back(channel + "=" + std::to_string(kChildExitFd));
  return env;
}

std::vector<char*> PointerArray(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// Closes a descriptor when the scope ends, unless released.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int Release() { return std::exchange(fd, -1); }
};

}  // namespace

// ---- command lines ----------------------------------------------------------------------

std::vector<String> SplitArguments(std::u16string_view s) {
  std::vector<String> args;
  size_t i = 0;
  const size_t n = s.size();
  while (true) {
    while (i < n && IsBlank(s[i])) ++i;
    if (i >= n) break;
    String arg;
    bool quoted = false;
    while (i < n && (quoted || !IsBlank(s[i]))) {
      if (s[i] == u'\\') {
        size_t count = 0;
        while (i < n && s[i] == u'\\') ++count, ++i;
        if (i < n && s[i] == u'"') {
          arg.append(count / 2, u'\\');
          if (count % 2 == 1) {
            arg += u'"';
            ++i;
          }
          // with an even count the quote is handled below
        } else {
          arg.append(count, u'\\');
        }
      } else if (s[i] == u'"') {
        if (quoted && i + 1 < n && s[i + 1] == u'"') {
          arg += u'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += s[i++];
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

std::optional<ProgramOnCommandLine> FindProgramOnCommandLine(std::u16string_view line) {
  size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  if (start >= line.size()) return std::nullopt;
  if (line[start] == u'"') {
    size_t close = line.find(u'"', start + 1);
    size_t end = close == std::u16string_view::npos ? line.size() : close;
    auto program = SearchProgram(line.substr(start + 1, end - start - 1));
    if (program) program->argumentsStart = close == std::u16string_view::npos ? line.size() : close + 1;
    return program;
  }
  // Unquoted: the blank-separated prefixes, shortest first, as real uninstall strings need
  // ("C:\Program Files\App\un.exe /x").
  size_t end = start;
  while (end < line.size()) {
    while (end < line.size() && !IsBlank(line[end])) ++end;
    if (auto program = SearchProgram(line.substr(start, end - start))) {
      program->argumentsStart = end;
      return program;
    }
    while (end < line.size() && IsBlank(line[end])) ++end;
  }
  return std::nullopt;
}

// ---- processes --------------------------------------------------------------------------

BOOL CreateProcessW(const char16_t* applicationName, const char16_t* commandLine, const void*, const void*, BOOL, DWORD,
                    const void* environment, const char16_t* currentDirectory, const STARTUPINFOW* startupInfo,
                    PROCESS_INFORMATION* processInformation) {
  CollectOrphans();
  if (applicationName || environment || !startupInfo || !processInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string_view line = commandLine ? std::u16string_view(commandLine) : std::u16string_view();
  auto program = FindProgramOnCommandLine(line);
  if (!program) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::optional<fs::path> workDir;
  if (currentDirectory) {
    workDir = HostPath(currentDirectory);
    std::error_code ec;
    if (!workDir || !fs::is_directory(*workDir, ec)) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
  }

  std::vector<std::string> argv{rtl::ToUtf8(program->path)};
  for (const auto& arg : SplitArguments(line.substr(program->argumentsStart))) argv.push_back(rtl::ToUtf8(arg));
  std::vector<std::string> env = ChildEnvironment(line);

  int channel[2];
  if (::pipe2(channel, O_CLOEXEC) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  Fd readEnd{channel[0]}, writeEnd{channel[1]};
  ::fcntl(readEnd.fd, F_SETFL, O_NONBLOCK);
  if (writeEnd.fd == kChildExitFd) {
    // dup2 onto itself would keep close-on-exec: move it away first.
    Fd moved{::fcntl(writeEnd.fd, F_DUPFD_CLOEXEC, kChildExitFd + 1)};
    std::swap(moved.fd, writeEnd.fd);
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (workDir) posix_spawn_file_actions_addchdir_np(&actions, workDir->c_str());
  posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, kChildExitFd);
  // No other descriptor of ours reaches the child, whatever another thread opened meanwhile.
  posix_spawn_file_actions_addclosefrom_np(&actions, kChildExitFd + 1);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // Every signal but SIGXFSZ starts with its default action. SIGXFSZ stays ignored, as it is
  // here, so that a child's write beyond the file-size limit fails instead of ending it.
  FailWritesBeyondTheSizeLimit();
  sigdelset(&all, SIGXFSZ);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  auto argvPtrs = PointerArray(argv);
  auto envPtrs = PointerArray(env);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, program->hostPath.c_str(), &actions, &attr, argvPtrs.data(), envPtrs.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    SetLastError(SpawnError(rc));
    return FALSE;
  }
  // The child is ours and not yet collected, so its id cannot have been reused here.
  int pidfd = PidfdOpen(pid);
  if (pidfd < 0) {
    // Without a pidfd the child cannot be waited for safely: end it and report the failure.
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  auto process = std::make_shared<ProcessObject>(pid, pidfd, ProcessStartTime(static_cast<DWORD>(pid)).value_or(0),
                                                 true, readEnd.Release(), PROCESS_TERMINATE | SYNCHRONIZE);
  processInformation->hProcess = NewHandle(process);
  processInformation->hThread = NewHandle(std::make_shared<ThreadObject>(process));
  processInformation->dwProcessId = static_cast<DWORD>(pid);
  processInformation->dwThreadId = static_cast<DWORD>(pid);
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE handle, DWORD* exitCode) {
  auto process = HandleObjectAs<ProcessObject>(handle);
  if (!process || !exitCode) {
    if (process) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!process->IsChild()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  *exitCode = process->ExitCode().value_or(STILL_ACTIVE);
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  auto process = ProcessOf(handle);
  if (!process) return WAIT_FAILED;
  pollfd p{process->Pidfd(), POLLIN, 0};
  int timeout = milliseconds == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(milliseconds, 0x7FFFFFFF));
  int rc;
  do {
    rc = ::poll(&p, 1, timeout);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) return WAIT_FAILED;
  return rc == 0 ? WAIT_TIMEOUT : WAIT_OBJECT_0;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD) {
  if (count != 1 || !handles || waitAll) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  auto process = ProcessOf(handles[0]);
  return process ? MsgWaitForSingleFd(process->Pidfd(), milliseconds) : WAIT_FAILED;
}

HANDLE OpenProcess(DWORD desiredAccess, BOOL, DWORD processId) {
  if (processId == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int pidfd = PidfdOpen(static_cast<pid_t>(processId));
  if (pidfd < 0) {
    SetLastError(errno == ESRCH ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
    return nullptr;
  }
  Fd guard{pidfd};
  // Read what /proc says of the id, then check that the process of the pidfd still lives: if it
  // does, the id was not reused in between and what was read is about this very process.
  bool onMachine = IsMachineProcess(processId);
  auto startTime = ProcessStartTime(processId);
  if (PidfdSendSignal(pidfd, 0) != 0 || !startTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!onMachine) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return NewHandle(std::make_shared<ProcessObject>(static_cast<pid_t>(processId), guard.Release(), *startTime, false,
                                                   -1, desiredAccess));
}

BOOL TerminateProcess(HANDLE handle, DWORD exitCode) {
  auto process = HandleObjectAs<ProcessObject>(handle);
  if (!process) return FALSE;
  if (!(process->Access() & PROCESS_TERMINATE) || process->Pid() == ::getpid()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  fs::path record = TerminationRecord(static_cast<DWORD>(process->Pid()), process->StartTime());
  std::error_code ec;
  fs::create_directories(record.parent_path(), ec);
  bool recorded = WriteFileAtomic(record, std::to_string(exitCode) + "\n");
  if (PidfdSendSignal(process->Pidfd(), SIGKILL) != 0) {
    if (recorded) fs::remove(record, ec);
    // An ended process cannot be ended again: Windows reports access denied.
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

}  // namespace win
