/*
 * Tests how TrsStorage converts values: integer text parsing, rounding of floats, every getter
 * against every stored type, range and text errors, booleans and variants, comparing and copying
 * values, buffers, arrays and streams. The Values fixture adds ErrorOf to the shared `storage` of
 * StorageTest, so a test can compare the exact wording of a raised error. Describe turns the
 * outcome of one getter into a short string, so one table can hold plain results, storage errors
 * and conversion errors side by side. UnreliableStream claims a size far beyond its bytes and can
 * throw once they run out, to show how WriteStream reads and how it recovers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "tests/support/storage/StorageTestSupport.h"

using namespace storagetest;

namespace {

class Values : public StorageTest {
 protected:
  // The text of an error raised by f.
  template <typename F>
  static std::string ErrorOf(F&& f) {
    // Gives "(no error)" when f returns normally, so a test that expects an error fails with a
    // readable difference.
    try {
      f();
    } catch (const rtl::Exception& e) {
      return rtl::ToUtf8(e.Message());
    }
    return "(no error)";
  }
};

// ---- ReadInteger of text ----------------------------------------------------------------------

struct IntegerText {
  const char16_t* text;
  // Checked only when `converts` is true.
  int32_t value;  // when it converts
  bool converts;
};

class ReadIntegerOfText : public Values, public ::testing::WithParamInterface<IntegerText> {};

// Leading spaces and a '+' sign are accepted, while a trailing space or a leading tab is rejected.
// '$', "0x" and 'X' introduce hex, so "X1f" gives 31 and "-$10" gives -16. Values one past either
// int32 limit fail. A failed read raises the conversion error with the quoted text and leaves the
// key a string.
TEST_P(ReadIntegerOfText, ParsesDecimalAndHexOrRaisesTheConversionError) {
  const IntegerText& c = GetParam();
  storage.WriteString(u"K", c.text);
  if (c.converts) {
    EXPECT_EQ(storage.ReadInteger(u"K", -99), c.value);
  } else {
    EXPECT_EQ(ErrorOf([&] { storage.ReadInteger(u"K", 0); }),
              "'" + rtl::ToUtf8(c.text) + "' is not a valid integer value");
    EXPECT_THROW(storage.ReadInteger(u"K", 0), rtl::EConvertError);
    EXPECT_EQ(storage.GetKeyType(u"K"), kvtString);  // a failed read changes nothing
  }
}

INSTANTIATE_TEST_SUITE_P(Values, ReadIntegerOfText,
                         ::testing::Values(IntegerText{u"6", 6, true}, IntegerText{u" 6", 6, true},
                                           IntegerText{u"   -6", -6, true}, IntegerText{u"+6", 6, true},
                                           IntegerText{u"$1F", 31, true}, IntegerText{u"0x10", 16, true},
                                           IntegerText{u"X1f", 31, true}, IntegerText{u"-$10", -16, true},
                                           IntegerText{u"2147483647", 2147483647, true},
                                           IntegerText{u"-2147483648", INT32_MIN, true}, IntegerText{u"6 ", 0, false},
                                           IntegerText{u"abc", 0, false}, IntegerText{u"", 0, false},
                                           IntegerText{u"\t6", 0, false}, IntegerText{u"2147483648", 0, false},
                                           IntegerText{u"-2147483649", 0, false}, IntegerText{u"1.5", 0, false},
                                           IntegerText{u"$", 0, false}));

// ---- ReadInteger and ReadString of the other types ---------------------------------------------

TEST_F(Values, ReadIntegerRoundsHalvesToEvenAndKeepsTheLow32Bits) {
  // Halves round to even (2.5→2, 3.5→4, -2.5→-2, -0.5→0). 4294967297.0 is 2^32+1, and keeping the
  // low 32 bits gives 1. Date-time keys follow the same rules.
  struct {
    double value;
    int32_t expected;
  } floats[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {4294967297.0, 1}, {-0.5, 0}};
  for (auto f : floats) {
    storage.WriteFloat(u"F", f.value);
    EXPECT_EQ(storage.ReadInteger(u"F", 99), f.expected) << f.value;
    storage.WriteDateTime(u"D", f.value);
    EXPECT_EQ(storage.ReadInteger(u"D", 99), f.expected) << f.value;
  }
  storage.WriteInt64(u"I", (int64_t{1} << 32) + 1);
  EXPECT_EQ(storage.ReadInteger(u"I", 0), 1);
  // Currency is scaled by 10000: 25000 is 2.5 and rounds to 2, while -35000 is -3.5 and rounds to
  // -4.
  storage.WriteCurrency(u"C", Currency{25000});  // 2.5
  EXPECT_EQ(storage.ReadInteger(u"C", 0), 2);
  storage.WriteCurrency(u"C", Currency{-35000});  // -3.5
  EXPECT_EQ(storage.ReadInteger(u"C", 0), -4);
  storage.WriteBoolean(u"B", true);
  EXPECT_EQ(storage.ReadInteger(u"B", 0), 1);
  // A buffer read as an integer takes its first four bytes in little-endian order: 01 02 00 80
  // gives 0x80000201, which is negative as int32.
  uint8_t bytes[4] = {0x01, 0x02, 0x00, 0x80};
  storage.WriteBuffer(u"Buf", bytes, 4);
  EXPECT_EQ(storage.ReadInteger(u"Buf", 0), static_cast<int32_t>(0x80000201u));
}

TEST_F(Values, ReadIntegerOfAPointKeyNamesTheKeyInItsError) {
  storage.SetRootSection(u"S");
  storage.WritePoint(u"K", TPoint{3, 4});
  EXPECT_EQ(ErrorOf([&] { storage.ReadInteger(u"K", 0); }),
            "TrsStorage get key value error: Can't read value of key \"\\S\\K\" as integer type.");
  EXPECT_THROW(storage.ReadInteger(u"K", 0), TrsException);
}

TEST_F(Values, ReadStringGivesTheTextOfEveryType) {
  storage.WriteInteger(u"Int", -5);
  storage.WriteBoolean(u"True", true);
  storage.WriteBoolean(u"False", false);
  storage.WritePoint(u"Point", TPoint{3, 4});
  storage.WriteInt64(u"Int64", INT64_MIN);
  storage.WriteFloat(u"Float", 1.5);
  storage.WriteCurrency(u"Curr", Currency{12345});
  storage.WriteDateTime(u"Date", rtl::EncodeDate(2013, 5, 7) + rtl::EncodeTime(8, 9, 10, 0));
  storage.WriteDateTime(u"Midnight", rtl::EncodeDate(2013, 5, 7));
  const uint8_t bytes[] = {0x0A, 0xFF};
  storage.WriteBuffer(u"Buf", bytes, 2);
  // Passing true to FindKey creates the key with an empty value, so ReadString returns "" rather
  // than the default.
  storage.FindKey(u"Empty", true);
  struct {
    const char16_t* key;
    const char16_t* text;
  } expected[] = {{u"Int", u"-5"},
                  {u"True", u"True"},
                  {u"False", u"False"},
                  {u"Point", u"(3,4)"},
                  {u"Int64", u"-9223372036854775808"},
                  {u"Float", u"1.5"},
                  {u"Curr", u"1.2345"},
                  {u"Date", u"5/7/2013 8:09:10 AM"},
                  {u"Midnight", u"5/7/2013"},
                  {u"Buf", u"0A,FF"},
                  {u"Empty", u""}};
  for (auto e : expected) EXPECT_EQ(storage.ReadString(e.key, u"default"), e.text) << rtl::ToUtf8(e.key);
}

// ---- the conversion table: every getter against every stored type ---------------------------------

enum Getter { gString, gInteger, gInt64, gFloat, gCurrency, gDateTime, gBoolean, gPoint, gPointer, gVariant };

// The result of a getter as text, or "E <type word>" for the storage error (whose full text is
// checked too), or "C <message>" for a conversion error.
std::string Describe(TrsKeyWrapper& key, Getter getter) {
  try {
    switch (getter) {
      case gString: return rtl::ToUtf8(key.AsString());
      case gInteger: return std::to_string(key.AsInteger());
      case gInt64: return std::to_string(key.AsInt64());
      case gFloat: return rtl::ToUtf8(rtl::FloatToStr(key.AsFloat()));
      case gCurrency: return rtl::ToUtf8(rtl::CurrToStr(key.AsCurrency()));
      case gDateTime: return rtl::ToUtf8(rtl::FloatToStr(key.AsDateTime()));
      case gBoolean: return key.AsBoolean() ? "true" : "false";
      case gPoint: {
        TPoint p = key.AsPoint();
        return "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
      }
      case gPointer: return key.AsPointer() ? "ptr" : "null";
      case gVariant: return "vt" + std::to_string(key.AsVariant().VarType());
    }
  } catch (const TrsException& e) {
    const std::string message = rtl::ToUtf8(e.Message());
    const std::string prefix = "TrsStorage get key value error: Can't read value of key \"\\S\\K\" as ";
    // rfind(prefix, 0) == 0 checks that the message starts with the prefix.
    if (message.rfind(prefix, 0) != 0 || message.substr(message.size() - 6) != " type.") return "bad: " + message;
    return "E " + message.substr(prefix.size(), message.size() - prefix.size() - 6);
  } catch (const rtl::EConvertError& e) {
    return "C " + rtl::ToUtf8(e.Message());
  }
  // Reached only if the switch matches no case, which means a getter value outside the enum.
  return "?";
}

// The buffer holds the bytes of the double 2.5. The float getter reads it back as 2.5, Int64 reads
// the raw bits 0x4004000000000000 = 4612811918334230528, and currency reads the same bits scaled
// by 10000, giving 461281191833423.0528. Date-time 2.5 reads as text as noon on 1/1/1900.
TEST_F(Values, EveryGetterAgainstEveryStoredType) {
  storage.SetRootSection(u"S");
  int anchor = 0;
  const double twoAndAHalf = 2.5;
  uint8_t bytes[8];
  std::memcpy(bytes, &twoAndAHalf, 8);
  // One writer per stored type, in type-code order.
  std::vector<std::function<void()>> store = {
      [&] { storage.WriteString(u"K", u"x"), storage.SetKeyType(u"K", kvtEmpty); },
      [&] { storage.WriteString(u"K", u"12"); },
      [&] { storage.WriteBuffer(u"K", bytes, 8); },
      [&] { storage.WriteInteger(u"K", 7); },
      [&] { storage.WriteFloat(u"K", 2.5); },
      [&] { storage.WriteCurrency(u"K", Currency{25000}); },
      [&] { storage.WriteDateTime(u"K", 2.5); },
      [&] { storage.WriteBoolean(u"K", true); },
      [&] {
        storage.WritePoint(u"K", TPoint{3, 4});
      },
      [&] { storage.WriteInt64(u"K", 7); },
      [&] { storage.WritePointer(u"K", &anchor); },
  };
  // Each column's index must equal its type code, which the ASSERT below enforces after every
  // writer.
  const std::string E = "E ";
  // Rows: getters; columns: empty, string, buffer, integer, float, currency, date-time, boolean,
  // point, Int64, pointer.
  const std::vector<std::vector<std::string>> expected = {
      {"", "12", "00,00,00,00,00,00,04,40", "7", "2.5", "2.5", "1/1/1900 12:00:00 PM", "True", "(3,4)", "7", "*"},
      {"0", "12", E + "integer", "7", "2", "2", "2", "1", E + "integer", "7", E + "integer"},
      {"0", "12", "4612811918334230528", "7", "2", "2", E + "Int64", E + "Int64", E + "Int64", "7", E + "Int64"},
      {"0", "12", "2.5", "7", "2.5", "2.5", E + "float", E + "float", E + "float", "7", E + "float"},
      {"0", "12", "461281191833423.0528", "7", "2.5", "2.5", E + "currency", E + "currency", E + "currency", "7",
       E + "currency"},
      {"0", "C '12' is not a valid date and time", "2.5", "7", "2.5", E + "DateTime", "2.5", E + "DateTime",
       E + "DateTime", "7", E + "DateTime"},
      {"false", E + "boolean", E + "boolean", "true", "true", "true", E + "boolean", "true", E + "boolean", "true",
       E + "boolean"},
      {"(0,0)", E + "point", E + "point", E + "point", E + "point", E + "point", E + "point", E + "point", "(3,4)",
       E + "point", E + "point"},
      {E + "pointer", "ptr", "ptr", "ptr", E + "pointer", E + "pointer", E + "pointer", E + "pointer", E + "pointer",
       E + "pointer", "ptr"},
      {"vt0", "vt8", "vt256", "vt3", "vt5", "vt6", "vt7", "vt11", "vt0", "vt20", "vt20"},
  };
  for (size_t type = 0; type < store.size(); ++type) {
    store[type]();
    ASSERT_EQ(storage.GetKeyType(u"K"), static_cast<int32_t>(type));
    for (size_t getter = 0; getter < expected.size(); ++getter) {
      // Describe reads through the key wrapper, so the cursor is put back on K before each getter.
      ASSERT_GE(storage.FindKey(u"K", false), 0);
      std::string want = expected[getter][type];
      // "*" stands for the anchor's address printed as a decimal integer, because a pointer reads
      // as text that way.
      if (want == "*") want = std::to_string(reinterpret_cast<intptr_t>(&anchor));
      EXPECT_EQ(Describe(storage.KeyWrapper(), static_cast<Getter>(getter)), want)
          << "getter " << getter << " of type " << type;
      EXPECT_EQ(storage.GetKeyType(u"K"), static_cast<int32_t>(type));  // a read never changes the key
    }
  }
}

// NaN and -1e300 do not fit an int32, 1e19 does not fit an Int64, and 1e300 and infinity do not
// fit currency. INT64_MAX/1000 times the scale 10000 overflows Int64, so it does not fit currency
// either.
TEST_F(Values, ConversionsOutsideTheTargetRangeRaiseTheStorageError) {
  storage.SetRootSection(u"S");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct {
    std::function<void()> write;
    Getter getter;
    const char* word;
  } cases[] = {
      {[&] { storage.WriteFloat(u"K", nan); }, gInteger, "integer"},
      {[&] { storage.WriteFloat(u"K", 1e19); }, gInt64, "Int64"},
      {[&] { storage.WriteFloat(u"K", -1e300); }, gInteger, "integer"},
      {[&] { storage.WriteFloat(u"K", 1e300); }, gCurrency, "currency"},
      {[&] { storage.WriteFloat(u"K", std::numeric_limits<double>::infinity()); }, gCurrency, "currency"},
      {[&] { storage.WriteInt64(u"K", INT64_MAX / 1000); }, gCurrency, "currency"},
      {[&] { storage.WriteDateTime(u"K", 1e30); }, gInteger, "integer"},
  };
  for (auto& c : cases) {
    c.write();
    ASSERT_GE(storage.FindKey(u"K", false), 0);
    EXPECT_EQ(Describe(storage.KeyWrapper(), c.getter), std::string("E ") + c.word);
  }
  storage.WriteFloat(u"K", nan);
  EXPECT_EQ(storage.ReadString(u"K", u""), u"NAN");
  // A date-time outside the calendar has no date text: it reads as its float text.
  storage.WriteDateTime(u"K", nan);
  EXPECT_EQ(storage.ReadString(u"K", u""), u"NAN");
  // 1e12 is beyond any calendar date, so its float text is used.
  storage.WriteDateTime(u"K", 1e12);
  EXPECT_EQ(storage.ReadString(u"K", u""), u"1000000000000");
  // INT64_MAX/10000 is the largest integer whose scaled currency value still fits, and it converts
  // exactly.
  storage.WriteInt64(u"K", INT64_MAX / 10000);
  EXPECT_EQ(storage.ReadCurrency(u"K", Currency{}).Value, INT64_MAX / 10000 * 10000);
}

// Currency text is parsed as a float, so its error speaks of a floating point value. "1.25" gives
// 12500 scaled units.
TEST_F(Values, TextConversionsRaiseThePlatformsErrors) {
  storage.WriteString(u"K", u"1x");
  EXPECT_EQ(ErrorOf([&] { storage.ReadFloat(u"K", 0); }), "'1x' is not a valid floating point value");
  EXPECT_EQ(ErrorOf([&] { storage.ReadCurrency(u"K", {}); }), "'1x' is not a valid floating point value");
  EXPECT_EQ(ErrorOf([&] { storage.ReadInt64(u"K", 0); }), "'1x' is not a valid integer value");
  EXPECT_EQ(ErrorOf([&] { storage.ReadDateTime(u"K", 0); }), "'1x' is not a valid date and time");
  storage.WriteString(u"K", u"9223372036854775807");
  EXPECT_EQ(storage.ReadInt64(u"K", 0), INT64_MAX);
  storage.WriteString(u"K", u"1.25");
  EXPECT_EQ(storage.ReadFloat(u"K", 0), 1.25);
  EXPECT_EQ(storage.ReadCurrency(u"K", {}).Value, 12500);
  storage.WriteString(u"K", u"5/7/2013 8:09:10 PM");
  EXPECT_EQ(storage.ReadDateTime(u"K", 0), rtl::EncodeDate(2013, 5, 7) + rtl::EncodeTime(20, 9, 10, 0));
}

TEST_F(Values, BooleansReadFromTextWhateverTheCase) {
  storage.WriteString(u"K", u"true");
  EXPECT_TRUE(storage.ReadBoolean(u"K", false));
  storage.WriteString(u"K", u"FALSE");
  EXPECT_FALSE(storage.ReadBoolean(u"K", true));
  // Text other than true or false in any case raises the storage's boolean error, not a conversion
  // error. With no root section set, the key path in the message reads as two backslashes before
  // K.
  storage.WriteString(u"K", u"yes");
  EXPECT_EQ(ErrorOf([&] { storage.ReadBoolean(u"K", false); }),
            "TrsStorage get key value error: Can't read value of key \"\\\\K\" as boolean type.");
  EXPECT_TRUE(storage.ReadBoolean(u"Missing", true));
}

TEST_F(Values, StoredBooleansAndVariants) {
  // WriteBoolean stores true as -1, while a variant true is stored as 1. Both read back as true.
  storage.WriteBoolean(u"B", true);
  ASSERT_GE(storage.FindKey(u"B", false), 0);
  EXPECT_EQ(storage.KeyWrapper().Item()->Value.VBoolean(), -1);
  storage.SetValue(u"V", Variant(true));
  ASSERT_GE(storage.FindKey(u"V", false), 0);
  EXPECT_EQ(storage.KeyWrapper().Item()->Value.VBoolean(), 1);
  EXPECT_TRUE(storage.ReadBoolean(u"V", false));

  struct {
    Variant value;
    int32_t type;
    const char16_t* text;
  } cases[] = {{Variant(), kvtEmpty, u""},
               {Variant::Null(), kvtEmpty, u""},
               {Variant(int16_t{-3}), kvtInteger, u"-3"},
               {Variant(uint8_t{200}), kvtInteger, u"200"},
               {Variant(1.5f), kvtFloat, u"1.5"},
               {Variant(Currency{15000}), kvtCurrency, u"1.5"},
               {Variant::Date(rtl::EncodeDate(2000, 1, 2)), kvtDateTime, u"1/2/2000"},
               {Variant(AnsiString("caf\xE9")), kvtString, u"caf\u00E9"},
               {Variant(int64_t{1} << 40), kvtInt64, u"1099511627776"}};
  for (auto& c : cases) {
    storage.SetValue(u"V", c.value);
    EXPECT_EQ(storage.GetKeyType(u"V"), c.type);
    EXPECT_EQ(storage.ReadString(u"V", u"?"), c.text);
  }
  EXPECT_EQ(storage.GetValue(u"Missing"), Variant());
  EXPECT_EQ(storage.GetValue(u"V"), Variant(int64_t{1} << 40));

  // A variant outside the table empties the value and keeps the type code.
  storage.WriteInteger(u"V", 5);
  // An array variant has no entry in the table, so the value is emptied: the key stays kvtInteger
  // and reads as 0.
  storage.SetValue(u"V", Variant::Array({Variant(1)}));
  EXPECT_EQ(storage.GetKeyType(u"V"), kvtInteger);
  EXPECT_EQ(storage.ReadInteger(u"V", -1), 0);
}

TEST_F(Values, CompareAndCopyValues) {
  storage.WriteString(u"A", u"Text");
  storage.SetKeyOptions(u"A", 3);
  ASSERT_GE(storage.FindKey(u"A", false), 0);
  TrsKeyValue copy;
  // AssignValueTo copies the options (3) along with the value.
  storage.KeyWrapper().AssignValueTo(copy);
  EXPECT_EQ(copy.Options, 3);
  EXPECT_EQ(copy.VString, u"Text");
  EXPECT_TRUE(storage.KeyWrapper().EqualValue(copy));
  copy.VString = u"text";
  // EqualValue compares text with case mattering but ignores Options, as the next change to 9
  // shows.
  EXPECT_FALSE(storage.KeyWrapper().EqualValue(copy));  // case counts
  copy.Options = 9;
  copy.VString = u"Text";
  EXPECT_TRUE(storage.KeyWrapper().EqualValue(copy));  // options do not

  storage.WriteDateTime(u"D", 1.0);
  ASSERT_GE(storage.FindKey(u"D", false), 0);
  TrsKeyValue near = storage.KeyWrapper().Item()->Value;
  // Date-times compare with a tolerance: 0.5 ms apart (0.5/86400000 of a day) counts as equal,
  // while 2 ms apart does not.
  near.Data = std::bit_cast<uint64_t>(1.0 + 0.5 / 86400000.0);
  EXPECT_TRUE(storage.KeyWrapper().EqualValue(near));
  near.Data = std::bit_cast<uint64_t>(1.0 + 2.0 / 86400000.0);
  EXPECT_FALSE(storage.KeyWrapper().EqualValue(near));

  storage.WriteBoolean(u"B", true);
  ASSERT_GE(storage.FindKey(u"B", false), 0);
  TrsKeyValue one;
  one.kvType = kvtBoolean;
  one.Data = 1;
  // The stored -1 for true equals a boolean value with Data 1.
  EXPECT_TRUE(storage.KeyWrapper().EqualValue(one));
  // AssignValue replaces B's type, value and options with the copy's, so B now reads "Text" with
  // options 9.
  storage.KeyWrapper().AssignValue(copy);
  EXPECT_EQ(storage.ReadString(u"B", u""), u"Text");
  EXPECT_EQ(storage.GetKeyOptions(u"B"), 9);

  // Setters keep the options; Clear keeps the type.
  storage.WriteInteger(u"B", 1);
  EXPECT_EQ(storage.GetKeyOptions(u"B"), 9);
  ASSERT_GE(storage.FindKey(u"B", false), 0);
  storage.KeyWrapper().Clear();
  EXPECT_EQ(storage.GetKeyType(u"B"), kvtInteger);
  EXPECT_EQ(storage.ReadInteger(u"B", -1), 0);
}

// ---- buffers and arrays ---------------------------------------------------------------------------

TEST_F(Values, BuffersCopyAtMostWhatIsAskedFor) {
  const uint8_t data[] = {1, 2, 3, 4, 5};
  storage.WriteBuffer(u"K", data, 5);
  uint8_t out[8] = {};
  // A size of 0 copies nothing but still returns the full length, 5. A size of 3 copies and
  // returns only 3, leaving out[3] at zero.
  EXPECT_EQ(storage.ReadBuffer(u"K", out, 0), 5);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(storage.ReadBuffer(u"K", out, 3), 3);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(storage.ReadBuffer(u"K", out, 8), 5);
  storage.WriteString(u"S", u"ab");
  // A string gives its UTF-16 bytes, 4 for "ab". Integer keys and missing keys give 0.
  EXPECT_EQ(storage.ReadBuffer(u"S", out, 8), 4);
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(out[1], 0);
  storage.WriteInteger(u"I", 1);
  EXPECT_EQ(storage.ReadBuffer(u"I", out, 8), 0);
  EXPECT_EQ(storage.ReadBuffer(u"Missing", out, 8), 0);
}

// A string's pointer is its zero-terminated UTF-16 text, which stays where it is while the value
// does not change.
TEST_F(Values, AStringsPointerIsItsUtf16Text) {
  storage.WriteString(u"S", u"h\u00E9");
  const auto* text = static_cast<const char16_t*>(storage.ReadPointer(u"S", nullptr));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string_view(text), u"h\u00E9");
  uint8_t out[4] = {};
  EXPECT_EQ(storage.ReadBuffer(u"S", out, 4), 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), 4), std::string("h\0\xE9\0", 4));
  // The same pointer comes back after ReadBuffer and ReadString, because reads do not move the
  // text.
  EXPECT_EQ(storage.ReadPointer(u"S", nullptr), text);
  EXPECT_EQ(storage.ReadString(u"S", u""), u"h\u00E9");
  storage.WriteString(u"S", u"");
  EXPECT_EQ(std::u16string_view(static_cast<const char16_t*>(storage.ReadPointer(u"S", nullptr))), u"");
}

// Each element type is written into one buffer key. The read returns the element count, 11, with
// bounds 0 to 10, and equals the input.
TEST_F(Values, ArraysRoundTripEveryElementType) {
  const Variant values =
      Variant::Array({Variant(1), Variant(u"ab"), Variant(2.5), Variant(int16_t{-2}), Variant(1.25f),
                      Variant(Currency{-15}), Variant::Date(3.75), Variant(true), Variant(uint8_t{255}),
                      Variant(AnsiString("caf\xE9")), Variant::Text(u"\u0416\u4E2D", rtl::varUString)});
  storage.WriteArray(u"K", values);
  EXPECT_EQ(storage.GetKeyType(u"K"), kvtBuffer);
  Variant back;
  EXPECT_EQ(storage.ReadArray(u"K", back), 11);
  EXPECT_EQ(back, values);
  EXPECT_EQ(back.LowBound(), 0);
  EXPECT_EQ(back.HighBound(), 10);
}

TEST_F(Values, ArrayTextThatTheCodePageCannotHoldIsKeptWhole) {
  // Code page 1251 has no é, so a round trip equal to the input shows the element was kept as
  // UTF-16 and not narrowed.
  rtl::SetAnsiCodePage(1251);
  const Variant values = Variant::Array({Variant(u"caf\u00E9")});
  storage.WriteArray(u"K", values);
  Variant back;
  storage.ReadArray(u"K", back);
  EXPECT_EQ(back, values);
}

TEST_F(Values, ArrayWriteOfAnUnsupportedElementRaisesAndKeepsTheOldValue) {
  storage.SetRootSection(u"S");
  storage.WriteInteger(u"K", 5);
  EXPECT_EQ(ErrorOf([&] {
              // An Int64 element is not supported, so the whole write raises the array error and K
              // keeps its 5.
              storage.WriteArray(u"K", Variant::Array({Variant(1), Variant(int64_t{2})}));
            }),
            "TrsStorage set key value error: Can't write value of key \"\\S\\K\" as array type.");
  EXPECT_EQ(storage.ReadInteger(u"K", 0), 5);
}

TEST_F(Values, ArrayReadsCheckEveryClaimedLength) {
  storage.SetRootSection(u"S");
  // Each 32-bit word is appended in host byte order, followed by any raw tail bytes.
  auto bytesOf = [](std::initializer_list<uint32_t> words, std::string tail = {}) {
    std::string out;
    for (uint32_t w : words) out.append(reinterpret_cast<const char*>(&w), 4);
    return out + tail;
  };
  const std::string broken[] = {
      bytesOf({0x7FFFFFFF}),                  // a count far beyond the bytes
      bytesOf({0xFFFFFFFF}),                  // a negative count
      bytesOf({2, 3}, std::string(4, '\0')),  // the second element is missing
      bytesOf({1, 8, 100}, "ab"),             // text longer than what follows
      bytesOf({1, 8, 0x80000003}, "abc"),     // UTF-16 text of an odd length
      bytesOf({1, 5}, "abc"),                 // a double cut short
      std::string("\x01\x00", 2),             // not even the count
  };
  // Every broken layout must raise the array error and leave the output variant at its prior 42.
  for (const std::string& bytes : broken) {
    storage.WriteBuffer(u"K", bytes.data(), static_cast<int32_t>(bytes.size()));
    Variant untouched = Variant(42);
    EXPECT_EQ(ErrorOf([&] { storage.ReadArray(u"K", untouched); }),
              "TrsStorage get key value error: Can't read value of key \"\\S\\K\" as array type.");
    EXPECT_EQ(untouched, Variant(42));
  }
  // Unknown element types stay empty and take no payload.
  const std::string unknown = bytesOf({2, 99, 3, 7});
  storage.WriteBuffer(u"K", unknown.data(), static_cast<int32_t>(unknown.size()));
  Variant back;
  EXPECT_EQ(storage.ReadArray(u"K", back), 2);
  EXPECT_EQ(back, Variant::Array({Variant(), Variant(7)}));
}

TEST_F(Values, ArrayReadsOfOtherKeysNeverTakeTheirValueAsBytes) {
  Variant values = Variant(1);
  // An empty buffer yields 0 elements and leaves `values` as it was. A missing key also yields 0,
  // and a string key raises rather than being read as bytes.
  storage.WriteBuffer(u"Empty", nullptr, 0);
  EXPECT_EQ(storage.ReadArray(u"Empty", values), 0);
  EXPECT_EQ(values, Variant(1));
  EXPECT_EQ(storage.ReadArray(u"Missing", values), 0);
  storage.WriteString(u"Text", u"abcdefgh");
  EXPECT_THROW(storage.ReadArray(u"Text", values), TrsException);
  EXPECT_EQ(values, Variant(1));
}

}  // namespace

// ---- streams --------------------------------------------------------------------------------------

// A stream that claims a size it does not have and can fail after handing out some bytes.
class UnreliableStream : public TStream {
 public:
  UnreliableStream(std::string bytes, bool failAtEnd) : m_bytes(std::move(bytes)), m_failAtEnd(failAtEnd) {}
  size_t Read(void* buffer, size_t count) override {
    // The number of bytes left after m_position, which is 0 once the position is at or past the
    // end.
    size_t n = std::min(count, m_bytes.size() - std::min(m_bytes.size(), m_position));
    // The failing stream throws only after every byte has been handed out.
    if (n == 0 && m_failAtEnd) throw rtl::Exception(u"read failed");
    std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    return n;
  }
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Seek(int64_t offset, rtl::TSeekOrigin origin) override {
    if (origin == rtl::TSeekOrigin::soCurrent) offset += static_cast<int64_t>(m_position);
    // The end is the claimed Size, 2^40, so seeking from the end moves far past the real bytes,
    // where Read gives 0.
    if (origin == rtl::TSeekOrigin::soEnd) offset += Size();
    m_position = static_cast<size_t>(std::max<int64_t>(0, offset));
    return static_cast<int64_t>(m_position);
  }
  int64_t Size() const override { return int64_t{1} << 40; }
  void SetSize(int64_t) override {}

 private:
  std::string m_bytes;
  bool m_failAtEnd;
  size_t m_position = 5;  // not at the start: the whole stream is still taken
};

// WriteStream stores all 6 bytes although the source stands at 4. ReadStream writes at the
// target's position 2, overwriting "cd" and growing the stream, so it ends as "ab" plus the 6
// bytes with the position at 8.
TEST_F(Values, StreamsRoundTripTheirWholeContentAtTheCallersPosition) {
  const std::string bytes("\x00\x01\xFF\x00zz", 6);
  TMemoryStream source;
  source.SetBytes(bytes);
  source.SetPosition(4);  // the whole stream is stored, wherever it stands
  storage.WriteStream(u"S\\K", source);
  EXPECT_EQ(storage.GetKeyType(u"S\\K"), kvtBuffer);
  char copy[8] = {};
  EXPECT_EQ(storage.ReadBuffer(u"S\\K", copy, 8), 6);
  EXPECT_EQ(std::string(copy, 6), bytes);

  TMemoryStream target;
  target.SetBytes("abcd");
  target.SetPosition(2);  // written at the position, overwriting and growing
  EXPECT_EQ(storage.ReadStream(u"S\\K", target), 6);
  EXPECT_EQ(target.Bytes(), "ab" + bytes);
  EXPECT_EQ(target.Position(), 8);

  // A string gives its UTF-16 bytes; an empty stream stores an empty buffer in place of any value.
  storage.WriteString(u"T", u"h\u00E9");
  target.Clear();
  EXPECT_EQ(storage.ReadStream(u"T", target), 4);
  EXPECT_EQ(target.Bytes(), std::string("h\0\xE9\0", 4));
  TMemoryStream empty;
  storage.WriteStream(u"T", empty);
  EXPECT_EQ(storage.GetKeyType(u"T"), kvtBuffer);
  // The empty buffer writes nothing, so the target keeps the 4 bytes from the string read.
  EXPECT_EQ(storage.ReadStream(u"T", target), 0);
  EXPECT_EQ(target.Size(), 4);
}

TEST_F(Values, StreamsOfOtherTypesMissingKeysAndNoKeyAtAll) {
  TMemoryStream target;
  target.SetBytes("xy");
  target.SetPosition(1);
  storage.WriteInteger(u"I", 7);
  storage.WriteFloat(u"F", 1.5);
  // Reading an integer, a float or a missing key gives 0, leaves the target's bytes and position
  // alone, and creates no key.
  EXPECT_EQ(storage.ReadStream(u"I", target), 0);
  EXPECT_EQ(storage.ReadStream(u"F", target), 0);
  EXPECT_EQ(storage.ReadStream(u"Missing", target), 0);
  EXPECT_FALSE(storage.KeyExist(u"Missing"));
  EXPECT_EQ(target.Bytes(), "xy");
  EXPECT_EQ(target.Position(), 1);

  // A cursor that designates no key raises the buffer forms' errors.
  storage.KeyWrapper().SetIndex(-1);
  EXPECT_EQ(ErrorOf([&] { storage.KeyWrapper().GetAsStream(target); }),
            "TrsStorage get key value error: Can't read value of key \"\" as buffer type.");
  EXPECT_EQ(ErrorOf([&] { storage.KeyWrapper().SetAsStream(target); }),
            "TrsStorage set key value error: Can't write value of key \"\" as value type.");
  EXPECT_EQ(target.Position(), 1);
}

TEST_F(Values, StreamsAreReadToTheirEndWhateverSizeTheyClaimAndAFailureKeepsTheOldValue) {
  // The stream claims 2^40 bytes and starts at position 5, yet all 70003 bytes are stored, which
  // ReadBuffer with a null buffer and size 0 reports as the length.
  UnreliableStream honest(std::string(70000, 'a') + "end", false);
  storage.WriteStream(u"K", honest);
  EXPECT_EQ(storage.ReadBuffer(u"K", nullptr, 0), 70003);

  storage.WriteInteger(u"K", 5);
  UnreliableStream failing("abc", true);
  // The stream throws after handing out "abc", and K keeps its integer 5 rather than taking part
  // of the bytes.
  EXPECT_THROW(storage.WriteStream(u"K", failing), rtl::Exception);
  EXPECT_EQ(storage.GetKeyType(u"K"), kvtInteger);
  EXPECT_EQ(storage.ReadInteger(u"K", 0), 5);
}
