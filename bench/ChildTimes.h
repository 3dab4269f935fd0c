// What a benchmark's child program reports of the one operation it was started for: the CPU time
// of its thread and the real time the operation took, in milliseconds, and the page faults of its
// thread meanwhile (minor and major: each first touch of a fresh page), on one line of its
// standard output.
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <cstdio>

namespace bench {

inline double ClockMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The page faults of the calling thread so far.
inline long ThreadPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// Started before the operation and stopped right after it; Report then prints the line. The
// faults are counted outside the two clocks, so that counting them adds nothing to the times.
class OperationTimes {
 public:
  OperationTimes()
      : m_faults(ThreadPageFaults()), m_cpu(ClockMs(CLOCK_THREAD_CPUTIME_ID)), m_real(ClockMs(CLOCK_MONOTONIC)) {}
  void Stop() {
    m_cpu = ClockMs(CLOCK_THREAD_CPUTIME_ID) - m_cpu;
    m_real = ClockMs(CLOCK_MONOTONIC) - m_real;
    m_faults = ThreadPageFaults() - m_faults;
  }
  void Report() const { std::printf("%.6f %.6f %ld\n", m_cpu, m_real, m_faults); }

 private:
  long m_faults;
  double m_cpu, m_real;
};

}  // namespace bench
