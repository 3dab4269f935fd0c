// The INF parser on any file image (the driver's class, date, version and hardware ids), the
// profile reader in both of its syntaxes on the same file, and the comment cut of INF lines:
// what it keeps is a prefix of the line holding no ";" outside double quotes.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Strings.h"
#include "platform/win/Files.h"
#include "tools/Perinffile2.h"

namespace {

constexpr char16_t kFile[] = u"C:\\Drv\\fuzz.inf";

void CheckCommentCut(std::u16string_view line) {
  const std::u16string_view kept = rtl::CutInfComment(line);
  FUZZ_CHECK(kept.data() == line.data() && kept.size() <= line.size(), rtl::ToUtf8(line));
  bool quoted = false;
  for (char16_t c : kept) {
    if (c == u'"') quoted = !quoted;
    FUZZ_CHECK(quoted || c != u';', rtl::ToUtf8(line));
  }
  FUZZ_CHECK(kept.size() == line.size() || line[kept.size()] == u';', rtl::ToUtf8(line));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Machine();
  static const bool folder = win::ForceDirectories(u"C:\\Drv");
  (void)folder;
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (!win::WriteWholeFile(kFile, input)) fuzz::Fail("the INF file can be written");

  PerInfFile inf(kFile);
  const VersionNumber version = inf.getDriverVersion();
  FUZZ_CHECK(version == parseVersionString(inf.m_driverVersion), rtl::ToUtf8(inf.m_driverVersion));

  for (TIniSyntax syntax : {TIniSyntax::Profile, TIniSyntax::Inf}) {
    TIniFile ini(kFile, syntax);
    TStringList keys;
    for (const char16_t* section : {u"Version", u"Manufacturer", u"Strings"}) {
      ini.ReadSection(section, &keys);
      for (int i = 0; i < keys.Count(); ++i) ini.ReadString(section, keys[i], u"");
    }
  }

  const String text = rtl::AnsiToString(input);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == String::npos) end = text.size();
    CheckCommentCut(std::u16string_view(text).substr(start, end - start));
    start = end + 1;
  }
  return 0;
}
