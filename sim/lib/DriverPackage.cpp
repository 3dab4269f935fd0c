/*
 * Turns an INF file into a DriverPackage. The raw bytes are hashed, then decoded and split into
 * upper-cased sections of lines with comments removed. Value reads key = value pairs from those
 * sections, Fields splits comma lists, and Resolve replaces %name% tokens with their [Strings]
 * entries. ReadDriverPackage reads [Version] first, then follows each [Manufacturer] line to its
 * model sections and their decorated variants to collect hardware ids, and last reads [Winsim]
 * Result.
 */
#include "sim/lib/DriverPackage.h"

#include <map>

#include "platform/win/Files.h"

namespace sim {

namespace {

using Sections = std::map<String, std::vector<String>>;  // upper-cased name -> lines

// Sections of an INF with comments and blank lines dropped.
Sections ReadSections(const String& text) {
  Sections sections;
  // Stays null until the first header, so lines above any header are dropped; a pointer into
  // std::map stays valid while later sections are inserted.
  std::vector<String>* current = nullptr;
  size_t start = 0;
  // A "\r\n" pair yields an empty line between the two characters, which the empty check then
  // skips.
  while (start <= text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == String::npos) end = text.size();
    String line = text.substr(start, end - start);
    start = end + 1;
    bool quoted = false;
    // A semicolon outside double quotes starts a comment: `a = "x;y" ; note` keeps `a = "x;y"`.
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == u'"') quoted = !quoted;
      if (line[i] == u';' && !quoted) {
        line.resize(i);
        break;
      }
    }
    line = rtl::Trim(line);
    if (line.empty()) continue;
    if (line.front() == u'[') {
      size_t close = line.find(u']');
      // A header with no ']' takes the rest of the line as its name; a repeated header appends to
      // the same list.
      current = &sections[rtl::UpperCase(rtl::Trim(line.substr(1, close == String::npos ? String::npos : close - 1)))];
    } else if (current) {
      current->push_back(line);
    }
  }
  return sections;
}

// Returns at least one field, so callers may index [0]: empty text gives {""}, and `"A", B,` gives
// A, B and an empty field. Quotes protect no comma.
std::vector<String> Fields(const String& text) {
  std::vector<String> fields;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(u',', start);
    if (comma == String::npos) comma = text.size();
    String f = rtl::Trim(text.substr(start, comma - start));
    if (f.size() >= 2 && f.front() == u'"' && f.back() == u'"') f = f.substr(1, f.size() - 2);
    fields.push_back(f);
    start = comma + 1;
  }
  return fields;
}

// key = value lines of a section; the first of a key holds.
String Value(const Sections& sections, const char16_t* section, const char16_t* key) {
  auto it = sections.find(rtl::UpperCase(section));
  if (it == sections.end()) return {};
  for (const auto& line : it->second) {
    size_t eq = line.find(u'=');
    // Keys compare case-insensitively; the first match wins, even if its value is empty.
    if (eq != String::npos && rtl::SameText(rtl::Trim(line.substr(0, eq)), key)) return rtl::Trim(line.substr(eq + 1));
  }
  return {};
}

// %name% from [Strings].
String Resolve(const Sections& sections, const String& text) {
  if (text.size() < 2 || text.front() != u'%' || text.back() != u'%') return text;
  String value = Value(sections, u"Strings", text.substr(1, text.size() - 2).c_str());
  if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') value = value.substr(1, value.size() - 2);
  // An unknown or empty string keeps the token with its percent signs, e.g. %Prov% stays %Prov%.
  return value.empty() ? text : value;
}

std::string Fnv1a(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // Hashes the undecoded bytes, so the same text in another encoding gives another name.
  return rtl::ToUtf8(rtl::LowerCase(rtl::IntToHex(h, 16)));
}

}  // namespace

bool ReadDriverPackage(const String& infPath, DriverPackage& package) {
  std::string bytes;
  if (!win::ReadWholeFile(infPath, bytes)) return false;
  // The package is reset only after a successful read, so a failed call leaves it unchanged.
  Sections sections = ReadSections(rtl::DecodeText(bytes));
  package = DriverPackage{};
  package.infPath = infPath;
  package.contentHash = Fnv1a(bytes);
  package.provider = Resolve(sections, Fields(Value(sections, u"Version", u"Provider"))[0]);
  package.className = Fields(Value(sections, u"Version", u"Class"))[0];
  // `DriverVer = D, V` gives date D and version V; with no comma the version is empty.
  std::vector<String> driverVer = Fields(Value(sections, u"Version", u"DriverVer"));
  package.driverDate = driverVer[0];
  package.driverVersion = driverVer.size() > 1 ? driverVer[1] : String();

  // Each manufacturer line names a model section and its decorations (NTx86, NTamd64 ...).
  auto manufacturers = sections.find(u"MANUFACTURER");
  if (manufacturers != sections.end()) {
    for (const auto& line : manufacturers->second) {
      size_t eq = line.find(u'=');
      if (eq == String::npos) continue;
      std::vector<String> f = Fields(line.substr(eq + 1));
      std::vector<String> models = {f[0]};
      // `X = Models, NTamd64, NTx86` gives sections Models, Models.NTamd64 and Models.NTx86, each
      // skipped if absent.
      for (size_t i = 1; i < f.size(); ++i) models.push_back(f[0] + u"." + f[i]);
      for (const auto& model : models) {
        auto it = sections.find(rtl::UpperCase(model));
        if (it == sections.end()) continue;
        for (const auto& entry : it->second) {
          size_t e = entry.find(u'=');
          if (e == String::npos) continue;
          std::vector<String> ids = Fields(entry.substr(e + 1));
          // Field 0 is the install section; only the fields after it are ids, and duplicates are
          // kept.
          for (size_t i = 1; i < ids.size(); ++i) {
            if (!ids[i].empty()) package.hardwareIds.push_back(rtl::UpperCase(ids[i]));
          }
        }
      }
    }
  }
  // A missing section or key gives an empty result, which sets neither flag.
  String result = Value(sections, u"Winsim", u"Result");
  package.forceFail = rtl::SameText(result, u"fail");
  package.forceRestart = rtl::SameText(result, u"restart");
  return true;
}

}  // namespace sim
