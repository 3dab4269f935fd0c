#include "storage/rsIniData.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FloatConv.h"
#include "platform/rtl/SysUtils.h"
#include "storage/rsStorage.h"
#include "storage/rsUtils.h"

namespace {

constexpr char16_t CR = u'\r';
constexpr char16_t LF = u'\n';

// The settings of the fixed "fxdate:" form, which no regional setting changes.
const rtl::TFormatSettings kFixedSettings{};

bool IsAscii(std::u16string_view text) {
  for (char16_t c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

// The float form of the file: the general form with 15 significant digits, with the decimal
// separator always in the mantissa ("1.0", "1.0E-005") and an exponent of at least three
// digits, so that the reader can tell a float from an integer and from other text.
String FloatValueText(double value) {
  String text = rtl::FloatToStr(value);
  if (!std::isfinite(value)) return text;
  const char16_t separator = rtl::FormatSettings().DecimalSeparator;
  const size_t e = text.find(u'E');
  String mantissa = text.substr(0, e);
  if (mantissa.find(separator) == String::npos) {
    mantissa += separator;
    mantissa += u'0';
  }
  if (e == String::npos) return mantissa;
  String exponent = text.substr(e + 1);
  String sign;
  if (!exponent.empty() && (exponent[0] == u'-' || exponent[0] == u'+')) {
    if (exponent[0] == u'-') sign = u"-";
    exponent.erase(0, 1);
  }
  if (exponent.size() < 3) exponent.insert(0, 3 - exponent.size(), u'0');
  return mantissa + u'E' + sign + exponent;
}

// The exponent form that the writer gives floats outside the plain range: a mantissa with the
// decimal separator, "E" or "e", an optional sign and digits. Texts such as 1E5, without a
// separator, stay strings.
bool IsExponentFloatText(std::u16string_view text) {
  size_t e = text.find_first_of(u"Ee");
  if (e == std::u16string_view::npos || e == 0) return false;
  std::u16string_view mantissa = text.substr(0, e);
  if (ClassifyNumberText(mantissa.data(), static_cast<int>(mantissa.size())) != 2) return false;
  size_t i = e + 1;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
  }
  return true;
}

// Four UTF-16 characters read as one number, a character to each 16-bit lane.
uint64_t Lanes(const char16_t* text) {
  uint64_t lanes;
  std::memcpy(&lanes, text, sizeof lanes);
  return lanes;
}

// Whether a lane holds a character below `limit` (at most 0x8000): such a lane is the only one
// whose top bit the subtraction sets while its own top bit is clear.
bool AnyLaneBelow(uint64_t lanes, uint64_t limit) {
  return ((lanes - limit * 0x0001000100010001ULL) & ~lanes & 0x8000800080008000ULL) != 0;
}

// The place of the first "=" in the text, or npos; four characters at a time while none is one.
size_t FindEquals(std::u16string_view text) {
  size_t i = 0;
  while (i + 4 <= text.size() && !AnyLaneBelow(Lanes(text.data() + i) ^ 0x003D003D003D003DULL, 1)) i += 4;
  for (; i < text.size(); ++i) {
    if (text[i] == u'=') return i;
  }
  return std::u16string_view::npos;
}

// Whether the characters (UTF-16 or one byte each) hold one below 32, looked for eight bytes at a
// time: a lane below 32 is the only one whose top bit the subtraction sets while its own top bit
// is clear.
template <typename Chars>
bool HasControlCharacter(const Chars& text) {
  using Char = typename Chars::value_type;
  constexpr uint64_t kOnes = ~uint64_t{0} / ((uint64_t{1} << (8 * sizeof(Char))) - 1);  // 1 in each lane
  constexpr uint64_t kTops = kOnes << (8 * sizeof(Char) - 1);
  constexpr size_t kLanes = sizeof(uint64_t) / sizeof(Char);
  size_t i = 0;
  for (; i + kLanes <= text.size(); i += kLanes) {
    uint64_t lanes;
    std::memcpy(&lanes, text.data() + i, sizeof lanes);
    if ((lanes - 32 * kOnes) & ~lanes & kTops) return true;
  }
  for (; i < text.size(); ++i) {
    if (text[i] < 32) return true;
  }
  return false;
}

// Starts reading a value's text into the cache (a hint: it changes nothing). Inlined always: as
// a function of its own the compiler takes it for one without effect and drops its calls.
[[gnu::always_inline]] inline void PrefetchValue(const TrsKeyValue& value) {
  if (value.kvType != kvtString || value.VString.empty()) return;
  // Two cache lines, which hold most values whole; the length is not read here, as it lies in
  // the block that is being fetched.
  const char* text = static_cast<const char*>(value.VString.Address());
  __builtin_prefetch(text);
  __builtin_prefetch(text + 64);
}

bool SamePrefix(std::u16string_view value, std::u16string_view prefix) {
  return value.size() >= prefix.size() &&
         CompareTextPrefix(value.data(), prefix.data(), static_cast<int>(prefix.size())) == 0;
}

// A key whose name a line of its own section cannot bring back, as a file reads such keys: key
// " B" of section Data\A from the line "A\ B=1" under [Data]. It is written as such a line: under
// the nearest section above its own (or the root) from which the path down to its section, with
// its name after it, makes a key line that reads back as this key.
struct RaisedKeyLine {
  String name;  // the path down from the section it is written under, "\", the key's name
  TrsKeyValue value;
};
struct RaisedKeyLines {
  std::unordered_map<int32_t, std::vector<RaisedKeyLine>> under;  // by the id of the section written under
  std::unordered_map<int32_t, int32_t> left;                      // by section id: its keys written elsewhere
};

// Places every key whose name a line of its own section cannot bring back. Done before a byte is
// written: a key that no line can bring back fails the save, and the old file stays as it was.
RaisedKeyLines RaiseOddKeys(const TrsStorage& storage) {
  RaisedKeyLines lines;
  for (int32_t k = 0; k < storage.GetKeyItemCount(); ++k) {
    const TrsKeyItem& key = *storage.GetKeyItem(k);
    if (key.NameRef->Keepable) continue;
    String name = key.Name();
    const TrsSectionItem* section = storage.SectionById(key.SectionId);
    for (; section; section = storage.SectionById(section->ParentId)) {
      name = section->Name + u'\\' + name;
      if (IsKeepableKeyName(name)) break;
    }
    if (!section) {
      throw TrsException(
          rtl::Format(u"Storage library error: Can't save key \"%s\" in section \"%s\": no line of "
                      u"the configuration file reads back as this key.",
                      {key.Name(), storage.SectionPathOf(key.SectionId)}));
    }
    lines.under[section->ParentId].push_back({std::move(name), key.Value});
    ++lines.left[key.SectionId];
  }
  return lines;
}

}  // namespace

// ---- TrsIniData ---------------------------------------------------------------------------

TrsIniData::TrsIniData(TComponent* owner) : TrsStreamData(owner), FTemplate(std::make_unique<TStringList>()) {
  FExtension = u".ini";
  FTemplate->Add(u"%BODY%");
}

TrsIniData::~TrsIniData() {
  // Deleted without Free, it is still whole here: the storages that save on close save now.
  ReleaseStorages();
}

// ---- writer -------------------------------------------------------------------------------

void TrsIniData::WriteText(std::u16string_view text) {
  if (IsUnicode) {
    WriteWideString(text);
  } else if (IsAscii(text) && rtl::CodePageReadsAsciiAsIs(rtl::AnsiCodePage())) {
    // Byte for byte only where the code page's converter gives every ASCII character as itself.
    char buf[256];
    while (!text.empty()) {
      size_t n = std::min(text.size(), sizeof buf);
      for (size_t i = 0; i < n; ++i) buf[i] = static_cast<char>(text[i]);
      WriteAnsiString(std::string_view(buf, n));
      text.remove_prefix(n);
    }
  } else {
    WriteAnsiString(rtl::StringToAnsi(text));
  }
}

void TrsIniData::SaveToStream(TStream& Stream) {
  TrsStorage& storage = *Storage();
  const bool hasOddKeys = storage.OddKeyCount() > 0;
  const RaisedKeyLines raised = hasOddKeys ? RaiseOddKeys(storage) : RaisedKeyLines();
  TrsStreamData::SaveToStream(Stream);
  ResetBuffer();
  CharSize = 1;
  IsUnicode = Unicode();
  if (IsUnicode) {
    WriteChar(0xFEFF);
    CharSize = 2;
  }
  const String templateText = FTemplate->Text();
  const size_t marker = templateText.find(u"%BODY%\r\n");
  WriteText(marker == String::npos ? std::u16string_view(templateText)
                                   : std::u16string_view(templateText).substr(0, marker));

  ProgressItemCount = storage.GetKeyItemCount();
  DoProgress();
  const bool saveEmpty = storage.Options().Contains(TrsStorageOption::soSaveEmptySection);
  const int sectionCount = storage.GetSectionItemCount();
  // The root first (id 0), then every section in the store's order.
  for (int index = -1; index < sectionCount; ++index) {
    const int id = index < 0 ? 0 : storage.GetSectionItem(index)->Id;
    int first = -1, end = -1;
    bool hasKeys = storage.GetKeyRange(id, first, end);
    // Keys of this section written under a section above it, and keys of sections below written
    // under this one.
    int32_t left = 0;
    const std::vector<RaisedKeyLine>* joined = nullptr;
    if (hasOddKeys) {
      if (auto it = raised.left.find(id); it != raised.left.end()) left = it->second;
      if (auto it = raised.under.find(id); it != raised.under.end()) joined = &it->second;
      if (hasKeys && end - first == left) hasKeys = false;
    }
    if (!hasKeys && !joined && !saveEmpty) continue;
    // Each line is put together in one reused text and written at once.
    FLine.assign(u"[");
    FLine += storage.GetSectionPath(index);
    FLine += u"]\r\n";
    WriteText(FLine);
    if (!hasKeys && !joined) continue;
    if (hasKeys && OnProgress()) {
      // The handler may change the store: each record is looked up after it.
      for (int k = first; k < end; ++k) {
        const TrsKeyItem& key = *storage.GetKeyItem(k);
        if (left > 0 && !key.NameRef->Keepable) continue;
        ++ProgressItemCurrent;
        DoProgress();
        WriteKeyLine(key.Name(), key.Value);
      }
    } else if (hasKeys) {
      // The records lie together, but the texts of their values wherever the heap put them: the
      // texts are fetched a few keys ahead, so that the reads overlap with the writing.
      constexpr int kAhead = 8;
      const TrsKeyItem* ahead[kAhead];
      for (int k = first; k < end && k < first + kAhead; ++k) {
        ahead[k % kAhead] = storage.GetKeyItem(k);
        PrefetchValue(ahead[k % kAhead]->Value);
      }
      for (int k = first; k < end; ++k) {
        const TrsKeyItem& key = *ahead[k % kAhead];
        if (k + kAhead < end) {
          ahead[k % kAhead] = storage.GetKeyItem(k + kAhead);
          PrefetchValue(ahead[k % kAhead]->Value);
        }
        if (left > 0 && !key.NameRef->Keepable) continue;
        ++ProgressItemCurrent;
        WriteKeyLine(key.Name(), key.Value);
      }
    }
    if (joined) {
      for (const RaisedKeyLine& line : *joined) {
        ++ProgressItemCurrent;
        DoProgress();
        WriteKeyLine(line.name, line.value);
      }
    }
    WriteLineBreak();
  }

  if (marker != String::npos) {
    std::u16string_view rest = std::u16string_view(templateText).substr(marker + 8);
    if (!rest.empty() && rest != u"\r\n") WriteText(rest);
  }
  FlushBuffer();
}

void TrsIniData::WriteKeyLine(const String& name, const TrsKeyValue& value) {
  FLine.assign(name);
  FLine += u'=';
  AppendValue(FLine, name, value);
  FLine += u"\r\n";
  WriteText(FLine);
}

void TrsIniData::AppendValue(String& out, const String& name, const TrsKeyValue& value) const {
  char buf[64];
  auto writeNumber = [&](int64_t n) {
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
  };
  switch (value.kvType) {
    case kvtString: {
      const TrsValueText& text = value.VString;
      if (text.VisitChars([](auto chars) { return HasControlCharacter(chars); })) {
        out += u"text:\"";
        text.VisitChars([&](auto chars) {
          for (const char16_t c : chars) {
            if (c == u'$') {
              out += u"$$";
            } else if (c < 32) {
              static const char16_t hex[] = u"0123456789ABCDEF";
              out += u'$';
              out += hex[c >> 4];
              out += hex[c & 15];
            } else {
              out += c;
            }
          }
        });
        out += u'"';
      } else if (!text.empty()) {
        // Every non-empty text is quoted, also one that begins and ends with a double quote
        // itself: the reader takes off exactly one pair, so the text comes back unchanged.
        out += u'"';
        text.AppendTo(out);
        out += u'"';
      }
      break;
    }
    case kvtBuffer: {
      out += u"hex:";
      const std::string& bytes = value.VBuffer;
      THexTextSettings layout;
      layout.LineBreak = "\\\r\n  ";
      layout.StartColumn = static_cast<int32_t>(name.size()) + 6;
      layout.Compact = FCompactOptions.Contains(TrsIniCompactOption::coHexStr);
      const AnsiString hex =
          BytesToHexText(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), layout);
      out.append(hex.begin(), hex.end());
      break;
    }
    case kvtInteger: writeNumber(value.VInteger()); break;
    case kvtPointer: writeNumber(static_cast<int64_t>(reinterpret_cast<intptr_t>(value.VPointer()))); break;
    case kvtFloat: out += FloatValueText(value.VDouble()); break;
    case kvtCurrency:
      out += u"curr:";
      out += rtl::CurrToStr(value.VCurrency());
      break;
    case kvtDateTime: {
      const rtl::TDateTime dateTime = value.VDateTime();
      const bool inCalendar = rtl::IsValidDateTime(dateTime);
      if (FFixedDTFormat) {
        out += u"fxdate:";
        out += (inCalendar ? DateTimeToIsoText(dateTime) : OutOfCalendarText(dateTime, kFixedSettings));
      } else {
        out += u"date:";
        out += (inCalendar ? rtl::DateTimeToStr(dateTime) : OutOfCalendarText(dateTime));
      }
      break;
    }
    case kvtBoolean: out += value.VBoolean() != 0 ? u"True" : u"False"; break;
    case kvtPoint:
      out += u"point:";
      writeNumber(value.X());
      out += u',';
      writeNumber(value.Y());
      break;
    case kvtInt64:
      if (value.VInt64() >= INT32_MIN && value.VInt64() <= INT32_MAX) out += u"int64:";
      writeNumber(value.VInt64());
      break;
    default: break;  // empty, or a type code outside the table: nothing after "="
  }
}

