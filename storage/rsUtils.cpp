#include "storage/rsUtils.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "platform/rtl/FloatConv.h"

namespace {

const char16_t* ErrorPrefix(TrsErrorKind kind) {
  switch (kind) {
    case ekGetKeyValue: return u"TrsStorage get key value error:";
    case ekXMLDataParser: return u"TrsXMLData parser error:";
    case ekSetKeyValue: return u"TrsStorage set key value error:";
    case ekSearchPrepare: return u"TrsSearch prepare search error:";
    case ekSearch: return u"TrsSearch error:";
    case ekRegData: return u"TrsRegData error:";
  }
  return u"Storage library error:";
}

// The numeric test on any character width; separator() gives the decimal separator in that width,
// asked for only when a character is neither a digit nor a leading sign (most numbers hold none).
template <typename Char, typename Separator>
int32_t Classify(const Char* text, int32_t count, Separator&& separator) {
  int digits = 0;
  bool sawSeparator = false;
  bool negative = false;
  std::string digitText;
  for (int32_t i = 0; i < count; ++i) {
    Char c = text[i];
    if (c >= '0' && c <= '9') {
      ++digits;
      digitText.push_back(static_cast<char>(c));
    } else if (i == 0 && (c == '+' || c == '-')) {
      negative = c == '-';
    } else if (!sawSeparator && c == separator()) {
      sawSeparator = true;
    } else {
      return ntNotANumber;
    }
  }
  if (digits == 0) return ntNotANumber;
  if (sawSeparator) return ntFloat;
  if (digits < 10) return ntInteger;
  if (digits > 19) return ntNotANumber;
  if (digits == 10) return digitText <= (negative ? "2147483648" : "2147483647") ? ntInteger : ntInt64;
  if (digits < 19) return ntInt64;
  return digitText <= (negative ? "9223372036854775808" : "9223372036854775807") ? ntInt64 : ntNotANumber;
}

int HexDigit(unsigned c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return -1;
}

template <typename Char>
std::string HexToBytes(const Char* text, int32_t count) {
  std::string bytes;
  bytes.reserve(count > 0 ? static_cast<size_t>(count) / 2 : 0);
  for (int32_t i = 0; i < count;) {
    unsigned c = static_cast<std::make_unsigned_t<Char>>(text[i]);
    int high = c < 256 ? HexDigit(c) : -1;
    if (high >= 0) {
      if (i + 1 >= count) return {};
      unsigned c2 = static_cast<std::make_unsigned_t<Char>>(text[i + 1]);
      int low = c2 < 256 ? HexDigit(c2) : -1;
      if (low < 0) return {};
      bytes.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else if (c == '\n' || c == '\r' || c == ' ' || c == ',' || c == '\\') {
      ++i;
    } else {
      return {};
    }
  }
  return bytes;
}

template <typename Char>
int ComparePrefix(const Char* a, const Char* b, int32_t count) {
  auto up = [](unsigned c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; };
  for (int32_t i = 0; i < count; ++i) {
    unsigned ca = up(static_cast<std::make_unsigned_t<Char>>(a[i]));
    unsigned cb = up(static_cast<std::make_unsigned_t<Char>>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) break;
  }
  return 0;
}

}  // namespace

void RaiseStorageError(TrsErrorKind kind, const String& detail) {
  throw TrsException(String(ErrorPrefix(kind)) + u" " + detail);
}

int32_t ClassifyNumberText(const char16_t* text, int32_t count) {
  return Classify(text, count, [] { return rtl::FormatSettings().DecimalSeparator; });
}

int32_t ClassifyNumberText(const char* text, int32_t count) {
  return Classify(text, count, [] {
    const AnsiString separator = rtl::StringToAnsi(std::u16string(1, rtl::FormatSettings().DecimalSeparator));
    return separator.size() == 1 ? separator[0] : '.';
  });
}

std::string HexTextToBytes(const char* text, int32_t count) {
  return HexToBytes(text, count);
}
std::string HexTextToBytes(const char16_t* text, int32_t count) {
  return HexToBytes(text, count);
}

AnsiString BytesToHexText(const uint8_t* bytes, int32_t count, const THexTextSettings& settings) {
  static const char kDigits[] = "0123456789ABCDEF";
  AnsiString out;
  if (count <= 0) return out;
  if (settings.Compact) {
    out.reserve(static_cast<size_t>(count) * 2);
    for (int32_t i = 0; i < count; ++i) {
      out.push_back(kDigits[bytes[i] >> 4]);
      out.push_back(kDigits[bytes[i] & 15]);
    }
    return out;
  }
  const AnsiString& lineBreak = settings.LineBreak;
  size_t cr = lineBreak.find('\r');
  const int32_t before = static_cast<int32_t>(cr == AnsiString::npos ? lineBreak.size() : cr);
  size_t lf = lineBreak.find('\n');
  const int32_t rest = lf == AnsiString::npos ? 0 : static_cast<int32_t>(lineBreak.size() - lf);
  int64_t column = static_cast<int64_t>(settings.StartColumn) + 1;
  out.reserve(static_cast<size_t>(count) * 3 + (static_cast<size_t>(count) / 25 + 1) * lineBreak.size());
  for (int32_t i = 0; i < count; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
    if (i == count - 1) break;
    out.push_back(',');
    column += 3;
    if (column > 77 - before && count - 1 - i >= 2) {
      out += lineBreak;
      column = rest;
    }
  }
  return out;
}

String DateTimeToIsoText(rtl::TDateTime value) {
  uint16_t year, month, day, hour, minute, second, msec;
  rtl::DecodeDateTime(value, year, month, day, hour, minute, second, msec);
  return rtl::Format(u"%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%d", {year, month, day, hour, minute, second, msec});
}

bool IsoTextToDateTime(std::u16string_view text, rtl::TDateTime& value) {
  if (text.size() < 21) return false;
  // 0-based positions of the separators: "-" at 4 and 7, "T" at 10, ":" at 13 and 16, "." at 19.
  if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':' ||
      text[19] != u'.')
    return false;
  int32_t fields[7];
  const std::u16string_view parts[7] = {text.substr(0, 4),  text.substr(5, 2),  text.substr(8, 2), text.substr(11, 2),
                                        text.substr(14, 2), text.substr(17, 2), text.substr(20)};
  for (int i = 0; i < 7; ++i) {
    // Each field is a 16-bit number that must not be negative.
    if (!rtl::TryStrToInt(parts[i], fields[i]) || fields[i] < 0 || fields[i] > INT16_MAX) return false;
  }
  rtl::TDateTime date = rtl::EncodeDate(static_cast<uint16_t>(fields[0]), static_cast<uint16_t>(fields[1]),
                                        static_cast<uint16_t>(fields[2]));
  rtl::TDateTime time = rtl::EncodeTime(static_cast<uint16_t>(fields[3]), static_cast<uint16_t>(fields[4]),
                                        static_cast<uint16_t>(fields[5]), static_cast<uint16_t>(fields[6]));
  value = rtl::ComposeDateTime(date, time);
  return true;
}

