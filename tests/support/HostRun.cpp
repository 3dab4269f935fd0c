/*
 * Starts host programs by posix_spawn with their standard output and error on pipes, reads both
 * until each closes, then reaps the child for its exit status. The kill runs and the call counter
 * put strace in front of the program: Traced builds its argument list, KillOptions adds fault
 * injection that sends SIGKILL as the n-th call of a system call is entered, and CountCalls has
 * strace write a log to a temporary file and counts that log's lines by call name.
 */
#include "tests/support/HostRun.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

extern char** environ;

namespace simtest {

HostResult RunHost(const std::vector<std::string>& argv) {
  HostResult result;
  int out[2], err[2];
  if (pipe(out) != 0) return result;
  // When the second pipe fails, the first one's two ends are closed so that no descriptor leaks;
  // the result keeps status -1.
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child gets the write ends as descriptors 1 and 2 and closes its copies of the read ends.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // args[0] is taken as a path as given, not looked up on PATH; when the spawn fails nothing is
  // read and status stays -1.
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write ends must be closed first, or the pipes would keep a writer and read would
  // never see end of file.
  close(out[1]);
  close(err[1]);
  if (rc == 0) {
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    // Both pipes are served in one loop, so a child that fills one pipe cannot block while the
    // other is waited on; a read of 0 or an error sets that entry's fd to -1, which poll ignores,
    // and the loop ends when both are closed.
    while (open > 0 && poll(fds, 2, -1) > 0) {
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
        char buf[4096];
        ssize_t n = read(fds[i].fd, buf, sizeof buf);
        if (n <= 0) {
          fds[i].fd = -1;
          --open;
        } else {
          (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
        }
      }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(out[0]);
  close(err[0]);
  return result;
}

std::string StracePath() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  // Using <= visits an empty last entry; empty entries are skipped, so "/a::/b" tries /a/strace
  // and then /b/strace.
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/strace";
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

namespace {

// strace with its options before the program's: the program's leaks are not looked for, since a
// traced program cannot have them (the leak checker stops the program's threads by tracing them,
// which strace does already), so a sanitizer build's program would end with the checker's error
// instead of its own status.
std::vector<std::string> Traced(const std::vector<std::string>& options, const std::vector<std::string>& argv) {
  // For example ASAN_OPTIONS="halt_on_error=1" gives
  // "ASAN_OPTIONS=halt_on_error=1:detect_leaks=0", and an unset or empty one gives
  // "ASAN_OPTIONS=detect_leaks=0".
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string noLeakCheck = "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") +
                                  (sanitizer && *sanitizer ? ":" : "") + "detect_leaks=0";
  std::vector<std::string> traced = {StracePath(), "-qq", "-E", noLeakCheck};
  traced.insert(traced.end(), options.begin(), options.end());
  // "--" ends strace's options so that the program's own arguments are not read as strace's.
  traced.push_back("--");
  traced.insert(traced.end(), argv.begin(), argv.end());
  return traced;
}

std::string Joined(const std::vector<std::string>& calls) {
  std::string text;
  for (const auto& call : calls) text += (text.empty() ? "" : ",") + call;
  return text;
}

std::vector<std::string> KillOptions(const std::string& call, int n) {
  // The trace goes to /dev/null so that only the program's own output is captured; with n=2 the
  // first call runs and the second is killed as it is entered.
  return {"-o", "/dev/null", "-e", "trace=" + call, "-e", "inject=" + call + ":signal=KILL:when=" + std::to_string(n)};
}

}  // namespace

HostResult RunKilledAt(const std::vector<std::string>& argv, const std::string& call, int n) {
  return RunHost(Traced(KillOptions(call, n), argv));
}

// Threads are followed (-f), the programs it starts are not: strace lets go of a child as it
// starts another program (-b execve).
HostResult RunKilledAtCall(const std::vector<std::string>& argv, const std::string& call, int n) {
  auto options = KillOptions(call, n);
  options.insert(options.begin(), {"-f", "-b", "execve"});
  return RunHost(Traced(options, argv));
}

HostResult RunKilledAtRename(const std::vector<std::string>& argv, int n) {
  return RunKilledAt(argv, "rename", n);
}

std::map<std::string, int> CountCalls(const std::vector<std::string>& argv, const std::vector<std::string>& calls) {
  std::map<std::string, int> counts;
  for (const auto& call : calls) counts[call] = 0;
  const char* tmp = std::getenv("TMPDIR");
  std::string log = std::string(tmp && *tmp ? tmp : "/tmp") + "/strace-calls.XXXXXX";
  // mkstemp writes the real name into log's buffer; the descriptor is closed because strace opens
  // the file itself, and if no file can be made every count stays 0.
  const int fd = ::mkstemp(log.data());
  if (fd < 0) return counts;
  ::close(fd);
  RunHost(Traced({"-o", log, "-e", "trace=" + Joined(calls)}, argv));
  // One line per call: its name, then its arguments in parentheses.
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    // The call's name is the text before the first '(', so "renameat2(AT_FDCWD, ...) = 0" counts
    // for renameat2.
    const auto open = line.find('(');
    if (open == std::string::npos) continue;
    auto it = counts.find(line.substr(0, open));
    if (it != counts.end()) ++it->second;
  }
  ::unlink(log.c_str());
  return counts;
}

}  // namespace simtest
