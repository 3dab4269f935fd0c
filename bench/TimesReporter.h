// A console reporter that also keeps each benchmark's real time per iteration, so that a benchmark
// program can print the ratio of two of its runs. Every program runs each benchmark at least five
// times, the repetitions interleaved at random with the other benchmarks', and the ratio is taken
// between the medians. A benchmark that reported an error (a result that does not check) gives no
// ratio: its line says ERROR and the program fails.
//
// Each ratio is also printed as one line "@ratio<TAB>what<TAB>reference<TAB>value<TAB>goal" that
// scripts/bench-table.sh gathers into the table `make bench` prints.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

class TimesReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const std::string& args = run.run_name.args;
      const std::string name = run.run_name.function_name + (args.empty() ? "" : "/" + args);
      if (run.error_occurred) {
        m_failed.insert(name);
        continue;
      }
      m_ms[name].push_back(run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3);
    }
  }

  // The median over the repetitions, in milliseconds per iteration, of the benchmark of that name,
  // with its arguments if it has any ("BM_Load", "BM_Insert/1000"); 0 when it did not run or one of
  // its repetitions failed.
  double Milliseconds(const std::string& name) const {
    auto it = m_ms.find(name);
    if (it == m_ms.end() || m_failed.count(name)) return 0;
    std::vector<double> times = it->second;
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  }

  // Prints the ratio of the median times of `ours` and `theirs` (or of any two values), for the
  // row `what` against `reference`, beside its goal (the largest ratio that meets it).
  void Ratio(const std::string& what, const std::string& reference, const std::string& ours, const std::string& theirs,
             double goal) {
    Print(what, reference, Milliseconds(ours), Milliseconds(theirs), goal);
  }
  void Print(const std::string& what, const std::string& reference, double a, double b, double goal) {
    if (a > 0 && b > 0) {
      std::printf("%s: %.2f against %s (goal: at most %.2f)\n", what.c_str(), a / b, reference.c_str(), goal);
      std::printf("@ratio\t%s\t%s\t%.2f\t%.2f\n", what.c_str(), reference.c_str(), a / b, goal);
    } else {
      std::printf("%s: ERROR, no ratio against %s (a run failed its check or did not run)\n", what.c_str(),
                  reference.c_str());
      std::printf("@ratio\t%s\t%s\tERROR\t%.2f\n", what.c_str(), reference.c_str(), goal);
      m_anyError = true;
    }
  }

  // How many times its median time with the argument `small` the benchmark of that name takes with
  // `large`; 0 when either did not run.
  double Growth(const std::string& name, long long small, long long large) const {
    const double a = Milliseconds(name + "/" + std::to_string(small));
    const double b = Milliseconds(name + "/" + std::to_string(large));
    return a > 0 && b > 0 ? b / a : 0;
  }

  // The program's exit status: 1 when a ratio could not be taken.
  int ExitStatus() const { return m_anyError || !m_failed.empty() ? 1 : 0; }

 private:
  std::map<std::string, std::vector<double>> m_ms;
  std::set<std::string> m_failed;
  bool m_anyError = false;
};

// Initializes Google Benchmark with five interleaved repetitions unless the command line asks for
// others (its own flags come after these and win).
inline void InitializeInterleaved(int* argc, char** argv) {
  static std::vector<char*> args;
  static char repetitions[] = "--benchmark_repetitions=5";
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.assign(argv, argv + *argc);
  args.insert(args.begin() + 1, {repetitions, interleave});
  args.push_back(nullptr);
  int count = *argc + 2;
  benchmark::Initialize(&count, args.data());
  *argc = count;
}
