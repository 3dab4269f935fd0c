// The component streaming: the binary form and its text form, conversion both ways, bad input,
// and objects read and written through their published properties.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "platform/rtl/Filer.h"
#include "platform/rtl/TypInfo.h"

using namespace rtl;
using namespace std::string_literals;

namespace {

// Every kind of value the two forms carry, in the writer's layout.
constexpr const char* kEveryValue = R"(object Root: TThing
  Small = 5
  Negative = -1
  Word = 300
  Long = 70000
  Huge = 5000000000
  Ratio = 1.5
  Text = 'it''s'#13#10'two lines'
  Wide = 'caf'#233' '#20013
  Long.Text =
    'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' +
    'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb' +
    'cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc' +
    'dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd' +
    'eeee'
  Empty = ''
  Flag = True
  Other = False
  Nothing = nil
  Ident = Form1.Button1
  Set = [fsBold, fsItalic]
  NoSet = []
  Items.Strings = (
    'one'
    ''
    'three')
  Mixed = (
    1
    'a'
    b)
  NoItems = ()
  Columns = <
    item
      Caption = 'Name'
      Width = 80
    end
    item
    end>
  NoColumns = <>
  Data = {
    000102FF}
  object Child: TThing
    object Grandchild: TOther
    end
  end
  object TUnnamed
  end
end
)";

// The text written back must match kEveryValue byte for byte, so its indentation, quoting and
// splitting of long strings are the writer's own. The tree parsed from the text must also equal
// the tree read from the binary.
TEST(Filer, TextTurnsIntoBinaryAndBackByteForByte) {
  TMemoryStream text, binary, back;
  text.SetBytes(kEveryValue);
  ObjectTextToBinary(text, binary);
  binary.SetPosition(0);
  ObjectBinaryToText(binary, back);
  EXPECT_EQ(back.Bytes(), kEveryValue);
  // The tree read from either form is the same.
  EXPECT_EQ(ReadObjectBinary(binary.Bytes()), ParseObjectText(kEveryValue));
}

// The tree is built by hand and compared with fixed bytes, so any change to the tags, length
// prefixes or integer sizes the writer picks fails here. The integers are chosen to need one, two
// and four bytes.
TEST(Filer, TheBinaryFormIsTheClassLibrarys) {
  TFilerObject object;
  object.ClassName = "TA";
  object.Name = "B";
  object.Properties = {{"I", TFilerValue::OfInt(-2)},          {"W", TFilerValue::OfInt(300)},
                       {"L", TFilerValue::OfInt(70000)},       {"S", TFilerValue::OfString(u"x")},
                       {"T", TFilerValue::OfIdent("True")},    {"E", TFilerValue::OfIdent("eX")},
                       {"U", TFilerValue::OfString(u"\u00e9")}};
  TFilerValue f;
  f.kind = TFilerValue::Kind::Float;
  f.Float = 1.0;
  object.Properties.push_back({"F", f});
  // A child with no properties and no children. Each of its lists still ends with its own end
  // marker.
  object.Children.push_back(TFilerObject{"TC", "D", {}, {}});
  const std::string expected =
      "TPF0\x02TA\x01"
      "B"
      "\x01I\x02\xFE"
      "\x01W\x03\x2C\x01"
      "\x01L\x04\x70\x11\x01\x00"
      "\x01S\x06\x01x"
      "\x01T\x09"
      "\x01"
      "E\x07\x02"
      "eX"
      "\x01U\x12\x01\x00\x00\x00\xE9\x00"
      "\x01"
      "F\x05\x00\x00\x00\x00\x00\x00\x00\x80\xFF\x3F"
      "\x00"  // end of properties
      "\x02TC\x01"
      "D\x00\x00"  // child: no properties, no children
      "\x00"s;     // end of children
  EXPECT_EQ(WriteObjectBinary(object), expected);
}

// A component whose one property F is that float.
TFilerObject WithFloat(double value) {
  // One property F with a default value, whose kind is then switched to Float.
  TFilerObject object{"TA", "", {{"F", {}}}, {}};
  object.Properties[0].Value.kind = TFilerValue::Kind::Float;
  object.Properties[0].Value.Float = value;
  return object;
}

