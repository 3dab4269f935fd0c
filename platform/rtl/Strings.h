// The class library's string types and the text routines that the program relies on:
// code-page conversion, length-preserving upper-casing, locale comparison, trimming and
// integer text conversion.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace rtl {

// UTF-16 text, as the class library's reference-counted string.
using String = std::u16string;
// 8-bit text in the machine's ANSI code page.
using AnsiString = std::string;

// ---- code pages -------------------------------------------------------------------------

// The machine's ANSI code page (1252 unless the machine says otherwise).
int AnsiCodePage();
// Overrides the ANSI code page for this process (tests, and the machine loader).
void SetAnsiCodePage(int codePage);
// Whether the code page is one that reads every byte below 0x80, wherever it stands, as that
// ASCII character, and writes every ASCII character as that byte: the ANSI code pages of Windows
// but Japanese (932), whose converter maps three control characters to others. Their ASCII text
// is read and written without a converter.
bool CodePageReadsAsciiAsIs(int codePage);

// Room for decoded text that is neither cleared first nor kept larger than the largest text put
// in it: for readers that read the text where it stands, such as a file's. Reserve gives room
// for n units (the earlier contents gone when it needs more).
class TextBuffer {
 public:
  char16_t* Reserve(size_t n) {
    if (n > m_capacity) {
      m_units.reset(new char16_t[n]);
      m_capacity = n;
    }
    return m_units.get();
  }

 private:
  std::unique_ptr<char16_t[]> m_units;
  size_t m_capacity = 0;
};

// ANSI <-> UTF-16 through the machine's code page. Unmappable characters become '?'.
String AnsiToString(std::string_view ansi);
AnsiString StringToAnsi(std::u16string_view text);
// The same with an explicit code page.
String CodePageToString(std::string_view bytes, int codePage);
// The same decoded into a buffer: the text is valid until the buffer is used again.
std::u16string_view AnsiToUtf16(std::string_view ansi, TextBuffer& buffer);
std::u16string_view CodePageToUtf16(std::string_view bytes, int codePage, TextBuffer& buffer);
// Text of a file's bytes: UTF-8 or UTF-16 (LE/BE) by byte-order mark, else the ANSI code page.
String DecodeText(const std::string& bytes);
AnsiString StringToCodePage(std::u16string_view text, int codePage);

// UTF-8 for host output and host paths; invalid sequences become U+FFFD.
std::string ToUtf8(std::u16string_view text);
String FromUtf8(std::string_view utf8);
std::u16string_view Utf8ToUtf16(std::string_view utf8, TextBuffer& buffer);

// Writes n one-byte characters (Latin-1, ASCII among them) as UTF-16 units, sixteen at a time
// where the processor has the instructions.
void WidenLatin1(const unsigned char* bytes, size_t n, char16_t* units);

// ---- case -------------------------------------------------------------------------------

// Upper-casing by simple case mapping: the result always has the length of the input.
String UpperCase(std::u16string_view text);
String LowerCase(std::u16string_view text);
AnsiString UpperCase(std::string_view ansi);
char16_t UpCaseChar(char16_t c);

// Equality and containment on the upper-cased texts (the program's way of matching
// names, versions, GUIDs and file names).
bool SameText(std::u16string_view a, std::u16string_view b);
bool ContainsText(std::u16string_view haystack, std::u16string_view needle);
// 1-based position of needle in haystack after upper-casing both, 0 when absent.
int PosText(std::u16string_view needle, std::u16string_view haystack);
// 1-based position of needle in haystack, exact, 0 when absent (the class library's Pos).
int Pos(std::u16string_view needle, std::u16string_view haystack);

// Locale-aware comparison with letter case ignored (accents are not ignored): the stand-in
// for CompareStringW with NORM_IGNORECASE. Negative, zero or positive.
int CompareTextLocale(std::u16string_view a, std::u16string_view b);
// A byte key for CompareTextLocale: two keys compare bytewise (memcmp, then length) as their
// texts compare, so a sorted container can compare keys instead of collating each time.
std::string CompareTextLocaleKey(std::u16string_view text);
// The same into a caller's buffer, whose capacity is reused.
void CompareTextLocaleKey(std::u16string_view text, std::string& key);
// Locale-aware comparison with letter case significant.
int CompareStrLocale(std::u16string_view a, std::u16string_view b);

// ---- trimming ---------------------------------------------------------------------------

// Removes leading and/or trailing characters whose code is at most that of the blank.
String Trim(std::u16string_view text);
// What Trim keeps, as a view of the text.
std::u16string_view TrimView(std::u16string_view text);
String TrimLeft(std::u16string_view text);
String TrimRight(std::u16string_view text);
AnsiString Trim(std::string_view text);

// ---- integers ---------------------------------------------------------------------------

String IntToStr(int64_t value);
AnsiString IntToStrA(int64_t value);
String IntToHex(uint64_t value, int digits);

// Decimal, or hexadecimal after "$", "0x", "0X", "x" or "X"; leading blanks and a sign allowed.
// Raise EConvertError "'%s' is not a valid integer value" for any other text or a value
// outside the type's range.
int32_t StrToInt(std::u16string_view text);
int64_t StrToInt64(std::u16string_view text);
int32_t StrToIntDef(std::u16string_view text, int32_t def);
int64_t StrToInt64Def(std::u16string_view text, int64_t def);
bool TryStrToInt(std::u16string_view text, int32_t& value);
bool TryStrToInt64(std::u16string_view text, int64_t& value);

// Literal helper: an ASCII literal as String.
String S(std::string_view ascii);

}  // namespace rtl

// Program code names the class library's string types without a namespace.
using rtl::AnsiString;
using rtl::String;
