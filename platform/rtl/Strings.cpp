#include "platform/rtl/Strings.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <dlfcn.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/SystemHooks.h"

namespace rtl {
namespace {

#include "platform/rtl/AsciiCollationTable.inc"

std::atomic<int> g_codePage{0};

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr OpenConverter(int codePage) {
  const std::string candidates[] = {"windows-" + std::to_string(codePage), "cp" + std::to_string(codePage),
                                    "ibm-" + std::to_string(codePage)};
  for (const auto& name : candidates) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(name.c_str(), &status);
    if (U_SUCCESS(status) && conv) {
      status = U_ZERO_ERROR;
      ucnv_setSubstChars(conv, "?", 1, &status);
      return ConverterPtr(conv);
    }
  }
  throw Exception(u"Code page " + IntToStr(codePage) + u" is not supported");
}

// A code page's converter, and what lets most text skip it: whether every byte below 0x80 reads
// as the character of that code wherever it stands (not so in EBCDIC, nor in the stateful and
// 7-bit encodings), and, for a code page of one byte per character, every byte's character.
struct CodePageConverter {
  ConverterPtr conv;
  int codePage = 0;
  bool asciiAsIs = false;
  bool singleByte = false;
  char16_t table[256] = {};
};

void Describe(CodePageConverter& c) {
  c.asciiAsIs = c.singleByte = false;
  const UConverterType type = ucnv_getType(c.conv.get());
  if (type != UCNV_SBCS && type != UCNV_DBCS && type != UCNV_MBCS && type != UCNV_LATIN_1 && type != UCNV_US_ASCII &&
      type != UCNV_UTF8)
    return;
  char bytes[256];
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
  char16_t units[512];
  UErrorCode status = U_ZERO_ERROR;
  ucnv_reset(c.conv.get());
  int32_t n = ucnv_toUChars(c.conv.get(), units, 512, bytes, 128, &status);
  c.asciiAsIs = U_SUCCESS(status) && n == 128;
  for (int i = 0; c.asciiAsIs && i < 128; ++i) c.asciiAsIs = units[i] == i;
  if (type != UCNV_SBCS && type != UCNV_LATIN_1) return;
  // Each byte on its own, so that no byte's character depends on its neighbours.
  c.singleByte = true;
  for (int i = 0; c.singleByte && i < 256; ++i) {
    status = U_ZERO_ERROR;
    ucnv_reset(c.conv.get());
    n = ucnv_toUChars(c.conv.get(), units, 512, bytes + i, 1, &status);
    c.singleByte = U_SUCCESS(status) && n == 1 && !U16_IS_SURROGATE(units[0]);
    c.table[i] = units[0];
  }
}

// ICU converters are not thread-safe: each thread keeps its own, one per code page.
CodePageConverter& ThreadCodePage(int codePage) {
  thread_local CodePageConverter cached;
  if (!cached.conv || cached.codePage != codePage) {
    cached.conv = OpenConverter(codePage);
    cached.codePage = codePage;
    Describe(cached);
  }
  ucnv_reset(cached.conv.get());
  return cached;
}

UConverter* ThreadConverter(int codePage) {
  return ThreadCodePage(codePage).conv.get();
}

// Where the run of bytes below 0x80 that begins at i ends; sixteen at a time.
size_t AsciiRunEnd(const unsigned char* s, size_t i, size_t n) {
#if defined(__SSE2__)
  while (i + 16 <= n && _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i))) == 0) i += 16;
#endif
  while (i < n && s[i] < 0x80) ++i;
  return i;
}

// Decodes bytes of the code page into out, which has room for n units, without its converter
// where it can: ASCII runs widened as they are, other bytes of a one-byte code page from its
// table. Returns n when done, else where the converter must go on (the text of a multi-byte code
// page beyond its first non-ASCII byte, or of a code page whose ASCII bytes differ).
size_t DecodeWithoutConverter(const CodePageConverter& c, const unsigned char* s, size_t n, char16_t* out) {
  size_t i = 0;
  if (!c.asciiAsIs) {
    if (!c.singleByte) return 0;
    for (; i < n; ++i) out[i] = c.table[s[i]];
    return n;
  }
  while (i < n) {
    const size_t end = AsciiRunEnd(s, i, n);
    WidenLatin1(s + i, end - i, out + i);
    i = end;
    if (!c.singleByte) return i;
    for (; i < n && s[i] >= 0x80; ++i) out[i] = c.table[s[i]];
  }
  return n;
}

