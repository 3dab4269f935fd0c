// Typed key values: the key cursor's conversions, comparing and copying values, buffers, streams
// and the array form, and the storage's Read* and Write* family.
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include "storage/rsStorage.h"

namespace {

// The two message formats take the key's full name and a type word; Require fills the name with an
// empty string when the cursor has no item.
const char16_t* const kReadValueError = u"Can't read value of key \"%s\" as %s type.";
const char16_t* const kWriteValueError = u"Can't write value of key \"%s\" as %s type.";

template <typename T>
T FromLittleEndian(const std::string& bytes) {
  // The memcpy below copies the bytes in host order, so they are read as little-endian only
  // because the build requires a little-endian host.
  static_assert(std::endian::native == std::endian::little);
  T value;
  // The caller must supply at least sizeof(T) bytes; each caller checks the buffer's exact size
  // before calling.
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

// Currency units to whole units, halves to the even neighbour.
int64_t RoundCurrency(Currency value) {
  // Example: Value 25000 gives q 2, r 5000; q is even, so the result stays 2. Value 35000 gives q
  // 3 (odd), so it becomes 4. Value -25001 gives q -2, r -5001; the magnitude 5001 passes 5000, so
  // it becomes -3.
  int64_t q = value.Value / 10000, r = value.Value % 10000;
  int64_t magnitude = r < 0 ? -r : r;
  if (magnitude > 5000 || (magnitude == 5000 && (q & 1))) q += r < 0 ? -1 : 1;
  return q;
}

// Appends raw bytes in host order; SetAsArray builds its whole byte form with this, and GetAsArray
// reads it back the same way.
void PutBytes(std::string& out, const void* data, size_t count) {
  out.append(static_cast<const char*>(data), count);
}

template <typename T>
void Put(std::string& out, T value) {
  PutBytes(out, &value, sizeof value);
}

}  // namespace

// The 64 bits that SetAsFloat and SetAsDateTime stored with bit_cast come back unchanged,
// including NaN payloads.
double TrsKeyValue::VDouble() const {
  return std::bit_cast<double>(Data);
}

const std::string& TrsBytes::Empty() {
  // A function-local static, so the returned reference stays valid for the whole program run.
  static const std::string empty;
  return empty;
}

void TrsKeyValue::ClearValue() {
  // kvType is left untouched, so a cleared value keeps its type with a zero or empty payload.
  Data = 0;
  VString.clear();
  VBuffer.clear();
}

// ---- TrsKeyWrapper: typed access ------------------------------------------------------------

void TrsKeyWrapper::RaiseRead(const char16_t* typeWord) const {
  RaiseStorageError(ekGetKeyValue, rtl::Format(kReadValueError, {FullName(), String(typeWord)}));
}

// Every typed getter and setter starts here. With no current item it raises ekSetKeyValue or
// ekGetKeyValue depending on writing; otherwise it returns the item's stored value by reference.
TrsKeyItem& TrsKeyWrapper::Require(const char16_t* typeWord, bool writing) const {
  TrsKeyItem* item = Item();
  if (!item) {
    RaiseStorageError(writing ? ekSetKeyValue : ekGetKeyValue,
                      rtl::Format(writing ? kWriteValueError : kReadValueError, {String(), String(typeWord)}));
  }
  return *item;
}

TrsKeyValue& TrsKeyWrapper::Fresh(uint16_t type) {
  TrsKeyValue& value = Require(u"value", true).Value;
  // The old string and buffer are dropped before the new payload is assigned, which is why
  // SetAsString copies its argument first.
  value.ClearValue();
  value.kvType = type;
  return value;
}

String TrsKeyWrapper::AsString() const {
  const TrsKeyValue& v = Require(u"string", false).Value;
  // Buffers become hex text, dates outside the valid calendar use OutOfCalendarText, points become
  // "(x,y)" and pointers their address as an integer; kvtEmpty and unknown types give an empty
  // string.
  switch (v.kvType) {
    case kvtString: return v.VString.Str();
    case kvtBuffer: {
      AnsiString hex =
          BytesToHexText(reinterpret_cast<const uint8_t*>(v.VBuffer.data()), static_cast<int32_t>(v.VBuffer.size()));
      return String(hex.begin(), hex.end());
    }
    case kvtInteger: return rtl::IntToStr(v.VInteger());
    case kvtFloat: return rtl::FloatToStr(v.VDouble());
    case kvtCurrency: return rtl::CurrToStr(v.VCurrency());
    case kvtDateTime:
      return rtl::IsValidDateTime(v.VDateTime()) ? rtl::DateTimeToStr(v.VDateTime()) : OutOfCalendarText(v.VDateTime());
    case kvtBoolean: return v.VBoolean() ? u"True" : u"False";
    case kvtPoint: return rtl::Format(u"(%d,%d)", {v.X(), v.Y()});
    case kvtInt64: return rtl::IntToStr(v.VInt64());
    case kvtPointer: return rtl::IntToStr(static_cast<int64_t>(reinterpret_cast<intptr_t>(v.VPointer())));
    default: return String();
  }
}

// Int64, currency and float results are cut to their low 32 bits instead of being range-checked.
// Example: Int64 0x100000005 reads as 5. A buffer counts only when it is exactly 4 bytes; points,
// pointers and any other type raise.
int32_t TrsKeyWrapper::AsInteger() const {
  const TrsKeyValue& v = Require(u"integer", false).Value;
  int64_t rounded;
  switch (v.kvType) {
    case kvtEmpty: return 0;
    case kvtString: return v.VString.WithWide([](std::u16string_view text) { return rtl::StrToInt(text); });
    case kvtBuffer:
      if (v.VBuffer.size() == 4) return FromLittleEndian<int32_t>(v.VBuffer);
      break;
    case kvtInteger: return v.VInteger();
    case kvtFloat:
    case kvtDateTime:
      // The low 32 bits of the rounded value, as long as that value exists at all.
      if (rtl::TryRoundToInt64(v.VDouble(), rounded)) return static_cast<int32_t>(static_cast<uint32_t>(rounded));
      break;
    // Rounded half-to-even first, then cut like Int64; a currency of 2.5 reads as 2.
    case kvtCurrency: return static_cast<int32_t>(static_cast<uint32_t>(RoundCurrency(v.VCurrency())));
    case kvtBoolean: return v.VBoolean() ? 1 : 0;
    case kvtInt64: return static_cast<int32_t>(static_cast<uint32_t>(v.VInt64()));
  }
  RaiseRead(u"integer");
}

// DateTime, boolean, point and pointer values are not accepted here and raise; an 8-byte buffer is
// read as a raw little-endian integer.
int64_t TrsKeyWrapper::AsInt64() const {
  const TrsKeyValue& v = Require(u"Int64", false).Value;
  int64_t rounded;
  switch (v.kvType) {
    case kvtEmpty: return 0;
    case kvtString: return v.VString.WithWide([](std::u16string_view text) { return rtl::StrToInt64(text); });
    case kvtBuffer:
      if (v.VBuffer.size() == 8) return FromLittleEndian<int64_t>(v.VBuffer);
      break;
    case kvtInteger: return v.VInteger();
    case kvtFloat:
      if (rtl::TryRoundToInt64(v.VDouble(), rounded)) return rounded;
      break;
    case kvtCurrency: return RoundCurrency(v.VCurrency());
    case kvtInt64: return v.VInt64();
  }
  RaiseRead(u"Int64");
}

// DateTime, boolean, point and pointer values raise here, even though AsDateTime accepts floats.
double TrsKeyWrapper::AsFloat() const {
  const TrsKeyValue& v = Require(u"float", false).Value;
  switch (v.kvType) {
    case kvtEmpty: return 0;
    case kvtString: return v.VString.WithWide([](std::u16string_view text) { return rtl::StrToFloat(text); });
    case kvtBuffer:
      if (v.VBuffer.size() == 8) return FromLittleEndian<double>(v.VBuffer);
      break;
    case kvtInteger: return v.VInteger();
    case kvtFloat: return v.VDouble();
    case kvtCurrency: return v.VCurrency().ToDouble();
    case kvtInt64: return static_cast<double>(v.VInt64());
  }
  RaiseRead(u"float");
}

Currency TrsKeyWrapper::AsCurrency() const {
  const TrsKeyValue& v = Require(u"currency", false).Value;
  Currency result;
  switch (v.kvType) {
    case kvtEmpty: return Currency{};
    case kvtString: return v.VString.WithWide([](std::u16string_view text) { return rtl::StrToCurr(text); });
    case kvtBuffer:
      if (v.VBuffer.size() == 8) return Currency{FromLittleEndian<int64_t>(v.VBuffer)};
      break;
    // Scaled by 10000 into currency units: integer 7 becomes Value 70000, which is 7.0000.
    case kvtInteger: return Currency{static_cast<int64_t>(v.VInteger()) * 10000};
    case kvtFloat:
      if (rtl::TryFloatToCurr(v.VDouble(), result)) return result;
      break;
    case kvtCurrency: return v.VCurrency();
    case kvtInt64:
      // The multiply is checked, so any Int64 above 922337203685477 in magnitude raises instead of
      // wrapping.
      if (!__builtin_mul_overflow(v.VInt64(), int64_t{10000}, &result.Value)) return result;
      break;
  }
  RaiseRead(u"currency");
}

rtl::TDateTime TrsKeyWrapper::AsDateTime() const {
  const TrsKeyValue& v = Require(u"DateTime", false).Value;
  switch (v.kvType) {
    case kvtEmpty: return 0;
    case kvtString: return v.VString.WithWide([](std::u16string_view text) { return rtl::StrToDateTime(text); });
    case kvtBuffer:
      if (v.VBuffer.size() == 8) return FromLittleEndian<double>(v.VBuffer);
      break;
    case kvtInteger: return v.VInteger();
    case kvtFloat:
    case kvtDateTime: return v.VDouble();
    case kvtInt64: return static_cast<double>(v.VInt64());
  }
  RaiseRead(u"DateTime");
}

// Any nonzero integer or boolean payload is true, so SetAsBoolean's stored value and the 1 that
// SetAsVariant stores both read as True.
bool TrsKeyWrapper::AsBoolean() const {
  const TrsKeyValue& v = Require(u"boolean", false).Value;
  switch (v.kvType) {
    case kvtEmpty: return false;
    case kvtString: {
      const int truth = v.VString.WithWide([](std::u16string_view text) {
        // Gives 1 for "True", 0 for "False" and -1 for any other text, which falls through to the
        // raise.
        return CompareNames(text, u"True") == 0 ? 1 : CompareNames(text, u"False") == 0 ? 0 : -1;
      });
      if (truth >= 0) return truth == 1;
      break;
    }
    case kvtInteger:
    case kvtBoolean: return v.VInteger() != 0;
    case kvtFloat: return v.VDouble() != 0;
    case kvtCurrency:
    case kvtInt64: return v.VInt64() != 0;
  }
  RaiseRead(u"boolean");
}

// Only an empty value (giving the origin) or a stored point converts; every other type raises.
TPoint TrsKeyWrapper::AsPoint() const {
  const TrsKeyValue& v = Require(u"point", false).Value;
  if (v.kvType == kvtEmpty) return TPoint{};
  if (v.kvType == kvtPoint) return TPoint{v.X(), v.Y()};
  RaiseRead(u"point");
}

// For strings and buffers the result points into the value's own storage rather than into a copy.
void* TrsKeyWrapper::AsPointer() const {
  TrsKeyValue& v = Require(u"pointer", false).Value;
  switch (v.kvType) {
    case kvtString: return const_cast<char16_t*>(v.VString.WideData());
    case kvtBuffer: return v.VBuffer.data();
    case kvtInteger: return reinterpret_cast<void*>(static_cast<intptr_t>(v.VInteger()));
    case kvtPointer: return v.VPointer();
  }
  RaiseRead(u"pointer");
}

// Points and empty values both give an empty Variant; a buffer's bytes are wrapped as an
// AnsiString.
Variant TrsKeyWrapper::AsVariant() const {
  const TrsKeyValue& v = Require(u"variant", false).Value;
  switch (v.kvType) {
    case kvtString: return Variant(v.VString.Str());
    case kvtBuffer: return Variant(AnsiString(v.VBuffer));
    case kvtInteger: return Variant(v.VInteger());
    case kvtFloat: return Variant(v.VDouble());
    case kvtCurrency: return Variant(v.VCurrency());
    case kvtDateTime: return Variant::Date(v.VDateTime());
    case kvtBoolean: return Variant(v.VBoolean() != 0);
    case kvtInt64: return Variant(v.VInt64());
    case kvtPointer: return Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(v.VPointer())));
    default: return Variant();
  }
}

