/*
 * Holds one registry hive in memory as a tree of Key objects and converts it to and from a
 * line-based UTF-8 text form. Each key keeps its subkeys in a map keyed by the upper-cased name
 * from Fold, and its values in a vector with a hash index from folded name to position, which
 * RemoveValue must renumber. Serialize walks the tree depth first with an explicit stack and
 * writes a bracketed path line per key followed by its values through FormatData. Parse reads
 * those lines back, clearing the root first and again on any error, and Key::Clear frees subtrees
 * through a work list so that no call chain grows with the tree's depth.
 */
#include "platform/win/RegistryHive.h"

#include <algorithm>
#include <charconv>

#include "platform/win/Registry.h"

namespace win::reg {

// ---- names --------------------------------------------------------------------------------

String Fold(std::u16string_view name) {
  // Every lookup and insert in Key goes through this, so two names that differ only in letter case
  // reach the same subkey or value.
  return rtl::UpperCase(name);
}

std::vector<String> SplitPath(std::u16string_view path) {
  std::vector<String> names;
  size_t start = 0;
  // The <= lets the last name, which has no backslash after it, be taken: for "A\B" the second
  // pass finds no backslash, uses end = 3 and takes "B", then start becomes 4 and ends the loop.
  // An empty path gives an empty vector.
  while (start <= path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    if (end > start) names.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

String JoinPath(const std::vector<String>& names) {
  String out;
  for (const auto& n : names) {
    if (!out.empty()) out += u'\\';
    out += n;
  }
  return out;
}

bool ValidKeyName(std::u16string_view name) {
  // The length counts UTF-16 units, so a surrogate pair counts as two characters.
  if (name.size() > kMaxKeyNameLength) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    if (c < 0x20 || c == u'\\') return false;
    // A high half is accepted only when a low half follows; the ++i then steps over the pair.
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  // Checked last, so an empty name passes the loop and is refused here.
  return !name.empty();
}

// ---- keys ---------------------------------------------------------------------------------

namespace {

// Frees the subkeys of a whole tree one key at a time instead of through the nested
// destructors, whose depth would be the tree's.
void FreeSubkeys(std::map<String, std::unique_ptr<Key>>& subkeys, std::vector<std::unique_ptr<Key>>& pending) {
  // Ownership moves into pending and the emptied map slots are dropped, so nothing is destroyed
  // here.
  for (auto& entry : subkeys) pending.push_back(std::move(entry.second));
  subkeys.clear();
}

}  // namespace

Key::~Key() {
  Clear();
}

void Key::Clear() {
  std::vector<std::unique_ptr<Key>> pending;
  FreeSubkeys(m_subkeys, pending);
  // Each popped key has its own subkeys moved out before it is destroyed at the end of the
  // iteration, so its destructor's Clear finds an empty map and destruction never recurses.
  while (!pending.empty()) {
    std::unique_ptr<Key> key = std::move(pending.back());
    pending.pop_back();
    FreeSubkeys(key->m_subkeys, pending);
  }
  // The key's own name is kept; only its contents go.
  m_values.clear();
  m_valueIndex.clear();
}

Key* Key::Subkey(std::u16string_view name) const {
  auto it = m_subkeys.find(Fold(name));
  return it == m_subkeys.end() ? nullptr : it->second.get();
}

Key* Key::AddSubkey(std::u16string_view name, bool* created) {
  // The map key is the folded name while the stored Key keeps the case first given; a later add in
  // another case returns the existing key unchanged.
  auto [it, added] = m_subkeys.try_emplace(Fold(name));
  // A new slot is null until filled here.
  if (added) it->second = std::make_unique<Key>(String(name));
  if (created) *created = added;
  return it->second.get();
}

bool Key::RemoveSubkey(std::u16string_view name) {
  auto it = m_subkeys.find(Fold(name));
  if (it == m_subkeys.end()) return false;
  // Moved out of the map before erasing so that the subtree is freed through Clear's work list
  // rather than by nested destructors.
  std::unique_ptr<Key> gone = std::move(it->second);
  m_subkeys.erase(it);
  gone->Clear();
  return true;
}

const Value* Key::FindValue(std::u16string_view name) const {
  auto it = m_valueIndex.find(Fold(name));
  // The pointer is into m_values, so a later SetValue that appends or a RemoveValue can invalidate
  // it.
  return it == m_valueIndex.end() ? nullptr : &m_values[it->second];
}

void Key::SetValue(std::u16string_view name, DWORD type, std::string data) {
  // The index a new value would get is the current size; for an existing name try_emplace leaves
  // the stored index, and the value keeps its original name's case.
  auto [it, added] = m_valueIndex.try_emplace(Fold(name), m_values.size());
  if (!added) {
    Value& v = m_values[it->second];
    v.type = type;
    v.data = std::move(data);
    return;
  }
  m_values.push_back({String(name), type, std::move(data)});
}

bool Key::RemoveValue(std::u16string_view name) {
  auto it = m_valueIndex.find(Fold(name));
  if (it == m_valueIndex.end()) return false;
  const size_t place = it->second;
  m_valueIndex.erase(it);
  // Erasing shifts every later value down one place, so the loop renumbers indices above it: with
  // values at 0, 1 and 2, removing 1 turns the index of 2 into 1.
  m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(place));
  for (auto& entry : m_valueIndex) {
    if (entry.second > place) --entry.second;
  }
  return true;
}

Key* Find(const Key& root, const std::vector<String>& path) {
  const Key* key = &root;
  // An empty path returns root itself; the first missing name ends the walk with nullptr.
  for (const auto& name : path) {
    key = key->Subkey(name);
    if (!key) return nullptr;
  }
  return const_cast<Key*>(key);
}

// ---- text of strings ------------------------------------------------------------------------

String Utf16FromBytes(const std::string& data) {
  // Integer division drops an odd last byte. Each unit takes its low byte first: bytes 0x41, 0x00
  // give u'A'.
  String s(data.size() / 2, u'\0');
  for (size_t i = 0; i < s.size(); ++i) {
    s[i] = static_cast<char16_t>(static_cast<unsigned char>(data[2 * i]) |
                                 (static_cast<unsigned char>(data[2 * i + 1]) << 8));
  }
  return s;
}

std::string BytesFromUtf16(std::u16string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (char16_t c : s) {
    // Low byte first, then high byte, the inverse of Utf16FromBytes.
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

namespace {

const char kHex[] = "0123456789abcdef";

void AppendUtf8(std::string& out, char32_t cp) {
  // Standard UTF-8 encoding in one to four bytes by code point range; Quote passes only
  // non-surrogate units or code points combined from a pair.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A quoted string; control characters, quotes, backslashes and lone surrogate halves escaped,
// so that every UTF-16 text survives the round trip.
std::string Quote(std::u16string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    switch (c) {
      case u'"': out += "\\\""; continue;
      case u'\\': out += "\\\\"; continue;
      case u'\n': out += "\\n"; continue;
      case u'\r': out += "\\r"; continue;
      case u'\t': out += "\\t"; continue;
      default: break;
    }
    bool high = c >= 0xD800 && c <= 0xDBFF;
    bool low = c >= 0xDC00 && c <= 0xDFFF;
    // A valid pair becomes one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600.
    if (high && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      ++i;
    } else if (c < 0x20 || high || low) {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    } else {
      AppendUtf8(out, c);
    }
  }
  out += '"';
  return out;
}

std::string HexBytes(const std::string& data) {
  std::string out;
  // Two lowercase digits per byte, comma separated; empty data gives an empty string.
  for (size_t i = 0; i < data.size(); ++i) {
    if (i) out += ',';
    auto b = static_cast<unsigned char>(data[i]);
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

std::string HexNumber(uint64_t v, int digits) {
  std::string out(static_cast<size_t>(digits), '0');
  // Fills from the right with zero padding, dropping bits above digits * 4: v = 10 with 8 digits
  // gives "0000000a".
  for (int i = digits - 1; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = kHex[v & 0xF];
  return out;
}

uint64_t LittleEndian(const std::string& data) {
  uint64_t v = 0;
  // Walks from the last byte, so data[0] ends lowest: 0a 00 00 00 gives 10.
  for (size_t i = data.size(); i-- > 0;) v = (v << 8) | static_cast<unsigned char>(data[i]);
  return v;
}

std::string LittleEndianBytes(uint64_t v, size_t size) {
  std::string out;
  for (size_t i = 0; i < size; ++i, v >>= 8) out += static_cast<char>(v & 0xFF);
  return out;
}

// The strings of REG_MULTI_SZ data when it is well formed (each string ended by a zero, the
// list by one more), else false.
bool MultiStrings(const std::string& data, std::vector<String>& strings) {
  // Needs whole UTF-16 units and at least one terminating zero.
  if (data.size() % 2 != 0 || data.size() < 2) return false;
  String all = Utf16FromBytes(data);
  if (all.back() != u'\0') return false;
  // A single zero unit is the empty list; any longer data must end in two zeros.
  if (all.size() == 1) return true;  // the empty list
  if (all[all.size() - 2] != u'\0') return false;
  size_t start = 0;
  // Stops before the final zero, so for "a\0b\0\0" it yields "a" and "b".
  while (start < all.size() - 1) {
    size_t end = all.find(u'\0', start);
    if (end == start) return false;  // an empty string would end the list early
    strings.emplace_back(all.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

bool PlainString(const std::string& data, String& text) {
  if (data.size() % 2 != 0 || data.size() < 2) return false;
  String all = Utf16FromBytes(data);
  if (all.back() != u'\0') return false;
  all.pop_back();
  // An embedded zero fails, so FormatData falls back to the hex form and keeps every byte.
  if (all.find(u'\0') != String::npos) return false;
  text = std::move(all);
  return true;
}

// ---- reading the text form ------------------------------------------------------------------

struct Cursor {
  const std::string& line;
  size_t pos = 0;
  bool AtEnd() const { return pos >= line.size(); }
  char Peek() const { return AtEnd() ? '\0' : line[pos]; }
  // Consumes c only when it is the next character.
  bool Take(char c) {
    if (Peek() != c) return false;
    ++pos;
    return true;
  }
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ReadQuoted(Cursor& cur, String& out) {
  if (!cur.Take('"')) return false;
  // Raw bytes gather in runs so multi-byte UTF-8 sequences are decoded whole; flush runs before
  // each escaped unit to keep order.
  std::string pending;  // UTF-8 bytes not yet converted
  auto flush = [&] {
    out += rtl::FromUtf8(pending);
    pending.clear();
  };
  for (;;) {
    // A line ending before the closing quote fails the read.
    if (cur.AtEnd()) return false;
    char c = cur.line[cur.pos++];
    if (c == '"') break;
    if (c != '\\') {
      pending += c;
      continue;
    }
    if (cur.AtEnd()) return false;
    char e = cur.line[cur.pos++];
    char16_t unit;
    switch (e) {
      case '"': unit = u'"'; break;
      case '\\': unit = u'\\'; break;
      case 'n': unit = u'\n'; break;
      case 'r': unit = u'\r'; break;
      case 't': unit = u'\t'; break;
      case 'u': {
        // Exactly four hex digits; the result is one UTF-16 unit, which is how lone surrogate
        // halves come back.
        if (cur.pos + 4 > cur.line.size()) return false;
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
          int d = HexDigit(cur.line[cur.pos++]);
          if (d < 0) return false;
          v = v * 16 + static_cast<unsigned>(d);
        }
        unit = static_cast<char16_t>(v);
        break;
      }
      default: return false;
    }
    flush();
    out += unit;
  }
  flush();
  return true;
}

bool ReadHexBytes(std::string_view text, std::string& bytes) {
  size_t i = 0;
  while (i < text.size()) {
    if (i + 2 > text.size()) return false;
    int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes += static_cast<char>(hi * 16 + lo);
    i += 2;
    // After each byte either the text ends or a comma comes with more text after it, so "0a,ff" is
    // two bytes and a trailing comma fails; empty text gives no bytes.
    if (i < text.size() && !(text[i] == ',' && i + 1 < text.size())) return false;
    if (i < text.size()) ++i;
  }
  return true;
}

bool ReadHexNumber(std::string_view text, size_t digits, uint64_t& v) {
  // The width check and full consumption require exactly that many hex digits, so a dword needs 8
  // and a qword 16.
  if (text.size() != digits) return false;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
  return ec == std::errc() && p == text.data() + text.size();
}

bool ReadData(Cursor& cur, DWORD& type, std::string& data) {
  // The kind is the text up to the first colon; rest is everything after it.
  size_t colon = cur.line.find(':', cur.pos);
  if (colon == std::string::npos) return false;
  std::string kind = cur.line.substr(cur.pos, colon - cur.pos);
  cur.pos = colon + 1;
  std::string_view rest = std::string_view(cur.line).substr(cur.pos);
  if (kind == "sz" || kind == "expand_sz") {
    type = kind == "sz" ? REG_SZ : REG_EXPAND_SZ;
    String text;
    // The closing quote must end the line; the stored data gets its terminating zero unit.
    if (!ReadQuoted(cur, text) || !cur.AtEnd()) return false;
    data = BytesFromUtf16(text + u'\0');
    return true;
  }
  if (kind == "multi_sz") {
    type = REG_MULTI_SZ;
    String all;
    // An empty rest makes the empty list, whose data is one zero unit, the form MultiStrings reads
    // as empty.
    while (!cur.AtEnd()) {
      String s;
      // Empty strings are refused because a zero right after another zero would end the list
      // early.
      if (!ReadQuoted(cur, s) || s.empty() || s.find(u'\0') != String::npos) return false;
      all += s;
      all += u'\0';
      if (!cur.AtEnd() && !cur.Take(',')) return false;
    }
    all += u'\0';
    data = BytesFromUtf16(all);
    return true;
  }
  if (kind == "dword" || kind == "qword") {
    type = kind == "dword" ? REG_DWORD : REG_QWORD;
    size_t size = type == REG_DWORD ? 4 : 8;
    uint64_t v = 0;
    if (!ReadHexNumber(rest, size * 2, v)) return false;
    // "dword:0000000a" becomes the four bytes 0a 00 00 00.
    data = LittleEndianBytes(v, size);
    return true;
  }
  if (kind == "hex") {
    type = REG_BINARY;
    return ReadHexBytes(rest, data);
  }
  // "hex(N)" with N a hex type number; the size check leaves at least one digit between the
  // parentheses, so "hex(7)" gives type 7.
  if (kind.size() > 5 && kind.compare(0, 4, "hex(") == 0 && kind.back() == ')') {
    std::string_view num(kind.data() + 4, kind.size() - 5);
    auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), type, 16);
    if (ec != std::errc() || p != num.data() + num.size()) return false;
    return ReadHexBytes(rest, data);
  }
  return false;
}

}  // namespace

std::string FormatData(DWORD type, const std::string& data) {
  String text;
  std::vector<String> strings;
  // Each typed form is used only when the data fits it; other data falls through to the hex forms.
  if ((type == REG_SZ || type == REG_EXPAND_SZ) && PlainString(data, text)) {
    return (type == REG_SZ ? "sz:" : "expand_sz:") + Quote(text);
  }
  if (type == REG_MULTI_SZ && MultiStrings(data, strings)) {
    std::string out = "multi_sz:";
    for (size_t i = 0; i < strings.size(); ++i) out += (i ? "," : "") + Quote(strings[i]);
    return out;
  }
  if (type == REG_DWORD && data.size() == 4) return "dword:" + HexNumber(LittleEndian(data), 8);
  if (type == REG_QWORD && data.size() == 8) return "qword:" + HexNumber(LittleEndian(data), 16);
  if (type == REG_BINARY) return "hex:" + HexBytes(data);
  // Data that does not fit its type's text form keeps its bytes and its type.
  std::string num;
  // The type in hex without leading zeros but with at least one digit: 0 gives "0", 0x20 gives
  // "20".
  for (DWORD t = type; num.empty() || t; t >>= 4) num.insert(num.begin(), kHex[t & 0xF]);
  return "hex(" + num + "):" + HexBytes(data);
}

// ---- the hive's text ------------------------------------------------------------------------

namespace {

void SerializeValues(const Key& key, std::string& out) {
  for (const auto& v : key.Values()) {
    // The default value, whose name is empty, is written as @.
    out += v.name.empty() ? std::string("@") : Quote(v.name);
    out += '=' + FormatData(v.type, v.data) + '\n';
  }
  // A blank line follows each key's values.
  out += '\n';
}

}  // namespace

// Depth first in the registry's order, with a stack of the keys being walked instead of
// recursion; `path` grows and shrinks with the walk.
std::string Serialize(const Key& key, const String& fullPath) {
  struct Level {
    const Key* key;
    std::map<String, std::unique_ptr<Key>>::const_iterator next;
    size_t pathLength;  // of `path` before this key's name was added
  };
  std::string out;
  std::string path = rtl::ToUtf8(fullPath);
  out += '[' + path + "]\n";
  SerializeValues(key, out);
  // The root's pathLength is the whole path's length, so popping it leaves the path as given.
  std::vector<Level> stack{{&key, key.Subkeys().begin(), path.size()}};
  while (!stack.empty()) {
    Level& level = stack.back();
    // When a key's subkeys are used up, the path is cut back to what it was before that key's name
    // was added.
    if (level.next == level.key->Subkeys().end()) {
      path.resize(level.pathLength);
      stack.pop_back();
      continue;
    }
    // The iterator advances before the child is pushed, so the walk resumes at the next sibling
    // once the child's subtree is done; level is not used after push_back, which may move the
    // stack.
    const Key& sub = *(level.next++)->second;
    const size_t before = path.size();
    path += '\\' + rtl::ToUtf8(sub.Name());
    out += '[' + path + "]\n";
    SerializeValues(sub, out);
    stack.push_back({&sub, sub.Subkeys().begin(), before});
  }
  return out;
}

std::string HiveFileText(const Key& root, const String& rootName) {
  // The first line starts with ';', which Parse skips.
  return "; winsim registry hive " + rtl::ToUtf8(rootName) + "\n\n" + Serialize(root, rootName);
}

bool Parse(const std::string& text, const String& rootName, Key& root, std::string& error) {
  // Cleared first, and fail clears again, so a failed read leaves an empty root rather than part
  // of the hive.
  root.Clear();
  Key* current = nullptr;
  const String rootFolded = Fold(rootName);
  size_t lineNo = 0, start = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNo) + ": " + what;
    root.Clear();
    return false;
  };
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    // Lines ending in CR LF are read like lines ending in LF; lineNo counts every line, skipped
    // ones included.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      if (line.back() != ']') return fail("a key line must end with ']'");
      // SplitPath drops empty names, so doubled backslashes inside the brackets read like single
      // ones.
      std::vector<String> names = SplitPath(rtl::FromUtf8(line.substr(1, line.size() - 2)));
      // The first name must match rootName ignoring case; a line holding only that name selects
      // the root itself.
      if (names.empty() || Fold(names[0]) != rootFolded) return fail("the key is not below " + rtl::ToUtf8(rootName));
      // The depth counts the names below the root.
      if (!ValidKeyDepth(names.size() - 1)) return fail("a key more than 512 levels deep");
      current = &root;
      for (size_t i = 1; i < names.size(); ++i) {
        // Checked before ValidKeyName, which would also refuse it, to give its own message.
        if (names[i].size() > kMaxKeyNameLength) return fail("a key name longer than 255 characters");
        if (!ValidKeyName(names[i])) return fail("bad key name");
        // AddSubkey reuses a key already made, so a key's line may appear more than once and its
        // values merge.
        current = current->AddSubkey(names[i]);
      }
      continue;
    }
    if (!current) return fail("a value before the first key");
    Cursor cur{line};
    String name;
    // Either @ or a quoted name; a quoted "" names the default value as @ does.
    if (!cur.Take('@') && !ReadQuoted(cur, name)) return fail("bad value name");
    if (!cur.Take('=')) return fail("'=' expected after the value name");
    DWORD type = 0;
    std::string data;
    if (!ReadData(cur, type, data)) return fail("bad value data");
    // A name repeated under one key replaces the earlier data.
    current->SetValue(name, type, std::move(data));
  }
  return true;
}

}  // namespace win::reg