// Widens the run of ASCII bytes that begins the text, when the code page reads such bytes as
// themselves, without the code page's converter; returns the number of bytes done. A text in
// ASCII is then read without ever opening the converter.
size_t AsciiPrefix(int codePage, const unsigned char* s, size_t n, char16_t* out) {
  if (!CodePageReadsAsciiAsIs(codePage)) return 0;
  const size_t end = AsciiRunEnd(s, 0, n);
  WidenLatin1(s, end, out);
  return end;
}

// The converter's units for bytes, into out (room for capacity units). Returns the count; when
// it is above capacity, nothing usable was written and that much room is needed.
size_t ConvertRest(UConverter* conv, const char* bytes, size_t n, char16_t* out, size_t capacity) {
  UErrorCode status = U_ZERO_ERROR;
  ucnv_reset(conv);
  const int32_t count =
      ucnv_toUChars(conv, out, static_cast<int32_t>(capacity), bytes, static_cast<int32_t>(n), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) return std::max(static_cast<size_t>(count), capacity + 1);
  if (U_FAILURE(status)) throw Exception(u"Text conversion from the ANSI code page failed");
  return static_cast<size_t>(count);
}

// ICU's collation functions, from its collation library, loaded the first time a text needs the
// collator: a program that compares only ASCII texts (see AsciiSortKey) neither maps nor binds it.
struct CollationFunctions {
  decltype(&ucol_open) open;
  decltype(&ucol_setStrength) setStrength;
  decltype(&ucol_strcoll) strcoll;
  decltype(&ucol_getSortKey) getSortKey;
};

// The name of an ICU function as its library exports it (with ICU's version suffix).
#define VORNEL_ICU_SYMBOL(name) VORNEL_ICU_STRINGIFY(name)
#define VORNEL_ICU_STRINGIFY(name) #name
#define VORNEL_ICU_LIBRARY(major) "libicui18n.so." VORNEL_ICU_STRINGIFY(major)

const CollationFunctions& Collation() {
  static const CollationFunctions functions = [] {
    void* library = dlopen(VORNEL_ICU_LIBRARY(U_ICU_VERSION_MAJOR_NUM), RTLD_NOW | RTLD_LOCAL);
    if (!library) throw Exception(u"Cannot open the text collator");
    auto function = [library](auto& pointer, const char* name) {
      pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(dlsym(library, name));
      if (!pointer) throw Exception(u"Cannot open the text collator");
    };
    CollationFunctions f{};
    function(f.open, VORNEL_ICU_SYMBOL(ucol_open));
    function(f.setStrength, VORNEL_ICU_SYMBOL(ucol_setStrength));
    function(f.strcoll, VORNEL_ICU_SYMBOL(ucol_strcoll));
    function(f.getSortKey, VORNEL_ICU_SYMBOL(ucol_getSortKey));
    return f;  // the library stays loaded for the process
  }();
  return functions;
}

const UCollator* Collator(UColAttributeValue strength) {
  struct Collators {
    UCollator* ignoreCase = nullptr;
    UCollator* withCase = nullptr;
  };
  static const Collators collators = [] {
    const CollationFunctions& ucol = Collation();
    Collators c;
    UErrorCode status = U_ZERO_ERROR;
    // One fixed locale, so that the order of names never depends on the host.
    c.ignoreCase = ucol.open(kCollationLocale, &status);
    if (U_FAILURE(status)) throw Exception(u"Cannot open the text collator");
    ucol.setStrength(c.ignoreCase, UCOL_SECONDARY);  // accents count, case does not
    status = U_ZERO_ERROR;
    c.withCase = ucol.open(kCollationLocale, &status);
    if (U_FAILURE(status)) throw Exception(u"Cannot open the text collator");
    ucol.setStrength(c.withCase, UCOL_TERTIARY);
    return c;
  }();
  return strength == UCOL_SECONDARY ? collators.ignoreCase : collators.withCase;
}

