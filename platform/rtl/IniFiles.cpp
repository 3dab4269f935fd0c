/*
 * Holds an INI file as a map of sections, each with a map of values and a list of key names; both
 * maps are keyed by upper-cased names. Parse fills the maps once, from the file read through the
 * system hooks and decoded by DecodeText, or from lines the caller gives. ReadString and
 * ReadSection only look names up through FindSection.
 */
#include "platform/rtl/IniFiles.h"

#include "platform/rtl/SystemHooks.h"

namespace rtl {
namespace {

String Unquote(std::u16string_view value) {
  // Only a matching pair is removed, so "'a\"" stays as it is; a lone quote character is kept too.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
    return String(value.substr(1, value.size() - 2));
  }
  return String(value);
}

}  // namespace

std::u16string_view CutInfComment(std::u16string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    // Each double quote toggles the state, so for a="x;y" ; c the result is a="x;y" with a
    // trailing blank.
    if (line[i] == u'"') quoted = !quoted;
    if (line[i] == u';' && !quoted) return line.substr(0, i);
  }
  return line;
}

TIniFile::TIniFile(const String& fileName, TIniSyntax syntax) : m_fileName(fileName) {
  std::string bytes;
  auto read = GetSystemHooks().readWholeFile;
  // With no reader hook or a failed read, the sections stay empty and every lookup gives its
  // default.
  if (!read || !read(fileName, bytes, false)) return;
  TStringList lines;
  lines.SetText(DecodeText(bytes));
  Parse(lines, syntax);
}

TIniFile::TIniFile(const String& fileName, const TStringList& lines, TIniSyntax syntax) : m_fileName(fileName) {
  Parse(lines, syntax);
}

void TIniFile::Parse(const TStringList& lines, TIniSyntax syntax) {
  Section* current = nullptr;  // null outside a section, and in a section that stood before
  for (int i = 0; i < lines.Count(); ++i) {
    const std::u16string_view line =
        TrimView(syntax == TIniSyntax::Inf ? CutInfComment(lines[i]) : std::u16string_view(lines[i]));
    if (line.empty() || line[0] == u';') continue;
    if (line[0] == u'[') {
      size_t close = line.find(u']');
      // Without "]" the rest of the line is the name, so "[ ab" reads as section AB.
      String name = UpperCase(TrimView(line.substr(1, close == String::npos ? String::npos : close - 1)));
      auto [it, added] = m_sections.try_emplace(std::move(name));
      // A repeated section sets current to null, so its keys are skipped and the first section
      // holds.
      current = added ? &it->second : nullptr;
      continue;
    }
    size_t eq = line.find(u'=');
    if (!current || eq == String::npos) continue;
    // The line is trimmed already: the key keeps its start, the value its end.
    const std::u16string_view key = TrimView(line.substr(0, eq));
    if (key.empty()) continue;
    // The name list gets only a key's first occurrence, in the case the file wrote it.
    if (current->values.try_emplace(UpperCase(key), Unquote(TrimView(line.substr(eq + 1)))).second) {
      current->names.emplace_back(key);
    }
  }
}

const TIniFile::Section* TIniFile::FindSection(const String& section) const {
  auto it = m_sections.find(UpperCase(section));
  return it == m_sections.end() ? nullptr : &it->second;
}

String TIniFile::ReadString(const String& section, const String& ident, const String& defaultValue) const {
  if (const Section* s = FindSection(section)) {
    auto it = s->values.find(UpperCase(ident));
    if (it != s->values.end()) return it->second;
  }
  return defaultValue;
}

void TIniFile::ReadSection(const String& section, TStringList* strings) const {
  strings->Clear();
  if (const Section* s = FindSection(section)) {
    for (const auto& name : s->names) strings->Add(name);
  }
}

}  // namespace rtl