// ---- reader -------------------------------------------------------------------------------

// Parses INI text, already decoded to UTF-16, into the current storage. The text comes whole
// (ReadAll) or in pieces (Feed, then Finish): a line, or a byte value over several lines, is read
// once the text holds all of it, and what was read is dropped from the pieces kept.
class TrsIniData::Reader {
 public:
  Reader(TrsIniData& owner, TrsStorage& storage) : m_owner(owner), m_storage(storage) {}

  void ReadAll(std::u16string_view text) {
    m_text = text;
    Parse(true);
  }
  void Feed(std::u16string_view piece) {
    m_window.erase(0, m_pos);
    m_pos = 0;
    m_window.append(piece);
    m_text = m_window;
    Parse(false);
  }
  void Finish() {
    m_text = m_window;
    Parse(true);
  }

  // 8-bit text, read where it stands in the file's bytes: its lines are found in the bytes and
  // each is decoded on its own when it is read, so that the text is never held decoded as a
  // whole. Only for text whose line ends, "[" and blanks are those very bytes wherever they stand
  // (never a byte of a character of two) and whose decoder reads no line end into a character:
  // every line then decodes to what the same line of the text decoded as a whole is. decode:
  // a line's bytes to UTF-16 in the given buffer.
  template <typename Decode>
  void ReadBytes(std::string_view bytes, Decode&& decode) {
    size_t pos = 0;
    for (bool lineStart = true; pos < bytes.size(); ++pos) {
      const char c = bytes[pos];
      if (c == '[' && lineStart) break;
      lineStart = c == '\r' || c == '\n' || c == 0;
    }
    if (pos >= bytes.size()) return;
    m_owner.DoProgress();
    while (pos < bytes.size()) {
      const size_t lineEnd = ByteLineEnd(bytes, pos);
      const std::u16string_view full = decode(bytes.substr(pos, lineEnd - pos), m_lineUnits);
      pos = ByteSkipLineBreak(bytes, lineEnd);
      size_t b = 0, e = full.size();
      while (b < e && IsIniBlank(full[b])) ++b;
      while (e > b && IsIniBlank(full[e - 1])) --e;
      const std::u16string_view line = full.substr(b, e - b);
      const size_t eq = FindEquals(line);
      if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
        m_storage.SetRootSection(line.substr(1, line.size() - 2));
        continue;
      }
      if (line.empty() || eq == std::u16string_view::npos || IsIniCommentStart(line.front())) continue;
      const std::u16string_view name = line.substr(0, eq), value = line.substr(eq + 1);
      if (SamePrefix(value, u"hex:")) {
        // The byte value's text to the end of its line, untrimmed, and of each following line it
        // goes on over, with a line end between (which the hex decoder skips as it skips the
        // file's own).
        String hex(full.substr(b + eq + 1 + 4));
        size_t end = lineEnd;
        for (char16_t last = hex.empty() ? u'\n' : hex.back();
             (last == u',' || last == u'\\') && end < bytes.size() && bytes[end] != 0;) {
          const size_t next = ByteSkipLineBreak(bytes, end);
          end = ByteLineEnd(bytes, next);
          const std::u16string_view piece = decode(bytes.substr(next, end - next), m_pieceUnits);
          hex += u'\n';
          hex += piece;
          last = piece.empty() ? u'\n' : piece.back();
        }
        pos = ByteSkipLineBreak(bytes, end);
        ++m_owner.ProgressItemCurrent;
        m_owner.DoProgress();
        const std::string value = HexTextToBytes(hex.data(), static_cast<int>(hex.size()));
        Put(name, &TrsKeyWrapper::SetAsBuffer, value.data(), static_cast<int32_t>(value.size()));
        continue;
      }
      ++m_owner.ProgressItemCurrent;
      m_owner.DoProgress();
      StoreValue(name, value);
    }
  }

  // Counts what the progress of a load goes by: from the first section on, the lines that
  // begin (after spaces) with "[", and the other lines that hold anything. Takes the text in
  // pieces too.
  struct Counter {
    int sections = 0, keys = 0;
    bool started = false, lineStart = true;
    template <typename Text>
    void Count(const Text& text) {
      for (const auto c : text) {
        if (c == CR || c == LF || c == 0) {
          lineStart = true;
        } else if (!started && !(lineStart && c == u'[')) {
          lineStart = false;
        } else if (lineStart && c != u' ') {
          started = true;
          (c == u'[' ? sections : keys)++;
          lineStart = false;
        }
      }
    }
  };

 private:
  // The end of the line that begins at i in 8-bit text (a zero byte, CR or LF, or the end), and
  // where the next line begins.
  static size_t ByteLineEnd(std::string_view bytes, size_t i) {
    while (i < bytes.size() && !IsIniLineEnd(static_cast<unsigned char>(bytes[i]))) ++i;
    return i;
  }
  static size_t ByteSkipLineBreak(std::string_view bytes, size_t i) {
    if (i < bytes.size() && bytes[i] == 0) return i + 1;
    if (i < bytes.size() && bytes[i] == '\r') ++i;
    if (i < bytes.size() && bytes[i] == '\n') ++i;
    return i;
  }

  size_t Size() const { return m_text.size(); }
  char16_t At(size_t i) const { return m_text[i]; }
  bool IsLineEnd(size_t i) const { return i >= Size() || IsIniLineEnd(At(i)); }

  // Four characters at a time while none of them is below 14 (which every line end is).
  size_t LineEnd(size_t i) const {
    const char16_t* text = m_text.data();
    const size_t size = m_text.size();
    while (i + 4 <= size) {
      if (!AnyLaneBelow(Lanes(text + i), 14)) {
        i += 4;
        continue;
      }
      for (const size_t block = i + 4; i < block; ++i) {
        if (IsIniLineEnd(text[i])) return i;
      }
    }
    while (!IsLineEnd(i)) ++i;
    return i;
  }
  // Steps over the line end at i: a zero character, or one CR and then one LF.
  size_t SkipLineBreak(size_t i) const {
    if (i < Size() && At(i) == 0) return i + 1;
    if (i < Size() && At(i) == CR) ++i;
    if (i < Size() && At(i) == LF) ++i;
    return i;
  }
  // The text holds the end of the line (a CR whose LF the next piece brings ends it as well: the
  // LF then ends an empty line).
  bool Complete(size_t lineEnd) const { return lineEnd < Size(); }

  // Steps to the first "[" at the start of a line; false while the text so far holds none.
  bool SkipToFirstSection() {
    for (; m_pos < Size(); ++m_pos) {
      const char16_t c = At(m_pos);
      if (c == u'[' && m_lineStart) return true;
      m_lineStart = c == CR || c == LF || c == 0;
    }
    return false;
  }

  // Reads every line that the text holds whole (all of them at its end).
  void Parse(bool end) {
    if (!m_inSections) {
      if (!SkipToFirstSection()) return;
      m_inSections = true;
      m_owner.DoProgress();
    }
    while (m_pos < Size()) {
      const size_t lineEnd = LineEnd(m_pos);
      if (!end && !Complete(lineEnd)) return;
      size_t b = m_pos, e = lineEnd;
      const size_t next = SkipLineBreak(lineEnd);
      while (b < e && IsIniBlank(At(b))) ++b;
      while (e > b && IsIniBlank(At(e - 1))) --e;
      std::u16string_view line = m_text.substr(b, e - b);
      const size_t eq = FindEquals(line);
      if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
        m_pos = next;
        m_storage.SetRootSection(line.substr(1, line.size() - 2));
        continue;
      }
      if (line.empty() || eq == std::u16string_view::npos || IsIniCommentStart(line.front())) {
        m_pos = next;
        continue;
      }
      const std::u16string_view name = line.substr(0, eq), value = line.substr(eq + 1);
      if (SamePrefix(value, u"hex:")) {
        // A byte value may go on over the following lines, which are not read as lines of their own.
        const size_t start = b + eq + 1 + 4;
        size_t hexEnd;
        if (!HexEnd(start, end, hexEnd)) return;
        m_pos = SkipLineBreak(hexEnd);
        ++m_owner.ProgressItemCurrent;
        m_owner.DoProgress();
        const std::string bytes = HexTextToBytes(m_text.data() + start, static_cast<int>(hexEnd - start));
        Put(name, &TrsKeyWrapper::SetAsBuffer, bytes.data(), static_cast<int32_t>(bytes.size()));
        continue;
      }
      m_pos = next;
      ++m_owner.ProgressItemCurrent;
      m_owner.DoProgress();
      StoreValue(name, value);
    }
  }

  // Gives a key line's value to its key through one of the key cursor's typed writes. The value
  // is worked out (and may fail to convert) before the key is made, and the key is made whatever
  // its name: a name that a line of the key's own section could not bring back is one that a line
  // brought, and the writer puts it where it reads back the same.
  template <typename... Params, typename... Args>
  void Put(std::u16string_view name, void (TrsKeyWrapper::*set)(Params...), Args&&... args) {
    if (m_storage.FindKeyAsRead(name) >= 0) (m_storage.KeyWrapper().*set)(std::forward<Args>(args)...);
  }

  // Stores one key of any type but bytes.
  void StoreValue(std::u16string_view name, std::u16string_view value) {
    if (value.empty()) {
      Put(name, &TrsKeyWrapper::SetAsString, std::u16string_view());
      return;
    }
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') {
      Put(name, &TrsKeyWrapper::SetAsString, value.substr(1, value.size() - 2));
      return;
    }
    const char16_t first = value.front();
    if (first == u'+' || first == u'-' || (first >= u'0' && first <= u'9')) {
      switch (ClassifyNumberText(value.data(), static_cast<int>(value.size()))) {
        case 1: Put(name, &TrsKeyWrapper::SetAsInteger, rtl::StrToInt(value)); return;
        case 2: Put(name, &TrsKeyWrapper::SetAsFloat, rtl::StrToFloat(value)); return;
        case 3: Put(name, &TrsKeyWrapper::SetAsInt64, rtl::StrToInt64(value)); return;
        default: {
          double d;
          if (IsExponentFloatText(value) && rtl::TryStrToFloat(value, d)) {
            Put(name, &TrsKeyWrapper::SetAsFloat, d);
            return;
          }
          break;
        }
      }
    }
    switch (UpCaseAscii(first)) {
      case u'C':
        if (SamePrefix(value, u"curr:")) {
          Put(name, &TrsKeyWrapper::SetAsCurrency, rtl::StrToCurr(value.substr(5)));
          return;
        }
        break;
      case u'D':
        if (SamePrefix(value, u"date:")) {
          const std::u16string_view text = value.substr(5);
          rtl::TDateTime dt;
          // A text that is neither raises the conversion error of a date text.
          if (!rtl::TryStrToDateTime(text, dt) && !TryOutOfCalendarText(text, dt)) dt = rtl::StrToDateTime(text);
          Put(name, &TrsKeyWrapper::SetAsDateTime, dt);
          return;
        }
        break;
      case u'F':
        if (value.size() == 5 && rtl::SameText(value, u"False")) {
          Put(name, &TrsKeyWrapper::SetAsBoolean, false);
          return;
        }
        if (SamePrefix(value, u"fxdate:")) {
          rtl::TDateTime dt = 0;
          // A text that is no ISO date (nor the text of a value outside the calendar) is dropped:
          // the line changes nothing.
          if (IsoTextToDateTime(value.substr(7), dt) || TryOutOfCalendarText(value.substr(7), dt, kFixedSettings))
            Put(name, &TrsKeyWrapper::SetAsDateTime, dt);
          return;
        }
        break;
      case u'I':
        if (SamePrefix(value, u"int64:")) {
          Put(name, &TrsKeyWrapper::SetAsInt64, rtl::StrToInt64(value.substr(6)));
          return;
        }
        break;
      case u'P':
        if (SamePrefix(value, u"point:")) {
          std::u16string_view rest = value.substr(6);
          size_t comma = rest.find(u',');
          std::u16string_view x = rest.substr(0, comma);
          std::u16string_view y = comma == std::u16string_view::npos ? std::u16string_view() : rest.substr(comma + 1);
          TPoint p;
          p.X = rtl::StrToInt(x);
          p.Y = rtl::StrToInt(y);
          Put(name, &TrsKeyWrapper::SetAsPoint, p);
          return;
        }
        break;
      case u'T':
        if (value.size() == 4 && rtl::SameText(value, u"True")) {
          Put(name, &TrsKeyWrapper::SetAsBoolean, true);
          return;
        }
        if (SamePrefix(value, u"text:")) {
          Put(name, &TrsKeyWrapper::SetAsString, DecodeTextValue(value.substr(5)));
          return;
        }
        break;
      default: break;
    }
    Put(name, &TrsKeyWrapper::SetAsString, value);
  }

  // The end of a byte value that begins at start: the end of its line, or of the first following
  // line that does not end in "," or "\\". False while the text so far ends inside the value.
  bool HexEnd(size_t start, bool end, size_t& hexEnd) const {
    for (size_t i = start;;) {
      hexEnd = LineEnd(i);
      if (!end && !Complete(hexEnd)) return false;
      const bool continued =
          hexEnd > start && hexEnd < Size() && At(hexEnd) != 0 && (At(hexEnd - 1) == u',' || At(hexEnd - 1) == u'\\');
      if (!continued) return true;
      i = SkipLineBreak(hexEnd);
    }
  }

  // The "text:" form: an optional opening quote, "$$" for "$", "$" and two hex digits for a
  // character; a quote right at the end closes the text.
  static String DecodeTextValue(std::u16string_view text) {
    String out;
    size_t i = 0;
    if (i < text.size() && text[i] == u'"') ++i;
    while (i < text.size()) {
      char16_t c = text[i];
      if (c == u'"' && i + 1 == text.size()) break;
      if (c == u'$' && i + 1 < text.size() && text[i + 1] == u'$') {
        out += u'$';
        i += 2;
      } else if (c == u'$' && i + 2 < text.size()) {
        out += static_cast<char16_t>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
        i += 3;
      } else {
        // Also a "$" with fewer than two characters after it: kept as it stands.
        out += c;
        ++i;
      }
    }
    return out;
  }

  static int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return 0;
  }

  TrsIniData& m_owner;
  TrsStorage& m_storage;
  std::u16string_view m_text;
  String m_window;                            // the text of the pieces not yet read
  rtl::TextBuffer m_lineUnits, m_pieceUnits;  // a line of 8-bit text decoded, and a further line of it
  size_t m_pos = 0;
  bool m_lineStart = true;
  bool m_inSections = false;
};

