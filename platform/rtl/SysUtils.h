// The run-time library's exceptions, Format, the regional settings and the file-name routines.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <variant>

#include "platform/rtl/Strings.h"

namespace rtl {

// ---- exceptions -------------------------------------------------------------------------

// The class library's base exception: carries a message.
class Exception : public std::exception {
 public:
  explicit Exception(String message);
  const String& Message() const { return m_message; }
  void SetMessage(String message);
  // UTF-8 form of the message, for std::exception users.
  const char* what() const noexcept override { return m_utf8.c_str(); }

 private:
  String m_message;
  std::string m_utf8;
};

// Conversion errors ("'%s' is not a valid integer value", "Invalid argument to date encode" ...).
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// File and stream errors.
class EFOpenError : public Exception {
 public:
  using Exception::Exception;
};
class EFCreateError : public Exception {
 public:
  using Exception::Exception;
};
class EInOutError : public Exception {
 public:
  using Exception::Exception;
};

// ---- Format -----------------------------------------------------------------------------

// One argument of Format. Texts of the other width are converted through the ANSI code page.
class FormatArg {
 public:
  FormatArg(int v) : m_value(static_cast<int64_t>(v)) {}
  FormatArg(long v) : m_value(static_cast<int64_t>(v)) {}
  FormatArg(long long v) : m_value(static_cast<int64_t>(v)) {}
  FormatArg(unsigned v) : m_value(static_cast<uint64_t>(v)) {}
  FormatArg(unsigned long v) : m_value(static_cast<uint64_t>(v)) {}
  FormatArg(unsigned long long v) : m_value(static_cast<uint64_t>(v)) {}
  FormatArg(double v) : m_value(v) {}
  FormatArg(const char* v) : m_value(AnsiString(v ? v : "")) {}
  FormatArg(const AnsiString& v) : m_value(v) {}
  FormatArg(const char16_t* v) : m_value(String(v ? v : u"")) {}
  FormatArg(const String& v) : m_value(v) {}

  using Value = std::variant<int64_t, uint64_t, double, AnsiString, String>;
  const Value& value() const { return m_value; }

 private:
  Value m_value;
};

// The printf forms the program uses: %s %d %i %u %x %X %f %e %g %c and %%, with the flag "-",
// zero fill, a width and a precision ("%.4d" pads with zeros to four digits). A form that does
// not suit its argument, or a missing argument, raises EConvertError
// "Format '%s' invalid or incompatible with argument".
String Format(std::u16string_view format, std::initializer_list<FormatArg> args);
AnsiString Format(std::string_view format, std::initializer_list<FormatArg> args);

// ---- regional settings ------------------------------------------------------------------

// The user's regional settings, one set for the whole process.
struct TFormatSettings {
  char16_t DecimalSeparator = u'.';
  char16_t ThousandSeparator = u',';
  char16_t DateSeparator = u'/';
  char16_t TimeSeparator = u':';
  String ShortDateFormat = u"M/d/yyyy";
  String LongDateFormat = u"dddd, MMMM d, yyyy";
  String ShortTimeFormat = u"h:mm AMPM";
  String LongTimeFormat = u"h:mm:ss AMPM";
  String TimeAMString = u"AM";
  String TimePMString = u"PM";
  String CurrencyString = u"$";
  uint8_t CurrencyFormat = 0;
  uint8_t NegCurrFormat = 0;
  uint8_t CurrencyDecimals = 2;
};

// The process-wide settings, read from the machine on first use unless a test set them.
const TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& settings);

// ---- file names -------------------------------------------------------------------------
// Windows semantics: "\" and "/" separate folders, ":" ends a drive.

String ExtractFilePath(std::u16string_view fileName);  // up to and including the last delimiter
String ExtractFileDir(std::u16string_view fileName);   // the same without a trailing "\" (except "C:\")
String ExtractFileName(std::u16string_view fileName);  // after the last delimiter
String ExtractFileExt(std::u16string_view fileName);   // from the last "." of the name, with the dot
String ChangeFileExt(std::u16string_view fileName, std::u16string_view extension);
String IncludeTrailingPathDelimiter(std::u16string_view path);
String ExcludeTrailingPathDelimiter(std::u16string_view path);
bool IsPathDelimiter(char16_t c);

}  // namespace rtl