void TrsKeyWrapper::SetAsString(std::u16string_view value) {
  TrsValueText text(value);  // before the old value goes: value may show a part of it
  Fresh(kvtString).VString = std::move(text);
}
void TrsKeyWrapper::SetAsInteger(int32_t value) {
  // The cast through uint32_t leaves the upper 32 bits zero: -1 is stored as 0x00000000FFFFFFFF,
  // and VInteger reads it back as -1.
  Fresh(kvtInteger).Data = static_cast<uint32_t>(value);
}
void TrsKeyWrapper::SetAsInt64(int64_t value) {
  Fresh(kvtInt64).Data = static_cast<uint64_t>(value);
}
void TrsKeyWrapper::SetAsFloat(double value) {
  Fresh(kvtFloat).Data = std::bit_cast<uint64_t>(value);
}
void TrsKeyWrapper::SetAsCurrency(Currency value) {
  Fresh(kvtCurrency).Data = static_cast<uint64_t>(value.Value);
}
void TrsKeyWrapper::SetAsDateTime(rtl::TDateTime value) {
  Fresh(kvtDateTime).Data = std::bit_cast<uint64_t>(value);
}
void TrsKeyWrapper::SetAsBoolean(bool value) {
  Fresh(kvtBoolean).Data = value ? 0xFFFFFFFFu : 0u;
}
void TrsKeyWrapper::SetAsPointer(void* value) {
  Fresh(kvtPointer).Data = reinterpret_cast<uintptr_t>(value);
}

