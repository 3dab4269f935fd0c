// storage-tool: looks into configuration files with the storage's own reader and writer.
//   storage-tool dump FILE          every key, one line each: section TAB key TAB type TAB value
//   storage-tool roundtrip IN OUT   loads IN and saves it to OUT (UTF-16, as the program saves)
// FILE, IN and OUT are Windows paths on the machine, or host paths (taken through drive Z:).
#include <cstdio>
#include <exception>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "storage/rsIniData.h"
#include "storage/rsStorage.h"
#include "tests/tools/cli/storage-tool/StorageDump.h"

namespace {

int Usage() {
  std::fputs("usage: storage-tool dump FILE\n       storage-tool roundtrip IN OUT\n", stderr);
  return 2;
}

// A Windows path as given, or the Windows form of a host path.
String MachinePath(const std::string& arg) {
  if (arg.size() >= 2 && arg[1] == ':') return rtl::FromUtf8(arg);
  String path = win::WindowsPath(std::filesystem::absolute(arg));
  if (path.empty()) throw rtl::Exception(u"not a file of the machine: " + rtl::FromUtf8(arg));
  return path;
}

void Attach(TrsStorage& storage, TrsIniData& data, const String& file) {
  data.SetFileDir(TrsStreamFileDir::fdCustom);
  data.SetOptions({});
  data.SetUnicode(true);
  data.SetFileName(file);
  storage.SetOptions({});
  storage.SetStorageData(&data);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  try {
    TrsStorage storage;
    TrsIniData data;
    if ((command == "dump" && argc == 3) || (command == "roundtrip" && argc == 4)) {
      String in = MachinePath(argv[2]);
      if (!win::FileExists(in)) throw rtl::Exception(u"no such file: " + in);
      Attach(storage, data, in);
    }
    if (command == "dump" && argc == 3) {
      storage.Load();
      std::fputs(storagetool::Dump(storage).c_str(), stdout);
      return 0;
    }
    if (command == "roundtrip" && argc == 4) {
      storage.Load();
      data.SetFileName(MachinePath(argv[3]));
      storage.Save();
      return 0;
    }
    return Usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "storage-tool: %s\n", e.what());
    return 1;
  }
}