namespace {

// Where the text of a file image begins, by its first bytes: UTF-16 (little- or big-endian) or
// UTF-8 by its byte-order mark, else 8-bit text in the ANSI code page. UTF-16 without a mark shows
// itself by its first character: an ASCII character and a zero byte (little-endian) or the
// reverse (big-endian); no 8-bit text begins so. wide tells whether the text is UTF-16, little
// in which order.
size_t IniTextStart(const char* data, size_t size, bool& wide, bool& little) {
  auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(data[i])); };
  auto ascii = [](unsigned b) { return b >= 1 && b < 0x80; };
  const bool mark = size >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF));
  const bool bareLittle = !mark && size >= 2 && ascii(byte(0)) && byte(1) == 0;
  const bool bareBig = !mark && size >= 2 && byte(0) == 0 && ascii(byte(1));
  wide = mark || bareLittle || bareBig;
  little = mark ? byte(0) == 0xFF : bareLittle;
  if (wide) return mark ? 2 : 0;
  return size >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF ? 3 : 0;
}

// The text of a file image (see IniTextStart). An odd last byte of UTF-16 text is not part of
// it. UTF-16 in this machine's own byte order is read where it stands; any other text is decoded
// into owned.
std::u16string_view DecodeIniText(const char* data, size_t size, rtl::TextBuffer& owned, bool& wide) {
  auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(data[i])); };
  bool little = true;
  const size_t start = IniTextStart(data, size, wide, little);
  if (wide) {
    const size_t units = (size - start) / 2;
    if (little == (std::endian::native == std::endian::little) &&
        reinterpret_cast<uintptr_t>(data + start) % alignof(char16_t) == 0) {
      return std::u16string_view(reinterpret_cast<const char16_t*>(data + start), units);
    }
    char16_t* text = owned.Reserve(units);
    for (size_t i = 0; i < units; ++i) {
      const unsigned a = byte(start + 2 * i), b = byte(start + 1 + 2 * i);
      text[i] = static_cast<char16_t>(little ? (a | (b << 8)) : ((a << 8) | b));
    }
    return std::u16string_view(text, units);
  }
  if (start == 3) return rtl::Utf8ToUtf16(std::string_view(data + 3, size - 3), owned);
  return rtl::AnsiToUtf16(std::string_view(data, size), owned);
}