void TrsKeyWrapper::SetAsPoint(TPoint value) {
  // X goes in the low half and Y in the high half; (1,2) becomes 0x0000000200000001. Casting X
  // through uint32_t keeps a negative X from sign-extending into Y's half.
  Fresh(kvtPoint).Data = static_cast<uint32_t>(value.X) | (static_cast<uint64_t>(static_cast<uint32_t>(value.Y)) << 32);
}

// Empty and null variants make the key kvtEmpty. Text types go through SetAsString and numeric
// types through the matching setter.
void TrsKeyWrapper::SetAsVariant(const Variant& value) {
  switch (value.VarType()) {
    case rtl::varEmpty:
    case rtl::varNull: Fresh(kvtEmpty); break;
    case rtl::varSmallint:
    case rtl::varInteger:
    case rtl::varByte: SetAsInteger(static_cast<int32_t>(value.IntValue())); break;
    case rtl::varSingle:
    case rtl::varDouble: SetAsFloat(value.FloatValue()); break;
    case rtl::varCurrency: SetAsCurrency(value.CurrencyValue()); break;
    case rtl::varDate: SetAsDateTime(value.FloatValue()); break;
    case rtl::varOleStr:
    case rtl::varString:
    case rtl::varUString: SetAsString(value.TextValue()); break;
    // Stored as 1, not through SetAsBoolean; AsBoolean and EqualValue both test for nonzero, so
    // the two forms behave alike.
    case rtl::varBoolean: Fresh(kvtBoolean).Data = value.BoolValue() ? 1 : 0; break;
    case rtl::varInt64: SetAsInt64(value.IntValue()); break;
    default: Require(u"variant", true).Value.ClearValue(); break;  // zero of the type it had
  }
}

