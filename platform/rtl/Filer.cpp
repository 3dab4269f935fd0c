/*
 * Converts trees of named objects with typed property values between a binary image, a text form,
 * in-memory TFilerObject trees and live components. BinaryReader and BinaryWriter move between
 * bytes and TFilerObject, and TextParser and TextPrinter move between text and TFilerObject.
 * ReadComponentTree and WriteComponentTree map a tree onto components through their class and
 * property metadata. Reading components takes two passes: properties and children are applied
 * first, while component references and event handlers are queued in a ReadContext and resolved
 * once the whole tree exists, after which Loaded runs on each component. ReadComponent and the
 * stream form of ReadProperties read all remaining bytes and then set the stream position just
 * past what was used.
 */
#include "platform/rtl/Filer.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace rtl {

namespace {

// Deeper nesting than this is refused: no form needs it, and a corrupt stream must not exhaust
// the stack.
constexpr int kMaxDepth = 64;

String U(std::string_view utf8) {
  return FromUtf8(utf8);
}

// Case-insensitive for the ASCII letters A to Z only. Every other byte, including those of UTF-8
// sequences, must match exactly. Used to match identifier and enumeration names read from a form.
bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Malformed content in the binary image. ReadFault below is for running out of bytes.
[[noreturn]] void InvalidImage() {
  throw EReadError(u"Invalid stream format");
}
[[noreturn]] void ReadFault() {
  throw EReadError(u"Stream read error");
}

// ---- 80-bit extended precision -------------------------------------------------------------

void DoubleToExtended(double value, unsigned char out[10]) {
  // In the 80-bit layout, bit 63 of a 64-bit mantissa holds an explicit leading 1, and a 15-bit
  // exponent is biased by 16383 instead of 1023.
  uint64_t bits = std::bit_cast<uint64_t>(value);
  unsigned sign = static_cast<unsigned>(bits >> 63);
  int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  uint64_t mantissa = 0;
  unsigned extExponent = 0;
  // Infinity and NaN keep their fraction bits at the top of the mantissa, so a NaN's payload
  // survives the trip back.
  if (exponent == 0x7FF) {  // infinity or NaN
    extExponent = 0x7FFF;
    mantissa = (uint64_t{1} << 63) | (fraction << 11);
  } else if (exponent == 0) {
    if (fraction != 0) {  // subnormal: normalise
      // A subnormal has no implicit 1. Shifting left by its leading-zero count brings the top set
      // bit to bit 63, and the exponent drops by the same extra shift, so the value stays fraction
      // × 2^-1074. Zero keeps mantissa and exponent at 0.
      int shift = std::countl_zero(fraction) - 11;
      mantissa = fraction << (11 + shift);
      extExponent = static_cast<unsigned>(16383 - 1022 - shift);
    }
  } else {
    // Example: 1.0 has exponent 1023 and fraction 0. That gives mantissa 1<<63 and exponent
    // 0x3FFF, so bytes 8 and 9 are 0xFF and 0x3F.
    mantissa = (uint64_t{1} << 63) | (fraction << 11);
    extExponent = static_cast<unsigned>(exponent - 1023 + 16383);
  }
  // Little-endian: eight mantissa bytes, then the exponent with the sign in the top bit of the
  // last two bytes.
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(mantissa >> (8 * i));
  unsigned top = (sign << 15) | extExponent;
  out[8] = static_cast<unsigned char>(top);
  out[9] = static_cast<unsigned char>(top >> 8);
}

double ExtendedToDouble(const unsigned char in[10]) {
  uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa |= static_cast<uint64_t>(in[i]) << (8 * i);
  unsigned top = in[8] | (static_cast<unsigned>(in[9]) << 8);
  bool negative = (top & 0x8000) != 0;
  int exponent = static_cast<int>(top & 0x7FFF);
  // Exponent 0x7FFF with any mantissa bit other than bit 63 is a NaN. With only bit 63, or none,
  // it reads as infinity below.
  if (exponent == 0x7FFF && (mantissa << 1) != 0) {
    // A NaN keeps its sign and as much of its payload as a double holds, so that writing it again
    // gives the same bytes; one whose payload lies only in the bits a double lacks stays a NaN.
    uint64_t fraction = (mantissa >> 11) & ((uint64_t{1} << 52) - 1);
    // Setting bit 51 is what keeps the value a NaN, because an all-zero fraction under exponent
    // 0x7FF is an infinity.
    if (fraction == 0) fraction = uint64_t{1} << 51;
    return std::bit_cast<double>((uint64_t{negative} << 63) | (uint64_t{0x7FF} << 52) | fraction);
  }
  double value = exponent == 0x7FFF ? std::numeric_limits<double>::infinity()
                                    : std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  return negative ? -value : value;
}

// ---- binary reading -------------------------------------------------------------------------

// Reads the binary form from a block of bytes, never past its end.
class BinaryReader {
 public:
  // Holds only a view, so the bytes must outlive the reader. Every read goes through Peek or Take,
  // which throw rather than run past the end.
  explicit BinaryReader(std::string_view bytes) : m_bytes(bytes) {}

  void Signature() {
    // Only a whole object image starts with the four signature bytes; ReadPropertiesBinary reads
    // without them.
    if (m_bytes.size() < 4 || std::memcmp(m_bytes.data(), FilerSignature, 4) != 0) InvalidImage();
    m_pos = 4;
  }

  TFilerObject Object(int depth) {
    if (depth > kMaxDepth) InvalidImage();
    TFilerObject object;
    uint8_t first = Peek();
    // A first byte from 0xF0 to 0xFF is taken as a flags byte, not as a name length (see
    // BinaryWriter::Object). With bit 0x02 set, a tagged integer follows, which is read and
    // discarded.
    if ((first & 0xF0) == 0xF0) {  // prefix of flags; a child position follows ffChildPos
      Byte();
      if (first & 0x02) IntegerValue(Tag());
    }
    object.ClassName = ShortString();
    object.Name = ShortString();
    object.Properties = Properties(depth);
    while (Peek() != vaNull) object.Children.push_back(Object(depth + 1));
    // Children are read until a vaNull byte, which this consumes. Each child is one level deeper,
    // so kMaxDepth bounds the recursion.
    Byte();
    return object;
  }

  std::vector<TFilerProperty> Properties(int depth) {
    std::vector<TFilerProperty> properties;
    while (Peek() != vaNull) {
      TFilerProperty property;
      property.Name = ShortString();
      if (property.Name.empty()) InvalidImage();
      property.Value = Value(Tag(), depth);
      properties.push_back(std::move(property));
    }
    Byte();
    return properties;
  }

  size_t Position() const { return m_pos; }

