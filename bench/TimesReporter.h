// A console reporter that also keeps each benchmark's real time per iteration, so that a benchmark
// program can print the ratio of two of its runs. Every program runs each benchmark at least five
// times, the repetitions interleaved at random with the other benchmarks', and the ratio is taken
// between the medians. A benchmark that reported an error (a result that does not check) gives no
// ratio: its line says ERROR and the program fails.
//
// Each ratio is also printed as one line "@ratio<TAB>what<TAB>reference<TAB>value<TAB>goal<TAB>spread"
// that scripts/bench-table.sh gathers into the table `make bench` prints. The spread is the lowest
// and highest ratio of one repetition to the other side's repetition of the same number (the
// repetitions run interleaved, so those two ran close together); "-" when there is none. A row
// with a negative goal has none: it is printed for what it shows.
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

  // The lowest and highest of several ratios; none (both 0) when there are none.
  struct Spread {
    double low = 0, high = 0;
  };
  static Spread SpreadOf(const std::vector<double>& ratios) {
    if (ratios.empty()) return {};
    auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    return {*low, *high};
  }
  // The ratios of the repetitions of `ours` to those of `theirs`, the first to the first, the
  // second to the second and so on.
  std::vector<double> PairRatios(const std::string& ours, const std::string& theirs) const {
    std::vector<double> ratios;
    auto a = m_ms.find(ours), b = m_ms.find(theirs);
    if (a == m_ms.end() || b == m_ms.end()) return ratios;
    for (size_t i = 0; i < a->second.size() && i < b->second.size(); ++i) {
      if (b->second[i] > 0) ratios.push_back(a->second[i] / b->second[i]);
    }
    return ratios;
  }

  // Prints the ratio of the median times of `ours` and `theirs` (or of any two values), for the
  // row `what` against `reference`, beside its goal (the largest ratio that meets it).
  void Ratio(const std::string& what, const std::string& reference, const std::string& ours, const std::string& theirs,
             double goal) {
    Print(what, reference, Milliseconds(ours), Milliseconds(theirs), goal, SpreadOf(PairRatios(ours, theirs)));
  }
  void Print(const std::string& what, const std::string& reference, double a, double b, double goal) {
    Print(what, reference, a, b, goal, Spread());
  }
  void Print(const std::string& what, const std::string& reference, double a, double b, double goal, Spread spread) {
    char goalText[32] = "-", spreadText[64] = "-";
    if (goal >= 0) std::snprintf(goalText, sizeof goalText, "%.2f", goal);
    if (spread.high > 0) std::snprintf(spreadText, sizeof spreadText, "%.2f-%.2f", spread.low, spread.high);
    if (a > 0 && b > 0) {
      std::printf("%s: %.2f (spread %s) against %s (%s%s)\n", what.c_str(), a / b, spreadText, reference.c_str(),
                  goal >= 0 ? "goal: at most " : "no goal", goal >= 0 ? goalText : "");
      std::printf("@ratio\t%s\t%s\t%.2f\t%s\t%s\n", what.c_str(), reference.c_str(), a / b, goalText, spreadText);
    } else {
      std::printf("%s: ERROR, no ratio against %s (a run failed its check or did not run)\n", what.c_str(),
                  reference.c_str());
      std::printf("@ratio\t%s\t%s\tERROR\t%s\t%s\n", what.c_str(), reference.c_str(), goalText, spreadText);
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