void TrsKeyWrapper::Clear() {
  Require(u"value", true).Value.ClearValue();
}

// Types must match exactly, so integer 1 and Int64 1 compare unequal. Floats use ==, so a NaN is
// never equal to itself.
bool TrsKeyWrapper::EqualValue(const TrsKeyValue& other) const {
  const TrsKeyValue& v = Require(u"value", false).Value;
  if (v.kvType != other.kvType) return false;
  switch (v.kvType) {
    case kvtEmpty: return true;
    case kvtString: return v.VString == other.VString;
    case kvtBuffer: return v.VBuffer == other.VBuffer;
    case kvtInteger: return v.VInteger() == other.VInteger();
    case kvtFloat: return v.VDouble() == other.VDouble();
    // Dates go through SameFloatValue instead of ==.
    case kvtDateTime: return SameFloatValue(v.VDateTime(), other.VDateTime());
    // Both sides are reduced to true or false, so any two nonzero boolean payloads compare equal.
    case kvtBoolean: return (v.VBoolean() != 0) == (other.VBoolean() != 0);
    default: return v.Data == other.Data;  // currency, Int64, point, pointer: the whole value
  }
}

void TrsKeyWrapper::AssignValue(const TrsKeyValue& other) {
  // The whole value, its type included, is copied over the current key's value.
  Require(u"value", true).Value = other;
}