 private:
  uint8_t Peek() {
    if (m_pos >= m_bytes.size()) ReadFault();
    return static_cast<uint8_t>(m_bytes[m_pos]);
  }
  uint8_t Byte() {
    uint8_t b = Peek();
    ++m_pos;
    return b;
  }
  std::string_view Take(uint64_t count) {
    // Compares against the bytes left instead of adding to m_pos, so a huge count from a corrupt
    // length cannot wrap. m_pos never exceeds the size, so the subtraction cannot underflow.
    if (count > m_bytes.size() - m_pos) ReadFault();
    std::string_view out = m_bytes.substr(m_pos, static_cast<size_t>(count));
    m_pos += static_cast<size_t>(count);
    return out;
  }
  template <class I>
  I Fixed() {
    std::string_view raw = Take(sizeof(I));
    std::make_unsigned_t<I> v = 0;
    for (size_t i = 0; i < sizeof(I); ++i)
      v |= static_cast<std::make_unsigned_t<I>>(static_cast<uint8_t>(raw[i])) << (8 * i);
    return static_cast<I>(v);
  }
  TValueType Tag() {
    uint8_t tag = Byte();
    // Tags above vaDouble are not known value types.
    if (tag > vaDouble) InvalidImage();
    return static_cast<TValueType>(tag);
  }
  // A length byte, then that many bytes, so a name holds at most 255 bytes.
  std::string ShortString() { return std::string(Take(Byte())); }

  int64_t IntegerValue(TValueType tag) {
    switch (tag) {
      case vaInt8: return Fixed<int8_t>();
      case vaInt16: return Fixed<int16_t>();
      case vaInt32: return Fixed<int32_t>();
      case vaInt64: return Fixed<int64_t>();
      default: InvalidImage();
    }
  }

  TFilerValue Value(TValueType tag, int depth) {
    // Lists and collections recurse through here, so the depth is checked again for values nested
    // inside one object.
    if (depth > kMaxDepth) InvalidImage();
    TFilerValue v;
    switch (tag) {
      case vaInt8:
      case vaInt16:
      case vaInt32:
      case vaInt64: v.Int = IntegerValue(tag); return v;
      case vaExtended: {
        std::string_view raw = Take(10);
        v.kind = TFilerValue::Kind::Float;
        v.Float = ExtendedToDouble(reinterpret_cast<const unsigned char*>(raw.data()));
        return v;
      }
      case vaDouble:
      case vaDate:
        v.kind = TFilerValue::Kind::Float;
        // vaDouble and vaDate carry the raw eight bytes of a double.
        v.Float = std::bit_cast<double>(Fixed<uint64_t>());
        return v;
      case vaSingle:
        v.kind = TFilerValue::Kind::Float;
        v.Float = std::bit_cast<float>(Fixed<uint32_t>());
        return v;
      case vaCurrency:
        v.kind = TFilerValue::Kind::Float;
        // Currency is a 64-bit integer scaled by 10000, so 15000 reads as 1.5.
        v.Float = static_cast<double>(Fixed<int64_t>()) / 10000.0;
        return v;
      case vaString:
        v.kind = TFilerValue::Kind::String;
        // The two 8-bit string forms differ only in their length field: one byte here, four bytes
        // for vaLString.
        v.Str = AnsiToString(Take(Byte()));
        return v;
      case vaLString:
        v.kind = TFilerValue::Kind::String;
        v.Str = AnsiToString(Take(Fixed<uint32_t>()));
        return v;
      case vaUTF8String:
        v.kind = TFilerValue::Kind::String;
        v.Str = FromUtf8(Take(Fixed<uint32_t>()));
        return v;
      case vaWString: {
        uint32_t count = Fixed<uint32_t>();
        // The count is widened to 64 bits before doubling, so a count near 2^32 cannot wrap. Each
        // UTF-16 unit is two little-endian bytes.
        std::string_view raw = Take(uint64_t{count} * 2);
        v.kind = TFilerValue::Kind::String;
        v.Str.resize(count);
        for (uint32_t i = 0; i < count; ++i)
          v.Str[i] =
              static_cast<char16_t>(static_cast<uint8_t>(raw[2 * i]) | (static_cast<uint8_t>(raw[2 * i + 1]) << 8));
        return v;
      }
      case vaIdent:
        v.kind = TFilerValue::Kind::Ident;
        v.Ident = ShortString();
        if (v.Ident.empty()) InvalidImage();
        return v;
      // False, True and nil have tags of their own but read as identifiers. BinaryWriter maps
      // these exact spellings back to the same tags.
      case vaFalse: return TFilerValue::OfIdent("False");
      case vaTrue: return TFilerValue::OfIdent("True");
      case vaNil: return TFilerValue::OfIdent("nil");
      case vaBinary:
        v.kind = TFilerValue::Kind::Binary;
        v.Bytes = std::string(Take(Fixed<uint32_t>()));
        return v;
      case vaSet:
        v.kind = TFilerValue::Kind::Set;
        // Set elements are names, ended by the first zero-length name.
        for (std::string element = ShortString(); !element.empty(); element = ShortString())
          v.Set.push_back(std::move(element));
        return v;
      case vaList:
        v.kind = TFilerValue::Kind::List;
        while (Peek() != vaNull) v.List.push_back(Value(Tag(), depth + 1));
        Byte();
        return v;
      case vaCollection:
        v.kind = TFilerValue::Kind::Collection;
        while (Peek() != vaNull) {
          TValueType itemTag = Tag();
          if (itemTag == vaInt8 || itemTag == vaInt16 || itemTag == vaInt32) {  // an item's order: not kept
            IntegerValue(itemTag);
            itemTag = Tag();
          }
          // After the optional order, each item must be a vaList marker followed by a property
          // list that ends with vaNull.
          if (itemTag != vaList) InvalidImage();
          v.Items.push_back(Properties(depth + 1));
        }
        Byte();
        return v;
      case vaNull: break;
    }
    // vaNull, or any tag that returned nothing above, is not a value here.
    InvalidImage();
  }

  std::string_view m_bytes;
  size_t m_pos = 0;
};

// ---- binary writing -------------------------------------------------------------------------

class BinaryWriter {
 public:
  std::string Out;

