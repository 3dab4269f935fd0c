// Runs a host program of the build (winsim) with arguments and collects its output, without a shell.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace simtest {

struct HostResult {
  int status = -1;  // exit status, -1 when it did not run or ended by a signal
  std::string out;
  std::string err;
};

HostResult RunHost(const std::vector<std::string>& argv);

// Where strace is, which the kill tests use to stop a program at an exact system call; "" when
// it is not installed.
std::string StracePath();
// Runs a host program as RunHost does, killed (SIGKILL) as it enters its n-th rename, by
// strace's fault injection: the status is -1 when it was killed, its own when it made fewer
// renames. strace must be there.
HostResult RunKilledAtRename(const std::vector<std::string>& argv, int n);
// The same for a program with threads, killed as one of its threads enters its n-th call of the
// system call named (rename, unlink, rmdir, renameat ...; each thread counts its own calls). The
// programs it starts are left alone.
HostResult RunKilledAtCall(const std::vector<std::string>& argv, const std::string& call, int n);

// The system calls at which a kill test stops a program: each that renames, removes a file or
// removes a folder, by every name the C library may use for it.
inline const std::vector<std::string> kRenameUnlinkRmdir = {"rename", "renameat", "renameat2",
                                                            "unlink", "unlinkat", "rmdir"};
// Runs a host program as RunHost does, traced by strace, and counts its calls of each of
// `calls` (entered, whatever their result); the calls it does not make count 0.
std::map<std::string, int> CountCalls(const std::vector<std::string>& argv, const std::vector<std::string>& calls);
// Runs a host program as RunHost does, killed (SIGKILL) as it enters its n-th call of `call`:
// the status is -1 when it was killed, its own when it made fewer such calls.
HostResult RunKilledAt(const std::vector<std::string>& argv, const std::string& call, int n);

#ifdef WINSIM_EXE
// winsim with the given arguments, on the current machine (WINSIM_MACHINE is inherited); for the
// tests whose build names the winsim program.
inline HostResult Winsim(std::vector<std::string> args) {
  args.insert(args.begin(), WINSIM_EXE);
  return RunHost(args);
}
#endif

}  // namespace simtest