void TrsKeyWrapper::AssignValueTo(TrsKeyValue& other) const {
  other = Require(u"value", false).Value;
}

namespace {

// The bytes that the byte forms give of a value: a buffer's own, a string's UTF-16 bytes; none
// for other types.
std::optional<std::string_view> ValueBytes(const TrsKeyValue& v) {
  // The view points into the stored value and is read before anything can change it.
  if (v.kvType == kvtBuffer) return std::string_view(static_cast<const std::string&>(v.VBuffer));
  if (v.kvType == kvtString)
    return std::string_view(reinterpret_cast<const char*>(v.VString.WideData()), v.VString.size() * sizeof(char16_t));
  return std::nullopt;
}

}  // namespace

// A count of zero or less asks for the size. Example: with a 10-byte buffer, count 0 returns 10,
// and count 4 copies 4 bytes and returns 4. Types other than buffer and string return 0.
int32_t TrsKeyWrapper::GetAsBuffer(void* buffer, int32_t count) const {
  const std::optional<std::string_view> bytes = ValueBytes(Require(u"buffer", false).Value);
  if (!bytes) return 0;
  if (count <= 0) return static_cast<int32_t>(bytes->size());
  size_t n = std::min(bytes->size(), static_cast<size_t>(count));
  if (n) std::memcpy(buffer, bytes->data(), n);
  return static_cast<int32_t>(n);
}

void TrsKeyWrapper::SetAsBuffer(const void* buffer, int32_t count) {
  TrsKeyValue& v = Fresh(kvtBuffer);
  // A count of zero or less leaves an empty buffer of type kvtBuffer.
  if (count > 0) v.VBuffer.assign(static_cast<const char*>(buffer), static_cast<size_t>(count));
}

int32_t TrsKeyWrapper::GetAsStream(TStream& stream) const {
  const std::optional<std::string_view> bytes = ValueBytes(Require(u"buffer", false).Value);
  if (!bytes || bytes->empty()) return 0;
  // The bytes are written at the stream's current position, and the result is what Write reports.
  return static_cast<int32_t>(stream.Write(bytes->data(), bytes->size()));
}

void TrsKeyWrapper::SetAsStream(TStream& stream) {
  // Checked first, so a missing key raises before anything is read from the stream.
  Require(u"value", true);
  // The stream is read to its end whatever size it claims, but never past what a buffer value can
  // hold; the bytes are gathered first, so that a failing stream leaves the old value.
  constexpr size_t kLimit = std::numeric_limits<int32_t>::max();
  std::string bytes;
  // A negative size reserves nothing, and a huge claimed size reserves no more than 1 MiB up
  // front.
  bytes.reserve(static_cast<size_t>(std::clamp<int64_t>(stream.Size(), 0, 1 << 20)));
  // Reading always starts from the stream's beginning, whatever its current position.
  stream.SetPosition(0);
  char chunk[65536];
  while (size_t n = stream.Read(chunk, sizeof chunk)) {
    // The limit is tested as a subtraction, so adding the sizes cannot overflow.
    if (n > kLimit - bytes.size()) {
      RaiseStorageError(ekSetKeyValue, rtl::Format(kWriteValueError, {FullName(), String(u"buffer")}));
    }
    bytes.append(chunk, n);
  }
  Fresh(kvtBuffer).VBuffer = std::move(bytes);
}

