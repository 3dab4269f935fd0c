// One registry hive in memory and its text form: keys with subkeys ordered by upper-cased name,
// values in the order they were made, read from and written to the readable hive file.
//
// Subkeys and values are found through an index by upper-cased name, and the hive is read,
// written and freed without recursion, so that reading and writing cost time in proportion to
// the hive's size and no depth of keys can exhaust the stack. Windows' limits hold: a key name
// has at most 255 characters and a key lies at most 512 levels below its root.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Strings.h"
#include "platform/win/Types.h"

namespace win::reg {

struct Value {
  String name;       // "" is the key's default value
  DWORD type = 0;    // REG_SZ, REG_DWORD, ...
  std::string data;  // the bytes as Windows stores them (strings in UTF-16LE with their zeros)
};

constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxKeyDepth = 512;

class Key {
 public:
  explicit Key(String name = {}) : m_name(std::move(name)) {}
  ~Key();
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  const String& Name() const { return m_name; }
  // Subkeys in the registry's order: by upper-cased name.
  const std::map<String, std::unique_ptr<Key>>& Subkeys() const { return m_subkeys; }
  const std::vector<Value>& Values() const { return m_values; }

  Key* Subkey(std::u16string_view name) const;
  // The subkey of that name, made when missing (created tells which).
  Key* AddSubkey(std::u16string_view name, bool* created = nullptr);
  bool RemoveSubkey(std::u16string_view name);
  void Clear();

  const Value* FindValue(std::u16string_view name) const;
  // Replaces the data of a value of that name (keeping its name's case) or appends a new one.
  void SetValue(std::u16string_view name, DWORD type, std::string data);
  bool RemoveValue(std::u16string_view name);

 private:
  String m_name;
  std::map<String, std::unique_ptr<Key>> m_subkeys;  // by upper-cased name
  std::vector<Value> m_values;
  std::unordered_map<String, size_t> m_valueIndex;  // upper-cased name -> place in m_values
};

// The upper-cased form under which names are compared.
String Fold(std::u16string_view name);
// Splits "A\B\C" into its names; empty names (doubled or outer backslashes) are dropped.
std::vector<String> SplitPath(std::u16string_view path);
String JoinPath(const std::vector<String>& names);
// Whether a key name can be stored: 1 to 255 characters, no control characters, no
// backslash, no lone surrogate halves.
bool ValidKeyName(std::u16string_view name);
// Whether a path of that many names below the root stays within the depth limit.
inline bool ValidKeyDepth(size_t names) {
  return names <= kMaxKeyDepth;
}

// Registry strings as bytes: UTF-16 little-endian, and back (an odd last byte is dropped).
std::string BytesFromUtf16(std::u16string_view s);
String Utf16FromBytes(const std::string& data);

// The key at a path below root (names compared without regard to case), or nullptr.
Key* Find(const Key& root, const std::vector<String>& path);

// The text form: a "[ROOT\PATH]" line for each key, depth first in the registry's order, then
// one line per value: "NAME"=TYPE:DATA, @ for the default value. UTF-8.
std::string Serialize(const Key& key, const String& fullPath);
// The whole hive file: a comment line naming the hive, then the text form of its root.
std::string HiveFileText(const Key& root, const String& rootName);
// Reads the text form of a whole hive whose lines are headed by rootName. False with a message
// naming the line when the text is not well formed or a key breaks the limits.
bool Parse(const std::string& text, const String& rootName, Key& root, std::string& error);

// Text of one value's data as the hive file holds it ("sz:\"...\"", "dword:0000000a", ...).
std::string FormatData(DWORD type, const std::string& data);

}  // namespace win::reg
