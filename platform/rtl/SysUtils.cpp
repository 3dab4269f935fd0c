/*
 * Implements the run-time library's exceptions, a small printf-style Format, the process-wide
 * regional settings and the Windows file-name splitting routines. FormatImpl walks the format
 * once, and for each '%' form it parses flags, width and precision into a Spec, takes the next
 * FormatArg and renders it with IntegerDigits or FloatDigits before padding. The char and char16_t
 * overloads share that template, with text arguments of the other width converted through the ANSI
 * code page. The regional settings are built lazily from the system hooks under a shared mutex.
 * Every file-name routine splits at NameStart, the index just past the last "\", "/" or ":".
 */
#include "platform/rtl/SysUtils.h"

#include <charconv>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "platform/rtl/SystemHooks.h"

namespace rtl {
// ---- exceptions -------------------------------------------------------------------------

Exception::Exception(String message) : m_message(std::move(message)), m_utf8(ToUtf8(m_message)) {}

// Recomputes the UTF-8 copy as well, so what() keeps matching Message().
void Exception::SetMessage(String message) {
  m_message = std::move(message);
  m_utf8 = ToUtf8(m_message);
}

// ---- Format -----------------------------------------------------------------------------

namespace {

// Copies each byte as one unit, so it only suits ASCII such as the digit strings built below.
template <typename Char>
std::basic_string<Char> Widen(std::string_view ascii) {
  return std::basic_string<Char>(ascii.begin(), ascii.end());
}

// The error message is always built as String, whichever character width Format is using.
String AsString(const String& s) {
  return s;
}
String AsString(const AnsiString& s) {
  return AnsiToString(s);
}

// A text of the other width is converted through the ANSI code page.
template <typename Char>
std::basic_string<Char> TextOf(const FormatArg::Value& v) {
  if constexpr (std::is_same_v<Char, char16_t>) {
    if (auto* s = std::get_if<String>(&v)) return *s;
    return AnsiToString(std::get<AnsiString>(v));
  } else {
    if (auto* s = std::get_if<AnsiString>(&v)) return *s;
    return StringToAnsi(std::get<String>(v));
  }
}

// A width or precision of -1 means it was not given.
struct Spec {
  bool left = false;
  bool zero = false;
  int width = -1;
  int precision = -1;
  char type = 0;
};

std::string IntegerDigits(const FormatArg::Value& v, char type, bool& negative) {
  char buf[80];
  negative = false;
  if (type == 'd' || type == 'i') {
    int64_t n;
    if (auto* s = std::get_if<int64_t>(&v)) {
      n = *s;
    } else {
      n = static_cast<int64_t>(std::get<uint64_t>(v));
    }
    negative = n < 0;
    // Negating in unsigned arithmetic keeps INT64_MIN representable: the magnitude
    // 0x8000000000000000 prints as 9223372036854775808.
    uint64_t mag = negative ? uint64_t(0) - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    auto r = std::to_chars(buf, buf + sizeof buf, mag);
    return std::string(buf, r.ptr);
  }
  // Unsigned forms show the bits of the argument; a negative int is taken as 32 bits,
  // as the C library does for an int argument.
  uint64_t u;
  if (auto* s = std::get_if<int64_t>(&v)) {
    // For example, "%x" of -1 gives ffffffff. Values below INT32_MIN keep all 64 bits.
    u = (*s < 0 && *s >= INT32_MIN) ? static_cast<uint32_t>(*s) : static_cast<uint64_t>(*s);
  } else {
    u = std::get<uint64_t>(v);
  }
  // Only 'u', 'x' and 'X' reach this point; anything other than 'u' is printed in base 16.
  auto r = std::to_chars(buf, buf + sizeof buf, u, type == 'u' ? 10 : 16);
  std::string s(buf, r.ptr);
  if (type == 'X') {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return s;
}

std::string FloatDigits(double d, char type, int precision) {
  char buf[400];
  std::chars_format fmt = type == 'e'   ? std::chars_format::scientific
                          : type == 'g' ? std::chars_format::general
                                        : std::chars_format::fixed;
  auto r = std::to_chars(buf, buf + sizeof buf, d, fmt, precision < 0 ? 6 : precision);
  // This happens when the text does not fit the 400-char buffer, as a huge fixed precision can
  // cause.
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

template <typename Char>
std::basic_string<Char> FormatImpl(std::basic_string_view<Char> format, std::initializer_list<FormatArg> args) {
  using Str = std::basic_string<Char>;
  Str out;
  auto next = args.begin();
  // The lambda returns the exception rather than throwing it, so that each caller writes "throw
  // invalid()". The message quotes the whole format, not just the failing form.
  auto invalid = [&]() -> EConvertError {
    return EConvertError(u"Format '" + AsString(Str(format)) + u"' invalid or incompatible with argument");
  };
  size_t i = 0;
  while (i < format.size()) {
    Char c = format[i++];
    if (c != Char('%')) {
      out.push_back(c);
      continue;
    }
    // "%%" consumes no argument.
    if (i < format.size() && format[i] == Char('%')) {
      out.push_back(Char('%'));
      ++i;
      continue;
    }
    Spec spec;
    // The flags may come in any order and may repeat.
    while (i < format.size() && (format[i] == Char('-') || format[i] == Char('0'))) {
      if (format[i] == Char('-'))
        spec.left = true;
      else
        spec.zero = true;
      ++i;
    }
    auto readNumber = [&]() {
      int n = 0;
      bool any = false;
      while (i < format.size() && format[i] >= Char('0') && format[i] <= Char('9')) {
        n = n * 10 + static_cast<int>(format[i] - Char('0'));
        // The cap keeps n from overflowing and limits padding to about 100000 characters.
        if (n > 100000) throw invalid();
        any = true;
        ++i;
      }
      // Returns -1 when there are no digits, so "%s" has no width, while "%.s" becomes precision 0
      // at the check below.
      return any ? n : -1;
    };
    spec.width = readNumber();
    if (i < format.size() && format[i] == Char('.')) {
      ++i;
      spec.precision = readNumber();
      if (spec.precision < 0) spec.precision = 0;
    }
    // Length modifiers of the C forms carry no meaning here.
    while (i < format.size() && (format[i] == Char('l') || format[i] == Char('h') || format[i] == Char('L'))) ++i;
    // A format that ends right after '%' or its modifiers is rejected.
    if (i >= format.size()) throw invalid();
    Char t = format[i++];
    // The test comes before narrowing to char, so a wide character cannot alias an ASCII type
    // letter.
    if (t > 127) throw invalid();
    spec.type = static_cast<char>(t);
    // Fewer arguments than forms raises the error. Arguments left over after the last form are not
    // checked.
    if (next == args.end()) throw invalid();
    const FormatArg::Value& v = (next++)->value();

    Str body;
    bool numeric = false;
    switch (spec.type) {
      case 's': {
        if (!std::holds_alternative<String>(v) && !std::holds_alternative<AnsiString>(v)) throw invalid();
        body = TextOf<Char>(v);
        // For example, "%.3s" of "abcdef" gives "abc".
        if (spec.precision >= 0 && body.size() > static_cast<size_t>(spec.precision)) body.resize(spec.precision);
        break;
      }
      case 'c': {
        if (std::holds_alternative<int64_t>(v)) {
          // The cast to Char keeps only the low 8 bits in the AnsiString form.
          body.push_back(static_cast<Char>(std::get<int64_t>(v)));
        } else if (std::holds_alternative<uint64_t>(v)) {
          body.push_back(static_cast<Char>(std::get<uint64_t>(v)));
        } else {
          throw invalid();
        }
        break;
      }
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X': {
        if (!std::holds_alternative<int64_t>(v) && !std::holds_alternative<uint64_t>(v)) throw invalid();
        bool negative;
        std::string digits = IntegerDigits(v, spec.type, negative);
        // For example, "%.4d" of 7 gives "0007".
        if (spec.precision >= 0 && digits.size() < static_cast<size_t>(spec.precision)) {
          digits.insert(0, static_cast<size_t>(spec.precision) - digits.size(), '0');
        }
        // Zero fill applies only without "-" and without a precision. For example, "%05d" of -42
        // sets want to 4, which gives "0042" and then "-0042".
        if (spec.zero && !spec.left && spec.precision < 0 && spec.width > 0) {
          size_t want = static_cast<size_t>(spec.width) - (negative ? 1 : 0);
          if (digits.size() < want) digits.insert(0, want - digits.size(), '0');
        }
        if (negative) digits.insert(0, 1, '-');
        body = Widen<Char>(digits);
        numeric = true;
        break;
      }
      case 'f':
      case 'e':
      case 'g': {
        double d;
        if (auto* p = std::get_if<double>(&v))
          d = *p;
        else if (auto* p = std::get_if<int64_t>(&v))
          d = static_cast<double>(*p);
        else if (auto* p = std::get_if<uint64_t>(&v))
          d = static_cast<double>(*p);
        else
          throw invalid();
        std::string digits = FloatDigits(d, spec.type, spec.precision);
        bool negative = !digits.empty() && digits[0] == '-';
        if (spec.zero && !spec.left && spec.width > 0 && digits.size() < static_cast<size_t>(spec.width)) {
          // The zeros go after a leading '-', so "%08.2f" of -3.5 gives "-0003.50".
          digits.insert(negative ? 1 : 0, static_cast<size_t>(spec.width) - digits.size(), '0');
        }
        body = Widen<Char>(digits);
        numeric = true;
        break;
      }
      default: throw invalid();
    }
    (void)numeric;
    // Any remaining width is filled with blanks, placed after the body for "-" and before it
    // otherwise.
    if (spec.width > 0 && body.size() < static_cast<size_t>(spec.width)) {
      Str pad(static_cast<size_t>(spec.width) - body.size(), Char(' '));
      body = spec.left ? body + pad : pad + body;
    }
    out += body;
  }
  return out;
}

// g_settings stays empty until the first FormatSettings or SetFormatSettings call.
std::shared_mutex g_settingsLock;
std::optional<TFormatSettings> g_settings;

}  // namespace

String Format(std::u16string_view format, std::initializer_list<FormatArg> args) {
  return FormatImpl<char16_t>(format, args);
}

AnsiString Format(std::string_view format, std::initializer_list<FormatArg> args) {
  return FormatImpl<char>(format, args);
}

// ---- regional settings ------------------------------------------------------------------

const TFormatSettings& FormatSettings() {
  {
    // This is the common path, where readers share the lock once the settings exist.
    std::shared_lock lock(g_settingsLock);
    if (g_settings) return *g_settings;
  }
  // The machine hook runs outside the lock. If SetFormatSettings fills g_settings meanwhile, the
  // check below keeps that value.
  auto machine = GetSystemHooks().formatSettings;
  TFormatSettings fromMachine = machine ? machine() : TFormatSettings{};
  std::unique_lock lock(g_settingsLock);
  if (!g_settings) g_settings = fromMachine;
  return *g_settings;
}

void SetFormatSettings(const TFormatSettings& settings) {
  std::unique_lock lock(g_settingsLock);
  g_settings = settings;
}

// ---- file names -------------------------------------------------------------------------

bool IsPathDelimiter(char16_t c) {
  return c == u'\\' || c == u'/';
}

namespace {
// Index one past the last "\", "/" or ":", or 0.
size_t NameStart(std::u16string_view fileName) {
  // Scans backwards, so the last delimiter wins. For example, "C:\dir\a.txt" gives 7.
  for (size_t i = fileName.size(); i > 0; --i) {
    char16_t c = fileName[i - 1];
    if (IsPathDelimiter(c) || c == u':') return i;
  }
  return 0;
}
}  // namespace

String ExtractFilePath(std::u16string_view fileName) {
  return String(fileName.substr(0, NameStart(fileName)));
}

String ExtractFileDir(std::u16string_view fileName) {
  size_t n = NameStart(fileName);
  // Keep the delimiter of a drive root ("C:\") and of a bare root ("\").
  if (n > 0 && IsPathDelimiter(fileName[n - 1]) && !(n >= 2 && fileName[n - 2] == u':') && n != 1) --n;
  return String(fileName.substr(0, n));
}

String ExtractFileName(std::u16string_view fileName) {
  return String(fileName.substr(NameStart(fileName)));
}

String ExtractFileExt(std::u16string_view fileName) {
  size_t start = NameStart(fileName);
  size_t dot = fileName.rfind(u'.');
  // A dot inside a folder name does not count: "a.b\c" has no extension.
  if (dot == std::u16string_view::npos || dot < start) return {};
  return String(fileName.substr(dot));
}

String ChangeFileExt(std::u16string_view fileName, std::u16string_view extension) {
  size_t start = NameStart(fileName);
  size_t dot = fileName.rfind(u'.');
  // With no extension present, the new one is appended, so "a.b\c" with ".txt" gives "a.b\c.txt".
  // An empty extension strips the old one.
  size_t end = (dot == std::u16string_view::npos || dot < start) ? fileName.size() : dot;
  return String(fileName.substr(0, end)) + String(extension);
}

String IncludeTrailingPathDelimiter(std::u16string_view path) {
  String out(path);
  // An empty path becomes "\".
  if (out.empty() || !IsPathDelimiter(out.back())) out.push_back(u'\\');
  return out;
}

String ExcludeTrailingPathDelimiter(std::u16string_view path) {
  String out(path);
  // Only one trailing delimiter is removed.
  if (!out.empty() && IsPathDelimiter(out.back())) out.pop_back();
  return out;
}

}  // namespace rtl