// The values include a third (not exact in binary), the largest magnitude, the smallest denormal,
// the smallest normal and infinity. Each must come back exactly equal.
TEST(Filer, FloatsKeepTheirValueThroughTheTenByteForm) {
  for (double value : {0.0, 1.0, -2.25, 1.0 / 3.0, 1e308, -4.9e-324, 2.2250738585072014e-308,
                       std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(ReadObjectBinary(WriteObjectBinary(WithFloat(value))).Properties[0].Value.Float, value) << value;
  }
}

// A NaN read from the ten-byte form keeps its sign and payload, so a stream read and written again
// gives the same bytes; one whose payload lies only in the bits a double lacks stays a NaN.
TEST(Filer, ANaNKeepsItsPayloadThroughTheTenByteForm) {
  // Each bit pattern must come back bit for bit, and writing what was read must repeat the same
  // bytes.
  for (uint64_t bits : {0x7FF8000000000001ull, 0xFFF0000000000ABCull, 0x7FF4000000000000ull, 0x7FF8000000000000ull}) {
    const TFilerObject object = WithFloat(std::bit_cast<double>(bits));
    const std::string written = WriteObjectBinary(object);
    const TFilerObject read = ReadObjectBinary(written);
    EXPECT_EQ(std::bit_cast<uint64_t>(read.Properties[0].Value.Float), bits) << std::hex << bits;
    EXPECT_EQ(WriteObjectBinary(read), written) << std::hex << bits;
  }
  // A ten-byte NaN whose only payload bit is the lowest.
  const std::string lowPayload =
      "TPF0\x02TA\x00\x01"
      "F\x05\x01\x00\x00\x00\x00\x00\x00\x80\xFF\x7F\x00\x00"s;
  const double value = ReadObjectBinary(lowPayload).Properties[0].Value.Float;
  EXPECT_TRUE(std::isnan(value));
  const std::string once = WriteObjectBinary(ReadObjectBinary(lowPayload));
  // The first rewrite may change the bytes, because the value went through a double. From then on,
  // reading and writing must agree.
  EXPECT_EQ(WriteObjectBinary(ReadObjectBinary(once)), once);
}

// The text form has numbers only: a float it could not read back as the same value is refused.
TEST(Filer, AnInfiniteOrNaNFloatHasNoTextForm) {
  // The direct printer and the binary-to-text conversion both refuse with EWriteError, for either
  // sign.
  for (double value : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()}) {
    const TFilerObject object = WithFloat(value);
    EXPECT_THROW(PrintObjectText(object), EWriteError) << value;
    TMemoryStream binary, text;
    binary.SetBytes(WriteObjectBinary(object));
    EXPECT_THROW(ObjectBinaryToText(binary, text), EWriteError) << value;
  }
}

// Tags the writer itself never produces must still be read. Each is turned into a kind the tree
// holds: single, double, currency and date all arrive as Float, and nil and False arrive as Ident.
TEST(Filer, TheReaderTakesEveryValueTagOfTheClassLibrary) {
  const std::string bytes =
      "TPF0"
      "\xF2\x02\x05"  // prefix with a child position (ignored)
      "\x02TA\x01"
      "B"
      "\x01"
      "a\x0F\x00\x00\xC0\x3F"  // single 1.5
      "\x01"
      "b\x15\x00\x00\x00\x00\x00\x00\x04\xC0"  // double -2.5
      "\x01"
      "c\x10\x10\x27\x00\x00\x00\x00\x00\x00"  // currency 1
      "\x01"
      "d\x11\x00\x00\x00\x00\x00\x00\x00\x00"  // date 0
      "\x01"
      "e\x14\x02\x00\x00\x00\xC3\xA9"  // UTF-8 text
      "\x01"
      "f\x0C\x01\x00\x00\x00z"                      // long string
      "\x01g\x0D"                                   // nil
      "\x01h\x08"                                   // False
      "\x01i\x13\x01\x00\x00\x00\x00\x00\x00\x00"   // Int64 1
      "\x01j\x0E\x02\x07\x01\x01k\x02\x03\x00\x00"  // collection, item order 7
      "\x00\x00"s;
  TFilerObject object = ReadObjectBinary(bytes);
  ASSERT_EQ(object.Properties.size(), 10u);
  EXPECT_EQ(object.Properties[0].Value.Float, 1.5);
  EXPECT_EQ(object.Properties[1].Value.Float, -2.5);
  EXPECT_EQ(object.Properties[2].Value.Float, 1.0);
  EXPECT_EQ(object.Properties[3].Value.Float, 0.0);
  EXPECT_EQ(object.Properties[4].Value.Str, u"\u00e9");
  EXPECT_EQ(object.Properties[5].Value.Str, u"z");
  EXPECT_EQ(object.Properties[6].Value.Ident, "nil");
  EXPECT_EQ(object.Properties[7].Value.Ident, "False");
  EXPECT_EQ(object.Properties[8].Value.Int, 1);
  ASSERT_EQ(object.Properties[9].Value.Items.size(), 1u);
  // The collection gives one item, a property list whose first value is 3.
  EXPECT_EQ(object.Properties[9].Value.Items[0][0].Value.Int, 3);
}