// The byte form is an int32 element count, then for each element an int32 variant type tag
// followed by its payload; GetAsArray reads exactly this layout back.
void TrsKeyWrapper::SetAsArray(const Variant& values) {
  Require(u"array", true);
  auto fail = [&] { RaiseStorageError(ekSetKeyValue, rtl::Format(kWriteValueError, {FullName(), String(u"array")})); };
  if (!values.IsArray()) fail();
  // The bytes are made first, so that an element that cannot be written leaves the old value.
  std::string out;
  // The count is written before the loop; if an element fails, the partly built bytes are
  // discarded.
  Put<int32_t>(out, static_cast<int32_t>(values.Elements().size()));
  for (const Variant& e : values.Elements()) {
    const uint16_t type = e.VarType();
    Put<int32_t>(out, type);
    switch (type) {
      case rtl::varSmallint: Put<int16_t>(out, static_cast<int16_t>(e.IntValue())); break;
      case rtl::varInteger: Put<int32_t>(out, static_cast<int32_t>(e.IntValue())); break;
      case rtl::varSingle: Put<float>(out, static_cast<float>(e.FloatValue())); break;
      case rtl::varDouble:
      case rtl::varDate: Put<double>(out, e.FloatValue()); break;
      case rtl::varCurrency: Put<int64_t>(out, e.CurrencyValue().Value); break;
      case rtl::varBoolean: Put<uint8_t>(out, e.BoolValue() ? 1 : 0); break;
      case rtl::varByte: Put<uint8_t>(out, static_cast<uint8_t>(e.IntValue())); break;
      case rtl::varOleStr:
      case rtl::varString:
      case rtl::varUString: {
        const String& text = e.TextValue();
        AnsiString ansi = rtl::StringToAnsi(text);
        // Text that the code page cannot hold goes in UTF-16, so that nothing is lost.
        if (HasWideChars(text) || rtl::AnsiToString(ansi) != text) {
          // Beyond this size the byte count (twice the characters) would no longer fit in the 31
          // length bits.
          if (text.size() > 0x3FFFFFFF) fail();
          // The high bit marks UTF-16 and the low 31 bits hold the byte length: 3 wide characters
          // give 6 | 0x80000000.
          Put<uint32_t>(out, static_cast<uint32_t>(text.size() * 2) | 0x80000000u);
          PutBytes(out, text.data(), text.size() * 2);
        } else {
          if (ansi.size() > 0x7FFFFFFF) fail();
          Put<uint32_t>(out, static_cast<uint32_t>(ansi.size()));
          PutBytes(out, ansi.data(), ansi.size());
        }
        break;
      }
      // Any other element type raises, and the key keeps its old value.
      default: fail();
    }
  }
  Fresh(kvtBuffer).VBuffer = std::move(out);
}