  void Byte(uint8_t b) { Out.push_back(static_cast<char>(b)); }
  template <class I>
  void Fixed(I value) {
    // Writes two's-complement bytes least significant first, matching BinaryReader::Fixed.
    auto v = static_cast<std::make_unsigned_t<I>>(value);
    for (size_t i = 0; i < sizeof(I); ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  void ShortString(std::string_view s) {
    // A name longer than a length byte can express is refused. The message quotes only its first
    // 40 bytes.
    if (s.size() > 255) throw EWriteError(u"Name too long: " + U(s.substr(0, 40)));
    Byte(static_cast<uint8_t>(s.size()));
    Out.append(s);
  }

  void Object(const TFilerObject& object) {
    // An empty class name has the length byte that ends a list of children, one of 240 characters
    // or more one that reads as a prefix of flags: an empty prefix before it keeps it a name.
    if (object.ClassName.empty() || object.ClassName.size() >= 0xF0) Byte(0xF0);
    ShortString(object.ClassName);
    ShortString(object.Name);
    Properties(object.Properties);
    for (const TFilerObject& child : object.Children) Object(child);
    Byte(vaNull);
  }

  void Properties(const std::vector<TFilerProperty>& properties) {
    for (const TFilerProperty& p : properties) {
      ShortString(p.Name);
      Value(p.Value);
    }
    Byte(vaNull);
  }

  void Value(const TFilerValue& v) {
    using K = TFilerValue::Kind;
    switch (v.kind) {
      case K::Integer:
        // The smallest width that holds the value is chosen: 100 goes as vaInt8, 200 as vaInt16,
        // and 70000 as vaInt32.
        if (v.Int >= -128 && v.Int <= 127) {
          Byte(vaInt8);
          Fixed(static_cast<int8_t>(v.Int));
        } else if (v.Int >= -32768 && v.Int <= 32767) {
          Byte(vaInt16);
          Fixed(static_cast<int16_t>(v.Int));
        } else if (v.Int >= std::numeric_limits<int32_t>::min() && v.Int <= std::numeric_limits<int32_t>::max()) {
          Byte(vaInt32);
          Fixed(static_cast<int32_t>(v.Int));
        } else {
          Byte(vaInt64);
          Fixed(v.Int);
        }
        return;
      case K::Float: {
        unsigned char raw[10];
        // Every float is written in the 10-byte extended form, so vaSingle, vaDouble, vaDate and
        // vaCurrency values come back as vaExtended.
        DoubleToExtended(v.Float, raw);
        Byte(vaExtended);
        Out.append(reinterpret_cast<const char*>(raw), 10);
        return;
      }
      case K::String: {
        bool ascii = true;
        // Any unit of 0x80 or above selects vaWString, at two bytes per UTF-16 unit. Pure ASCII
        // takes one byte per unit: vaString up to 255 units, vaLString beyond that.
        for (char16_t c : v.Str) ascii = ascii && c < 0x80;
        if (!ascii) {
          Byte(vaWString);
          Fixed(static_cast<uint32_t>(v.Str.size()));
          for (char16_t c : v.Str) Fixed(static_cast<uint16_t>(c));
        } else if (v.Str.size() <= 255) {
          Byte(vaString);
          Byte(static_cast<uint8_t>(v.Str.size()));
          for (char16_t c : v.Str) Byte(static_cast<uint8_t>(c));
        } else {
          Byte(vaLString);
          Fixed(static_cast<uint32_t>(v.Str.size()));
          for (char16_t c : v.Str) Byte(static_cast<uint8_t>(c));
        }
        return;
      }
      case K::Ident:
        if (v.Ident == "False") {
          Byte(vaFalse);
        } else if (v.Ident == "True") {
          Byte(vaTrue);
        } else if (v.Ident == "nil") {
          Byte(vaNil);
        } else {
          Byte(vaIdent);
          ShortString(v.Ident);
        }
        return;
      case K::Set:
        Byte(vaSet);
        for (const std::string& element : v.Set) ShortString(element);
        // A zero length byte ends the set, which is why the reader stops at an empty element.
        Byte(0);
        return;
      case K::List:
        Byte(vaList);
        for (const TFilerValue& item : v.List) Value(item);
        Byte(vaNull);
        return;
      case K::Collection:
        Byte(vaCollection);
        for (const auto& item : v.Items) {
          // Items are written without the integer order that the reader accepts before vaList.
          Byte(vaList);
          Properties(item);
        }
        Byte(vaNull);
        return;
      case K::Binary:
        Byte(vaBinary);
        Fixed(static_cast<uint32_t>(v.Bytes.size()));
        Out.append(v.Bytes);
        return;
    }
  }
};

// ---- text parsing ---------------------------------------------------------------------------

class TextParser {
 public:
  explicit TextParser(std::string_view text) : m_text(text) {
    // A leading UTF-8 byte order mark is skipped.
    if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_pos = 3;
  }

  TFilerObject Object(int depth) {
    if (depth > kMaxDepth) Error(u"Nesting too deep");
    // The header is either "object Name: Class" or "object Class", which has no name.
    ExpectKeyword("object");
    TFilerObject object;
    std::string first = Identifier();
    SkipBlanks();
    if (Peek() == ':') {
      ++m_pos;
      object.Name = std::move(first);
      object.ClassName = Identifier();
    } else {
      object.ClassName = std::move(first);
    }
    for (;;) {
      SkipBlanks();
      if (AtEnd()) Error(u"'end' expected");
      // The position and line are saved so that a nested "object" can be read again by the
      // recursive call, which expects the keyword itself.
      size_t mark = m_pos;
      int markLine = m_line;
      std::string word = IsIdentStart(Peek()) ? Identifier() : std::string();
      if (word == "end") break;
      if (word == "object") {
        m_pos = mark;
        m_line = markLine;
        object.Children.push_back(Object(depth + 1));
        continue;
      }
      if (word.empty()) Error(u"Identifier expected");
      // Properties must come before child objects. A property after a child is reported as a
      // missing 'end'.
      if (!object.Children.empty()) Error(u"'end' expected");
      Expect('=');
      object.Properties.push_back({std::move(word), Value(depth)});
    }
    return object;
  }

  void ExpectEnd() {
    SkipBlanks();
    if (!AtEnd()) Error(u"Unexpected text after 'end'");
  }

 private:
  // Messages carry m_line, which SkipBlanks counts up at each newline it passes.
  [[noreturn]] void Error(const String& what) { throw EParserError(Format(u"%s on line %d", {what, m_line})); }
  bool AtEnd() const { return m_pos >= m_text.size(); }
  char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }
  static bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
  static bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  void SkipBlanks() {
    while (!AtEnd()) {
      char c = m_text[m_pos];
      if (c == '\n') ++m_line;
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
      ++m_pos;
    }
  }
  void Expect(char c) {
    SkipBlanks();
    if (Peek() != c) Error(Format(u"'%s' expected", {String(1, static_cast<char16_t>(c))}));
    ++m_pos;
  }
  void ExpectKeyword(std::string_view keyword) {
    SkipBlanks();
    // Identifier reads a whole dotted name, so "objectX" or "object.A" does not match the keyword.
    if (!IsIdentStart(Peek()) || Identifier() != keyword) Error(Format(u"'%s' expected", {U(keyword)}));
  }
  // A name, with dots between its parts ("Font.Name", "Form1.Button1").
  std::string Identifier() {
    SkipBlanks();
    if (!IsIdentStart(Peek())) Error(u"Identifier expected");
    size_t start = m_pos;
    for (;;) {
      while (IsIdentChar(Peek())) ++m_pos;
      // A dot joins two parts only when an identifier letter follows it. So "Font.Name" is one
      // name, while "A." stops before the dot.
      if (Peek() == '.' && m_pos + 1 < m_text.size() && IsIdentStart(m_text[m_pos + 1])) {
        ++m_pos;
        continue;
      }
      break;
    }
    std::string name(m_text.substr(start, m_pos - start));
    // 255 bytes is the most that a binary name's length byte can hold.
    if (name.size() > 255) Error(u"Identifier too long");
    return name;
  }

  TFilerValue Value(int depth) {
    if (depth > kMaxDepth) Error(u"Nesting too deep");
    SkipBlanks();
    char c = Peek();
    // The first character picks the kind of value: a quote or # starts a string, and '-', '$' or a
    // digit starts a number. A letter starts an identifier, and the bracket forms are handled
    // below.
    if (c == '\'' || c == '#') return TFilerValue::OfString(StringValue());
    if (c == '-' || c == '$' || IsDigit(c)) return Number();
    if (IsIdentStart(c)) return TFilerValue::OfIdent(Identifier());
    TFilerValue v;
    switch (c) {
      case '[':
        ++m_pos;
        // Example: "[a, b]" gives a set with two elements, and "[]" gives an empty one.
        v.kind = TFilerValue::Kind::Set;
        SkipBlanks();
        if (Peek() != ']') {
          for (;;) {
            v.Set.push_back(Identifier());
            SkipBlanks();
            if (Peek() != ',') break;
            ++m_pos;
          }
        }
        Expect(']');
        return v;
      case '(':
        ++m_pos;
        v.kind = TFilerValue::Kind::List;
        // Items are separated by blanks, not commas, so "(1 'x' 2)" has three items.
        for (SkipBlanks(); Peek() != ')'; SkipBlanks()) {
          if (AtEnd()) Error(u"')' expected");
          v.List.push_back(Value(depth + 1));
        }
        ++m_pos;
        return v;
      case '<':
        ++m_pos;
        v.kind = TFilerValue::Kind::Collection;
        for (SkipBlanks(); Peek() != '>'; SkipBlanks()) {
          // Each item reads as "item Name = value ... end". The word end closes the item, and '>'
          // closes the collection.
          ExpectKeyword("item");
          std::vector<TFilerProperty> item;
          for (;;) {
            std::string name = Identifier();
            if (name == "end") break;
            Expect('=');
            item.push_back({std::move(name), Value(depth + 1)});
          }
          v.Items.push_back(std::move(item));
        }
        ++m_pos;
        return v;
      case '{': {
        ++m_pos;
        v.kind = TFilerValue::Kind::Binary;
        std::string hex;
        // Blanks between hex digits are skipped, so the digits may be grouped or split across
        // lines. Both "{0A FF}" and "{0AF F}" give bytes 0x0A and 0xFF.
        for (SkipBlanks(); Peek() != '}'; SkipBlanks()) {
          if (AtEnd()) Error(u"'}' expected");
          hex.push_back(m_text[m_pos++]);
        }
        ++m_pos;
        if (hex.size() % 2 != 0) Error(u"Invalid binary value");
        for (size_t i = 0; i < hex.size(); i += 2) {
          unsigned byte = 0;
          auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
          // Both characters must be hex digits, so "0G" stops after one digit and is refused.
          if (ec != std::errc() || end != hex.data() + i + 2) Error(u"Invalid binary value");
          v.Bytes.push_back(static_cast<char>(byte));
        }
        return v;
      }
      default: Error(AtEnd() ? String(u"Unexpected end of text") : String(u"Invalid property value"));
    }
  }

  // Quoted parts and #N characters, joined directly or by + across lines.
  String StringValue() {
    String out;
    for (;;) {
      bool any = false;
      for (;;) {
        char c = Peek();
        if (c == '\'') {
          ++m_pos;
          size_t start = m_pos;
          std::string part;
          for (;;) {
            // A quoted part must close on its own line. The printer writes line breaks as #13 and
            // #10 outside the quotes.
            if (AtEnd() || m_text[m_pos] == '\n' || m_text[m_pos] == '\r') Error(u"Unterminated string");
            if (m_text[m_pos] == '\'') {
              // A doubled quote stands for one quote: the first is kept in part, and both are
              // skipped. Example: 'It''s' gives It's.
              if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\'') {
                part.append(m_text.substr(start, m_pos + 1 - start));
                m_pos += 2;
                start = m_pos;
                continue;
              }
              break;
            }
            ++m_pos;
          }
          part.append(m_text.substr(start, m_pos - start));
          ++m_pos;
          // The bytes inside the quotes are decoded as UTF-8.
          out += FromUtf8(part);
          any = true;
        } else if (c == '#') {
          ++m_pos;
          unsigned code = 0;
          const char* begin = m_text.data() + m_pos;
          const char* last = m_text.data() + m_text.size();
          std::from_chars_result r;
          if (Peek() == '$')
            r = std::from_chars(begin + 1, last, code, 16);
          else
            r = std::from_chars(begin, last, code, 10);
          // #N is decimal and #$N is hex, up to 0xFFFF. A # with no digits, or #$ alone, is
          // refused. Example: 'a'#9'b' gives a, a tab, and b.
          if (r.ec != std::errc() || code > 0xFFFF || r.ptr == begin || (r.ptr == begin + 1 && *begin == '$'))
            Error(u"Invalid string constant");
          m_pos = static_cast<size_t>(r.ptr - m_text.data());
          out.push_back(static_cast<char16_t>(code));
          any = true;
        } else {
          break;
        }
      }
      if (!any) Error(u"String expected");
      // Without a following '+', the position and line go back to the end of the string, so the
      // caller sees the blanks itself.
      size_t mark = m_pos;
      int markLine = m_line;
      SkipBlanks();
      if (Peek() != '+') {
        m_pos = mark;
        m_line = markLine;
        return out;
      }
      ++m_pos;
      SkipBlanks();
    }
  }

