// One load, or one load and then one save, of a configuration by the storage, in a process of its
// own as the program does it once at its start. The simulated machine is the one WINSIM_MACHINE
// names.
//   child_storage_file load FILE KEYS        times the load
//   child_storage_file save FILE KEYS OUT    loads, then times the save to OUT
// FILE and OUT are Windows paths. Prints what bench/ChildTimes.h says; exits with 2 on wrong
// arguments, 3 when the load found another number of keys than KEYS.
#include <cstdlib>
#include <string>

#include "bench/ChildTimes.h"
#include "bench/LargeConfiguration.h"

int main(int argc, char** argv) {
  const std::string what = argc > 3 ? argv[1] : "";
  if (!(what == "load" && argc == 4) && !(what == "save" && argc == 5)) return 2;
  const long long keys = std::atoll(argv[3]);
  TrsStorage st;
  TrsIniData data;
  bench::Attach(st, data, rtl::FromUtf8(argv[2]));
  if (what == "load") {
    bench::OperationTimes times;
    st.Load();
    times.Stop();
    if (st.GetKeyItemCount() != keys) return 3;
    times.Report();
    return 0;
  }
  st.Load();
  if (st.GetKeyItemCount() != keys) return 3;
  data.SetFileName(rtl::FromUtf8(argv[4]));
  bench::OperationTimes times;
  st.Save();
  times.Stop();
  times.Report();
  return 0;
}