// Whether the lines of 8-bit text in the code page can be found in its bytes: a zero byte, CR,
// LF, "[" and the blank are those characters wherever they stand, and its decoder never takes a
// line end into a character, not even after a byte that begins one. So in the ANSI code pages
// that read ASCII as it is, and in the Japanese one, whose three odd bytes are other control
// characters (none of them a line end).
bool LinesStandInBytes(int codePage) {
  return rtl::CodePageReadsAsciiAsIs(codePage) || codePage == 932;
}

// Bytes read from a file: room that is not cleared before the read fills it.
struct ByteBuffer {
  std::unique_ptr<char[]> bytes;
  size_t size = 0;
  void Reserve(size_t n) {
    if (n <= size) return;
    std::unique_ptr<char[]> larger(new char[n]);
    if (size > 0) std::memcpy(larger.get(), bytes.get(), size);
    bytes = std::move(larger);
    size = n;
  }
};

}  // namespace

void TrsIniData::LoadFromStream(TStream& Stream) {
  TrsStreamData::LoadFromStream(Stream);
  Reader reader(*this, *Storage());
  const bool counting = static_cast<bool>(OnProgress());
  auto count = [&](Reader::Counter& counter) {
    if (counter.sections > 0 || counter.keys > 0) ProgressItemCount = counter.keys;
  };
  // Text decoded as a whole.
  auto readAll = [&](std::u16string_view text) {
    if (counting) {
      Reader::Counter counter;
      counter.Count(text);
      count(counter);
    }
    reader.ReadAll(text);
  };
  // 8-bit text in the ANSI code page (neither a byte-order mark nor UTF-16's look) is read where
  // it stands, a line at a time, when the code page allows; false when it does not.
  auto readBytes = [&](const char* data, size_t size) {
    bool wide = false, little = true;
    if (IniTextStart(data, size, wide, little) != 0 || wide) return false;
    const int codePage = rtl::AnsiCodePage();
    if (!LinesStandInBytes(codePage)) return false;
    IsUnicode = false;
    CharSize = 1;
    const std::string_view bytes(data, size);
    if (counting) {
      Reader::Counter counter;
      counter.Count(bytes);
      count(counter);
    }
    reader.ReadBytes(bytes, [codePage](std::string_view line, rtl::TextBuffer& units) {
      return rtl::CodePageToUtf16(line, codePage, units);
    });
    return true;
  };
  // An image in memory is read where it stands.
  if (auto* memory = dynamic_cast<TMemoryStream*>(&Stream)) {
    if (memory->Size() == 0) return;
    if (readBytes(memory->Memory(), static_cast<size_t>(memory->Size()))) return;
    rtl::TextBuffer decoded;
    const std::u16string_view text =
        DecodeIniText(memory->Memory(), static_cast<size_t>(memory->Size()), decoded, IsUnicode);
    CharSize = IsUnicode ? 2 : 1;
    readAll(text);
    return;
  }
  // Any other stream (a file) is read a piece at a time. The first piece tells the encoding, and
  // holds the whole of a file no larger than a piece (most are): its text is then read where it
  // stands, with no further read or move in the file. Larger UTF-16 and UTF-8 text is taken in
  // pieces, larger 8-bit text (decoded as a whole) all at once.
  constexpr size_t kPieceBytes = 64 * 1024;
  Stream.SetPosition(0);
  const size_t fileSize = static_cast<size_t>(std::max<int64_t>(Stream.Size(), 0));
  ByteBuffer bytes;
  bytes.Reserve(std::clamp<size_t>(fileSize, 4, kPieceBytes));
  size_t read = Stream.Read(bytes.bytes.get(), bytes.size);
  if (read == 0) return;
  bool little = true;
  const size_t start = IniTextStart(bytes.bytes.get(), read, IsUnicode, little);
  CharSize = IsUnicode ? 2 : 1;
  const bool whole = read < bytes.size || read >= fileSize;
  if (whole || (!IsUnicode && start == 0)) {
    if (!whole) {
      // 8-bit text: the rest of the file after the first piece.
      bytes.Reserve(fileSize);
      read += Stream.Read(bytes.bytes.get() + read, fileSize - read);
    }
    if (readBytes(bytes.bytes.get(), read)) return;
    rtl::TextBuffer decoded;
    const std::u16string_view text = DecodeIniText(bytes.bytes.get(), read, decoded, IsUnicode);
    // Decoded text no longer needs the bytes (UTF-16 may be read where it stands).
    if (!IsUnicode) bytes = ByteBuffer();
    readAll(text);
    return;
  }
  bytes = ByteBuffer();
  // The pieces of the text, from its start. Of UTF-16, an odd last byte is not part of it; of
  // UTF-8, a character that a piece ends inside of goes to the next piece whole.
  auto pieces = [&](auto&& take) {
    Stream.SetPosition(static_cast<int64_t>(start));
    if (IsUnicode) {
      String piece(kPieceBytes / 2, u'\0');
      for (;;) {
        const size_t units = Stream.Read(piece.data(), kPieceBytes) / 2;
        if (units == 0) break;
        if (little != (std::endian::native == std::endian::little)) {
          for (size_t i = 0; i < units; ++i) piece[i] = static_cast<char16_t>((piece[i] >> 8) | (piece[i] << 8));
        }
        take(std::u16string_view(piece.data(), units));
        if (units < kPieceBytes / 2) break;
      }
      return;
    }
    std::unique_ptr<char[]> raw(new char[kPieceBytes]);
    rtl::TextBuffer decoded;
    size_t carried = 0;
    for (;;) {
      const size_t size = carried + Stream.Read(raw.get() + carried, kPieceBytes - carried);
      const bool last = size < kPieceBytes;
      size_t cut = size;
      if (!last) {
        // The last lead byte within the final three, when its character goes on past the piece.
        for (size_t i = size; i > 0 && i + 4 > size; --i) {
          const auto lead = static_cast<unsigned char>(raw[i - 1]);
          if (lead < 0xC0) continue;
          const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
          if (i - 1 + length > size) cut = i - 1;
          break;
        }
      }
      take(rtl::Utf8ToUtf16(std::string_view(raw.get(), cut), decoded));
      if (last) break;
      carried = size - cut;
      std::memmove(raw.get(), raw.get() + cut, carried);
    }
  };
  if (counting) {
    Reader::Counter counter;
    pieces([&](std::u16string_view text) { counter.Count(text); });
    count(counter);
  }
  pieces([&](std::u16string_view text) { reader.Feed(text); });
  reader.Finish();
}
