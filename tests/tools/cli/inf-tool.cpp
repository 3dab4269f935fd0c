// inf-tool FILE...: prints what the INF parser makes of each file: its path, class GUID,
// driver date and version, the two model flags and its hardware ids, one per line (bus,
// vendor, product, subsystem, interface number, text). A file is a Windows path on the
// machine, or a host path (then read through the Z: drive). A file that cannot be read or is
// not an INF file (it has no [Version] section) is named on standard error, and the exit code
// is then 1.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Files.h"
#include "platform/win/Machine.h"
#include "platform/win/Paths.h"
#include "tools/Perinffile2.h"

namespace {

void Print(const String& line) {
  std::string utf8 = rtl::ToUtf8(line);
  utf8 += '\n';
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

String WindowsPathOf(const std::string& arg) {
  if (arg.size() >= 2 && arg[1] == ':') return rtl::FromUtf8(arg);
  return win::WindowsPath(std::filesystem::absolute(arg));
}

// Every INF file has a [Version] section; a file without one is something else, which the
// parser would read as an INF with an "Error" class GUID. Lines as the INF reader takes them.
bool HasVersionSection(const std::string& bytes) {
  TStringList lines;
  lines.SetText(rtl::DecodeText(bytes));
  for (int i = 0; i < lines.Count(); ++i) {
    const String line = rtl::Trim(rtl::CutInfComment(lines[i]));
    const size_t close = line.find(u']');
    if (!line.empty() && line[0] == u'[' && close != String::npos &&
        rtl::SameText(rtl::Trim(line.substr(1, close - 1)), u"Version")) {
      return true;
    }
  }
  return false;
}

constexpr const char* kUsage = "usage: inf-tool FILE...\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      std::fputs(
          "Shows what the INF parser makes of each INF file (a host path, or a Windows path of the\n"
          "machine): class GUID, driver date and version, the x86 and amd64 model flags and one line\n"
          "per hardware id.\n",
          stdout);
      return 0;
    }
  }
  if (!win::Machine::OpenCurrentOrSay("inf-tool")) return 1;
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    String path = WindowsPathOf(argv[i]);
    if (path.empty()) {
      std::fprintf(stderr, "inf-tool: %s is on no drive of the machine\n", argv[i]);
      status = 1;
      continue;
    }
    if (win::DirectoryExists(path)) {
      std::fprintf(stderr, "inf-tool: %s: is a folder, not an INF file\n", argv[i]);
      status = 1;
      continue;
    }
    if (!win::FileExists(path)) {
      std::fprintf(stderr, "inf-tool: %s: no such file\n", argv[i]);
      status = 1;
      continue;
    }
    std::string bytes;
    if (!win::ReadWholeFile(path, bytes)) {
      std::fprintf(stderr, "inf-tool: %s: cannot read it\n", argv[i]);
      status = 1;
      continue;
    }
    if (!HasVersionSection(bytes)) {
      std::fprintf(stderr, "inf-tool: %s: not an INF file (it has no [Version] section)\n", argv[i]);
      status = 1;
      continue;
    }
    PerInfFile inf(path);
    Print(inf.m_infFilePath);
    Print(u"  ClassGUID: " + inf.m_classGuid);
    Print(u"  DriverDate: " + inf.m_driverDate);
    Print(u"  DriverVersion: " + inf.m_driverVersion);
    Print(u"  x86 models: " + rtl::IntToStr(inf.m_bX86Models));
    Print(u"  amd64 models: " + rtl::IntToStr(inf.m_bAmd64Models));
    for (const auto& id : inf.m_hardwareIds) {
      static const char16_t* const kBus[] = {u"PCI", u"USB", u"2", u"STREAM"};
      Print(rtl::Format(u"  id: bus=%s vid=%.4X pid=%.4X subsys=%.8X mi=%d %s",
                        {String(kBus[id.busType & 3]), static_cast<unsigned>(id.vid), static_cast<unsigned>(id.pid),
                         static_cast<unsigned>(id.subsys), id.mi, id.id}));
    }
  }
  return status;
}
