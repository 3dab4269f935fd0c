// The class library's INI-file reader, which reads through the Windows profile functions:
// values of keys with a default and the key names of a section, on 8-bit (ANSI code page) and
// UTF-16 files.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/rtl/Classes.h"

namespace rtl {

// Reads a file the way the profile functions read it:
// - the file is 8-bit text in the ANSI code page, or UTF-16 with a byte-order mark (UTF-8 with
//   one is read too); lines end at CR LF, LF or CR;
// - lines are trimmed; a line starting with ";" is a comment;
// - "[name]" begins a section (the text after "]" is ignored); "key = value" is a key, both
//   sides trimmed, one pair of enclosing double or single quotes removed from the value; a
//   line without "=" is no key;
// - section and key names match without regard to letter case; of a section or a key that
//   stands twice, the first holds.
// The file is read once, when the reader is made; a file that cannot be read reads as empty.
// With TIniSyntax::Inf the lines are read as SetupAPI reads an INF file: a ";" outside double
// quotes begins a comment, which is cut from the line first (CutInfComment).
enum class TIniSyntax { Profile, Inf };

class TIniFile {
 public:
  explicit TIniFile(const String& fileName, TIniSyntax syntax = TIniSyntax::Profile);
  // Reads the lines of a file that the caller has read already, as if read from that file.
  TIniFile(const String& fileName, const TStringList& lines, TIniSyntax syntax);
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const String& FileName() const { return m_fileName; }

  // The value of a key, or the default when the section or the key is absent.
  String ReadString(const String& section, const String& ident, const String& defaultValue) const;
  // Clears the list and adds the key names of the section in file order.
  void ReadSection(const String& section, TStringList* strings) const;

 private:
  struct Section {
    std::vector<String> names;                  // key names in file order
    std::unordered_map<String, String> values;  // upper-cased key name -> value
  };
  void Parse(const TStringList& lines, TIniSyntax syntax);
  const Section* FindSection(const String& section) const;

  String m_fileName;
  std::unordered_map<String, Section> m_sections;  // by upper-cased section name
};

// A line of an INF file without its comment: the text before the first ";" that stands outside
// double quotes (the whole line when it has none).
std::u16string_view CutInfComment(std::u16string_view line);

}  // namespace rtl

using rtl::TIniFile;
using rtl::TIniSyntax;