// The case-ignoring collator's sort key of an ASCII text, made from the collation of ASCII that
// the build took from the collator (AsciiCollationTable.inc): each character's primary weight
// bytes (control characters have none), the level separator, then the run of common secondary
// weights, one for each weighted character, as the collator writes it. The same bytes as the
// collator's key, without its closing zero. False, with the key undefined, for any other text.
bool AsciiSortKey(std::u16string_view text, std::string& key) {
  key.clear();
  size_t weighted = 0;
  for (char16_t c : text) {
    if (c >= 0x80) return false;
    const unsigned char* primary = kAsciiPrimary[c];
    key.append(reinterpret_cast<const char*>(primary + 1), primary[0]);
    weighted += primary[0] != 0;
  }
  key.push_back('\x01');
  if (weighted == 0) return true;
  size_t more = weighted - 1;
  for (; more >= kSecondaryRun; more -= kSecondaryRun) key.push_back(static_cast<char>(kSecondaryMiddle));
  key.push_back(static_cast<char>(kSecondaryLow + more));
  return true;
}

// ASCII letters, the bulk of names and paths, are mapped here; everything else by the given
// simple case mapping. `asciiFrom` is the first letter that changes ('a' or 'A').
template <typename Map>
String MapSimple(std::u16string_view text, char16_t asciiFrom, Map map) {
  String out(text);
  size_t i = 0;
  while (i < out.size()) {
    if (out[i] < 0x80) {
      if (out[i] >= asciiFrom && out[i] < asciiFrom + 26) out[i] ^= 0x20;
      ++i;
      continue;
    }
    UChar32 c;
    size_t start = i;
    U16_NEXT(out.data(), i, out.size(), c);
    UChar32 m = map(c);
    if (m == c) continue;
    // Keep the length: a mapping that would change the number of units is not applied.
    size_t len = i - start;
    if (U16_LENGTH(m) != static_cast<int>(len)) continue;
    size_t j = start;
    [[maybe_unused]] UBool err = false;
    U16_APPEND(out.data(), j, out.size(), m, err);
  }
  return out;
}

bool IsBlankOrControl(char16_t c) {
  return c <= u' ';
}

