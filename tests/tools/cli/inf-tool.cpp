// inf-tool FILE...: prints what the INF parser makes of each file: its path, class GUID,
// driver date and version, the two model flags and its hardware ids, one per line (bus,
// vendor, product, subsystem, interface number, text). A file is a Windows path on the
// machine, or a host path (then read through the Z: drive).
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "platform/win/Files.h"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: inf-tool FILE...\n", stderr);
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    String path = WindowsPathOf(argv[i]);
    if (path.empty()) {
      std::fprintf(stderr, "inf-tool: %s is on no drive of the machine\n", argv[i]);
      status = 1;
      continue;
    }
    if (!win::FileExists(path)) {
      std::fprintf(stderr, "inf-tool: %s: no such file\n", argv[i]);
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