  TFilerValue Number() {
    size_t start = m_pos;
    bool negative = Peek() == '-';
    if (negative) ++m_pos;
    TFilerValue v;
    if (Peek() == '$') {
      ++m_pos;
      uint64_t value = 0;
      // Hex is read unsigned and then negated, so "-$10" gives -16.
      auto r = std::from_chars(m_text.data() + m_pos, m_text.data() + m_text.size(), value, 16);
      if (r.ec != std::errc() || r.ptr == m_text.data() + m_pos) Error(u"Number expected");
      m_pos = static_cast<size_t>(r.ptr - m_text.data());
      v.Int = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
      return v;
    }
    bool isFloat = false;
    while (IsDigit(Peek())) ++m_pos;
    // A dot counts as a fraction only when a digit follows, so "1." leaves the dot unread.
    if (Peek() == '.' && m_pos + 1 < m_text.size() && IsDigit(m_text[m_pos + 1])) {
      isFloat = true;
      ++m_pos;
      while (IsDigit(Peek())) ++m_pos;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      isFloat = true;
      ++m_pos;
      if (Peek() == '+' || Peek() == '-') ++m_pos;
      while (IsDigit(Peek())) ++m_pos;
    }
    // The text includes any leading '-', which from_chars accepts in both parses. Example: "1.5e3"
    // is the float 1500, and "12" is an integer.
    std::string_view digits = m_text.substr(start, m_pos - start);
    if (isFloat) {
      v.kind = TFilerValue::Kind::Float;
      auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v.Float);
      if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) Error(u"Number expected");
    } else {
      auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v.Int);
      if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) Error(u"Number expected");
    }
    // A number that runs straight into a letter, as in "12px", is refused rather than split.
    if (IsIdentChar(Peek())) Error(u"Number expected");
    return v;
  }

  std::string_view m_text;
  size_t m_pos = 0;
  int m_line = 1;
};

