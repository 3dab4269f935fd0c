// Runs a host program of the build (winsim) with arguments and collects its output, without a shell.
#pragma once

#include <string>
#include <vector>

namespace simtest {

struct HostResult {
  int status = -1;  // exit status, -1 when it did not run or ended by a signal
  std::string out;
  std::string err;
};

HostResult RunHost(const std::vector<std::string>& argv);

#ifdef WINSIM_EXE
// winsim with the given arguments, on the current machine (WINSIM_MACHINE is inherited); for the
// tests whose build names the winsim program.
inline HostResult Winsim(std::vector<std::string> args) {
  args.insert(args.begin(), WINSIM_EXE);
  return RunHost(args);
}
#endif

}  // namespace simtest
