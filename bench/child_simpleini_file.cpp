// The reference of bench_storage_real: SimpleIni loading, or loading and then saving, one file in
// a process of its own.
//   child_simpleini_file load FILE KEYS               times the load
//   child_simpleini_file save FILE KEYS OUT           loads, then times SimpleIni's own save
//   child_simpleini_file durable-save FILE KEYS OUT   the same text into a temporary file beside
//                                                     OUT, flushed to the disk and renamed over OUT
// FILE and OUT are host paths. Prints what bench/ChildTimes.h says; exits with 2 on wrong
// arguments, 3 when the load found another number of keys than KEYS, 4 when a save failed.
#include <SimpleIni.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/ChildTimes.h"

namespace {

long long KeyCount(const CSimpleIniA& ini) {
  CSimpleIniA::TNamesDepend sections;
  ini.GetAllSections(sections);
  long long keys = 0;
  for (const auto& section : sections) keys += ini.GetSectionSize(section.pItem);
  return keys;
}

bool DurableSave(const CSimpleIniA& ini, const std::string& out) {
  const std::string temporary = out + ".tmp";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  bool ok = ini.SaveFile(file, true) >= 0 && std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
  ok = std::fclose(file) == 0 && ok;
  return ok && std::rename(temporary.c_str(), out.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 3 ? argv[1] : "";
  const bool save = what == "save" || what == "durable-save";
  if (!(what == "load" && argc == 4) && !(save && argc == 5)) return 2;
  const long long keys = std::atoll(argv[3]);
  CSimpleIniA ini(true, false, false);
  if (!save) {
    bench::OperationTimes times;
    const bool loaded = ini.LoadFile(argv[2]) >= 0;
    times.Stop();
    if (!loaded || KeyCount(ini) != keys) return 3;
    times.Report();
    return 0;
  }
  if (ini.LoadFile(argv[2]) < 0 || KeyCount(ini) != keys) return 3;
  bench::OperationTimes times;
  const bool saved = what == "save" ? ini.SaveFile(argv[4], true) >= 0 : DurableSave(ini, argv[4]);
  times.Stop();
  if (!saved) return 4;
  times.Report();
  return 0;
}