// ---- text printing --------------------------------------------------------------------------

class TextPrinter {
 public:
  std::string Out;

  void Object(const TFilerObject& object, int indent) {
    Indent(indent);
    Out += "object ";
    if (!object.Name.empty()) Out += object.Name + ": ";
    Out += object.ClassName + "\n";
    Properties(object.Properties, indent + 1);
    for (const TFilerObject& child : object.Children) Object(child, indent + 1);
    Indent(indent);
    Out += "end\n";
  }

 private:
  // Two spaces per nesting level.
  void Indent(int level) { Out.append(static_cast<size_t>(level) * 2, ' '); }

  void Properties(const std::vector<TFilerProperty>& properties, int indent) {
    for (const TFilerProperty& p : properties) {
      Indent(indent);
      Out += p.Name + " =";
      Value(p.Value, indent);
      Out += "\n";
    }
  }

  // Writes " value" after "Name =" (or after the line a list item starts on).
  void Value(const TFilerValue& v, int indent) {
    using K = TFilerValue::Kind;
    switch (v.kind) {
      case K::Integer: Out += " " + std::to_string(v.Int); return;
      case K::Float: {
        char buffer[64];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, v.Float);
        std::string text(buffer, r.ptr);
        // The text form has numbers only: an infinity or NaN would read back as an identifier or
        // not at all, so it is refused rather than written.
        if (!std::isfinite(v.Float)) throw EWriteError(u"Float value " + U(text) + u" has no text form");
        // The shortest text from to_chars can look like an integer, since 1.0 prints as "1", and
        // would read back as Integer. The ".0" keeps it a float.
        if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
        Out += " " + text;
        return;
      }
      case K::String:
        // A string over 64 units is written as 64-unit quoted chunks, one per indented line,
        // joined by " +". StringValue joins them again.
        if (v.Str.size() <= kLineChars) {
          Out += " ";
          Quoted(v.Str);
        } else {
          for (size_t i = 0; i < v.Str.size(); i += kLineChars) {
            Out += i == 0 ? "\n" : " +\n";
            Indent(indent + 1);
            Quoted(std::u16string_view(v.Str).substr(i, kLineChars));
          }
        }
        return;
      case K::Ident: Out += " " + v.Ident; return;
      case K::Set:
        Out += " [";
        for (size_t i = 0; i < v.Set.size(); ++i) Out += (i ? ", " : "") + v.Set[i];
        Out += "]";
        return;
      case K::List:
        Out += " (";
        for (const TFilerValue& item : v.List) {
          Out += "\n";
          Indent(indent + 1);
          size_t mark = Out.size();
          Value(item, indent + 1);
          Out.erase(mark, 1);  // no blank before a list item
        }
        Out += ")";
        return;
      case K::Collection:
        Out += " <";
        for (const auto& item : v.Items) {
          Out += "\n";
          Indent(indent + 1);
          Out += "item\n";
          Properties(item, indent + 2);
          Indent(indent + 1);
          Out += "end";
        }
        Out += ">";
        return;
      case K::Binary: {
        static const char digits[] = "0123456789ABCDEF";
        Out += " {";
        for (size_t i = 0; i < v.Bytes.size(); ++i) {
          // Binary data goes 32 bytes, or 64 hex digits, to an indented line.
          if (i % 32 == 0) {
            Out += "\n";
            Indent(indent + 1);
          }
          auto b = static_cast<uint8_t>(v.Bytes[i]);
          Out.push_back(digits[b >> 4]);
          Out.push_back(digits[b & 15]);
        }
        Out += "}";
        return;
      }
    }
  }

  void Quoted(std::u16string_view text) {
    if (text.empty()) {
      Out += "''";
      return;
    }
    bool open = false;
    for (char16_t c : text) {
      // Printable ASCII goes inside quotes, with each quote doubled. Every other UTF-16 unit,
      // including each half of a surrogate pair, becomes a decimal #N that the parser turns back
      // into the same unit. Example: a, tab, b prints as 'a'#9'b'.
      if (c >= 32 && c < 127) {
        if (!open) Out += "'";
        open = true;
        Out.push_back(static_cast<char>(c));
        if (c == '\'') Out.push_back('\'');
      } else {
        if (open) Out += "'";
        open = false;
        Out += "#" + std::to_string(static_cast<unsigned>(c));
      }
    }
    if (open) Out += "'";
  }

  static constexpr size_t kLineChars = 64;
};

// ---- objects ----------------------------------------------------------------------------------

struct ReadContext {
  // Passed to CreateInstance for every child, and searched when references are resolved.
  TComponent* root = nullptr;
  const TFindMethod* findMethod = nullptr;
  // A component reference held back until all components exist, so a property can name a component
  // declared later in the form.
  struct Reference {
    TPersistent* instance;
    const TPropInfo* property;
    std::string name;
    std::string path;
    TComponent* component;
  };
  // An event handler found by name, assigned after the references are resolved.
  struct Binding {
    TPersistent* instance;
    const TPropInfo* property;
    const TMethodRef* method;
    std::string name;
    TComponent* component;
  };
  std::vector<Reference> references;
  std::vector<Binding> bindings;
  // Every component given csLoading | csReading, in creation order, so the flags can be cleared
  // and Loaded called on each when reading ends or fails.
  std::vector<TComponent*> loaded;
};

[[noreturn]] void BadValue() {
  throw EReadError(u"Invalid property value");
}

// An ordinal may be written as a number or as one of the property's identifier names, matched
// regardless of ASCII case.
int64_t OrdinalOf(const TPropInfo& p, const TFilerValue& v) {
  if (v.kind == TFilerValue::Kind::Integer) return v.Int;
  if (v.kind == TFilerValue::Kind::Ident)
    for (const auto& [name, value] : p.Idents)
      if (SameAscii(name, v.Ident)) return value;
  BadValue();
}

// The index of the name in Names is its ordinal value.
int64_t EnumOf(const TPropInfo& p, std::string_view name) {
  for (size_t i = 0; i < p.Names.size(); ++i)
    if (SameAscii(p.Names[i], name)) return static_cast<int64_t>(i);
  BadValue();
}

void ReadItems(TPersistent& instance, const std::vector<TFilerProperty>& properties, ReadContext* ctx,
               TComponent* component);

