// A console reporter that also keeps each benchmark's real time per iteration, so that a benchmark
// program can print the ratio of two of its runs.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TimesReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      m_ms[run.run_name.function_name] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
    }
  }

  // Milliseconds per iteration of the benchmark function of that name; 0 when it did not run.
  double Milliseconds(const std::string& functionName) const {
    auto it = m_ms.find(functionName);
    return it == m_ms.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> m_ms;
};
