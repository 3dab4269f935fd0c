// What a benchmark's child program reports of the one operation it was started for: the CPU time
// of its thread and the real time the operation took, in milliseconds, on one line of its
// standard output.
#pragma once

#include <time.h>

#include <cstdio>

namespace bench {

inline double ClockMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Started before the operation and stopped right after it; Report then prints the line.
class OperationTimes {
 public:
  OperationTimes() : m_cpu(ClockMs(CLOCK_THREAD_CPUTIME_ID)), m_real(ClockMs(CLOCK_MONOTONIC)) {}
  void Stop() {
    m_cpu = ClockMs(CLOCK_THREAD_CPUTIME_ID) - m_cpu;
    m_real = ClockMs(CLOCK_MONOTONIC) - m_real;
  }
  void Report() const { std::printf("%.6f %.6f\n", m_cpu, m_real); }

 private:
  double m_cpu, m_real;
};

}  // namespace bench
