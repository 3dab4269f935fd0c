// The process runner: the cost of one short child, and the CPU the waiting thread uses while a
// child runs (the goal is under 1% of a core: the wait must block, not poll).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include "sim/lib/TempMachine.h"
#include "tools/Execute_2.h"

namespace {

const char* const kExitWith = "C:\\Program Files\\Test App\\exitwith.exe";

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// 200 short children one after the other; the time per iteration is the time per child.
void ShortChildren(benchmark::State& state) {
  sim::TempMachine machine;
  machine.PlaceProgram(kExitWith, VORNEL_EXITWITH_HELPER);
  const String line = u"\"" + rtl::FromUtf8(kExitWith) + u"\" 3010";
  for (auto _ : state) {
    if (executeAndWait(line.c_str()) != 3010) state.SkipWithError("wrong exit code");
  }
}
BENCHMARK(ShortChildren)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same program started by the host directly (posix_spawn, waitpid): what the runner adds to
// a child is the difference to ShortChildren.
void HostSpawnBaseline(benchmark::State& state) {
  char program[] = VORNEL_EXITWITH_HELPER;
  char code[] = "3010";
  char* argv[] = {program, code, nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid) {
      state.SkipWithError("spawn failed");
    }
  }
}
BENCHMARK(HostSpawnBaseline)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// One child that sleeps 2 s: the CPU time of the waiting thread, absolute and as a share of a core.
void WaitWhileChildSleeps(benchmark::State& state) {
  sim::TempMachine machine;
  machine.PlaceProgram(kExitWith, VORNEL_EXITWITH_HELPER);
  const String line = u"\"" + rtl::FromUtf8(kExitWith) + u"\" --sleep-ms 2000 0";
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    double cpu0 = ThreadCpuSeconds(), wall0 = WallSeconds();
    if (executeAndWait(line.c_str()) != 0) state.SkipWithError("wrong exit code");
    cpu += ThreadCpuSeconds() - cpu0;
    wall += WallSeconds() - wall0;
  }
  state.counters["wait_cpu_ms"] = cpu * 1000 / static_cast<double>(state.iterations());
  state.counters["cpu_percent_of_core"] = wall > 0 ? cpu / wall * 100 : 0;
}
BENCHMARK(WaitWhileChildSleeps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
