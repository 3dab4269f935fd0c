/*
 * Tests Format's printf-style forms for wide and ANSI text, replacing and restoring the
 * process-wide format settings, and the Windows-style file-name helpers. Format takes its
 * arguments as a brace list. It raises EConvertError for an unknown form, a missing argument or an
 * argument of the wrong type.
 */
#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"

using namespace rtl;

namespace {

TEST(Format, PrintfFormsInBothWidths) {
  EXPECT_EQ(Format(u"%s=%d", {String(u"a"), 5}), u"a=5");
  EXPECT_EQ(Format("%s=%d", {AnsiString("a"), -5}), "a=-5");
  EXPECT_EQ(Format(u"%08X", {0x40000101u}), u"40000101");
  EXPECT_EQ(Format(u"%x %X", {255, 255}), u"ff FF");
  // -1 under %x prints in its 32-bit two's-complement form.
  EXPECT_EQ(Format(u"%x", {-1}), u"ffffffff");
  EXPECT_EQ(Format(u"%u", {3010u}), u"3010");
  // Zero padding goes after the sign: -42 at width 5 becomes -0042.
  EXPECT_EQ(Format(u"[%5d][%-5d][%05d]", {42, 42, -42}), u"[   42][42   ][-0042]");
  // A precision on %d sets the least number of digits, so 5 becomes 05.
  EXPECT_EQ(Format(u"%.4d-%.2d", {2013, 5}), u"2013-05");
  EXPECT_EQ(Format(u"%i%%", {50}), u"50%");
  EXPECT_EQ(Format(u"%c", {65}), u"A");
  EXPECT_EQ(Format(u"%.2f", {1.5}), u"1.50");
}

TEST(Format, TextArgumentsOfTheOtherWidthAreConverted) {
  // Code page 1252 is set so that byte E9 and é convert into each other between the two widths.
  SetAnsiCodePage(1252);
  EXPECT_EQ(Format(u"%s", {AnsiString("caf\xE9")}), u"caf\u00E9");
  EXPECT_EQ(Format("%s", {String(u"caf\u00E9")}), "caf\xE9");
  // A text with a percent sign is an argument, never a format.
  EXPECT_EQ(Format(u"%s", {String(u"%d%s")}), u"%d%s");
}

TEST(Format, BadFormsRaiseTheConversionError) {
  try {
    Format(u"%d", {String(u"x")});
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Format '%d' invalid or incompatible with argument");
  }
  EXPECT_THROW(Format(u"%s %s", {String(u"x")}), EConvertError);
  EXPECT_THROW(Format(u"%q", {1}), EConvertError);
  // A lone percent sign at the end is a bad form even though an argument is present.
  EXPECT_THROW(Format(u"abc %", {1}), EConvertError);
}

TEST(FormatSettingsTest, TestsCanReplaceTheProcessSettings) {
  TFormatSettings fs = FormatSettings();
  TFormatSettings changed = fs;
  changed.DecimalSeparator = u',';
  SetFormatSettings(changed);
  EXPECT_EQ(FormatSettings().DecimalSeparator, u',');
  // The settings are process-wide, so the originals are put back for later tests.
  SetFormatSettings(fs);
}

struct FileNameCase {
  const char16_t* name;
  const char16_t* path;
  const char16_t* dir;
  const char16_t* file;
  const char16_t* ext;
};

TEST(FileNames, WindowsSemantics) {
  const FileNameCase cases[] = {
      {u"C:\\a\\b.txt", u"C:\\a\\", u"C:\\a", u"b.txt", u".txt"},
      {u"C:\\b.tar.gz", u"C:\\", u"C:\\", u"b.tar.gz", u".gz"},
      {u"C:b", u"C:", u"C:", u"b", u""},
      {u"a/b/c", u"a/b/", u"a/b", u"c", u""},
      {u"C:\\dir.x\\file", u"C:\\dir.x\\", u"C:\\dir.x", u"file", u""},
      {u"name", u"", u"", u"name", u""},
      {u"\\", u"\\", u"\\", u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    EXPECT_EQ(ExtractFilePath(c.name), c.path);
    EXPECT_EQ(ExtractFileDir(c.name), c.dir);
    EXPECT_EQ(ExtractFileName(c.name), c.file);
    EXPECT_EQ(ExtractFileExt(c.name), c.ext);
  }
  EXPECT_EQ(ChangeFileExt(u"C:\\a\\Vornel.vnx", u".ini"), u"C:\\a\\Vornel.ini");
  // When the file name has no dot, the new extension is appended.
  EXPECT_EQ(ChangeFileExt(u"C:\\a.b\\c", u".ini"), u"C:\\a.b\\c.ini");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"C:\\a"), u"C:\\a\\");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"C:\\a\\"), u"C:\\a\\");
  EXPECT_EQ(ExcludeTrailingPathDelimiter(u"C:\\a\\"), u"C:\\a");
}

}  // namespace