template <typename Int>
bool ParseInteger(std::u16string_view text, Int& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  bool hex = false;
  if (i < text.size() && text[i] == u'$') {
    hex = true;
    ++i;
  } else if (i < text.size() && (text[i] == u'x' || text[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i >= text.size()) return false;
  using U = std::make_unsigned_t<Int>;
  // Hexadecimal texts cover the whole unsigned range and wrap into the signed type,
  // so "$FFFFFFFF" reads as -1; decimal texts are range-checked.
  unsigned __int128 acc = 0;
  const unsigned __int128 limit =
      hex ? static_cast<unsigned __int128>(static_cast<U>(-1))
          : static_cast<unsigned __int128>(std::numeric_limits<Int>::max()) + (negative ? 1 : 0);
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    unsigned digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (hex && c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (hex && c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      return false;
    }
    acc = acc * (hex ? 16 : 10) + digit;
    if (acc > limit) return false;
  }
  U bits = static_cast<U>(acc);
  if (negative) bits = static_cast<U>(U(0) - bits);
  value = static_cast<Int>(bits);
  return true;
}

[[noreturn]] void RaiseNotInteger(std::u16string_view text) {
  throw EConvertError(Format(u"'%s' is not a valid integer value", {String(text)}));
}

}  // namespace

int AnsiCodePage() {
  int cp = g_codePage.load(std::memory_order_acquire);
  if (cp == 0) {
    static std::once_flag once;
    std::call_once(once, [] {
      auto fromMachine = GetSystemHooks().ansiCodePage;
      int machine = fromMachine ? fromMachine() : 0;
      int expected = 0;
      g_codePage.compare_exchange_strong(expected, machine > 0 ? machine : 1252);
    });
    cp = g_codePage.load(std::memory_order_acquire);
  }
  return cp;
}

bool CodePageReadsAsciiAsIs(int codePage) {
  switch (codePage) {
    case 874:  // Thai
    case 936:  // Simplified Chinese
    case 949:  // Korean
    case 950:  // Traditional Chinese
      return true;
    default: return codePage >= 1250 && codePage <= 1258;  // the European, Arabic and Vietnamese ones
  }
}

void SetAnsiCodePage(int codePage) {
  g_codePage.store(codePage, std::memory_order_release);
}

String CodePageToString(std::string_view bytes, int codePage) {
  if (bytes.empty()) return {};
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  String out(bytes.size(), u'\0');
  const size_t ascii = AsciiPrefix(codePage, s, bytes.size(), out.data());
  if (ascii == bytes.size()) return out;
  const CodePageConverter& c = ThreadCodePage(codePage);
  const size_t done = ascii + DecodeWithoutConverter(c, s + ascii, bytes.size() - ascii, out.data() + ascii);
  if (done == bytes.size()) return out;
  const std::string_view rest = bytes.substr(done);
  size_t count = ConvertRest(c.conv.get(), rest.data(), rest.size(), out.data() + done, out.size() - done);
  if (count > out.size() - done) {
    out.resize(done + count);
    count = ConvertRest(c.conv.get(), rest.data(), rest.size(), out.data() + done, count);
  }
  out.resize(done + count);
  return out;
}

std::u16string_view CodePageToUtf16(std::string_view bytes, int codePage, TextBuffer& buffer) {
  if (bytes.empty()) return {};
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  // As many units as bytes, which every code page but a few odd ones needs at most.
  size_t capacity = bytes.size();
  char16_t* out = buffer.Reserve(capacity);
  const size_t ascii = AsciiPrefix(codePage, s, bytes.size(), out);
  if (ascii == bytes.size()) return {out, ascii};
  const CodePageConverter& c = ThreadCodePage(codePage);
  const size_t done = ascii + DecodeWithoutConverter(c, s + ascii, bytes.size() - ascii, out + ascii);
  if (done == bytes.size()) return {out, done};
  // The converter takes the rest, from a byte that begins a character: the first non-ASCII one.
  size_t rest = ConvertRest(c.conv.get(), bytes.data() + done, bytes.size() - done, out + done, capacity - done);
  if (rest > capacity - done) {
    TextBuffer larger;
    char16_t* wider = larger.Reserve(done + rest);
    std::memcpy(wider, out, done * sizeof(char16_t));
    rest = ConvertRest(c.conv.get(), bytes.data() + done, bytes.size() - done, wider + done, rest);
    buffer = std::move(larger);
    out = wider;
  }
  return {out, done + rest};
}

AnsiString StringToCodePage(std::u16string_view text, int codePage) {
  if (text.empty()) return {};
  UConverter* conv = ThreadConverter(codePage);
  AnsiString out(text.size() * 4 + 4, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()), text.data(),
                              static_cast<int32_t>(text.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<size_t>(n) + 1, '\0');
    status = U_ZERO_ERROR;
    ucnv_reset(conv);
    n = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()), text.data(),
                        static_cast<int32_t>(text.size()), &status);
  }
  if (U_FAILURE(status)) throw Exception(u"Text conversion to the ANSI code page failed");
  out.resize(static_cast<size_t>(n));
  return out;
}