// Every proper prefix of a valid stream, the empty one included, must fail with EReadError.
TEST(Filer, EveryTruncationOfABinaryStreamIsAStreamError) {
  TMemoryStream text, binary;
  text.SetBytes(kEveryValue);
  ObjectTextToBinary(text, binary);
  const std::string& bytes = binary.Bytes();
  for (size_t cut = 0; cut < bytes.size(); ++cut)
    EXPECT_THROW(ReadObjectBinary(std::string(bytes.substr(0, cut))), EReadError) << cut;
}

TEST(Filer, EveryTruncationOfATextFormIsAParserError) {
  const std::string text = kEveryValue;
  // The loop leaves out only the cut that drops just the final newline. Every shorter prefix must
  // fail as a parser error.
  for (size_t cut = 0; cut + 1 < text.size(); ++cut)
    EXPECT_THROW(ParseObjectText(text.substr(0, cut)), EParserError) << cut;
}

// A named malformed stream, and the message its EReadError must carry.
struct BadBytes {
  const char* name;
  std::string bytes;
  const char16_t* message;
};

class BadBinary : public ::testing::TestWithParam<BadBytes> {};

// The case passes only when the read throws EReadError with exactly the listed message. Returning
// normally fails it, and any other exception type escapes and fails it.
TEST_P(BadBinary, RaisesTheStreamErrorWithoutReadingPastTheData) {
  try {
    ReadObjectBinary(GetParam().bytes);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), GetParam().message);
  }
}

// The common start of the bad streams, up to where the properties begin. Each case appends its own
// bad property.
std::string Header() {
  return "TPF0\x02TA\x01"
         "B"s;
}

// Builds a value nested depth levels deep, then adds depth + 3 zero bytes. The data does not run
// out, so the refusal at 200 is for the nesting, not for a short read.
std::string Nested(int depth) {
  std::string out = Header() + "\x01P";
  for (int i = 0; i < depth; ++i) out += "\x01";
  return out + std::string(static_cast<size_t>(depth) + 3, '\0');
}

// Faults of form give Invalid stream format: a bad signature, an unknown tag, an end marker in
// place of a value, an empty identifier, a collection item that is not a list, and nesting too
// deep. Lengths that run past the data give Stream read error. The last argument names each
// instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, BadBinary,
    ::testing::Values(BadBytes{"NoSignature",
                               "TPF1\x02TA\x01"
                               "B"s,
                               u"Invalid stream format"},
                      BadBytes{"Empty", ""s, u"Invalid stream format"},
                      BadBytes{"UnknownTag", Header() + "\x01P\x7F"s, u"Invalid stream format"},
                      BadBytes{"EndMarkerAsAValue", Header() + "\x01P\x00"s, u"Invalid stream format"},
                      BadBytes{"EmptyIdent", Header() + "\x01P\x07\x00"s, u"Invalid stream format"},
                      BadBytes{"CollectionItemNotAList", Header() + "\x01P\x0E\x06\x01x"s, u"Invalid stream format"},
                      BadBytes{"LengthBeyondTheData", Header() + "\x01P\x0C\xFF\xFF\xFF\xFF"s, u"Stream read error"},
                      BadBytes{"WideLengthBeyondTheData",
                               Header() + "\x01P\x12\xFF\xFF\xFF\x7F"
                                          "ab"s,
                               u"Stream read error"},
                      BadBytes{"BinaryLengthBeyondTheData",
                               Header() + "\x01P\x0A\x10\x00\x00\x00"
                                          "ab"s,
                               u"Stream read error"},
                      BadBytes{"NameBeyondTheData", "TPF0\x09TA"s, u"Stream read error"},
                      BadBytes{"NestedTooDeep", Nested(200), u"Invalid stream format"}),
    [](const auto& info) { return std::string(info.param.name); });

