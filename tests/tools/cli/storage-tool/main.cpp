// storage-tool: looks into configuration files with the storage's own reader and writer.
//   storage-tool dump FILE          every key, one line each: section TAB key TAB type TAB value
//   storage-tool roundtrip IN OUT   loads IN and saves it to OUT (UTF-16, as the program saves)
// FILE, IN and OUT are Windows paths on the machine, or host paths (taken through drive Z:).
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "storage/rsIniData.h"
#include "storage/rsStorage.h"
#include "tests/tools/cli/storage-tool/StorageDump.h"

namespace {

const char kUsage[] = "usage: storage-tool dump FILE\n       storage-tool roundtrip IN OUT\n";

int Help() {
  std::fputs(kUsage, stdout);
  std::fputs(
      "Looks into a configuration file with the program's own storage reader and writer.\n"
      "  dump FILE          loads FILE and prints every key of its store, one line each:\n"
      "                     section TAB key TAB type TAB value; in every field a tab, CR and LF\n"
      "                     are written \\t, \\r and \\n and another control character \\xHH, and\n"
      "                     in the value a backslash is written \\\\ (C:\\\\Windows)\n"
      "  roundtrip IN OUT   loads IN and saves its store to OUT in the storage's own format: UTF-16\n"
      "                     with CRLF line ends, comments dropped (so not the same bytes as IN)\n"
      "FILE, IN and OUT are Windows paths of the machine (WINSIM_MACHINE, else the default machine)\n"
      "or host paths, taken through its drive Z:.\n",
      stdout);
  return 0;
}

// A wrong use: what is wrong, then the usage; the status 2.
int WrongUse(const std::string& problem) {
  std::fprintf(stderr, "storage-tool: %s\n%s", problem.c_str(), kUsage);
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
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return Help();
  }
  if (argc < 2) return WrongUse("dump or roundtrip is missing");
  const std::string command = argv[1];
  std::vector<std::string> names;  // the words the command takes
  if (command == "dump") {
    names = {"FILE"};
  } else if (command == "roundtrip") {
    names = {"IN", "OUT"};
  } else {
    return WrongUse("unknown command \"" + command + "\" (dump or roundtrip)");
  }
  const size_t given = static_cast<size_t>(argc - 2);
  if (given < names.size()) return WrongUse(command + ": " + names[given] + " is missing");
  if (given > names.size()) return WrongUse(command + ": unexpected argument \"" + argv[2 + names.size()] + "\"");
  try {
    TrsStorage storage;
    TrsIniData data;
    String in = MachinePath(argv[2]);
    if (!win::FileExists(in)) throw rtl::Exception(u"no such file: " + in);
    Attach(storage, data, in);
    storage.Load();
    if (command == "dump") {
      std::fputs(storagetool::Dump(storage).c_str(), stdout);
    } else {
      data.SetFileName(MachinePath(argv[3]));
      storage.Save();
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "storage-tool: %s\n", e.what());
    return 1;
  }
}