String AnsiToString(std::string_view ansi) {
  return CodePageToString(ansi, AnsiCodePage());
}
std::u16string_view AnsiToUtf16(std::string_view ansi, TextBuffer& buffer) {
  return CodePageToUtf16(ansi, AnsiCodePage(), buffer);
}
AnsiString StringToAnsi(std::u16string_view text) {
  return StringToCodePage(text, AnsiCodePage());
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] < 0x80) {
      out.push_back(static_cast<char>(text[i++]));
      continue;
    }
    UChar32 c;
    U16_NEXT(text.data(), i, text.size(), c);
    if (U_IS_SURROGATE(c)) c = 0xFFFD;
    char buf[4];
    int32_t n = 0;
    [[maybe_unused]] UBool err = false;
    U8_APPEND(reinterpret_cast<uint8_t*>(buf), n, 4, c, err);
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

void WidenLatin1(const unsigned char* bytes, size_t n, char16_t* units) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(units + i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(units + i + 8), _mm_unpackhi_epi8(v, zero));
  }
#endif
  for (; i < n; ++i) units[i] = bytes[i];
}

namespace {

// Decodes UTF-8 into out, which has room for as many units as there are bytes (no text needs
// more); returns the count. ASCII is widened without a decoding step.
size_t DecodeUtf8(std::string_view utf8, char16_t* out) {
  size_t n = 0;
  int32_t i = 0;
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const int32_t len = static_cast<int32_t>(utf8.size());
  while (i < len) {
    if (s[i] < 0x80) {
      // The run of ASCII bytes from here, measured sixteen at a time, then widened at once.
      const auto end = static_cast<int32_t>(AsciiRunEnd(s, static_cast<size_t>(i) + 1, static_cast<size_t>(len)));
      WidenLatin1(s + i, static_cast<size_t>(end - i), out + n);
      n += static_cast<size_t>(end - i);
      i = end;
      continue;
    }
    UChar32 c;
    U8_NEXT(s, i, len, c);
    if (c < 0) c = 0xFFFD;
    if (c <= 0xFFFF) {
      out[n++] = static_cast<char16_t>(c);
    } else {
      out[n++] = U16_LEAD(c);
      out[n++] = U16_TRAIL(c);
    }
  }
  return n;
}

}  // namespace

String FromUtf8(std::string_view utf8) {
  String out(utf8.size(), u'\0');
  out.resize(DecodeUtf8(utf8, out.data()));
  return out;
}

std::u16string_view Utf8ToUtf16(std::string_view utf8, TextBuffer& buffer) {
  char16_t* out = buffer.Reserve(utf8.size());
  return {out, DecodeUtf8(utf8, out)};
}

String UpperCase(std::u16string_view text) {
  return MapSimple(text, u'a', [](UChar32 c) { return u_toupper(c); });
}
String LowerCase(std::u16string_view text) {
  return MapSimple(text, u'A', [](UChar32 c) { return u_tolower(c); });
}

AnsiString UpperCase(std::string_view ansi) {
  return StringToAnsi(UpperCase(AnsiToString(ansi)));
}

char16_t UpCaseChar(char16_t c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;  // without the case tables
  if (U16_IS_SURROGATE(c)) return c;
  UChar32 m = u_toupper(c);
  return m <= 0xFFFF ? static_cast<char16_t>(m) : c;
}

bool SameText(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  return UpperCase(a) == UpperCase(b);
}

bool ContainsText(std::u16string_view haystack, std::u16string_view needle) {
  return UpperCase(haystack).find(UpperCase(needle)) != String::npos;
}

int PosText(std::u16string_view needle, std::u16string_view haystack) {
  return Pos(UpperCase(needle), UpperCase(haystack));
}

int Pos(std::u16string_view needle, std::u16string_view haystack) {
  if (needle.empty()) return 0;
  size_t p = haystack.find(needle);
  return p == std::u16string_view::npos ? 0 : static_cast<int>(p) + 1;
}

int CompareTextLocale(std::u16string_view a, std::u16string_view b) {
  thread_local std::string keyA, keyB;
  if (AsciiSortKey(a, keyA) && AsciiSortKey(b, keyB)) {
    const int order = keyA.compare(keyB);
    return (order > 0) - (order < 0);
  }
  return Collation().strcoll(Collator(UCOL_SECONDARY), a.data(), static_cast<int32_t>(a.size()), b.data(),
                             static_cast<int32_t>(b.size()));
}