// path is the part of the name still to resolve, and fullPath is the whole name, kept for
// messages. "Font.Name" finds Font, then reads Name on the object that Font returns.
void ReadProperty(TPersistent& instance, std::string_view path, const TFilerValue& v, ReadContext* ctx,
                  TComponent* component, std::string_view fullPath) {
  size_t dot = path.find('.');
  std::string_view head = path.substr(0, dot);
  const TPropInfo* p = instance.ClassInfo().FindProperty(head);
  if (!p) throw EReadError(Format(u"Property %s does not exist", {U(fullPath)}));
  using K = TFilerValue::Kind;
  if (dot != std::string_view::npos) {
    std::string_view rest = path.substr(dot + 1);
    if (p->Kind == TPropKind::Object) {
      TPersistent* sub = p->GetObject(instance);
      if (!sub) BadValue();
      ReadProperty(*sub, rest, v, ctx, component, fullPath);
      return;
    }
    if (p->Kind == TPropKind::Strings && SameAscii(rest, "Strings")) {
      // Every item is checked before the list is cleared, so a bad item leaves the old contents in
      // place.
      if (v.kind != K::List) BadValue();
      for (const TFilerValue& item : v.List)
        if (item.kind != K::String) BadValue();
      TStringList* list = p->GetStrings(instance);
      TStringList::UpdateBatch batch(*list);
      list->Clear();
      for (const TFilerValue& item : v.List) list->Add(item.Str);
      return;
    }
    throw EReadError(Format(u"Property %s does not exist", {U(fullPath)}));
  }
  switch (p->Kind) {
    case TPropKind::Ordinal: p->SetOrd(instance, OrdinalOf(*p, v)); return;
    case TPropKind::Enumeration:
      if (v.kind != K::Ident) BadValue();
      p->SetOrd(instance, EnumOf(*p, v.Ident));
      return;
    case TPropKind::Set: {
      if (v.kind != K::Set) BadValue();
      int64_t bits = 0;
      // Each name sets the bit at its index. With Names {a, b, c}, "[a, c]" gives 0b101, which is
      // 5.
      for (const std::string& element : v.Set) bits |= int64_t{1} << EnumOf(*p, element);
      p->SetOrd(instance, bits);
      return;
    }
    case TPropKind::Float:
      // An integer value is accepted here and widened to double.
      if (v.kind == K::Float)
        p->SetFloat(instance, v.Float);
      else if (v.kind == K::Integer)
        p->SetFloat(instance, static_cast<double>(v.Int));
      else
        BadValue();
      return;
    case TPropKind::String:
      if (v.kind != K::String) BadValue();
      p->SetString(instance, v.Str);
      return;
    case TPropKind::Event: {
      if (v.kind != K::Ident) BadValue();
      // nil leaves the current handler in place instead of clearing it.
      if (v.Ident == "nil") return;
      // Without a context or a lookup function, no method is found and the name is reported as
      // missing.
      const TMethodRef* method = ctx && ctx->findMethod && *ctx->findMethod ? (*ctx->findMethod)(v.Ident) : nullptr;
      if (!method) throw EReadError(Format(u"Method '%s' not found", {U(v.Ident)}));
      // The method's signature must equal the event's type. The handler is only queued here and is
      // assigned after the whole tree is read.
      if (method->Signature != p->EventType)
        throw EReadError(Format(u"Method '%s' does not fit event %s", {U(v.Ident), U(p->Name)}));
      ctx->bindings.push_back({&instance, p, method, v.Ident, component});
      return;
    }
    case TPropKind::Collection: {
      if (v.kind != K::Collection) BadValue();
      // Existing items are removed first, then each stored item adds one. Item errors pass through
      // ReadItems unwrapped, so ReadProperties reports them under the collection's name.
      p->CollectionClear(instance);
      for (const auto& item : v.Items) {
        TPersistent* added = p->CollectionAdd(instance);
        ReadItems(*added, item, ctx, component);
      }
      return;
    }
    case TPropKind::Component:
      if (v.kind != K::Ident) BadValue();
      if (v.Ident == "nil") {
        p->SetComponent(instance, nullptr);
        return;
      }
      if (!ctx) BadValue();
      // A named component is recorded for later lookup. With no context, as from ReadPropertyList,
      // it could never be resolved, so it is refused.
      ctx->references.push_back({&instance, p, v.Ident, std::string(fullPath), component});
      return;
    case TPropKind::Object:
    // Object and Strings properties can only be reached through a dotted name, never given a value
    // directly.
    case TPropKind::Strings: BadValue();
  }
}

void ReadItems(TPersistent& instance, const std::vector<TFilerProperty>& properties, ReadContext* ctx,
               TComponent* component) {
  for (const TFilerProperty& property : properties)
    ReadProperty(instance, property.Name, property.Value, ctx, component, property.Name);
}

[[noreturn]] void PropertyError(const TComponent* component, std::string_view property, const Exception& e) {
  // Example: a failure in Caption of Button1 reads "Error reading Button1.Caption: ...". With no
  // component, or an empty name, the name and the dot are left out.
  String where = component ? component->Name : String();
  throw EReadError(Format(u"Error reading %s%s%s: %s", {where, where.empty() ? u"" : u".", U(property), e.Message()}));
}

void ReadProperties(TPersistent& instance, const std::vector<TFilerProperty>& properties, ReadContext* ctx,
                    TComponent* component) {
  // Only read and conversion errors are wrapped with the component and property name. Other
  // exceptions pass through unchanged.
  for (const TFilerProperty& property : properties) {
    try {
      ReadProperty(instance, property.Name, property.Value, ctx, component, property.Name);
    } catch (const EReadError& e) {
      PropertyError(component, property.Name, e);
    } catch (const EConvertError& e) {
      PropertyError(component, property.Name, e);
    }
  }
}

void ReadChildren(const TFilerObject& object, TComponent& parent, ReadContext& ctx, int depth) {
  for (const TFilerObject& child : object.Children) {
    // The depth limit is checked before each child is created, and each nested level passes depth
    // + 1.
    if (depth > kMaxDepth) throw EReadError(u"Invalid stream format");
    const TClassInfo* info = FindClass(child.ClassName);
    if (!info) throw EClassNotFound(Format(u"Class %s not found", {U(child.ClassName)}));
    String name = U(child.Name);
    // Names must be unique under root, whichever parent the child sits in.
    if (ctx.root->FindComponent(name)) throw EReadError(Format(u"A component named %s already exists", {name}));
    // Each child is created with root passed to CreateInstance, while SetParentComponent attaches
    // it to the object it was nested in.
    TComponent* component = info->CreateInstance(ctx.root);
    component->SetComponentState(csLoading | csReading, true);
    // Recorded before its properties are read, so its flags are cleared even if reading it fails.
    ctx.loaded.push_back(component);
    component->Name = name;
    component->SetParentComponent(&parent);
    ReadProperties(*component, child.Properties, &ctx, component);
    ReadChildren(child, *component, ctx, depth + 1);
  }
}

