// The driver store listed (list), or listed and every INF parsed (parse), in a process of its own
// as the program does it, on the machine WINSIM_MACHINE names. Exits with 0 when it found the
// number of INF files given, 3 when another, 2 on wrong arguments.
#include <cstdlib>
#include <string>

#include "tools/Dirtools_2.h"
#include "tools/Inffiletools.h"

int main(int argc, char** argv) {
  const std::string what = argc == 3 ? argv[1] : "";
  const long long expected = argc == 3 ? std::atoll(argv[2]) : 0;
  if (what == "list") {
    Dir dir(getDriverStoreDir() + u"\\*.inf", 0x27);
    TStringList paths;
    dir.getFileList(&paths);
    return paths.Count() == expected ? 0 : 3;
  }
  if (what == "parse") {
    PerInfFileList infs;
    loadDriverStoreInfs(infs, nullptr);
    const bool found = static_cast<long long>(infs.size()) == expected;
    for (PerInfFile* inf : infs) delete inf;
    return found ? 0 : 3;
  }
  return 2;
}