String OutOfCalendarText(rtl::TDateTime value, const rtl::TFormatSettings& settings) {
  return rtl::FloatToStr(value, settings);
}

bool TryOutOfCalendarText(std::u16string_view text, rtl::TDateTime& value, const rtl::TFormatSettings& settings) {
  double number;
  if (text == u"NAN") {
    number = std::numeric_limits<double>::quiet_NaN();
  } else if (text == u"INF" || text == u"-INF") {
    number = text[0] == u'-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  } else if (!rtl::TryStrToFloat(text, number, settings)) {
    return false;
  }
  if (rtl::IsValidDateTime(number)) return false;
  value = number;
  return true;
}

String QuoteText(const String& text) {
  if (text.empty() || (text.front() == u'"' && text.back() == u'"')) return text;
  return u"\"" + text + u"\"";
}

namespace {

// The form in which two names are the same name: simple upper-casing, with a quick way for the
// plain ASCII names that a configuration is made of.
String NameForm(std::u16string_view name) {
  for (char16_t c : name) {
    if (c >= 0x80) return rtl::UpperCase(name);
  }
  String form(name);
  for (char16_t& c : form) c = UpCaseAscii(c);
  return form;
}

}  // namespace

int CompareNames(std::u16string_view a, std::u16string_view b) {
  const String formA = NameForm(a), formB = NameForm(b);
  if (formA == formB) return 0;
  // The locale's order, made total by the code units where it takes two names as equal.
  const int order = rtl::CompareTextLocale(formA, formB);
  if (order != 0) return order;
  return formA < formB ? -1 : 1;
}

std::atomic<std::string_view*> stored_name_numbers::blocks[size_t{1} << (32 - kBlockBits)];

namespace {
// The numbers given out: those of names gone are taken again first.
struct NameNumbers {
  std::mutex lock;
  std::vector<uint32_t> free;
  uint64_t next = 0;
};
NameNumbers& Numbers() {
  static NameNumbers* numbers = new NameNumbers;  // outlives every name, also those of other statics
  return *numbers;
}
}  // namespace