std::string CompareTextLocaleKey(std::u16string_view text) {
  std::string key;
  CompareTextLocaleKey(text, key);
  return key;
}

void CompareTextLocaleKey(std::u16string_view text, std::string& key) {
  if (AsciiSortKey(text, key)) return;
  const CollationFunctions& ucol = Collation();
  const UCollator* collator = Collator(UCOL_SECONDARY);
  key.resize(std::max(key.capacity(), text.size() * 3 + 16));
  for (;;) {
    int32_t needed = ucol.getSortKey(collator, text.data(), static_cast<int32_t>(text.size()),
                                     reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    if (needed <= static_cast<int32_t>(key.size())) {
      key.resize(needed > 0 ? static_cast<size_t>(needed) - 1 : 0);  // without the closing zero byte
      return;
    }
    key.resize(static_cast<size_t>(needed));
  }
}

int CompareStrLocale(std::u16string_view a, std::u16string_view b) {
  return Collation().strcoll(Collator(UCOL_TERTIARY), a.data(), static_cast<int32_t>(a.size()), b.data(),
                             static_cast<int32_t>(b.size()));
}

String Trim(std::u16string_view text) {
  return String(TrimView(text));
}

std::u16string_view TrimView(std::u16string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlankOrControl(text[b])) ++b;
  while (e > b && IsBlankOrControl(text[e - 1])) --e;
  return text.substr(b, e - b);
}

String TrimLeft(std::u16string_view text) {
  size_t b = 0;
  while (b < text.size() && IsBlankOrControl(text[b])) ++b;
  return String(text.substr(b));
}

String TrimRight(std::u16string_view text) {
  size_t e = text.size();
  while (e > 0 && IsBlankOrControl(text[e - 1])) --e;
  return String(text.substr(0, e));
}

AnsiString Trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return AnsiString(text.substr(b, e - b));
}

AnsiString IntToStrA(int64_t value) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return AnsiString(buf, r.ptr);
}

String IntToStr(int64_t value) {
  return S(IntToStrA(value));
}

String IntToHex(uint64_t value, int digits) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value, 16);
  std::string s(buf, r.ptr);
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
  return S(s);
}

bool TryStrToInt(std::u16string_view text, int32_t& value) {
  return ParseInteger(text, value);
}
bool TryStrToInt64(std::u16string_view text, int64_t& value) {
  return ParseInteger(text, value);
}

int32_t StrToInt(std::u16string_view text) {
  int32_t v;
  if (!ParseInteger(text, v)) RaiseNotInteger(text);
  return v;
}

int64_t StrToInt64(std::u16string_view text) {
  int64_t v;
  if (!ParseInteger(text, v)) RaiseNotInteger(text);
  return v;
}

int32_t StrToIntDef(std::u16string_view text, int32_t def) {
  int32_t v;
  return ParseInteger(text, v) ? v : def;
}

int64_t StrToInt64Def(std::u16string_view text, int64_t def) {
  int64_t v;
  return ParseInteger(text, v) ? v : def;
}

String S(std::string_view ascii) {
  String out(ascii.size(), u'\0');
  for (size_t i = 0; i < ascii.size(); ++i) out[i] = static_cast<unsigned char>(ascii[i]);
  return out;
}

String DecodeText(const std::string& bytes) {
  auto u = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 3 && u(0) == 0xEF && u(1) == 0xBB && u(2) == 0xBF)
    return FromUtf8(std::string_view(bytes).substr(3));
  if (bytes.size() >= 2 && ((u(0) == 0xFF && u(1) == 0xFE) || (u(0) == 0xFE && u(1) == 0xFF))) {
    bool le = u(0) == 0xFF;
    String out;
    out.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      out.push_back(le ? static_cast<char16_t>(u(i) | (u(i + 1) << 8)) : static_cast<char16_t>((u(i) << 8) | u(i + 1)));
    }
    return out;
  }
  return AnsiToString(bytes);
}

}  // namespace rtl
