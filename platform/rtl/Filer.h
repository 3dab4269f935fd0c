// The class library's component streaming: the binary form (filer signature, value tags, a
// component as class, name, properties and nested children) and its readable text form
// ("object Name: TClass ... end"), both read into and written from one tree, and the reader and
// writer that move the tree to and from objects through their published properties.
//
// A stream is parsed whole before any object is touched, so a truncated or corrupted stream
// raises its stream error and leaves the object unchanged. A stream that parses but does not fit
// the object (an unknown class or property, a bad value, a missing handler) raises the reader's
// error naming it; what was read before it stays read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TypInfo.h"

namespace rtl {

// The binary form's value tags.
enum TValueType : uint8_t {
  vaNull,
  vaList,
  vaInt8,
  vaInt16,
  vaInt32,
  vaExtended,
  vaString,
  vaIdent,
  vaFalse,
  vaTrue,
  vaBinary,
  vaSet,
  vaLString,
  vaNil,
  vaCollection,
  vaSingle,
  vaCurrency,
  vaDate,
  vaWString,
  vaInt64,
  vaUTF8String,
  vaDouble
};

// The four bytes that start a binary component stream.
inline constexpr char FilerSignature[4] = {'T', 'P', 'F', '0'};

struct TFilerProperty;

// One property value. True, False and nil are identifiers here.
struct TFilerValue {
  enum class Kind : uint8_t { Integer, Float, String, Ident, Set, List, Collection, Binary };
  Kind kind = Kind::Integer;
  int64_t Int = 0;
  double Float = 0;
  String Str;
  std::string Ident;
  std::vector<std::string> Set;
  std::vector<TFilerValue> List;
  std::vector<std::vector<TFilerProperty>> Items;
  std::string Bytes;

  static TFilerValue OfInt(int64_t v);
  static TFilerValue OfString(String v);
  static TFilerValue OfIdent(std::string v);
  friend bool operator==(const TFilerValue&, const TFilerValue&);
};

struct TFilerProperty {
  std::string Name;
  TFilerValue Value;
  friend bool operator==(const TFilerProperty&, const TFilerProperty&) = default;
};

// One component: its class and name, its properties and the components nested in it.
struct TFilerObject {
  std::string ClassName;
  std::string Name;
  std::vector<TFilerProperty> Properties;
  std::vector<TFilerObject> Children;
  friend bool operator==(const TFilerObject&, const TFilerObject&) = default;
};

// ---- the two forms --------------------------------------------------------------------------

// The text form (UTF-8; strings in single quotes with '' for a quote, #N for any character, long
// texts joined with +). Raises EParserError "<what> on line <n>". Printing raises EWriteError for
// a float that is infinite or NaN, which the text form cannot hold.
TFilerObject ParseObjectText(std::string_view text);
std::string PrintObjectText(const TFilerObject& object);

// The binary form of a component, signature first. Raises EReadError "Invalid stream format"
// for a bad signature or tag and "Stream read error" for data that ends early.
// used (when given) receives the count of bytes the component took.
TFilerObject ReadObjectBinary(std::string_view bytes, size_t* used = nullptr);
std::string WriteObjectBinary(const TFilerObject& object);
// A property list ending with its end marker (no signature, no header).
std::vector<TFilerProperty> ReadPropertiesBinary(std::string_view bytes, size_t* used = nullptr);
std::string WritePropertiesBinary(const std::vector<TFilerProperty>& properties);

// Conversions between the forms, over streams (from the position to the end of input).
void ObjectTextToBinary(TStream& input, TStream& output);
void ObjectBinaryToText(TStream& input, TStream& output);

// ---- objects --------------------------------------------------------------------------------

// Finds the handler of that name for an event property; null when there is none.
using TFindMethod = std::function<const TMethodRef*(std::string_view name)>;

// Reads the tree into root (whose name becomes the tree's): nested components are created owned
// by root and placed in their parents, properties set, component references resolved by name,
// events bound through findMethod once everything is read (so no event fires while reading),
// and then every component read gets its Loaded, root first.
void ReadComponentTree(const TFilerObject& object, TComponent& root, const TFindMethod& findMethod = {});
// The tree of a component with the components nested in it that it owns.
TFilerObject WriteComponentTree(TComponent& root);
// Sets the properties of a persistent object (no nesting, no events).
void ReadPropertyList(const std::vector<TFilerProperty>& properties, TPersistent& instance);
std::vector<TFilerProperty> WritePropertyList(TPersistent& instance);

// The stream operations of the class library; the readers leave the stream after what they read.
// ReadComponent reads into instance, or, when it is null, makes a component of the stream's class
// (registered with RegisterClass) owned by owner, and frees it again when reading fails.
void WriteComponent(TStream& stream, TComponent& instance);
TComponent* ReadComponent(TStream& stream, TComponent* instance, TComponent* owner = nullptr);
// A persistent object's property list and its end marker; ReadProperties reads until that marker.
void WriteProperties(TStream& stream, TPersistent& instance);
void ReadProperties(TStream& stream, TPersistent& instance);

}  // namespace rtl
