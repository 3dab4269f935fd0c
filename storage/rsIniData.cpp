#include "storage/rsIniData.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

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

bool SamePrefix(std::u16string_view value, std::u16string_view prefix) {
  return value.size() >= prefix.size() &&
         CompareTextPrefix(value.data(), prefix.data(), static_cast<int>(prefix.size())) == 0;
}

}  // namespace

// ---- TrsIniData ---------------------------------------------------------------------------

TrsIniData::TrsIniData(TComponent* owner) : TrsStreamData(owner), FTemplate(std::make_unique<TStringList>()) {
  FExtension = u".ini";
  FTemplate->Add(u"%BODY%");
}

TrsIniData::~TrsIniData() = default;

// ---- writer -------------------------------------------------------------------------------

void TrsIniData::WriteText(std::u16string_view text) {
  if (IsUnicode) {
    WriteWideString(text);
  } else if (IsAscii(text)) {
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

void TrsIniData::WriteAscii(std::string_view text) {
  if (!IsUnicode) {
    WriteAnsiString(text);
    return;
  }
  char16_t buf[256];
  while (!text.empty()) {
    size_t n = std::min(text.size(), std::size(buf));
    for (size_t i = 0; i < n; ++i) buf[i] = static_cast<unsigned char>(text[i]);
    WriteWideString(std::u16string_view(buf, n));
    text.remove_prefix(n);
  }
}

void TrsIniData::SaveToStream(TStream& Stream) {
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

  TrsStorage& storage = *Storage();
  ProgressItemCount = storage.GetKeyItemCount();
  DoProgress();
  const bool saveEmpty = storage.Options().Contains(TrsStorageOption::soSaveEmptySection);
  const int sectionCount = storage.GetSectionItemCount();
  // The root first (id 0), then every section in the store's order.
  for (int index = -1; index < sectionCount; ++index) {
    const int id = index < 0 ? 0 : storage.GetSectionItem(index)->Id;
    int first = -1, end = -1;
    const bool hasKeys = storage.GetKeyRange(id, first, end);
    if (!hasKeys && !saveEmpty) continue;
    WriteAscii("[");
    WriteText(storage.GetSectionPath(index));
    WriteAscii("]");
    WriteLineBreak();
    if (!hasKeys) continue;
    for (int k = first; k < end; ++k) {
      ++ProgressItemCurrent;
      DoProgress();
      const TrsKeyItem& key = *storage.GetKeyItem(k);
      WriteText(key.Name);
      WriteAscii("=");
      WriteValue(key.Name, key.Value);
      WriteLineBreak();
    }
    WriteLineBreak();
  }

  if (marker != String::npos) {
    std::u16string_view rest = std::u16string_view(templateText).substr(marker + 8);
    if (!rest.empty() && rest != u"\r\n") WriteText(rest);
  }
  FlushBuffer();
}

void TrsIniData::WriteValue(const String& name, const TrsKeyValue& value) {
  char buf[64];
  auto writeNumber = [&](int64_t n) {
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    WriteAscii(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
  };
  switch (value.kvType) {
    case kvtString: {
      const String& text = value.VString;
      bool control = false;
      for (char16_t c : text) {
        if (c < 32) {
          control = true;
          break;
        }
      }
      if (control) {
        String escaped = u"text:\"";
        for (char16_t c : text) {
          if (c == u'$') {
            escaped += u"$$";
          } else if (c < 32) {
            static const char16_t hex[] = u"0123456789ABCDEF";
            escaped += u'$';
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
          } else {
            escaped += c;
          }
        }
        escaped += u'"';
        WriteText(escaped);
      } else if (!text.empty()) {
        // Every non-empty text is quoted, also one that begins and ends with a double quote
        // itself: the reader takes off exactly one pair, so the text comes back unchanged.
        WriteAscii("\"");
        WriteText(text);
        WriteAscii("\"");
      }
      break;
    }
    case kvtBuffer: {
      WriteAscii("hex:");
      const std::string& bytes = value.VBuffer;
      THexTextSettings layout;
      layout.LineBreak = "\\\r\n  ";
      layout.StartColumn = static_cast<int32_t>(name.size()) + 6;
      layout.Compact = FCompactOptions.Contains(TrsIniCompactOption::coHexStr);
      WriteAscii(
          BytesToHexText(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), layout));
      break;
    }
    case kvtInteger: writeNumber(value.VInteger()); break;
    case kvtPointer: writeNumber(static_cast<int64_t>(reinterpret_cast<intptr_t>(value.VPointer()))); break;
    case kvtFloat: WriteText(FloatValueText(value.VDouble())); break;
    case kvtCurrency:
      WriteAscii("curr:");
      WriteText(rtl::CurrToStr(value.VCurrency()));
      break;
    case kvtDateTime: {
      const rtl::TDateTime dateTime = value.VDateTime();
      const bool inCalendar = rtl::IsValidDateTime(dateTime);
      if (FFixedDTFormat) {
        WriteAscii("fxdate:");
        WriteText(inCalendar ? DateTimeToIsoText(dateTime) : OutOfCalendarText(dateTime, kFixedSettings));
      } else {
        WriteAscii("date:");
        WriteText(inCalendar ? rtl::DateTimeToStr(dateTime) : OutOfCalendarText(dateTime));
      }
      break;
    }
    case kvtBoolean: WriteAscii(value.VBoolean() != 0 ? "True" : "False"); break;
    case kvtPoint:
      WriteAscii("point:");
      writeNumber(value.X());
      WriteAscii(",");
      writeNumber(value.Y());
      break;
    case kvtInt64:
      if (value.VInt64() >= INT32_MIN && value.VInt64() <= INT32_MAX) WriteAscii("int64:");
      writeNumber(value.VInt64());
      break;
    default: break;  // empty, or a type code outside the table: nothing after "="
  }
}

// ---- reader -------------------------------------------------------------------------------

// Parses INI text, already decoded to UTF-16, into the current storage.
class TrsIniData::Reader {
 public:
  Reader(TrsIniData& owner, TrsStorage& storage, std::u16string_view text)
      : m_owner(owner), m_storage(storage), m_text(text) {}

  void Run() {
    SkipToFirstSection();
    int sections = 0, keys = 0;
    CountSectionsAndKeys(sections, keys);
    m_owner.ProgressItemCount = keys;
    if (sections == 0 && keys == 0) return;
    m_storage.GrowSections(sections);
    m_storage.GrowKeys(keys);
    ParseLines();
  }

 private:
  size_t Size() const { return m_text.size(); }
  char16_t At(size_t i) const { return m_text[i]; }
  bool IsLineEnd(size_t i) const { return i >= Size() || IsIniLineEnd(At(i)); }
  // A zero character ends a line like a line break does.
  bool AtLineStart(size_t i) const { return i == 0 || At(i - 1) == CR || At(i - 1) == LF || At(i - 1) == 0; }

  size_t LineEnd(size_t i) const {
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

  void SkipToFirstSection() {
    while (m_pos < Size() && !(At(m_pos) == u'[' && AtLineStart(m_pos))) ++m_pos;
  }

  void CountSectionsAndKeys(int& sections, int& keys) const {
    bool lineStart = true;
    for (size_t i = m_pos; i < Size(); ++i) {
      char16_t c = At(i);
      if (c == CR || c == LF || c == 0) {
        lineStart = true;
      } else if (lineStart && c != u' ') {
        (c == u'[' ? sections : keys)++;
        lineStart = false;
      }
    }
  }

  void ParseLines() {
    m_owner.DoProgress();
    while (m_pos < Size()) {
      const size_t lineEnd = LineEnd(m_pos);
      size_t b = m_pos, e = lineEnd;
      m_pos = SkipLineBreak(lineEnd);
      while (b < e && IsIniBlank(At(b))) ++b;
      while (e > b && IsIniBlank(At(e - 1))) --e;
      if (b == e) continue;
      std::u16string_view line = m_text.substr(b, e - b);
      if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
        m_storage.SetRootSection(String(line.substr(1, line.size() - 2)));
        continue;
      }
      size_t eq = line.find(u'=');
      if (eq == std::u16string_view::npos) continue;
      if (IsIniCommentStart(line.front())) continue;
      ++m_owner.ProgressItemCurrent;
      m_owner.DoProgress();
      StoreValue(line.substr(0, eq), line.substr(eq + 1), b + eq + 1);
    }
  }

  // Stores one key; valueStart is where the value begins in the text (for byte values, which
  // may go on over the following lines).
  void StoreValue(std::u16string_view name, std::u16string_view value, size_t valueStart) {
    if (value.empty()) {
      m_storage.WriteString(name, String());
      return;
    }
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') {
      m_storage.WriteString(name, String(value.substr(1, value.size() - 2)));
      return;
    }
    const char16_t first = value.front();
    if (first == u'+' || first == u'-' || (first >= u'0' && first <= u'9')) {
      switch (ClassifyNumberText(value.data(), static_cast<int>(value.size()))) {
        case 1: m_storage.WriteInteger(name, rtl::StrToInt(value)); return;
        case 2: m_storage.WriteFloat(name, rtl::StrToFloat(value)); return;
        case 3: m_storage.WriteInt64(name, rtl::StrToInt64(value)); return;
        default: {
          double d;
          if (IsExponentFloatText(value) && rtl::TryStrToFloat(value, d)) {
            m_storage.WriteFloat(name, d);
            return;
          }
          break;
        }
      }
    }
    switch (UpCaseAscii(first)) {
      case u'C':
        if (SamePrefix(value, u"curr:")) {
          m_storage.WriteCurrency(name, rtl::StrToCurr(value.substr(5)));
          return;
        }
        break;
      case u'D':
        if (SamePrefix(value, u"date:")) {
          const std::u16string_view text = value.substr(5);
          rtl::TDateTime dt;
          // A text that is neither raises the conversion error of a date text.
          if (!rtl::TryStrToDateTime(text, dt) && !TryOutOfCalendarText(text, dt)) dt = rtl::StrToDateTime(text);
          m_storage.WriteDateTime(name, dt);
          return;
        }
        break;
      case u'F':
        if (value.size() == 5 && rtl::SameText(value, u"False")) {
          m_storage.WriteBoolean(name, false);
          return;
        }
        if (SamePrefix(value, u"fxdate:")) {
          rtl::TDateTime dt = 0;
          // A text that is no ISO date (nor the text of a value outside the calendar) is dropped:
          // the line changes nothing.
          if (IsoTextToDateTime(value.substr(7), dt) || TryOutOfCalendarText(value.substr(7), dt, kFixedSettings))
            m_storage.WriteDateTime(name, dt);
          return;
        }
        break;
      case u'H':
        if (SamePrefix(value, u"hex:")) {
          StoreHex(name, valueStart + 4);
          return;
        }
        break;
      case u'I':
        if (SamePrefix(value, u"int64:")) {
          m_storage.WriteInt64(name, rtl::StrToInt64(value.substr(6)));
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
          m_storage.WritePoint(name, p);
          return;
        }
        break;
      case u'T':
        if (value.size() == 4 && rtl::SameText(value, u"True")) {
          m_storage.WriteBoolean(name, true);
          return;
        }
        if (SamePrefix(value, u"text:")) {
          m_storage.WriteString(name, DecodeTextValue(value.substr(5)));
          return;
        }
        break;
      default: break;
    }
    m_storage.WriteString(name, String(value));
  }

  // A byte value from start to the end of its line, continued over every following line while
  // a line ends in "," or "\". The lines taken in are not read as lines of their own.
  void StoreHex(std::u16string_view name, size_t start) {
    size_t i = start;
    size_t end;
    for (;;) {
      end = LineEnd(i);
      const bool continued =
          end > start && end < Size() && At(end) != 0 && (At(end - 1) == u',' || At(end - 1) == u'\\');
      if (!continued) break;
      i = SkipLineBreak(end);
    }
    m_pos = SkipLineBreak(end);
    std::string bytes = HexTextToBytes(m_text.data() + start, static_cast<int>(end - start));
    m_storage.WriteBuffer(name, bytes.data(), static_cast<int>(bytes.size()));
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
  size_t m_pos = 0;
};

namespace {

// The text of a file image: UTF-16 (little- or big-endian) or UTF-8 by its byte-order mark,
// else 8-bit text in the ANSI code page. UTF-16 without a mark shows itself by its first
// character: an ASCII character and a zero byte (little-endian) or the reverse (big-endian); no
// 8-bit text begins so. An odd last byte of UTF-16 text is not part of it. UTF-16 in this
// machine's own byte order is read where it stands (a file of the largest configuration is some
// 100 MB); any other text is decoded into owned. wide tells whether the text was UTF-16.
std::u16string_view DecodeIniText(const char* data, size_t size, String& owned, bool& wide) {
  auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(data[i])); };
  auto ascii = [](unsigned b) { return b >= 1 && b < 0x80; };
  const bool mark = size >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF));
  const bool bareLittle = !mark && size >= 2 && ascii(byte(0)) && byte(1) == 0;
  const bool bareBig = !mark && size >= 2 && byte(0) == 0 && ascii(byte(1));
  wide = mark || bareLittle || bareBig;
  if (wide) {
    const size_t start = mark ? 2 : 0;
    const size_t units = (size - start) / 2;
    const bool little = mark ? byte(0) == 0xFF : bareLittle;
    if (little == (std::endian::native == std::endian::little) &&
        reinterpret_cast<uintptr_t>(data + start) % alignof(char16_t) == 0) {
      return std::u16string_view(reinterpret_cast<const char16_t*>(data + start), units);
    }
    owned.assign(units, u'\0');
    for (size_t i = 0; i < units; ++i) {
      const unsigned a = byte(start + 2 * i), b = byte(start + 1 + 2 * i);
      owned[i] = static_cast<char16_t>(little ? (a | (b << 8)) : ((a << 8) | b));
    }
    return owned;
  }
  if (size >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
    owned = rtl::FromUtf8(std::string_view(data + 3, size - 3));
  } else {
    owned = rtl::AnsiToString(std::string_view(data, size));
  }
  return owned;
}

}  // namespace

void TrsIniData::LoadFromStream(TStream& Stream) {
  TrsStreamData::LoadFromStream(Stream);
  std::string bytes;  // of a stream that is not in memory
  const char* data;
  size_t size;
  if (auto* memory = dynamic_cast<TMemoryStream*>(&Stream)) {
    data = memory->Memory();
    size = static_cast<size_t>(memory->Size());
  } else {
    Stream.SetPosition(0);
    bytes.resize(static_cast<size_t>(Stream.Size()));
    bytes.resize(Stream.Read(bytes.data(), bytes.size()));
    data = bytes.data();
    size = bytes.size();
  }
  if (size == 0) return;
  String decoded;
  const std::u16string_view text = DecodeIniText(data, size, decoded, IsUnicode);
  CharSize = IsUnicode ? 2 : 1;
  Reader(*this, *Storage(), text).Run();
}