// The text parser refuses 200 nested brackets as well.
TEST(Filer, TooDeepATextFormIsRefused) {
  std::string text = "object A: TA\n P = ";
  for (int i = 0; i < 200; ++i) text += "(";
  for (int i = 0; i < 200; ++i) text += ")";
  text += "\nend\n";
  EXPECT_THROW(ParseObjectText(text), EParserError);
}

// ---- objects ----------------------------------------------------------------------------------

class TThing : public TComponent {
  RTL_PUBLISHED
 public:
  using TComponent::TComponent;
  int Count = 0;
  String Title;
  bool Flag = false;
  TComponent* Buddy = nullptr;
  // Counts how often Loaded runs on this object. It is not a published property, so it is never
  // streamed.
  int loadedCalls = 0;
  void Loaded() override {
    TComponent::Loaded();
    ++loadedCalls;
  }
  // The root nests the components it owns.
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override {
    if (root == this)
      for (int i = 0; i < ComponentCount(); ++i) proc(Components(i));
  }
};

// The published table: Count and Flag with their defaults, Title, and Buddy through a getter and a
// setter. The static local builds the table once.
const TClassInfo& TThing::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TThing>("TThing", TComponent::StaticClassInfo())
          .Ordinal("Count", &TThing::Count, 0)
          .String("Title", &TThing::Title)
          .Bool("Flag", &TThing::Flag, false)
          .Component(
              "Buddy", [](TThing& t) { return t.Buddy; }, [](TThing& t, TComponent* c) { t.Buddy = c; })
          .Build();
  return info;
}

// A class registered by its name costs nothing until a reader looks for it: its table is built
// at the first look-up (by any letter case) and the same table is given after.
int g_lazyBuilds = 0;
// Counts each call before returning TThing's table, so the test can see how often the registry
// built it.
const TClassInfo& LazyThingInfo() {
  ++g_lazyBuilds;
  return TThing::StaticClassInfo();
}

// Registering stores only the builder. The first look-up, in any letter case, calls it, and later
// look-ups reuse the result. A name that merely starts with a registered name gives null.
TEST(ClassRegistry, AClassRegisteredByNameIsBuiltAtItsFirstLookUpOnly) {
  RegisterClass("TLazyThing", &LazyThingInfo);
  EXPECT_EQ(g_lazyBuilds, 0);
  EXPECT_EQ(FindClass("tlazything"), &TThing::StaticClassInfo());
  EXPECT_EQ(FindClass("TLAZYTHING"), &TThing::StaticClassInfo());
  EXPECT_EQ(g_lazyBuilds, 1);
  EXPECT_EQ(FindClass("TLazyThingNot"), nullptr);
}

struct Streaming : ::testing::Test {
  // ReadComponent creates objects by class name, so TThing is registered before each test.
  void SetUp() override { RegisterClass(TThing::StaticClassInfo()); }
};

