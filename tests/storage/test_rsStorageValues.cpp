#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "tests/storage/StorageTestSupport.h"

using namespace storagetest;

namespace {

class Values : public StorageTest {
 protected:
  // The text of an error raised by f.
  template <typename F>
  static std::string ErrorOf(F&& f) {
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
  int32_t value;  // when it converts
  bool converts;
};

class ReadIntegerOfText : public Values, public ::testing::WithParamInterface<IntegerText> {};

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

INSTANTIATE_TEST_SUITE_P(
    Values, ReadIntegerOfText,
    ::testing::Values(IntegerText{u"6", 6, true}, IntegerText{u" 6", 6, true}, IntegerText{u"   -6", -6, true},
                      IntegerText{u"+6", 6, true}, IntegerText{u"$1F", 31, true}, IntegerText{u"0x10", 16, true},
                      IntegerText{u"X1f", 31, true}, IntegerText{u"-$10", -16, true},
                      IntegerText{u"2147483647", 2147483647, true},
                      IntegerText{u"-2147483648", INT32_MIN, true}, IntegerText{u"6 ", 0, false},
                      IntegerText{u"abc", 0, false}, IntegerText{u"", 0, false}, IntegerText{u"\t6", 0, false},
                      IntegerText{u"2147483648", 0, false}, IntegerText{u"-2147483649", 0, false},
                      IntegerText{u"1.5", 0, false}, IntegerText{u"$", 0, false}));

// ---- ReadInteger and ReadString of the other types ---------------------------------------------

TEST_F(Values, ReadIntegerRoundsHalvesToEvenAndKeepsTheLow32Bits) {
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
  storage.WriteCurrency(u"C", Currency{25000});  // 2.5
  EXPECT_EQ(storage.ReadInteger(u"C", 0), 2);
  storage.WriteCurrency(u"C", Currency{-35000});  // -3.5
  EXPECT_EQ(storage.ReadInteger(u"C", 0), -4);
  storage.WriteBoolean(u"B", true);
  EXPECT_EQ(storage.ReadInteger(u"B", 0), 1);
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

}  // namespace