StoredName::StoredName(String text, std::string sortKey, bool keepable)
    : Text(std::move(text)), SortKey(std::move(sortKey)), Keepable(keepable) {
  using namespace stored_name_numbers;
  NameNumbers& numbers = Numbers();
  std::lock_guard guard(numbers.lock);
  const bool reused = !numbers.free.empty();
  uint32_t number;
  if (reused) {
    number = numbers.free.back();
  } else {
    if (numbers.next > UINT32_MAX) throw std::length_error("too many stored names");
    // Room for every number to come back: a name going away then allocates nothing.
    if (numbers.free.capacity() <= numbers.next) numbers.free.reserve(2 * numbers.next + 64);
    number = static_cast<uint32_t>(numbers.next);
  }
  std::atomic<std::string_view*>& block = blocks[number >> kBlockBits];
  if (!block.load(std::memory_order_relaxed)) {
    // Left as the allocator gives it: a block this large comes as fresh pages, of which only
    // those of the numbers given out are ever touched (each entry is written before it is
    // read). Clearing the whole megabyte cost a process's first load about 256 page faults.
    block.store(static_cast<std::string_view*>(::operator new(sizeof(std::string_view) << kBlockBits)),
                std::memory_order_release);
  }
  block.load(std::memory_order_relaxed)[number & ((uint32_t{1} << kBlockBits) - 1)] = SortKey;
  // Taken only now that nothing can fail.
  if (reused) {
    numbers.free.pop_back();
  } else {
    ++numbers.next;
  }
  Number = number;
}

StoredName::~StoredName() {
  NameNumbers& numbers = Numbers();
  std::lock_guard guard(numbers.lock);
  numbers.free.push_back(Number);
}

const SharedName& CachedName(std::u16string_view name) {
  // The same few names recur in every section (the settings of each step), and a section's name
  // is looked up again for each of its keys: names are remembered instead of collated again, and
  // shared by the records. Per thread, and bounded well above the names of the largest
  // configuration (some 24,000 sections), so that working through one never starts it afresh.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
  };
  struct Equal {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const {
      return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
    }
  };
  // Keyed by the stored name's own text, which its node keeps alive: the text is held once.
  thread_local std::unordered_map<std::u16string_view, SharedName, Hash, Equal> cache;
  // The names met last, by hash: a recurring name is found here without walking the map, whose
  // buckets lead through other names' nodes (far apart in memory once a large configuration's
  // section names are in it). The map's nodes stay where they are until it is cleared.
  using Cached = std::pair<const std::u16string_view, SharedName>;
  thread_local std::array<const Cached*, 512> recent{};
  const Cached*& last = recent[Hash()(name) % recent.size()];
  if (last && Equal()(last->first, name)) return last->second;
  auto it = cache.find(name);
  if (it != cache.end()) {
    last = &*it;
    return it->second;
  }
  // The locale's key of the name's form, then a zero byte (which no collation key holds) and the
  // form's code units, each in one to three bytes as UTF-8 lays out a number (a layout that keeps
  // their order, one byte for ASCII): the same order as CompareNames.
  const String form = NameForm(name);
  std::string key;
  // Room for the whole key of an ASCII name at once (one or two bytes a character and a few
  // more, then the form's bytes), so that it is not moved as it grows.
  key.reserve(3 * form.size() + 8);
  rtl::CompareTextLocaleKey(form, key);
  key.reserve(key.size() + 1 + form.size());
  key.push_back('\0');
  for (char16_t c : form) {
    if (c < 0x80) {
      key.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      key.push_back(static_cast<char>(0xC0 | (c >> 6)));
      key.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      key.push_back(static_cast<char>(0xE0 | (c >> 12)));
      key.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      key.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  auto stored = std::make_shared<const StoredName>(String(name), std::move(key), IsKeepableKeyName(name));
  if (cache.size() >= 65536) {
    cache.clear();
    recent.fill(nullptr);
  }
  const std::u16string_view text = stored->Text;
  last = &*cache.emplace(text, std::move(stored)).first;
  return last->second;
}

std::string NameSortKey(std::u16string_view name) {
  return CachedName(name)->SortKey;
}

int CompareTextPrefix(const char16_t* a, const char16_t* b, int32_t count) {
  return ComparePrefix(a, b, count);
}
int CompareTextPrefix(const char* a, const char* b, int32_t count) {
  return ComparePrefix(a, b, count);
}

char16_t UpCaseAscii(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

String NextPathPart(std::u16string_view path, int32_t& position) {
  if (position < 1) position = 1;
  size_t start = static_cast<size_t>(position) - 1;
  size_t end = start;
  while (end < path.size() && !IsKeyPathDelimiter(path[end])) ++end;
  position = static_cast<int32_t>(end) + 1;
  return start < path.size() ? String(path.substr(start, end - start)) : String();
}

bool IsKeepableKeyName(std::u16string_view name) {
  if (!name.empty() && (IsIniBlank(name[0]) || IsIniCommentStart(name[0]))) return false;
  for (char16_t c : name) {
    if (c == u'=' || IsIniLineEnd(c)) return false;
  }
  return true;
}

bool HasWideChars(std::u16string_view text) {
  for (char16_t c : text)
    if (c >= 256) return true;
  return false;
}

void SwapWideBytes(char16_t* text, size_t count) {
  for (size_t i = 0; i < count && text[i] != 0; ++i) text[i] = static_cast<char16_t>((text[i] << 8) | (text[i] >> 8));
}

bool SameFloatValue(double a, double b) {
  return std::fabs(a - b) < 1.0 / 86400000.0;
}