TEST_F(Streaming, AComponentReadsBackWithItsChildrenAndReferences) {
  TThing root(nullptr);
  root.Name = u"Root";
  root.Count = 4;
  // Constructed with &root as its owner, and the test never frees it itself.
  auto* child = new TThing(&root);
  child->Name = u"Child";
  child->Title = u"t";
  child->Buddy = &root;
  // root's Buddy names a component that is read after root. The reference therefore has to be
  // resolved after both objects exist.
  root.Buddy = child;
  TMemoryStream stream;
  WriteComponent(stream, root);
  // Bytes after the component show where the reader stops.
  stream.Write("tail", 4);

  stream.SetPosition(0);
  std::unique_ptr<TComponent> made(ReadComponent(stream, nullptr));
  EXPECT_EQ(stream.Position(), stream.Size() - 4);  // left after the component
  auto* copy = dynamic_cast<TThing*>(made.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name, u"Root");
  EXPECT_EQ(copy->Count, 4);
  ASSERT_EQ(copy->ComponentCount(), 1);
  auto* copyChild = dynamic_cast<TThing*>(copy->Components(0));
  ASSERT_NE(copyChild, nullptr);
  EXPECT_EQ(copyChild->Title, u"t");
  EXPECT_EQ(copyChild->Buddy, copy);
  EXPECT_EQ(copy->Buddy, copyChild);
  EXPECT_EQ(copy->loadedCalls, 1);
  EXPECT_EQ(copyChild->loadedCalls, 1);
  // The finished root carries no leftover loading or reading state.
  EXPECT_EQ(copy->ComponentState(), 0u);
}

TEST_F(Streaming, APropertyListReadsUntilItsEndMarkerAndStopsAtAnUnknownProperty) {
  TThing thing(nullptr);
  thing.Count = 9;
  thing.Title = u"x";
  thing.Flag = true;
  TMemoryStream stream;
  WriteProperties(stream, thing);
  // Properties come out as Count, Flag, Title, which is not the registration order. Buddy is null
  // and is left out.
  EXPECT_EQ(stream.Bytes(),
            "\x05"
            "Count\x02\x09\x04"
            "Flag\x09\x05"
            "Title\x06\x01x\x00"s);
  // One extra byte after the end marker must be left unread.
  stream.Write("z", 1);
  stream.SetPosition(0);
  TThing copy(nullptr);
  ReadProperties(stream, copy);
  EXPECT_EQ(stream.Position(), stream.Size() - 1);
  EXPECT_EQ(copy.Count, 9);
  EXPECT_TRUE(copy.Flag);
  EXPECT_EQ(copy.Title, u"x");

  // What comes before an unknown property is read; the error names it.
  TThing partly(nullptr);
  // Count comes before the unknown Colour and is still applied. The read stops at Colour, and the
  // error names it.
  TFilerObject object{"TThing", "", {{"Count", TFilerValue::OfInt(2)}, {"Colour", TFilerValue::OfInt(1)}}, {}};
  try {
    ReadPropertyList(object.Properties, partly);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"Error reading Colour: Property Colour does not exist");
  }
  EXPECT_EQ(partly.Count, 2);
}

TEST_F(Streaming, AFailedReadFreesTheComponentItMade) {
  // Buddy names a component that does not exist, so the read fails after the object was already
  // made.
  TFilerObject object{"TThing", "A", {{"Buddy", TFilerValue::OfIdent("Nobody")}}, {}};
  TMemoryStream stream;
  stream.SetBytes(WriteObjectBinary(object));
  EXPECT_THROW(ReadComponent(stream, nullptr), EReadError);  // the sanitizer build sees a leak

  // A class name that was never registered fails with EClassNotFound instead.
  object.ClassName = "TNowhere";
  stream.SetBytes(WriteObjectBinary(object));
  EXPECT_THROW(ReadComponent(stream, nullptr), EClassNotFound);
}

TEST_F(Streaming, ABadStreamLeavesTheObjectUnchanged) {
  TThing thing(nullptr);
  thing.Count = 1;
  TMemoryStream stream;
  // The stream fails inside Title after a readable Count. Count must still be 1, so nothing is
  // applied unless the whole list reads.
  stream.SetBytes(
      "\x05"
      "Count\x02\x09\x05"
      "Title\x06\x09"
      "cut"s);
  EXPECT_THROW(ReadProperties(stream, thing), EReadError);
  EXPECT_EQ(thing.Count, 1);
}

}  // namespace
