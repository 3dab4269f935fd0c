// Runs a benchmark's child program (or any program) in a process of its own and times the whole
// process in real time, from before it is started until it has ended; a child of ours also says
// what its one operation took (bench/ChildTimes.h). Pairs of such runs give a ratio each.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ChildTimes.h"

extern char** environ;

namespace bench {

struct ChildRun {
  bool ok = false;       // started, ended with status 0 and (when asked for) reported its times
  double cpu = 0;        // the operation's CPU time (ms), as the child reported it
  double operation = 0;  // the operation's real time (ms), as the child reported it
  double process = 0;    // the whole process, real time (ms)
  double faults = 0;     // the operation's page faults, as the child reported them
};

// Runs `args` (the program first, found on PATH when it has no "/"), its standard output into
// `output`; reads the child's two times and its page faults from it when `reports` is set.
inline ChildRun RunChild(const std::vector<std::string>& args, const std::filesystem::path& output, bool reports) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ChildRun run;
  const double start = ClockMs(CLOCK_MONOTONIC);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.process = ClockMs(CLOCK_MONOTONIC) - start;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  posix_spawn_file_actions_destroy(&actions);
  if (run.ok && reports) {
    std::ifstream in(output);
    run.ok = static_cast<bool>(in >> run.cpu >> run.operation >> run.faults);
  }
  return run;
}

inline double MedianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace bench