TComponent* FindReference(TComponent& root, std::string_view name) {
  String wanted = U(name);
  // A reference can name the root itself. The root's name is compared first, then root's
  // FindComponent is searched.
  if (CompareTextLocale(root.Name, wanted) == 0) return &root;
  return root.FindComponent(wanted);
}

void WritePropertiesOf(TPersistent& instance, const std::string& prefix, std::vector<TFilerProperty>& out,
                       TComponent* root, TComponent* component, int depth);

std::vector<TFilerProperty> PropertiesOf(TPersistent& instance, TComponent* root, TComponent* component) {
  std::vector<TFilerProperty> out;
  WritePropertiesOf(instance, std::string(), out, root, component, 0);
  return out;
}

void WritePropertiesOf(TPersistent& instance, const std::string& prefix, std::vector<TFilerProperty>& out,
                       TComponent* root, TComponent* component, int depth) {
  if (depth > kMaxDepth) throw EWriteError(u"Properties nested too deep");
  for (const TPropInfo* p : instance.ClassInfo().Properties()) {
    // Sub-object properties arrive with a dotted prefix, so Font's Size is written as "Font.Size".
    std::string name = prefix + p->Name;
    TFilerValue v;
    switch (p->Kind) {
      case TPropKind::Ordinal: {
        int64_t value = p->GetOrd(instance);
        // A value equal to the declared default is not written.
        if (p->Default && *p->Default == value) continue;
        v = TFilerValue::OfInt(value);
        // An ordinal that matches one of its identifiers is written as that name, which OrdinalOf
        // maps back.
        for (const auto& [ident, identValue] : p->Idents)
          if (identValue == value) {
            v = TFilerValue::OfIdent(ident);
            break;
          }
        break;
      }
      case TPropKind::Enumeration: {
        int64_t value = p->GetOrd(instance);
        if (p->Default && *p->Default == value) continue;
        if (value < 0 || static_cast<size_t>(value) >= p->Names.size())
          throw EWriteError(Format(u"Property %s has no name for value %d", {U(name), value}));
        v = TFilerValue::OfIdent(p->Names[static_cast<size_t>(value)]);
        break;
      }
      case TPropKind::Set: {
        int64_t bits = p->GetOrd(instance);
        if (p->Default && *p->Default == bits) continue;
        v.kind = TFilerValue::Kind::Set;
        // Only the first 64 names can own a bit of the 64-bit value.
        for (size_t i = 0; i < p->Names.size() && i < 64; ++i)
          if (bits & (int64_t{1} << i)) v.Set.push_back(p->Names[i]);
        break;
      }
      case TPropKind::Float: {
        double value = p->GetFloat(instance);
        // A float equal to 0 is left out.
        if (value == 0) continue;
        v.kind = TFilerValue::Kind::Float;
        v.Float = value;
        break;
      }
      case TPropKind::String: {
        String value = p->GetString(instance);
        if (value == p->StringDefault) continue;
        v = TFilerValue::OfString(std::move(value));
        break;
      }
      case TPropKind::Event: {
        // Events are written only for the component's own properties, never for sub-objects or
        // collection items. They are written only when the component has a method name recorded,
        // as ReadComponentTree does when loading.
        if (!p->HasEvent(instance) || !component || &instance != component) continue;
        const std::string* handler = component->MethodName(p->Name);
        if (!handler) continue;
        v = TFilerValue::OfIdent(*handler);
        break;
      }
      case TPropKind::Object: {
        TPersistent* sub = p->GetObject(instance);
        // The sub-object gets no entry of its own; its properties are flattened under the prefix.
        if (sub) WritePropertiesOf(*sub, name + ".", out, root, component, depth + 1);
        continue;
      }
      case TPropKind::Strings: {
        TStringList* list = p->GetStrings(instance);
        // An absent or empty list is left out. Otherwise the list is written under "Name.Strings",
        // the path ReadProperty accepts.
        if (!list || list->Count() == 0) continue;
        name += ".Strings";
        v.kind = TFilerValue::Kind::List;
        for (int i = 0; i < list->Count(); ++i) v.List.push_back(TFilerValue::OfString((*list)[i]));
        break;
      }
      case TPropKind::Collection: {
        int count = p->CollectionCount(instance);
        if (count == 0) continue;
        v.kind = TFilerValue::Kind::Collection;
        for (int i = 0; i < count; ++i) {
          std::vector<TFilerProperty> item;
          // Items are given no component, so their events are never written.
          WritePropertiesOf(*p->CollectionItem(instance, i), std::string(), item, root, nullptr, depth + 1);
          v.Items.push_back(std::move(item));
        }
        break;
      }
      case TPropKind::Component: {
        TComponent* target = p->GetComponent(instance);
        if (!target) continue;
        std::string targetName = ToUtf8(target->Name);
        if (targetName.empty()) continue;  // an unnamed component cannot be found again
        // A component owned by something other than root is qualified with its owner's name, as
        // "Owner.Name".
        if (target != root && target->Owner() != root && target->Owner())
          targetName = ToUtf8(target->Owner()->Name) + "." + targetName;
        v = TFilerValue::OfIdent(std::move(targetName));
        break;
      }
    }
    out.push_back({std::move(name), std::move(v)});
  }
}

TFilerObject TreeOf(TComponent& component, TComponent& root, int depth) {
  if (depth > kMaxDepth) throw EWriteError(u"Components nested too deep");
  TFilerObject object;
  object.ClassName = component.ClassName();
  object.Name = ToUtf8(component.Name);
  object.Properties = PropertiesOf(component, &root, &component);
  // Each child that GetChildren yields, relative to root, becomes a nested object one level
  // deeper.
  component.GetChildren([&](TComponent* child) { object.Children.push_back(TreeOf(*child, root, depth + 1)); }, &root);
  return object;
}

