// A console reporter that also keeps each benchmark's real time per iteration, so that a benchmark
// program can print the ratio of two of its runs. With repetitions, the fastest one is kept: the
// time least disturbed by the rest of the machine (a benchmark that reports aggregates only
// needs a "min" statistic for it).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class TimesReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Single runs, or the "min" statistic of repetitions reported as aggregates only.
      if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "min")) continue;
      const double ms = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
      const std::string& args = run.run_name.args;
      Keep(run.run_name.function_name + (args.empty() ? "" : "/" + args), ms);
    }
  }

  // Milliseconds per iteration of the benchmark of that name, with its arguments if it has any
  // ("BM_Load", "BM_Insert/1000"); 0 when it did not run.
  double Milliseconds(const std::string& name) const {
    auto it = m_ms.find(name);
    return it == m_ms.end() ? 0 : it->second;
  }

  // How many times its time with the argument `small` the benchmark of that name takes with
  // `large`; 0 when either did not run.
  double Growth(const std::string& name, long long small, long long large) const {
    const double a = Milliseconds(name + "/" + std::to_string(small));
    const double b = Milliseconds(name + "/" + std::to_string(large));
    return a > 0 && b > 0 ? b / a : 0;
  }

 private:
  void Keep(const std::string& name, double ms) {
    auto [it, added] = m_ms.emplace(name, ms);
    if (!added) it->second = std::min(it->second, ms);
  }

  std::map<std::string, double> m_ms;
};
