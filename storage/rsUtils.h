// The storage's small shared routines: the numeric test of value texts, the hex codec for
// byte values, the ISO date-time text, quoting, name comparison, path splitting, and the
// storage's exception with the routine that raises it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

// The storage's own error: carries its message only.
class TrsException : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// Chooses the message prefix of RaiseStorageError.
enum TrsErrorKind : uint8_t {
  ekGetKeyValue = 0,
  ekXMLDataParser = 1,
  ekSetKeyValue = 2,
  ekSearchPrepare = 3,
  ekSearch = 4,
  ekRegData = 5,
};

// Raises TrsException with the kind's prefix, a blank and the detail.
[[noreturn]] void RaiseStorageError(TrsErrorKind kind, const String& detail);

// Result of ClassifyNumberText.
enum : int32_t { ntNotANumber = 0, ntInteger = 1, ntFloat = 2, ntInt64 = 3 };

// Decides whether a value text is an integer (1), a float (2), an Int64 (3) or no number (0).
// The decimal separator is that of the user's regional settings.
int32_t ClassifyNumberText(const char16_t* text, int32_t count);
int32_t ClassifyNumberText(const char* text, int32_t count);

// Hex pairs to bytes; blanks, commas, backslashes, CR and LF between the pairs are skipped.
// Any other character, or a lone digit, gives the empty byte string.
std::string HexTextToBytes(const char* text, int32_t count);
std::string HexTextToBytes(const char16_t* text, int32_t count);

// How BytesToHexText lays out its text. The caller passes its own settings, so that two
// encodings (on two threads, or nested) never share them.
struct THexTextSettings {
  AnsiString LineBreak = "\r\n";  // inserted between lines
  int32_t StartColumn = 0;        // characters already on the first line
  bool Compact = false;           // one unbroken run of digits
};

// Two upper-case digits per byte, separated by "," and broken into lines of at most 78
// characters (the line break's text before its CR counted), or one run when compact.
AnsiString BytesToHexText(const uint8_t* bytes, int32_t count, const THexTextSettings& settings = {});

// "yyyy-mm-ddThh:nn:ss.z" with the millisecond as a plain number ("5" for 5 ms).
String DateTimeToIsoText(rtl::TDateTime value);
// Reads that form back. False, with value unchanged, when a field or separator is missing or
// a field is no 16-bit non-negative number; a field outside the calendar raises EConvertError.
bool IsoTextToDateTime(std::u16string_view text, rtl::TDateTime& value);

// A date-time value outside the calendar has no date text: its text is its float text ("NAN",
// "INF" and "-INF" included), so that it can still be read and saved.
String OutOfCalendarText(rtl::TDateTime value, const rtl::TFormatSettings& settings = rtl::FormatSettings());
// Reads such a text back: false for every other text, a value inside the calendar included.
bool TryOutOfCalendarText(std::u16string_view text, rtl::TDateTime& value,
                          const rtl::TFormatSettings& settings = rtl::FormatSettings());

// The text in double quotes unless it is empty or already begins and ends with one.
String QuoteText(const String& text);

// Orders and finds every name of the store. Two names are the same name exactly when they are
// equal after simple case mapping (upper-casing that keeps the length); different names are
// ordered by the user's locale with letter case ignored, and names that the locale takes as equal
// (full-width and normal letters, ligatures, ignorable characters) by their code units.
int CompareNames(std::u16string_view a, std::u16string_view b);
// A byte key whose bytewise order is that of CompareNames (equal keys: equal names).
std::string NameSortKey(std::u16string_view name);

// A name as the store keeps it: its text, its sort key (NameSortKey) and whether a key of that
// name can be kept in the file (IsKeepableKeyName). The records of a recurring name all share one.
//
// Each stored name alive has a number that no other one alive has (the numbers of names gone are
// given out again): a list keeps a name in four bytes by it, and finds its sort key again with
// SortKeyOfNumber, from any thread that holds the name.
struct StoredName {
  StoredName(String text, std::string sortKey, bool keepable);
  ~StoredName();
  StoredName(const StoredName&) = delete;
  StoredName& operator=(const StoredName&) = delete;

  const String Text;
  const std::string SortKey;
  const bool Keepable;
  uint32_t Number = 0;
};
namespace stored_name_numbers {
// The names' sort keys by number, in blocks of 65,536 made as they are first needed and kept.
inline constexpr uint32_t kBlockBits = 16;
extern std::atomic<std::string_view*> blocks[size_t{1} << (32 - kBlockBits)];
}  // namespace stored_name_numbers
// The sort key of the stored name alive under that number.
inline std::string_view SortKeyOfNumber(uint32_t number) {
  using namespace stored_name_numbers;
  return blocks[number >> kBlockBits].load(std::memory_order_acquire)[number & ((uint32_t{1} << kBlockBits) - 1)];
}
using SharedName = std::shared_ptr<const StoredName>;
// The shared name of that text: valid until the next call on the same thread (copy it to keep it).
const SharedName& CachedName(std::u16string_view name);

// Compares at most count characters, stopping early at a zero character of the first;
// a-z are taken as A-Z, everything else by code.
int CompareTextPrefix(const char16_t* a, const char16_t* b, int32_t count);
int CompareTextPrefix(const char* a, const char* b, int32_t count);

char16_t UpCaseAscii(char16_t c);

// "\" and "/" separate the sections of a path and a key's section from its name.
inline bool IsKeyPathDelimiter(char16_t c) {
  return c == u'\\' || c == u'/';
}

// The characters from the 1-based position up to the next delimiter (or the end); the position
// is left on that delimiter, or one past the end. A delimiter at the position gives "".
String NextPathPart(std::u16string_view path, int32_t& position);

// The line rules of the INI text, shared by its reader and by the store, which refuses key names
// that a key line could not bring back.
// A character that the reader trims from both ends of a line: code 32 or below.
inline bool IsIniBlank(char16_t c) {
  return c <= u' ';
}
// A character that ends a line: zero, CR or LF.
inline bool IsIniLineEnd(char16_t c) {
  return c == 0 || c == u'\r' || c == u'\n';
}
// A first character that makes a line a comment.
inline bool IsIniCommentStart(char16_t c) {
  return c == u'#' || c == u'/' || c == u';' || c == u'\\';
}
// True when the key line "name=value" reads back as a key of this very name: the name holds no
// "=" and no line end, and begins neither with a blank (trimmed away) nor with a comment
// character.
bool IsKeepableKeyName(std::u16string_view name);

// True when a character's code is 256 or more.
bool HasWideChars(std::u16string_view text);

// Swaps the bytes of every unit up to the first zero unit, in place; never more than count
// units, so that text without a zero unit is not overrun.
void SwapWideBytes(char16_t* text, size_t count);

// True when the two date-time values lie less than one millisecond apart.
bool SameFloatValue(double a, double b);
