// The memory of loading the largest configuration (1000 steps, its UTF-16 file): the peak resident
// memory during the load and the memory still held after it, each above what the process held
// before and against the file's size, and the bytes of the file's image still allocated after the
// load. Each load runs in a fresh child process (memory a former load freed would hide the next
// one's), five times; the rows give the medians.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/LargeConfiguration.h"
#include "bench/TimesReporter.h"
#include "sim/lib/TempMachine.h"
#include "storage/rsIniData.h"
#include "storage/rsStorage.h"

namespace {

constexpr int kSteps = 1000;
constexpr int kRuns = 5;

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); -1 when missing.
long long StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, field.size() + 1, field + ":") == 0) return std::atoll(line.c_str() + field.size() + 1) * 1024;
  }
  return -1;
}

// Runs body in a child process and waits for it; false when it failed.
template <typename Body>
bool InChild(Body body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    int status = 1;
    try {
      status = body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
    std::fflush(nullptr);
    _exit(status);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What one load measured, in bytes.
struct Measure {
  long long peak = 0, kept = 0, image = 0;
};

// In the child: loads the file and writes the measures to out.
int LoadAndMeasure(const String& file, long long keys, const std::filesystem::path& out) {
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from the present
  const long long before = StatusBytes("VmRSS");
  TrsStorage st;
  TrsIniData data;
  bench::Attach(st, data, file);
  st.Load();
  const long long peak = StatusBytes("VmHWM");
  const long long after = StatusBytes("VmRSS");
  if (st.GetKeyItemCount() != keys || before < 0 || peak < 0 || after < 0) {
    std::fprintf(stderr, "loaded %d keys of %lld; memory before %lld, peak %lld, after %lld\n", st.GetKeyItemCount(),
                 keys, before, peak, after);
    return 1;
  }
  std::ofstream(out) << peak - before << ' ' << after - before << ' ' << data.Stream().Bytes().capacity() << '\n';
  return 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main() {
  sim::TempMachine machine;
  const String file = u"C:\\Vornel\\Vornel1000.vnx";
  const std::filesystem::path keysFile = machine.Root() / "keys.txt";
  // Written by a child too, so that this process never held a large store.
  const bool written = InChild([&] {
    TrsStorage st;
    TrsIniData data;
    bench::Attach(st, data, file);
    bench::Fill(st, kSteps);
    st.Save();
    std::ofstream(keysFile) << st.GetKeyItemCount() << '\n';
    return 0;
  });
  if (!written) std::fprintf(stderr, "the configuration could not be written\n");
  long long keys = 0;
  std::ifstream(keysFile) >> keys;
  const auto fileSize =
      written ? static_cast<double>(std::filesystem::file_size(machine.Host("C:\\Vornel\\Vornel1000.vnx"))) : 0.0;
  std::vector<double> peaks, kept, images;
  for (int run = 0; written && run < kRuns; ++run) {
    const std::filesystem::path out = machine.Root() / ("measure" + std::to_string(run) + ".txt");
    if (!InChild([&] { return LoadAndMeasure(file, keys, out); })) {
      std::fprintf(stderr, "load %d failed\n", run + 1);
      break;
    }
    Measure m;
    std::ifstream(out) >> m.peak >> m.kept >> m.image;
    std::printf("load %d: peak %lld, kept %lld, image %lld bytes; file %.0f bytes, %lld keys\n", run + 1, m.peak,
                m.kept, m.image, fileSize, keys);
    peaks.push_back(static_cast<double>(m.peak));
    kept.push_back(static_cast<double>(m.kept));
    images.push_back(static_cast<double>(m.image));
  }
  TimesReporter reporter;
  const bool measured = static_cast<int>(peaks.size()) == kRuns && fileSize > 0;
  // Each load's own figure against the file.
  auto spread = [&](std::vector<double> values) {
    for (double& v : values) v = fileSize > 0 ? v / fileSize : 0;
    return TimesReporter::SpreadOf(values);
  };
  reporter.Print("peak memory loading the largest configuration", "file size", measured ? Median(peaks) : 0, fileSize,
                 1.5, spread(peaks));
  reporter.Print("memory held after loading the largest configuration", "file size", measured ? Median(kept) : 0,
                 fileSize, 1.5, spread(kept));
  // Nothing of the image may stay: its goal is 0, which Print would take for a failed run.
  if (measured) {
    const double image = Median(images) / fileSize;
    std::printf("file image still allocated after the load: %.2f of the file (goal: 0)\n", image);
    const TimesReporter::Spread imageSpread = spread(images);
    std::printf("@ratio\t%s\t%s\t%.2f\t%.2f\t%.2f-%.2f\n", "file image still allocated after the load", "file size",
                image, 0.0, imageSpread.low, imageSpread.high);
  }
  return reporter.ExitStatus();
}