// An empty buffer returns 0 and leaves values untouched. values is replaced only after every
// element has been parsed, so a raise leaves it as it was.
int32_t TrsKeyWrapper::GetAsArray(Variant& values) const {
  const TrsKeyValue& v = Require(u"array", false).Value;
  // Only bytes are read as an array; a hand-edited value may claim any count or length, so
  // every read is checked against what is there.
  if (v.kvType != kvtBuffer) RaiseRead(u"array");
  const std::string& bytes = v.VBuffer;
  if (bytes.empty()) return 0;
  size_t pos = 0;
  auto take = [&](void* out, size_t n) {
    // pos never passes bytes.size(), so the subtraction cannot wrap, and a short read raises
    // instead of reading past the end.
    if (n > bytes.size() - pos) RaiseRead(u"array");
    std::memcpy(out, bytes.data() + pos, n);
    pos += n;
  };
  // A generic lambda; the element type is chosen by the dummy argument, and each value is read in
  // host byte order.
  auto get = [&]<typename T>(T) {
    T value;
    take(&value, sizeof value);
    return value;
  };
  const int32_t count = get(int32_t{});
  // Every element needs at least a 4-byte type tag, which caps the count: with 12 bytes left after
  // the count, at most 3 elements are possible. This also limits the reserve below.
  if (count < 0 || static_cast<size_t>(count) > (bytes.size() - pos) / 4) RaiseRead(u"array");
  std::vector<Variant> elements;
  elements.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t type = get(int32_t{});
    switch (type) {
      case rtl::varSmallint: elements.emplace_back(get(int16_t{})); break;
      case rtl::varInteger: elements.emplace_back(get(int32_t{})); break;
      case rtl::varSingle: elements.emplace_back(get(float{})); break;
      case rtl::varDouble: elements.emplace_back(get(double{})); break;
      case rtl::varCurrency: elements.emplace_back(Currency{get(int64_t{})}); break;
      case rtl::varDate: elements.push_back(Variant::Date(get(double{}))); break;
      case rtl::varBoolean: elements.emplace_back(get(uint8_t{}) != 0); break;
      case rtl::varByte: elements.emplace_back(get(uint8_t{})); break;
      case rtl::varOleStr:
      case rtl::varString:
      case rtl::varUString: {
        const uint32_t length = get(uint32_t{});
        // The flag bit is masked off to leave the byte length.
        const size_t n = length & 0x7FFFFFFFu;
        // Checked before any allocation, so a claimed length larger than the remaining bytes
        // raises without resizing.
        if (n > bytes.size() - pos) RaiseRead(u"array");
        String text;
        if (length & 0x80000000u) {
          // An odd byte count cannot hold whole UTF-16 code units.
          if (n % 2) RaiseRead(u"array");
          text.resize(n / 2);
          take(text.data(), n);
        } else {
          text = rtl::AnsiToString(std::string_view(bytes.data() + pos, n));
          // pos is advanced by hand here because the ANSI bytes are converted in place instead of
          // going through take.
          pos += n;
        }
        elements.push_back(Variant::Text(text, static_cast<uint16_t>(type)));
        break;
      }
      // No payload is consumed for an unknown tag, so the next bytes are read as the following
      // element's tag.
      default: elements.emplace_back(); break;  // an unknown element stays empty
    }
  }
  values = Variant::Array(std::move(elements), 0);
  return count;
}

// ---- TrsStorage: Read* and Write* -----------------------------------------------------------

String TrsStorage::ReadString(std::u16string_view key, const String& defValue) {
  // Each Read* looks the key up without the create flag. A negative index returns the default;
  // otherwise FKeyWrapper sits on the key, and a conversion error from the As* call is raised
  // rather than replaced by the default.
  return FindKey(key, false) < 0 ? defValue : FKeyWrapper->AsString();
}

AnsiString TrsStorage::ReadText(std::u16string_view key, const AnsiString& defValue) {
  // The value is read as a String first and then converted to ANSI, so text that the code page
  // cannot hold may change.
  return FindKey(key, false) < 0 ? defValue : rtl::StringToAnsi(FKeyWrapper->AsString());
}

int32_t TrsStorage::ReadInteger(std::u16string_view key, int32_t defValue) {
  return FindKey(key, false) < 0 ? defValue : FKeyWrapper->AsInteger();
}

int64_t TrsStorage::ReadInt64(std::u16string_view key, int64_t defValue) {
  return FindKey(key, false) < 0 ? defValue : FKeyWrapper->AsInt64();
}

double TrsStorage::ReadFloat(std::u16string_view key, double defValue) {
  return FindKey(key, false) < 0 ? defValue : FKeyWrapper->AsFloat();
}

Currency TrsStorage::ReadCurrency(std::u16string_view key, Currency defValue) {
  return FindKey(key, false) < 0 ? defValue : FKeyWrapper->AsCurrency();
}

rtl::TDateTime TrsStorage::ReadDateTime(std::u16string_view key, rtl::TDateTime defValue) {
  return FindKey(key, false) < 0 ? defValue : FKeyWrapper->AsDateTime();
}

bool TrsStorage::ReadBoolean(std::u16string_view key, bool defValue) {
  return FindKey(key, false) < 0 ? defValue : FKeyWrapper->AsBoolean();
}

