/*
 * Checks TIniFile reading against the Windows profile functions' rules, for the same text stored
 * as ANSI and as UTF-16 LE with BOM. It also checks the Inf syntax, which cuts comments outside
 * double quotes. Section and key names match without regard to case, and where a key or section
 * stands twice the first one holds.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/IniFiles.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/TempMachine.h"

using testsupport::TempMachine;

namespace {

// Lines end in CR LF, then LF, then a lone CR. The text also holds a key repeated in another case,
// a second [version], a header followed by a comment, a line without =, and quoted and
// blank-padded values.
const char kIni[] =
    "; a comment line\r\n"
    "[Version]\r\n"
    "Signature = \"$Windows NT$\"\r\n"
    "ClassGUID   = {4d36e972-e325-11ce-bfc1-08002be10318}\r\n"
    "DriverVer = ; filled in at build time\r\n"
    "Provider='Maker'\r\n"
    "Quoted = \"a \" b\"\r\n"
    "Empty =\r\n"
    "no equals sign here\r\n"
    "; Hidden = 1\r\n"
    "classguid = {second}\r\n"
    "  Name\xE9 = caf\xE9  \r\n"
    "[Manufacturer] ; the makers\n"
    "%Mfg% = Models,NTx86,NTamd64\n"
    "%Other%=Second\n"
    "[version]\r"
    "Late = 1\r"
    "[Models.NTamd64]\n"
    "%Dev% = Install, USB\\VID_1234&PID_5678\n";

class IniFileEncodings : public ::testing::TestWithParam<bool> {};

TEST_P(IniFileEncodings, ReadsValuesAndKeysAsTheProfileFunctionsDo) {
  TempMachine m;
  // true stores the same text as UTF-16 LE with BOM; both forms must read alike.
  m.WriteFile("C:\\drv\\x.inf", GetParam() ? testsupport::Utf16LeWithBom(kIni) : std::string(kIni));
  TIniFile ini(u"C:\\drv\\x.inf");
  struct Case {
    const char16_t *section, *key, *value;
  } cases[] = {
      {u"version", u"CLASSGUID", u"{4d36e972-e325-11ce-bfc1-08002be10318}"},  // the first of two holds
      {u"Version", u"Signature", u"$Windows NT$"},
      {u"Version", u"DriverVer", u"; filled in at build time"},  // no inline comments
      {u"Version", u"Provider", u"Maker"},
      {u"Version", u"Quoted", u"a \" b"},
      {u"Version", u"Empty", u""},
      {u"Version", u"Hidden", u"<default>"},
      {u"Version", u"no equals sign here", u"<default>"},
      {u"Version", u"NAME\u00C9", u"caf\u00E9"},
      {u"Version", u"Late", u"<default>"},  // a section that stands twice: the first holds
      {u"MANUFACTURER", u"%mfg%", u"Models,NTx86,NTamd64"},
      {u"Models.NTamd64", u"%Dev%", u"Install, USB\\VID_1234&PID_5678"},
      {u"Missing", u"Key", u"<default>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.key));
    EXPECT_EQ(ini.ReadString(c.section, c.key, u"<default>"), c.value);
  }
  TStringList keys;
  keys.Add(u"old");
  // The list is replaced by the first matching section's keys, in file order and stored case. It
  // leaves out the repeated classguid, the line lacking = and the commented key.
  ini.ReadSection(u"version", &keys);
  EXPECT_EQ(keys.Text(), u"Signature\r\nClassGUID\r\nDriverVer\r\nProvider\r\nQuoted\r\nEmpty\r\nName\u00E9\r\n");
  ini.ReadSection(u"Manufacturer", &keys);
  EXPECT_EQ(keys.Text(), u"%Mfg%\r\n%Other%\r\n");
  ini.ReadSection(u"Missing", &keys);
  EXPECT_EQ(keys.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(AnsiAndUtf16, IniFileEncodings, ::testing::Values(false, true));

TEST(IniFile, TheInfSyntaxCutsCommentsOutsideDoubleQuotes) {
  TempMachine m;
  m.WriteFile("C:\\drv\\x.inf",
              "[Version] ; v\r\nDriverVer = ; filled in at build time\r\nA = 1 ; one\r\nB = \"x;y\" ; z\r\n"
              "C = \"x\";y\r\nD ; = 4\r\n");
  TIniFile inf(u"C:\\drv\\x.inf", TIniSyntax::Inf);
  const struct {
    const char16_t *key, *value;
  } cases[] = {{u"DriverVer", u""}, {u"A", u"1"}, {u"B", u"x;y"}, {u"C", u"x"}, {u"D", u"<default>"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.key));
    EXPECT_EQ(inf.ReadString(u"Version", c.key, u"<default>"), c.value);
  }
  // Other INI files keep the profile functions' reading.
  TIniFile profile(u"C:\\drv\\x.inf");
  // The default syntax keeps the comment as part of the value.
  EXPECT_EQ(profile.ReadString(u"Version", u"A", u""), u"1 ; one");
  EXPECT_EQ(rtl::CutInfComment(u"%D%=I,\"a;b\";c"), u"%D%=I,\"a;b\"");
  EXPECT_EQ(rtl::CutInfComment(u"no comment"), u"no comment");
}

TEST(IniFile, AFileThatCannotBeReadGivesTheDefaults) {
  TempMachine m;
  TIniFile ini(u"C:\\drv\\missing.inf");
  EXPECT_EQ(ini.ReadString(u"Version", u"ClassGUID", u"Error"), u"Error");
  TStringList keys;
  ini.ReadSection(u"Version", &keys);
  EXPECT_EQ(keys.Count(), 0);
}

}  // namespace
