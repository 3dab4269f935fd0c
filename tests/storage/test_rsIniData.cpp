// The INI text: the writer's exact bytes, the reader's encodings and line rules, the failure
// rules, and the round trip of what the program stores.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FloatConv.h"
#include "storage/rsUtils.h"
#include "tests/support/storage/IniTestSupport.h"

using namespace storagetest;

namespace {

// Restores the regional settings after a test that changes them.
struct SettingsGuard {
  rtl::TFormatSettings saved = rtl::FormatSettings();
  ~SettingsGuard() { rtl::SetFormatSettings(saved); }
  void SetDecimalSeparator(char16_t c) {
    auto s = saved;
    s.DecimalSeparator = c;
    s.ThousandSeparator = c == u',' ? u'.' : u',';
    rtl::SetFormatSettings(s);
  }
};

// ---- writer -------------------------------------------------------------------------------

TEST(IniWriter, EmptyStoreIsTheMarkAloneOrNothing) {
  IniStorage s;
  EXPECT_EQ(s.SaveBytes(), "\xFF\xFE");
  s.data.SetUnicode(false);
  EXPECT_EQ(s.SaveBytes(), "");
}

// Root keys, sections in the store's order, keys by name, the quoting and escape rules, a
// nested section, a section without keys.
void FillSample(TrsStorage& st) {
  st.SetRootSection(u"");
  st.WriteString(u"Name", u"abc");
  st.SetRootSection(u"InstallData");
  st.WriteString(u"Tab", u"a\tb$");
  st.WriteInteger(u"Count", -5);
  st.WriteString(u"Quoted", u"\"C:\\Program Files\\x.exe\" /S");
  st.WriteString(u"Empty", u"");
  st.WriteString(u"Path", u"\"C:\\Program Files\\Maker\\setup.exe\"");
  st.SetRootSection(u"Z");  // no keys
  st.SetRootSection(u"A\\B");
  st.WriteInteger(u"K", 1);
}

TEST(IniWriter, ExactBytesOfAUnicodeFile) {
  IniStorage s;
  FillSample(s.storage);
  const std::string bytes = s.SaveBytes();
  // The mark, then every character as one little-endian unit, lines ended by CR LF.
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\xFF\xFE[\0]\0\r\0", 8));
  EXPECT_EQ(bytes, Utf16Le(u"[]\r\n"
                           u"Name=\"abc\"\r\n"
                           u"\r\n"
                           u"[InstallData]\r\n"
                           u"Count=-5\r\n"
                           u"Empty=\r\n"
                           u"Path=\"\"C:\\Program Files\\Maker\\setup.exe\"\"\r\n"
                           u"Quoted=\"\"C:\\Program Files\\x.exe\" /S\"\r\n"
                           u"Tab=text:\"a$09b$$\"\r\n"
                           u"\r\n"
                           u"[A\\B]\r\n"
                           u"K=1\r\n"
                           u"\r\n"));
}

TEST(IniWriter, EmptySectionsWithTheOption) {
  IniStorage s;
  FillSample(s.storage);
  s.storage.SetOptions({TrsStorageOption::soSaveEmptySection});
  s.storage.SectionDelete(u"\\InstallData");
  s.storage.SetRootSection(u"");
  s.storage.KeyDelete(u"Name");
  // A header without keys stands alone, with no empty line after it; the root's too.
  EXPECT_EQ(s.SaveBytes(), Utf16Le(u"[]\r\n"
                                   u"[A]\r\n"
                                   u"[Z]\r\n"
                                   u"[A\\B]\r\n"
                                   u"K=1\r\n"
                                   u"\r\n"));
  s.storage.SetOptions({});
  EXPECT_EQ(s.SaveBytes(), Utf16Le(u"[A\\B]\r\nK=1\r\n\r\n"));
}

TEST(IniWriter, EightBitFileInTheAnsiCodePage) {
  IniStorage s;
  s.data.SetUnicode(false);
  s.storage.SetRootSection(u"Caf\u00E9");
  s.storage.WriteString(u"N\u00E4me", u"\u00C9t\u00E9 \u20AC");
  s.storage.WriteString(u"Greek", u"\u03A9");  // not in Windows-1252
  EXPECT_EQ(s.SaveBytes(), "[Caf\xE9]\r\nGreek=\"?\"\r\nN\xE4me=\"\xC9t\xE9 \x80\"\r\n\r\n");
}

// A control character is escaped wherever it stands in a text of any length, of UTF-16 text and
// of text whose characters are all below 256; the characters around it (blanks, the highest
// units) never make a text look like one that holds one.
TEST(IniWriter, AControlCharacterIsFoundAtEveryPlace) {
  IniStorage s;
  std::vector<std::pair<String, bool>> keys;  // name, escaped
  for (const char16_t highest : {u'\xFFFF', u'\xFF'}) {
    for (size_t length = 1; length <= 17; ++length) {
      for (size_t at = 0; at < length; ++at) {
        for (char16_t control : {u'\x01', u'\x1F'}) {
          String text(length, u' ');
          text[length - 1] = highest;
          text[at] = control;
          keys.emplace_back(u"C" + rtl::IntToStr(static_cast<int>(keys.size())), true);
          s.storage.WriteString(keys.back().first, text);
        }
      }
      keys.emplace_back(u"P" + rtl::IntToStr(static_cast<int>(keys.size())), false);
      s.storage.WriteString(keys.back().first,
                            String(length, u'\x20') + (highest == u'\xFF' ? u"\x80\xA0\xFF" : u"\x8020\xFFFF"));
    }
  }
  const std::string bytes = s.SaveBytes();
  for (const auto& [name, escaped] : keys) {
    const bool found = bytes.find(Utf16Le(u"\r\n" + name + u"=text:\"", false)) != std::string::npos;
    EXPECT_EQ(found, escaped) << rtl::ToUtf8(name);
  }
}

struct ValueCase {
  const char* name;
  std::function<void(TrsStorage&)> write;
  const char16_t* text;  // what follows "K="
};

class IniWriterValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(IniWriterValue, FormOfEachType) {
  IniStorage s;
  s.data.SetFixedDateTimeFormat(true);
  s.storage.SetRootSection(u"S");
  GetParam().write(s.storage);
  EXPECT_EQ(s.SaveBytes(), Utf16Le(String(u"[S]\r\nK=") + GetParam().text + u"\r\n\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Types, IniWriterValue,
    ::testing::Values(
        ValueCase{"string", [](TrsStorage& st) { st.WriteString(u"K", u"abc"); }, u"\"abc\""},
        ValueCase{"string_quote_only", [](TrsStorage& st) { st.WriteString(u"K", u"\""); }, u"\"\"\""},
        ValueCase{"integer", [](TrsStorage& st) { st.WriteInteger(u"K", -2147483647 - 1); }, u"-2147483648"},
        ValueCase{"int64_small", [](TrsStorage& st) { st.WriteInt64(u"K", 2147483647); }, u"int64:2147483647"},
        ValueCase{"int64_small_neg", [](TrsStorage& st) { st.WriteInt64(u"K", -2147483648LL); }, u"int64:-2147483648"},
        ValueCase{"int64_large", [](TrsStorage& st) { st.WriteInt64(u"K", 2147483648LL); }, u"2147483648"},
        ValueCase{"float_whole", [](TrsStorage& st) { st.WriteFloat(u"K", 1); }, u"1.0"},
        ValueCase{"float_half", [](TrsStorage& st) { st.WriteFloat(u"K", 0.5); }, u"0.5"},
        ValueCase{"float_small", [](TrsStorage& st) { st.WriteFloat(u"K", 1e-5); }, u"1.0E-005"},
        ValueCase{"float_large", [](TrsStorage& st) { st.WriteFloat(u"K", -1.5e20); }, u"-1.5E020"},
        ValueCase{"boolean_true", [](TrsStorage& st) { st.WriteBoolean(u"K", true); }, u"True"},
        ValueCase{"boolean_false", [](TrsStorage& st) { st.WriteBoolean(u"K", false); }, u"False"},
        ValueCase{"point",
                  [](TrsStorage& st) {
                    st.WritePoint(u"K", TPoint{3, -4});
                  },
                  u"point:3,-4"},
        ValueCase{"currency", [](TrsStorage& st) { st.WriteCurrency(u"K", rtl::StrToCurr(u"1.5")); }, u"curr:1.5"},
        ValueCase{"fxdate",
                  [](TrsStorage& st) {
                    st.WriteDateTime(u"K",
                                     rtl::ComposeDateTime(rtl::EncodeDate(2013, 5, 7), rtl::EncodeTime(8, 9, 10, 5)));
                  },
                  u"fxdate:2013-05-07T08:09:10.5"},
        ValueCase{"bytes", [](TrsStorage& st) { st.WriteBuffer(u"K", "\x0A\xFF", 2); }, u"hex:0A,FF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniWriter, FloatsFollowTheDecimalSeparator) {
  SettingsGuard guard;
  guard.SetDecimalSeparator(u',');
  IniStorage s;
  s.storage.SetRootSection(u"S");
  s.storage.WriteFloat(u"A", 1);
  s.storage.WriteFloat(u"B", 0.5);
  s.storage.WriteFloat(u"C", 2.5e-7);
  EXPECT_EQ(s.SaveBytes(), Utf16Le(u"[S]\r\nA=1,0\r\nB=0,5\r\nC=2,5E-007\r\n\r\n"));
}

TEST(IniWriter, LongByteValuesWrap) {
  IniStorage s;
  s.storage.SetRootSection(u"S");
  std::string bytes;
  for (int i = 0; i < 25; ++i) bytes.push_back(static_cast<char>(i));
  s.storage.WriteBuffer(u"Data", bytes.data(), 25);
  String first = u"Data=hex:";
  for (int i = 0; i < 22; ++i) first += rtl::IntToHex(i, 2) + u",";
  const String expected = u"[S]\r\n" + first + u"\\\r\n  16,17,18\r\n\r\n";
  EXPECT_EQ(s.SaveBytes(), Utf16Le(expected));
  EXPECT_EQ(first.size(), 75u);  // 76 characters with the "\"

  // Compact: one run of digits.
  s.data.SetCompactOptions({TrsIniCompactOption::coHexStr});
  String run = u"Data=hex:";
  for (int i = 0; i < 25; ++i) run += rtl::IntToHex(i, 2);
  EXPECT_EQ(s.SaveBytes(), Utf16Le(u"[S]\r\n" + run + u"\r\n\r\n"));
}

TEST(IniWriter, Template) {
  IniStorage s;
  s.storage.SetRootSection(u"S");
  s.storage.WriteInteger(u"K", 1);
  TStringList t;
  t.Add(u"; head");
  t.Add(u"%BODY%");
  t.Add(u"; tail");
  s.data.SetTemplate(t);
  EXPECT_EQ(s.SaveBytes(), Utf16Le(u"; head\r\n[S]\r\nK=1\r\n\r\n; tail\r\n"));
  // A marker with more text on its line is no marker: the whole template comes first.
  t.Clear();
  t.Add(u"x %BODY% y");
  s.data.SetTemplate(t);
  EXPECT_EQ(s.SaveBytes(), Utf16Le(u"x %BODY% y\r\n[S]\r\nK=1\r\n\r\n"));
  // And what the reader makes of the text after the body: further lines of the last section.
  t.Clear();
  t.Add(u"%BODY%");
  t.Add(u"trailer");
  s.data.SetTemplate(t);
  s.SaveBytes();
  s.storage.Load();
  EXPECT_EQ(Dump(s.storage), "S\tK\tinteger\t1\n");
}

// ---- reader -------------------------------------------------------------------------------

const char16_t kSampleText[] =
    u"[InstallData]\r\n"
    u"Count=5\r\n"
    u"Caption=\"Caf\u00E9 setup\"\r\n"
    u"[InstallData\\Sub]\r\n"
    u"Flag=true\n"
    u"Data=hex:0A,ff\r"
    u"Big=2147483648\r\n";

const char kSampleDump[] =
    "InstallData\tCaption\tstring\tCaf\xC3\xA9 setup\n"
    "InstallData\tCount\tinteger\t5\n"
    "InstallData\\Sub\tBig\tint64\t2147483648\n"
    "InstallData\\Sub\tData\tbuffer\t0A,FF\n"
    "InstallData\\Sub\tFlag\tboolean\tTrue\n";

TEST(IniReader, EveryEncodingGivesTheSameStore) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"utf16le", Utf16Le(kSampleText)},
      {"utf16be", Utf16Be(kSampleText)},
      {"ansi", Ansi(kSampleText)},
      {"utf8 with mark", Utf8WithMark(kSampleText)},
      // UTF-16 shows itself without a mark by its first character, an ASCII one and a zero byte.
      {"utf16le without mark", Utf16Le(kSampleText, false)},
      {"utf16be without mark", Utf16Be(kSampleText).substr(2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IniStorage s;
    s.LoadBytes(c.bytes);
    EXPECT_EQ(Dump(s.storage), kSampleDump);
    EXPECT_EQ(s.storage.RootSection(), u"");
  }
}

// A file is read a piece at a time: wherever the pieces end (inside a line, between CR and LF,
// inside a byte value over several lines, inside a UTF-8 character), the store is the one the
// whole text gives, and so is the progress reported.
TEST(IniReader, AFileReadInPiecesGivesWhatTheWholeTextGives) {
  String body;
  uint32_t seed = 7;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  const char16_t* const breaks[] = {u"\r\n", u"\r\n", u"\n", u"\r"};
  for (int line = 0; body.size() < 70000; ++line) {
    // Every key is another: a line read wrongly is not mended by a later one.
    const String n = rtl::IntToStr(line);
    switch (next(8)) {
      case 0: body += u"[S" + rtl::IntToStr(static_cast<int>(next(40))) + u"]"; break;
      case 1:
        body += u"H" + n + u"=hex:0A,\\" + String(breaks[next(4)]) + u"  " + rtl::IntToHex(line, 4) + u",1C";
        break;
      case 2: body += u"; note " + n; break;
      case 3: body += u"T" + n + u"=\u00E9\u20AC\U0001F600\u00E9\u20AC\U0001F600"; break;
      default: body += u"K" + n + u"=" + n; break;
    }
    body += breaks[next(4)];
  }
  IniStorage s;
  std::vector<int> percents;
  s.data.SetOnProgress([&](TObject*, int percent) { percents.push_back(percent); });
  for (int offset = 0; offset < 36; offset += 2) {
    SCOPED_TRACE(offset);
    const String text = u"; " + String(static_cast<size_t>(offset), u'-') + u"\r\n" + body;
    const std::string bytes = offset % 3 == 0 ? Utf16Le(text) : offset % 3 == 1 ? Utf16Be(text) : Utf8WithMark(text);
    percents.clear();
    s.data.SetOnLoadFromStream([&](TObject*, TStream& stream, bool&) { stream.Write(bytes.data(), bytes.size()); });
    s.storage.Load();
    const std::string whole = Dump(s.storage);
    const std::vector<int> wholePercents = percents;
    percents.clear();
    s.data.SetOnLoadFromStream(nullptr);
    s.LoadBytes(bytes);
    EXPECT_EQ(Dump(s.storage), whole);
    EXPECT_EQ(percents, wholePercents);
  }
}

// 8-bit text is read a line at a time where it stands, each line decoded on its own: in every
// code page, and wherever a character of two bytes stands (one whose second byte is "\\" at the
// end of a byte value's line, a first byte alone before a line end or "]"), the store and the
// progress are those of the same text decoded as a whole, given as UTF-16, from a file and from
// memory alike.
class EightBitText : public ::testing::TestWithParam<int> {
 protected:
  ~EightBitText() override { rtl::SetAnsiCodePage(1252); }
};

TEST_P(EightBitText, ReadsAsItsTextDecodedAsAWhole) {
  using namespace std::string_literals;
  const std::string bytes =
      "; \x81\x40 before the first section\r\nEarly=1\r\n"
      "[S\x81]\r\nN\x82\xA0me=v\x95\x5C\r\nLone=ab\x81\r\n"
      "H=hex:0A,\\\r\n  0B,\\\n0C,\r1D\r\n"
      "X=hex:0A\x95\\\r\n0B\r\n"
      "Y=hex:0A,\\\r\n\r\nAfter=2\r\n"
      "T=text:\"x$41\x95\x5C\"\r\n"
      "Z=a\0b=c\r\n"
      "[\xE9t\xE9\\\x88\x9F]\r\nK=1\r\nQ=\"\xC9t\xE9\"\nR=\x83\x5C\x83\x5C\r"
      "Last=hex:0A,"s;
  rtl::SetAnsiCodePage(GetParam());
  const std::string wide = Utf16Le(rtl::CodePageToString(bytes, GetParam()));
  IniStorage s;
  std::vector<int> percents;
  s.data.SetOnProgress([&](TObject*, int percent) { percents.push_back(percent); });
  s.LoadBytes(wide);
  const std::string whole = Dump(s.storage);
  const std::vector<int> wholePercents = percents;
  ASSERT_NE(whole.find("After"), std::string::npos);
  percents.clear();
  s.LoadBytes(bytes);
  EXPECT_EQ(Dump(s.storage), whole);
  EXPECT_EQ(percents, wholePercents);
  percents.clear();
  s.data.SetOnLoadFromStream([&](TObject*, TStream& stream, bool&) { stream.Write(bytes.data(), bytes.size()); });
  s.storage.Load();
  EXPECT_EQ(Dump(s.storage), whole);
  EXPECT_EQ(percents, wholePercents);
}

INSTANTIATE_TEST_SUITE_P(CodePages, EightBitText, ::testing::Values(1252, 1251, 874, 932, 936, 949, 950));

// Reads a UTF-16 text into a fresh store and gives its dump.
std::string Read(std::u16string_view text) {
  IniStorage s;
  s.LoadBytes(Utf16Le(text));
  return Dump(s.storage);
}

TEST(IniReader, LineRules) {
  struct Case {
    const char* name;
    const char16_t* text;
    const char* dump;
  } cases[] = {
      {"text before the first header is skipped", u"K=1\r\n  [Indented]\r\nJ=2\r\n[S]\r\nL=3", "S\tL\tinteger\t3\n"},
      {"blanks around = belong to name and value", u"[S]\r\nA = 1\r\nB=1", "S\tA \tstring\t 1\nS\tB\tinteger\t1\n"},
      {"lines are trimmed", u"[S]\r\n\t  K=1  \t\r\n", "S\tK\tinteger\t1\n"},
      {"comments and lines without =", u"[S]\r\n#A=1\r\n/B=1\r\n;C=1\r\n\\D=1\r\nnothing\r\nE=1", "S\tE\tinteger\t1\n"},
      {"empty value", u"[S]\r\nK=", "S\tK\tstring\t\n"},
      {"quoted keeps blanks and inner quotes", u"[S]\r\nK=\" a \"b\" \"", "S\tK\tstring\t a \"b\" \n"},
      {"one pair of quotes is removed", u"[S]\r\nK=\"\"x\"\"", "S\tK\tstring\t\"x\"\n"},
      {"a lone quote is text", u"[S]\r\nK=\"", "S\tK\tstring\t\"\n"},
      {"booleans in any case", u"[S]\r\nA=true\r\nB=FALSE\r\nC=Trueish",
       "S\tA\tboolean\tTrue\nS\tB\tboolean\tFalse\nS\tC\tstring\tTrueish\n"},
      {"numbers", u"[S]\r\nA=12abc\r\nB=1.5\r\nC=1E5\r\nD=+7\r\nE=-12",
       "S\tA\tstring\t12abc\nS\tB\tfloat\t1.5\nS\tC\tstring\t1E5\nS\tD\tinteger\t7\nS\tE\tinteger\t-12\n"},
      {"integer limits", u"[S]\r\nA=2147483647\r\nB=2147483648\r\nC=-2147483649\r\nD=12345678901234567890",
       "S\tA\tinteger\t2147483647\nS\tB\tint64\t2147483648\nS\tC\tint64\t-"
       "2147483649\nS\tD\tstring\t12345678901234567890\n"},
      {"a repeated key takes the later value", u"[S]\r\nK=1\r\nk=\"x\"", "S\tK\tstring\tx\n"},
      {"a header with a path creates the parents", u"[A\\B]\r\nK=1\r\n[a]\r\nL=2",
       "A\tL\tinteger\t2\nA\\B\tK\tinteger\t1\n"},
      {"an open bracket with = is a key", u"[S]\r\n[x=1", "S\t[x\tinteger\t1\n"},
      {"the root header", u"[]\r\nK=1", "\tK\tinteger\t1\n"},
      {"the root header after another section", u"[S]\r\nK=1\r\n[]\r\nR=3\r\n[T]\r\nL=2",
       "\tR\tinteger\t3\nS\tK\tinteger\t1\nT\tL\tinteger\t2\n"},
      {"prefixed forms", u"[S]\r\nA=int64:5\r\nB=point:3,-4\r\nC=text:\"a$09b$$\"\r\nD=INT64:-1",
       "S\tA\tint64\t5\nS\tB\tpoint\t(3,-4)\nS\tC\tstring\ta\\tb$\nS\tD\tint64\t-1\n"},
      {"an unknown prefix is text", u"[S]\r\nK=url:x", "S\tK\tstring\turl:x\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.text), c.dump);
  }
}

TEST(IniReader, ByteValuesOverSeveralLines) {
  struct Case {
    const char* name;
    const char16_t* text;
    const char* dump;
  } cases[] = {
      {"continued by \\ and ,", u"[S]\r\nK=hex:01,02,\\\r\n  03,\r\n04\r\nL=1",
       "S\tK\tbuffer\t01,02,03,04\nS\tL\tinteger\t1\n"},
      {"a blank after \\ ends the value", u"[S]\r\nK=hex:01,\\ \r\n  L=1", "S\tK\tbuffer\t01\nS\tL\tinteger\t1\n"},
      {"a key line taken in makes the value empty", u"[S]\r\nK=hex:01,\r\nL=1\r\nM=2",
       "S\tK\tbuffer\t\nS\tM\tinteger\t2\n"},
      {"a lone digit makes the value empty", u"[S]\r\nK=hex:01,2\r\nL=1", "S\tK\tbuffer\t\nS\tL\tinteger\t1\n"},
      {"continued to the end of the text", u"[S]\r\nK=hex:01,", "S\tK\tbuffer\t01\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.text), c.dump);
  }
}

TEST(IniReader, NeverReadsPastTheData) {
  // Odd-length UTF-16: the last byte is not a character.
  IniStorage s;
  s.LoadBytes(Utf16Le(u"[S]\r\nK=12") + "3");
  EXPECT_EQ(Dump(s.storage), "S\tK\tinteger\t12\n");

  // A "$" escape at the end of a line takes nothing from the next line.
  EXPECT_EQ(Read(u"[S]\r\nA=text:\"ab$\"\r\nB=text:x$4\r\nC=1"),
            "S\tA\tstring\tab$\nS\tB\tstring\tx$4\nS\tC\tinteger\t1\n");

  // A zero character ends a line, not the text.
  EXPECT_EQ(Read(std::u16string_view(u"[S]\r\nA=1\0B=2\r\n[T]\0C=3", 22)),
            "S\tA\tinteger\t1\nS\tB\tinteger\t2\nT\tC\tinteger\t3\n");
  IniStorage ansi;
  ansi.LoadBytes(std::string("[S]\r\nA=1\0B=2", 12));
  EXPECT_EQ(Dump(ansi.storage), "S\tA\tinteger\t1\nS\tB\tinteger\t2\n");
}

TEST(IniReader, Utf8MarkIsNotPartOfTheFirstHeader) {
  IniStorage s;
  s.LoadBytes("\xEF\xBB\xBF[S]\r\nK=\"\xC3\xA9\"\r\n");
  EXPECT_EQ(Dump(s.storage), "S\tK\tstring\t\xC3\xA9\n");
}

// A key line whose key part a line of the key's own section could not bring back (it begins with a
// blank or a comment character) loads where the line rules put it, and is saved as a line under the
// nearest section above, or the root, from which the path down to the key reads back the same.
struct KeyPartCase {
  const char* name;
  const char16_t* text;
  const char* dump;
  const char16_t* saved;
};

class IniKeyPartThatItsSectionCannotHold : public ::testing::TestWithParam<KeyPartCase> {};

TEST_P(IniKeyPartThatItsSectionCannotHold, LoadsAndSavesSoThatItReadsBackTheSame) {
  const KeyPartCase& c = GetParam();
  IniStorage s;
  s.LoadBytes(Utf16Le(c.text));
  EXPECT_EQ(Dump(s.storage), c.dump);
  EXPECT_EQ(s.SaveBytes(), Utf16Le(c.saved));
  s.storage.Load();
  EXPECT_EQ(Dump(s.storage), c.dump);
  // The same in an 8-bit file.
  s.data.SetUnicode(false);
  s.SaveBytes();
  s.storage.Load();
  EXPECT_EQ(Dump(s.storage), c.dump);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IniKeyPartThatItsSectionCannotHold,
    ::testing::Values(
        KeyPartCase{"Blank", u"[InstallData]\r\nMaxStepCount=8\r\nA\\ B=1\r\n",
                    "InstallData\tMaxStepCount\tinteger\t8\nInstallData\\A\t B\tinteger\t1\n",
                    u"[InstallData]\r\nMaxStepCount=8\r\nA\\ B=1\r\n\r\n"},
        KeyPartCase{"Semicolon", u"[InstallData]\r\nMaxStepCount=8\r\nA\\;B=1\r\n",
                    "InstallData\tMaxStepCount\tinteger\t8\nInstallData\\A\t;B\tinteger\t1\n",
                    u"[InstallData]\r\nMaxStepCount=8\r\nA\\;B=1\r\n\r\n"},
        // Either delimiter; the value in the form the writer gives it.
        KeyPartCase{"HashAfterASlash", u"[S]\r\nA/#k=x y\r\n", "S\\A\t#k\tstring\tx y\n",
                    u"[S]\r\nA\\#k=\"x y\"\r\n\r\n"},
        KeyPartCase{"UnderTheRoot", u"[]\r\nA\\#k=1\r\n", "A\t#k\tinteger\t1\n", u"[]\r\nA\\#k=1\r\n\r\n"},
        // The nearest section above is passed over when its path down begins with a blank.
        KeyPartCase{"TwoLevelsUp", u"[T]\r\nX\\ S\\;k=1\r\nK=2\r\n", "T\tK\tinteger\t2\nT\\X\\ S\t;k\tinteger\t1\n",
                    u"[T]\r\nK=2\r\nX\\ S\\;k=1\r\n\r\n"},
        // The key's own section keeps its other keys; a byte value's lines break by the name as written.
        KeyPartCase{"BesideOtherKeys",
                    u"[S\\A]\r\ny=2\r\n[S]\r\nA\\;k=hex:00,01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F,10,11,12,13,14,"
                    u"15,16,17\r\n",
                    "S\\A\t;k\tbuffer\t00,01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F,10,11,12,13,14,15,16,17\n"
                    "S\\A\ty\tinteger\t2\n",
                    u"[S]\r\nA\\;k=hex:00,01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F,10,11,12,13,14,15,\\\r\n  "
                    u"16,17\r\n\r\n[S\\A]\r\ny=2\r\n\r\n"},
        // A line that begins with a delimiter is a comment, not a key of the root: the store, the
        // saved file and the reload all go without it (the root's keys stand under "[]").
        KeyPartCase{"LineBeginningWithADelimiter", u"[S]\r\nK=1\r\n\\X=1\r\n/Y=2\r\n", "S\tK\tinteger\t1\n",
                    u"[S]\r\nK=1\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniReader, AKeyPartThatItsSectionCannotHoldStaysThroughMergeAndRename) {
  IniStorage s;
  s.LoadBytes(Utf16Le(u"[S]\r\nA\\ b=1\r\n"));
  s.machine.WriteFile(IniStorage::kFile, Utf16Le(u"[S]\r\nA\\;c=2\r\n"));
  s.storage.Merge();
  s.storage.SectionRename(u"S\\A", u"S\\B");
  const std::string dump = "S\\B\t b\tinteger\t1\nS\\B\t;c\tinteger\t2\n";
  EXPECT_EQ(Dump(s.storage), dump);
  EXPECT_EQ(s.SaveBytes(), Utf16Le(u"[S]\r\nB\\ b=1\r\nB\\;c=2\r\n\r\n"));
  s.storage.Load();
  EXPECT_EQ(Dump(s.storage), dump);
  // Once gone, such keys leave the file as it always was.
  s.storage.KeyDelete(u"S\\B\\ b");
  s.storage.SectionDelete(u"S\\B");
  s.storage.WriteInteger(u"S\\K", 3);
  EXPECT_EQ(s.SaveBytes(), Utf16Le(u"[S]\r\nK=3\r\n\r\n"));
}

TEST(IniWriter, AKeyThatNoLineCanBringBackFailsTheSaveAndLeavesTheFile) {
  IniStorage s;
  const std::string file = Utf16Le(u"[S]\r\nA\\;k=1\r\n");
  s.LoadBytes(file);
  // No section above a top-level "#X" gives a line that does not begin as a comment.
  s.storage.SectionRename(u"S\\A", u"#X");
  try {
    s.storage.Save();
    ADD_FAILURE() << "saved";
  } catch (const TrsException& e) {
    EXPECT_EQ(e.Message(),
              u"Storage library error: Can't save key \";k\" in section \"#X\": no line of the "
              u"configuration file reads back as this key.");
  }
  EXPECT_EQ(s.FileBytes(), file);
  // No temporary file is left beside it.
  const auto folder = s.machine.Host("C:\\Cfg");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST(IniReader, FailureRules) {
  struct Case {
    const char* name;
    const char16_t* badLine;
    const char16_t* message;
  } cases[] = {
      {"int64", u"B=int64:abc", u"'abc' is not a valid integer value"},
      {"point without comma", u"B=point:3", u"'' is not a valid integer value"},
      {"point", u"B=point:x,1", u"'x' is not a valid integer value"},
      {"currency", u"B=curr:1.2.3", u"'1.2.3' is not a valid floating point value"},
      {"date", u"B=date:someday", u"'someday' is not a valid date and time"},
      {"fxdate out of range", u"B=fxdate:2013-13-07T08:09:10.5", u"Invalid argument to date encode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IniStorage s;
    s.storage.SetRootSection(u"Old");
    s.storage.WriteInteger(u"Gone", 1);
    s.machine.WriteFile(IniStorage::kFile, Utf16Le(String(u"[S]\r\nA=1\r\n") + c.badLine + u"\r\nC=3\r\n"));
    try {
      s.storage.Load();
      ADD_FAILURE() << "no error";
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // The store was emptied, then holds what was read before the bad line.
    EXPECT_EQ(Dump(s.storage), "S\tA\tinteger\t1\n");
    EXPECT_TRUE(s.storage.CurrentStates().Empty());
  }
}

TEST(IniReader, ValuesThatAreDroppedOrEmptiedDoNotStopTheLoad) {
  EXPECT_EQ(Read(u"[S]\r\nA=hex:0G\r\nB=fxdate:2013/05/07T08:09:10.5\r\nC=fxdate:x\r\nD=1"),
            "S\tA\tbuffer\t\nS\tD\tinteger\t1\n");
}

TEST(IniReader, MergeKeepsWhatTheTextDoesNotMention) {
  IniStorage s;
  s.storage.SetRootSection(u"S");
  s.storage.WriteInteger(u"Mine", 7);
  s.machine.WriteFile(IniStorage::kFile, Utf16Le(u"[S]\r\nK=1\r\n"));
  s.storage.Merge();
  s.storage.Merge();
  EXPECT_EQ(Dump(s.storage), "S\tK\tinteger\t1\nS\tMine\tinteger\t7\n");
  s.storage.Load();
  EXPECT_EQ(Dump(s.storage), "S\tK\tinteger\t1\n");
}

// ---- round trips --------------------------------------------------------------------------

TEST(IniRoundTrip, TheProgramsValuesComeBackUnchanged) {
  const String values[] = {
      u"\"C:\\Program Files\\Maker\\setup.exe\" /S /v\"/qn\"",
      u"\"C:\\Program Files\\Maker\\setup.exe\"",
      u"\"",
      u"\"\"",
      u" leading and trailing ",
      u"12abc",
      u"1.5",
      u"True",
      u"hex:01",
      u"text:x",
      u"line1\r\nline2\t$",
      u"\u00E9\u20AC\u03A9",
  };
  for (bool unicode : {true, false}) {
    IniStorage s;
    s.data.SetUnicode(unicode);
    s.storage.SetRootSection(u"OsWin7_64_Inst_1");
    for (size_t i = 0; i < std::size(values); ++i) s.storage.WriteString(u"K" + rtl::IntToStr(i), values[i]);
    s.storage.WriteInteger(u"N", -12);
    s.SaveBytes();
    s.storage.Load();
    s.storage.SetRootSection(u"OsWin7_64_Inst_1");
    for (size_t i = 0; i < std::size(values); ++i) {
      SCOPED_TRACE(rtl::ToUtf8(values[i]));
      if (!unicode && i == std::size(values) - 1) {
        EXPECT_EQ(s.storage.ReadString(u"K" + rtl::IntToStr(i), u""), u"\u00E9\u20AC?");
        continue;
      }
      EXPECT_EQ(s.storage.GetKeyType(u"K" + rtl::IntToStr(i)), kvtString);
      EXPECT_EQ(s.storage.ReadString(u"K" + rtl::IntToStr(i), u""), values[i]);
    }
    EXPECT_EQ(s.storage.ReadInteger(u"N", 0), -12);
  }
}

// An 8-bit file in each ANSI code page of Windows: every text is the UTF-16 text converted to the
// code page, and reads back the same. Japanese's converter maps three ASCII control characters
// (0x1A, 0x1C and 0x7F) to others, so its ASCII text is no copy of its bytes.
class IniEightBitCodePage : public ::testing::TestWithParam<int> {
 protected:
  ~IniEightBitCodePage() override { rtl::SetAnsiCodePage(1252); }
};

TEST_P(IniEightBitCodePage, EveryTextIsTheConvertersAndReadsBackTheSame) {
  rtl::SetAnsiCodePage(GetParam());
  IniStorage s;
  String printable;
  for (char16_t c = u' '; c <= u'\x7F'; ++c) printable += c;
  s.storage.SetRootSection(u"S\x7F");
  s.storage.WriteString(u"K\x7F", u"\x7F");
  s.storage.WriteString(u"Printable", printable);
  s.storage.WriteString(u"Controls", u"\x1A\x1C\x7F");
  s.storage.SetRootSection(u"");
  s.storage.WriteInteger(u"Root\x7F", 7);
  const std::string dump = Dump(s.storage);
  const String text = rtl::DecodeText(s.SaveBytes());
  s.data.SetUnicode(false);
  EXPECT_EQ(s.SaveBytes(), rtl::StringToCodePage(text, GetParam()));
  s.storage.Load();
  EXPECT_EQ(Dump(s.storage), dump);
}

INSTANTIATE_TEST_SUITE_P(AnsiCodePages, IniEightBitCodePage,
                         ::testing::Values(874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257,
                                           1258));

TEST(IniRoundTrip, NamesThatDifferByMoreThanLetterCaseStayApart) {
  IniStorage s;
  const String text = u"[S]\r\n\uFF21=1\r\na=2\r\n";
  s.LoadBytes(Utf16Le(text));
  EXPECT_EQ(Dump(s.storage), "S\ta\tinteger\t2\nS\t\xEF\xBC\xA1\tinteger\t1\n");
  EXPECT_EQ(s.SaveBytes(), Utf16Le(u"[S]\r\na=2\r\n\uFF21=1\r\n\r\n"));
}

TEST(IniRoundTrip, EveryNameThatTheStoreTakesComesBack) {
  IniStorage s;
  s.storage.SetRootSection(u"S");
  for (const char16_t* name : {u"[x]", u"[y", u"a;b", u"a#b", u"trailing ", u"x\ty", u"", u"\uFB01"})
    s.storage.WriteString(name, name);
  s.storage.WriteInteger(u"T\\[z]", 1);
  const std::string before = Dump(s.storage);
  s.SaveBytes();
  s.storage.Load();
  EXPECT_EQ(Dump(s.storage), before);
}

TEST(IniRoundTrip, DateTimesOutsideTheCalendarKeepTheirValue) {
  const double values[] = {3e6,
                           -7e5,
                           1e300,
                           -1.5e20,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  for (bool fixed : {false, true}) {
    for (char16_t separator : {u'.', u','}) {
      SCOPED_TRACE(std::string(fixed ? "fxdate" : "date") + " " + static_cast<char>(separator));
      SettingsGuard guard;
      guard.SetDecimalSeparator(separator);
      IniStorage s;
      s.data.SetFixedDateTimeFormat(fixed);
      s.storage.SetRootSection(u"S");
      for (size_t i = 0; i < std::size(values); ++i) s.storage.WriteDateTime(u"D" + rtl::IntToStr(i), values[i]);
      const std::string before = Dump(s.storage);
      const std::string bytes = s.SaveBytes();
      s.storage.Load();
      EXPECT_EQ(Dump(s.storage), before);
      s.storage.SetRootSection(u"S");
      for (size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(values[i]);
        EXPECT_EQ(s.storage.GetKeyType(u"D" + rtl::IntToStr(i)), kvtDateTime);
        const double back = s.storage.ReadDateTime(u"D" + rtl::IntToStr(i), 0);
        EXPECT_TRUE(back == values[i] || (std::isnan(back) && std::isnan(values[i])));
      }
      EXPECT_EQ(s.SaveBytes(), bytes);
    }
  }
  // The smallest file: the value's float text after the prefix.
  IniStorage s;
  s.storage.WriteDateTime(u"\\D", 3e6);
  EXPECT_EQ(s.SaveBytes(), Utf16Le(u"[]\r\nD=date:3000000\r\n\r\n"));
  // A float text of a date inside the calendar is still no date text.
  EXPECT_THROW(s.LoadBytes(Utf16Le(u"[S]\r\nD=date:5.5\r\n")), rtl::EConvertError);
}

TEST(IniRoundTrip, FilesOfTheOldQuotingRuleReadAsBefore) {
  // A value written unchanged because it began and ended with a quote loses those quotes.
  EXPECT_EQ(Read(u"[S]\r\nK=\"C:\\x.exe\"\r\n"), "S\tK\tstring\tC:\\\\x.exe\n");
}

TEST(IniRoundTrip, FloatsWithAnExponentReadBackAsTheSameValue) {
  for (char16_t separator : {u'.', u','}) {
    SettingsGuard guard;
    guard.SetDecimalSeparator(separator);
    const double values[] = {1e-5, 2.5e-7, -1.5e20, 1.23456789012345e300, 1e15, 0.0001, 123456789012345.0};
    IniStorage s;
    s.storage.SetRootSection(u"S");
    for (size_t i = 0; i < std::size(values); ++i) s.storage.WriteFloat(u"F" + rtl::IntToStr(i), values[i]);
    s.SaveBytes();
    s.storage.Load();
    s.storage.SetRootSection(u"S");
    for (size_t i = 0; i < std::size(values); ++i) {
      SCOPED_TRACE(values[i]);
      EXPECT_EQ(s.storage.GetKeyType(u"F" + rtl::IntToStr(i)), kvtFloat);
      EXPECT_EQ(s.storage.ReadFloat(u"F" + rtl::IntToStr(i), 0), values[i]);
    }
  }
}

// A file as hands and other programs write it: sections repeated and named in other letter cases,
// keys out of order and repeated, comments, blank lines, byte values over several lines, every
// type. Loading and saving it gives the bytes kept beside the tests (what the store made of it
// when they were taken): the order, the merging of repeated names and the text of every value.
TEST(IniRoundTrip, AMixedFileIsSavedAsItAlwaysWas) {
  const char16_t* const sections[] = {u"Alpha", u"alpha",      u"BETA",       u"Beta\\Sub",  u"beta\\sub\\Deep",
                                      u"Gamma", u"\u03A9mega", u"\u00C4rger", u"\u00E4RGER", u"10",
                                      u"9",     u"Mixed/Path", u"Zed"};
  const char16_t* const keys[] = {u"Key", u"key", u"KEY2", u"Name", u"naMe",        u"\u00C4",  u"\u00E4",
                                  u"Z",   u"a1",  u"A10",  u"a9",   u"Stra\u00DFe", u"STRASSE", u"x y"};
  const char16_t* const values[] = {
      u"12",       u"-7",    u"\"quoted\"", u"plain text",       u"1.5",
      u"True",     u"false", u"int64:3",    u"99999999999",      u"point:1,-2",
      u"curr:2.5", u"",      u"\"\"",       u"text:\"a$0Db$$\"", u"hex:01,02,\\\r\n  03,04",
      u"12abc"};
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  String text = u"; written by hand\r\n\r\n";
  for (int line = 0; line < 600; ++line) {
    const uint32_t kind = next(16);
    if (kind < 2) {
      text += u"[" + String(sections[next(std::size(sections))]) + u"]\r\n";
    } else if (kind == 2) {
      text += u"; a comment\r\n\r\n";
    } else {
      text += String(keys[next(std::size(keys))]) + u"=" + values[next(std::size(values))] + u"\r\n";
    }
  }
  IniStorage s;
  s.LoadBytes(Utf16Le(text));
  EXPECT_EQ(s.SaveBytes(), Utf16Le(FixtureText("mixed.saved.ini")));
}

TEST(IniRoundTrip, EveryTypeComesBack) {
  IniStorage s;
  s.data.SetFixedDateTimeFormat(true);
  s.storage.SetRootSection(u"S");
  s.storage.WriteInteger(u"Int", 5);
  s.storage.WriteInt64(u"I64", 5);
  s.storage.WriteInt64(u"Big", -9223372036854775807LL - 1);
  s.storage.WriteBoolean(u"Bool", true);
  s.storage.WritePoint(u"Pt", TPoint{-1, 2});
  s.storage.WriteCurrency(u"Curr", rtl::StrToCurr(u"-12.3456"));
  s.storage.WriteDateTime(u"Date", rtl::ComposeDateTime(rtl::EncodeDate(2013, 5, 7), rtl::EncodeTime(8, 9, 10, 5)));
  std::string bytes(100, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  s.storage.WriteBuffer(u"Bytes", bytes.data(), static_cast<int>(bytes.size()));
  const std::string before = Dump(s.storage);
  s.SaveBytes();
  s.storage.Load();
  EXPECT_EQ(Dump(s.storage), before);
  // Locale forms read back under the same settings.
  s.data.SetFixedDateTimeFormat(false);
  s.SaveBytes();
  s.storage.Load();
  EXPECT_EQ(Dump(s.storage), before);
}

}  // namespace