TPoint TrsStorage::ReadPoint(std::u16string_view key) {
  // A missing key gives the origin point, as there is no default parameter.
  return FindKey(key, false) < 0 ? TPoint{} : FKeyWrapper->AsPoint();
}

void* TrsStorage::ReadPointer(std::u16string_view key, void* defValue) {
  return FindKey(key, false) < 0 ? defValue : FKeyWrapper->AsPointer();
}

int32_t TrsStorage::ReadBuffer(std::u16string_view key, void* buffer, int32_t count) {
  // A missing key returns 0 and leaves the caller's buffer untouched.
  return FindKey(key, false) < 0 ? 0 : FKeyWrapper->GetAsBuffer(buffer, count);
}

int32_t TrsStorage::ReadStream(std::u16string_view key, TStream& stream) {
  return FindKey(key, false) < 0 ? 0 : FKeyWrapper->GetAsStream(stream);
}

int32_t TrsStorage::ReadArray(std::u16string_view key, Variant& values) {
  return FindKey(key, false) < 0 ? 0 : FKeyWrapper->GetAsArray(values);
}

Variant TrsStorage::GetValue(const String& key) {
  // A missing key gives an empty Variant.
  return FindKey(key, false) < 0 ? Variant() : FKeyWrapper->AsVariant();
}

void TrsStorage::SetValue(const String& key, const Variant& value) {
  // Each writer looks the key up with the create flag set; if the index is still negative, nothing
  // is written and no error is raised.
  if (FindKey(key, true) >= 0) FKeyWrapper->SetAsVariant(value);
}

void TrsStorage::WriteString(std::u16string_view key, std::u16string_view value) {
  if (FindKey(key, true) >= 0) FKeyWrapper->SetAsString(value);
}

void TrsStorage::WriteText(std::u16string_view key, const AnsiString& value) {
  // The ANSI text is widened before being stored, so the key holds a string value, not bytes.
  if (FindKey(key, true) >= 0) FKeyWrapper->SetAsString(rtl::AnsiToString(value));
}

void TrsStorage::WriteInteger(std::u16string_view key, int32_t value) {
  if (FindKey(key, true) >= 0) FKeyWrapper->SetAsInteger(value);
}

void TrsStorage::WriteInt64(std::u16string_view key, int64_t value) {
  if (FindKey(key, true) >= 0) FKeyWrapper->SetAsInt64(value);
}

void TrsStorage::WriteFloat(std::u16string_view key, double value) {
  if (FindKey(key, true) >= 0) FKeyWrapper->SetAsFloat(value);
}

void TrsStorage::WriteCurrency(std::u16string_view key, Currency value) {
  if (FindKey(key, true) >= 0) FKeyWrapper->SetAsCurrency(value);
}

void TrsStorage::WriteDateTime(std::u16string_view key, rtl::TDateTime value) {
  if (FindKey(key, true) >= 0) FKeyWrapper->SetAsDateTime(value);
}

void TrsStorage::WriteBoolean(std::u16string_view key, bool value) {
  if (FindKey(key, true) >= 0) FKeyWrapper->SetAsBoolean(value);
}

void TrsStorage::WritePoint(std::u16string_view key, TPoint value) {
  if (FindKey(key, true) >= 0) FKeyWrapper->SetAsPoint(value);
}

void TrsStorage::WritePointer(std::u16string_view key, void* value) {
  if (FindKey(key, true) >= 0) FKeyWrapper->SetAsPointer(value);
}

void TrsStorage::WriteBuffer(std::u16string_view key, const void* buffer, int32_t count) {
  if (FindKey(key, true) >= 0) FKeyWrapper->SetAsBuffer(buffer, count);
}

void TrsStorage::WriteStream(std::u16string_view key, TStream& stream) {
  // The stream is read from position 0 to its end, as SetAsStream does.
  if (FindKey(key, true) >= 0) FKeyWrapper->SetAsStream(stream);
}

void TrsStorage::WriteArray(std::u16string_view key, const Variant& values) {
  // On a non-array Variant or an unsupported element type, the key keeps its old value.
  if (FindKey(key, true) >= 0) FKeyWrapper->SetAsArray(values);
}