std::string ReadAll(TStream& stream) {
  std::string bytes;
  char buffer[4096];
  // Reads until the stream returns 0 bytes, taking everything from the current position to the
  // end.
  for (size_t n; (n = stream.Read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  return bytes;
}

}  // namespace

// ---- values -----------------------------------------------------------------------------------

TFilerValue TFilerValue::OfInt(int64_t v) {
  TFilerValue value;
  value.Int = v;
  return value;
}

TFilerValue TFilerValue::OfString(String v) {
  TFilerValue value;
  value.kind = Kind::String;
  value.Str = std::move(v);
  return value;
}

TFilerValue TFilerValue::OfIdent(std::string v) {
  TFilerValue value;
  value.kind = Kind::Ident;
  value.Ident = std::move(v);
  return value;
}

bool operator==(const TFilerValue& a, const TFilerValue& b) {
  if (a.kind != b.kind) return false;
  using K = TFilerValue::Kind;
  switch (a.kind) {
    case K::Integer: return a.Int == b.Int;
    // NaN counts as equal to NaN here, so a tree holding a NaN equals its own round-trip copy.
    case K::Float: return a.Float == b.Float || (std::isnan(a.Float) && std::isnan(b.Float));
    case K::String: return a.Str == b.Str;
    case K::Ident: return a.Ident == b.Ident;
    case K::Set: return a.Set == b.Set;
    case K::List: return a.List == b.List;
    case K::Collection: return a.Items == b.Items;
    case K::Binary: return a.Bytes == b.Bytes;
  }
  return false;
}

// ---- forms ------------------------------------------------------------------------------------

TFilerObject ParseObjectText(std::string_view text) {
  TextParser parser(text);
  TFilerObject object = parser.Object(0);
  // Only blanks may follow the outer object's end.
  parser.ExpectEnd();
  return object;
}

std::string PrintObjectText(const TFilerObject& object) {
  TextPrinter printer;
  printer.Object(object, 0);
  return std::move(printer.Out);
}

TFilerObject ReadObjectBinary(std::string_view bytes, size_t* used) {
  BinaryReader reader(bytes);
  reader.Signature();
  TFilerObject object = reader.Object(0);
  // used is the number of bytes consumed, signature included, so a caller can continue after the
  // object.
  if (used) *used = reader.Position();
  return object;
}

std::string WriteObjectBinary(const TFilerObject& object) {
  BinaryWriter writer;
  writer.Out.append(FilerSignature, 4);
  writer.Object(object);
  return std::move(writer.Out);
}

std::vector<TFilerProperty> ReadPropertiesBinary(std::string_view bytes, size_t* used) {
  BinaryReader reader(bytes);
  // The property form has no signature and starts directly with the first property name.
  std::vector<TFilerProperty> properties = reader.Properties(0);
  if (used) *used = reader.Position();
  return properties;
}

std::string WritePropertiesBinary(const std::vector<TFilerProperty>& properties) {
  BinaryWriter writer;
  writer.Properties(properties);
  return std::move(writer.Out);
}

void ObjectTextToBinary(TStream& input, TStream& output) {
  // The whole remaining input is parsed before anything is written, so a parse error leaves the
  // output untouched.
  std::string bytes = WriteObjectBinary(ParseObjectText(ReadAll(input)));
  output.Write(bytes.data(), bytes.size());
}

void ObjectBinaryToText(TStream& input, TStream& output) {
  std::string text = PrintObjectText(ReadObjectBinary(ReadAll(input)));
  output.Write(text.data(), text.size());
}

// ---- objects ----------------------------------------------------------------------------------

void ReadComponentTree(const TFilerObject& object, TComponent& root, const TFindMethod& findMethod) {
  ReadContext ctx;
  ctx.root = &root;
  ctx.findMethod = &findMethod;
  // The root is flagged and recorded before anything is read, so a failure anywhere clears its
  // flags along with the rest.
  root.SetComponentState(csLoading | csReading, true);
  ctx.loaded.push_back(&root);
  try {
    if (!object.Name.empty()) root.Name = U(object.Name);
    // A class name that is not registered is passed to SetClassName on the root.
    if (!FindClass(object.ClassName)) root.SetClassName(object.ClassName);
    ReadProperties(root, object.Properties, &ctx, &root);
    ReadChildren(object, root, ctx, 1);
    // References are resolved only now, when every child exists. A missing name is reported with
    // the component and property that named it.
    for (const auto& ref : ctx.references) {
      try {
        TComponent* target = FindReference(root, ref.name);
        if (!target) throw EReadError(Format(u"Component %s not found", {U(ref.name)}));
        ref.property->SetComponent(*ref.instance, target);
      } catch (const EReadError& e) {
        PropertyError(ref.component, ref.path, e);
      }
    }
    // Handlers are assigned after the references. The method name is recorded only when the event
    // belongs to the component itself, which is the name WritePropertiesOf later writes.
    for (const auto& binding : ctx.bindings) {
      binding.method->Assign(binding.property->EventSlot(*binding.instance));
      if (binding.component && static_cast<TPersistent*>(binding.component) == binding.instance)
        binding.component->SetMethodName(binding.property->Name, binding.name);
    }
  } catch (...) {
    // On any failure, both flags are cleared on every recorded component and the exception is
    // passed on; Loaded is not called.
    for (TComponent* c : ctx.loaded) c->SetComponentState(csLoading | csReading, false);
    throw;
  }
  // csReading is cleared on every component before any Loaded runs, so each Loaded call sees the
  // whole tree read. csLoading is still set at that point.
  for (TComponent* c : ctx.loaded) c->SetComponentState(csReading, false);
  for (TComponent* c : ctx.loaded) c->Loaded();
}

TFilerObject WriteComponentTree(TComponent& root) {
  return TreeOf(root, root, 0);
}

void ReadPropertyList(const std::vector<TFilerProperty>& properties, TPersistent& instance) {
  // With no context, event and component-reference values other than nil are refused. A component
  // instance is still named in error messages.
  ReadProperties(instance, properties, nullptr, dynamic_cast<TComponent*>(&instance));
}

std::vector<TFilerProperty> WritePropertyList(TPersistent& instance) {
  // With no root or component, no events are written, and a component reference is qualified
  // whenever its target has an owner.
  return PropertiesOf(instance, nullptr, nullptr);
}

void WriteComponent(TStream& stream, TComponent& instance) {
  std::string bytes = WriteObjectBinary(WriteComponentTree(instance));
  stream.Write(bytes.data(), bytes.size());
}

TComponent* ReadComponent(TStream& stream, TComponent* instance, TComponent* owner) {
  int64_t start = stream.Position();
  std::string bytes = ReadAll(stream);
  size_t used = 0;
  TFilerObject object = ReadObjectBinary(bytes, &used);
  // The stream was read to its end, so it is moved back to just after the object, leaving any
  // following data readable.
  stream.SetPosition(start + static_cast<int64_t>(used));
  TComponent* created = nullptr;
  if (!instance) {
    const TClassInfo* info = FindClass(object.ClassName);
    if (!info) throw EClassNotFound(Format(u"Class %s not found", {U(object.ClassName)}));
    // A component created here is freed if reading fails; an instance passed in is left to the
    // caller.
    instance = created = info->CreateInstance(owner);
  }
  try {
    ReadComponentTree(object, *instance);
  } catch (...) {
    if (created) created->Free();
    throw;
  }
  return instance;
}

void WriteProperties(TStream& stream, TPersistent& instance) {
  std::string bytes = WritePropertiesBinary(WritePropertyList(instance));
  stream.Write(bytes.data(), bytes.size());
}

void ReadProperties(TStream& stream, TPersistent& instance) {
  int64_t start = stream.Position();
  std::string bytes = ReadAll(stream);
  size_t used = 0;
  std::vector<TFilerProperty> properties = ReadPropertiesBinary(bytes, &used);
  // As in ReadComponent, the stream ends up just past the properties that were read.
  stream.SetPosition(start + static_cast<int64_t>(used));
  ReadPropertyList(properties, instance);
}

}  // namespace rtl
