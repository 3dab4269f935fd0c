/*
 * Tests PerInfFile, which reads an INF file on a simulated machine. It takes the [Version] class
 * GUID and the DriverVer date and version, then the hardware ids of the one model section chosen
 * through [Manufacturer], with flags saying whether the ids were read as x86 or amd64.
 * parseVersionString splits version text into four signed parts and writes a debug line for text
 * it rejects. hasPresentDevice asks a device-presence object about each id in turn. Inputs come
 * from INF text built by Inf, from UTF-16 copies of it, and from real fixture files, some stamped
 * with an architecture in place of NT$ARCH$.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/win/DebugOutput.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/TempMachine.h"
#include "tools/Perinffile2.h"
#include "tools/Presentdevicemanager.h"

using testsupport::TempMachine;

namespace {

// The debug lines written while the object lives.
class DebugLines {
 public:
  DebugLines() {
    // The hook that is replaced is kept and put back by the destructor, so a capture can sit
    // inside another one and the outer hook returns afterwards.
    m_previous = win::SetDebugOutputHook([this](const String& line) { m_lines.push_back(line); });
  }
  ~DebugLines() { win::SetDebugOutputHook(m_previous); }
  const std::vector<String>& lines() const { return m_lines; }

 private:
  std::vector<String> m_lines;
  win::DebugOutputHook m_previous;
};

// ---- versions ---------------------------------------------------------------------------

struct VersionCase {
  const char16_t* text;
  VersionNumber expected;
  // True when parsing must write exactly one can't-parse line.
  bool debugLine;
};

class VersionStrings : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionStrings, GiveFourNumbers) {
  const auto& c = GetParam();
  DebugLines debug;
  VersionNumber v = parseVersionString(c.text);
  EXPECT_EQ(v.part1, c.expected.part1);
  EXPECT_EQ(v.part2, c.expected.part2);
  EXPECT_EQ(v.part3, c.expected.part3);
  EXPECT_EQ(v.part4, c.expected.part4);
  if (c.debugLine) {
    ASSERT_EQ(debug.lines().size(), 1u);
    // The logged line carries the original text unchanged, format sequences included.
    EXPECT_EQ(debug.lines()[0], u"*****Can't Parsing Version String : " + String(c.text) + u" *****");
  } else {
    EXPECT_TRUE(debug.lines().empty());
  }
}

// A part may carry a 0x, 0X or $ hex prefix. A part that is not a number, or that lies outside the
// int range, reads as 0; for example 4294967296 and FF both give 0. One part, five parts, a
// trailing comma or a trailing word reject the whole text, giving all zeros and one debug line.
// Empty or blank-only text gives zeros without any line.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionStrings,
    ::testing::Values(VersionCase{u"6.1.7600.16385", {6, 1, 7600, 16385}, false},
                      VersionCase{u"10/23/2012,6.1.7600.16385", {6, 1, 7600, 16385}, false},
                      VersionCase{u"10/23/2012, 6.1.7600.16385", {6, 1, 7600, 16385}, false},
                      VersionCase{u"Version 2.0", {2, 0, 0, 0}, false},
                      // A blank before the comma: the text is cut at the blank.
                      VersionCase{u"10/23/2012 ,6.1", {0, 1, 0, 0}, false},
                      VersionCase{u"  1.2.3  ", {1, 2, 3, 0}, false}, VersionCase{u"1..2", {1, 2, 0, 0}, false},
                      VersionCase{u"-1.5", {-1, 5, 0, 0}, false}, VersionCase{u"1.a.3", {1, 0, 3, 0}, false},
                      VersionCase{u"0x10.$1F.0X0a", {16, 31, 10, 0}, false},
                      VersionCase{u"4294967296.2147483647.-2147483648.FF", {0, 2147483647, -2147483648, 0}, false},
                      VersionCase{u"5", {0, 0, 0, 0}, true}, VersionCase{u"1.2.3.4.5", {0, 0, 0, 0}, true},
                      VersionCase{u"1.2.3.4,", {0, 0, 0, 0}, true}, VersionCase{u"1.2.3.4 beta", {0, 0, 0, 0}, true},
                      VersionCase{u"10/23/2012", {0, 0, 0, 0}, true}, VersionCase{u" %s%n ", {0, 0, 0, 0}, true},
                      VersionCase{u"", {0, 0, 0, 0}, false}, VersionCase{u" \t ", {0, 0, 0, 0}, false}));

TEST(VersionNumber, OrderedPartByPartAsSignedNumbers) {
  // Parts are compared in order from the first, each as a signed int. So 10 beats 9 in the third
  // part whatever follows, and -1 sorts before 0.
  EXPECT_GT((VersionNumber{6, 1, 10, 0}), (VersionNumber{6, 1, 9, 99}));
  EXPECT_LT((VersionNumber{-1, 9, 9, 9}), (VersionNumber{0, 0, 0, 0}));
  EXPECT_EQ((VersionNumber{1, 2, 3, 4}), parseVersionString(u"1.2.3.4"));
  EXPECT_LT((VersionNumber{1, 2, 3, 4}), (VersionNumber{1, 2, 3, 5}));
}

// ---- INF files --------------------------------------------------------------------------

std::string Inf(const std::string& manufacturer, const std::string& rest,
                const std::string& version =
                    "[Version]\nClassGUID={4d36e972-e325-11ce-bfc1-08002be10318}\n"
                    "DriverVer=10/23/2012, 6.1.7600.16385\n") {
  // The result is the given [Version] block, then [Manufacturer] with the one given line, then the
  // remaining sections. The default block has a class GUID, which model reading needs.
  return version + "[Manufacturer]\n" + manufacturer + "\n" + rest;
}

struct Parsed {
  std::vector<std::u16string> ids;
  int x86, amd64;
};

Parsed ParseText(TempMachine& m, const std::string& text) {
  // Every call overwrites the same path. The ids and both architecture flags are copied out of a
  // fresh PerInfFile.
  m.WriteFile("C:\\drv\\test.inf", text);
  PerInfFile inf(u"C:\\drv\\test.inf");
  Parsed p{{}, inf.m_bX86Models, inf.m_bAmd64Models};
  for (const auto& id : inf.m_hardwareIds) p.ids.push_back(id.id);
  return p;
}

struct ModelCase {
  const char* what;
  std::string manufacturer;
  std::string sections;
  std::vector<std::u16string> ids;
  int x86, amd64;
};

class ModelSectionChoice : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelSectionChoice, TheFirstTestThatHoldsDecides) {
  const auto& c = GetParam();
  TempMachine m;
  Parsed p = ParseText(m, Inf(c.manufacturer, c.sections));
  EXPECT_EQ(p.ids, c.ids);
  EXPECT_EQ(p.x86, c.x86);
  EXPECT_EQ(p.amd64, c.amd64);
}

// The same model name appears under three headers, each with its own id, so the id that comes back
// shows which section was chosen.
const std::string kX86 = "[Models.NTx86]\n%D%=I,USB\\VID_0001&PID_0001\n";
const std::string kAmd64 = "[Models.NTamd64]\n%D%=I,USB\\VID_0002&PID_0002\n";
const std::string kPlain = "[Models]\n%D%=I,USB\\VID_0003&PID_0003\n";

// The rows show the order of choice. First comes an undecorated section with the value's name,
// then .NTamd64, then .NTx86. Only the first non-empty manufacturer value is used. Headers match
// in any case and may carry a comment, but commented headers and version-decorated names are not
// found. In every row where no id is read, both flags are 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ModelSectionChoice,
    ::testing::Values(
        ModelCase{"decorated sections only: amd64",
                  "%M%=Models,NTx86,NTamd64",
                  kX86 + kAmd64,
                  {u"USB\\VID_0002&PID_0002"},
                  0,
                  1},
        ModelCase{"an undecorated section wins",
                  "%M%=Models,NTx86,NTamd64",
                  kX86 + kAmd64 + kPlain,
                  {u"USB\\VID_0003&PID_0003"},
                  1,
                  0},
        ModelCase{"x86 only", "%M%=Models,NTx86", kX86, {u"USB\\VID_0001&PID_0001"}, 1, 0},
        ModelCase{"name decorated .NTAMD64",
                  "%M%=Models.NTAMD64",
                  "[Models.NTAMD64]\n%D%=I,PCI\\VEN_0004&DEV_0004\n",
                  {u"PCI\\VEN_0004&DEV_0004"},
                  0,
                  1},
        ModelCase{"name decorated .NTamd64 reaches the plain test",
                  "%M%=Models.NTamd64",
                  kAmd64,
                  {u"USB\\VID_0002&PID_0002"},
                  1,
                  0},
        ModelCase{"name decorated .NTX86",
                  "%M%=Models.NTX86",
                  "[models.ntx86]\n%D%=I,USB\\VID_0001&PID_0001\n",
                  {u"USB\\VID_0001&PID_0001"},
                  1,
                  0},
        ModelCase{"an empty undecorated section still decides", "%M%=Models,NTamd64", "[Models]\n" + kAmd64, {}, 0, 0},
        ModelCase{"a header with a comment is found",
                  "%M%=Models,NTamd64",
                  "[Models.NTamd64] ; 64-bit\n%D%=I,USB\\VID_0002&PID_0002\n",
                  {u"USB\\VID_0002&PID_0002"},
                  0,
                  1},
        ModelCase{"a commented header is not",
                  "%M%=Models,NTamd64",
                  "; [Models.NTamd64]\n%D%=I,USB\\VID_0002&PID_0002\n",
                  {},
                  0,
                  0},
        ModelCase{"version-decorated sections are not found",
                  "%M%=Models,NTamd64.6.1",
                  "[Models.NTamd64.6.1]\n%D%=I,USB\\VID_0002&PID_0002\n",
                  {},
                  0,
                  0},
        ModelCase{"an empty first value is passed over",
                  "%A%=\n%B%=Models,NTamd64",
                  kAmd64,
                  {u"USB\\VID_0002&PID_0002"},
                  0,
                  1},
        ModelCase{"the first value decides though its section is missing",
                  "%A%=Missing\n%B%=Models,NTamd64",
                  kAmd64,
                  {},
                  0,
                  0},
        ModelCase{"a value of commas and blanks", "%A%= , ,\n%B%=Models", kPlain, {}, 0, 0},
        ModelCase{"no manufacturer key", "", kPlain, {}, 0, 0},
        ModelCase{"a section without bus lines",
                  "%M%=Models",
                  "[Models]\n%D%=I,ROOT\\THING\n%E%=I,HID\\VID_1&PID_2\n",
                  {},
                  0,
                  0}),
    [](const auto& info) {
      std::string name;
      // Test names may hold only letters, digits and underscores, so every other character becomes
      // '_'.
      for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(PerInfFile, ModelLinesGiveTheirIds) {
  TempMachine m;
  // Commented lines, blank lines and lines without a known bus prefix (ROOT here) give no id. Ids
  // are upper-cased and keep any compatible ids after a comma. A line holding '[' ends the section
  // even inside a comment, so the last two lines are never read.
  const std::string section =
      "[Models]\n"
      "; %D%=I,USB\\VID_9999&PID_9999\n"
      "%D%=I, USB\\VID_1234&PID_5678&MI_01 ; interface one\n"
      "%D%=I,usb\\vid_1234&pid_5678&mi_00,USB\\COMPAT\n"
      "\n"
      "%D%=I,PCI\\VEN_8086&DEV_10D3&SUBSYS_00008086\n"
      "%D%=I,USB\\CLASS_02\n"
      "%D%=I,AVSTREAM\\Tuner\n"
      "%D%=I,SW\\STREAM\\Thing\n"
      "%D%=I,PCI\\VEN_1111&DEV_2222,USB\\VID_3333&PID_4444\n"
      "%D%=I,USB\\VID_12\n"
      "%D%=I,USB\\VID_12G4&PID_0001\n"
      "%D%=I,ROOT\\ignored\n"
      "%D%=I,USB\\VID_0001 ; ends [here]\n"
      "%D%=I,USB\\VID_0002&PID_0002\n";
  m.WriteFile("C:\\drv\\test.inf", Inf("%M%=Models", section));
  PerInfFile inf(u"C:\\drv\\test.inf");
  struct Expected {
    int busType;
    const char16_t* id;
    int vid, pid;
  } expected[] = {
      {1, u"USB\\VID_1234&PID_5678&MI_01", 0x1234, 0x5678},
      {1, u"USB\\VID_1234&PID_5678&MI_00,USB\\COMPAT", 0x1234, 0x5678},
      {0, u"PCI\\VEN_8086&DEV_10D3&SUBSYS_00008086", 0x8086, 0x10D3},
      {1, u"USB\\CLASS_02", 0, 0},
      {3, u"AVSTREAM\\TUNER", 0, 0},
      {3, u"STREAM\\THING", 0, 0},
      {1, u"USB\\VID_3333&PID_4444", 0x3333, 0x4444},
      {1, u"USB\\VID_12", 0x12, 0},
      {1, u"USB\\VID_12G4&PID_0001", 0, 1},
  };
  ASSERT_EQ(inf.m_hardwareIds.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const auto& id = inf.m_hardwareIds[i];
    EXPECT_EQ(id.busType, expected[i].busType);
    EXPECT_EQ(id.id, expected[i].id);
    EXPECT_EQ(id.vid, expected[i].vid);
    EXPECT_EQ(id.pid, expected[i].pid);
    EXPECT_EQ(id.subsys, 0);  // INF ids carry no subsystem and no interface number
    EXPECT_EQ(id.mi, -1);
  }
  // The ids came from the undecorated [Models] section, which sets the x86 flag.
  EXPECT_EQ(inf.m_bX86Models, 1);
  EXPECT_EQ(inf.m_bAmd64Models, 0);
}

TEST(PerInfFile, ModelLinesAreReadAfterTheirFirstEqualsSignWithoutTheirComment) {
  struct Case {
    const char* what;
    const char* line;
    int busType;
    const char16_t* id;
    int vid, pid;
  } cases[] = {
      {"a description key that names another device",
       "%USB\\VID_045E&PID_930A.DeviceDesc%=Inst, USB\\VID_0547&PID_1002", 1, u"USB\\VID_0547&PID_1002", 0x0547,
       0x1002},
      {"a comment that names another bus", "%D%=Inst, PCI\\VEN_8086&DEV_10D3 ; USB\\VID_1234&PID_5678", 0,
       u"PCI\\VEN_8086&DEV_10D3", 0x8086, 0x10D3},
      {"markers only in the comment", "%D%=Inst, USB\\CLASS_02 ; VID_1234&PID_5678", 1, u"USB\\CLASS_02", 0, 0},
      {"a quoted \";\" is no comment", "\"Dev; one\"=Inst, USB\\VID_0001&PID_0002 ; c", 1, u"USB\\VID_0001&PID_0002", 1,
       2},
      {"compatible ids stay part of the id text", "%D%=Inst,USB\\VID_0001&PID_0002,USB\\CLASS_FF ; c", 1,
       u"USB\\VID_0001&PID_0002,USB\\CLASS_FF", 1, 2},
      // A line without "=" is all ids, its comment cut.
      {"an id alone", "USB\\VID_1234&PID_5678", 1, u"USB\\VID_1234&PID_5678", 0x1234, 0x5678},
      {"an id alone with a comment", "PCI\\VEN_8086&DEV_10D3 ; USB\\VID_1234&PID_5678", 0, u"PCI\\VEN_8086&DEV_10D3",
       0x8086, 0x10D3},
      {"words before the id", "Inst, USB\\VID_0001&PID_0002,USB\\CLASS_FF", 1, u"USB\\VID_0001&PID_0002,USB\\CLASS_FF",
       1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempMachine m;
    m.WriteFile("C:\\drv\\test.inf", Inf("%M%=Models", std::string("[Models]\n") + c.line + "\n"));
    PerInfFile inf(u"C:\\drv\\test.inf");
    ASSERT_EQ(inf.m_hardwareIds.size(), 1u);
    EXPECT_EQ(inf.m_hardwareIds[0].busType, c.busType);
    EXPECT_EQ(inf.m_hardwareIds[0].id, c.id);
    EXPECT_EQ(inf.m_hardwareIds[0].vid, c.vid);
    EXPECT_EQ(inf.m_hardwareIds[0].pid, c.pid);
  }
  // A device named only in a comment gives no id.
  TempMachine m;
  // Nothing comes before the comment but the install name, so the line gives no id.
  EXPECT_TRUE(ParseText(m, Inf("%M%=Models", "[Models]\n%D%=Inst ; USB\\VID_1234&PID_5678\n")).ids.empty());
}

TEST(PerInfFile, CommentsAreCutFromVersionAndManufacturerValues) {
  TempMachine m;
  const std::string version =
      "[Version]\nClassGUID = {4d36e972-e325-11ce-bfc1-08002be10318} ; Net\n"
      "DriverVer = 10/23/2012,6.1.7600.16385;stamped\n";
  // Comments after ';' are cut from [Version] and [Manufacturer] values, and blanks around '=' are
  // trimmed. DriverVer is split at its comma into the date and the version.
  Parsed p = ParseText(m, Inf("%M%=Models ; c", kPlain, version));
  EXPECT_EQ(p.ids, std::vector<std::u16string>{u"USB\\VID_0003&PID_0003"});
  PerInfFile inf(u"C:\\drv\\test.inf");
  EXPECT_EQ(inf.m_classGuid, u"{4d36e972-e325-11ce-bfc1-08002be10318}");
  EXPECT_EQ(inf.m_driverDate, u"10/23/2012");
  EXPECT_EQ(inf.m_driverVersion, u"6.1.7600.16385");
  // A value that is only a comment is empty; a ";" inside double quotes stays.
  m.WriteFile("C:\\drv\\q.inf", "[Version]\nClassGUID=\"{G;1}\" ; x\nDriverVer = ; will be filled in at build time\n");
  PerInfFile quoted(u"C:\\drv\\q.inf");
  EXPECT_EQ(quoted.m_classGuid, u"{G;1}");
  EXPECT_EQ(quoted.m_driverVersion, u"");
}

TEST(PerInfFile, VersionEntries) {
  TempMachine m;
  struct Case {
    const char* what;
    std::string version;
    const char16_t *guid, *date, *driverVersion;
    VersionNumber number;
    size_t debugLines;
  } cases[] = {
      {"date and version",
       "[version]\nclassguid = {G}\nDRIVERVER = 10/23/2012 , 6.1.7600.16385\n",
       u"{G}",
       u"10/23/2012",
       u"6.1.7600.16385",
       {6, 1, 7600, 16385},
       0},
      {"a date alone", "[Version]\nClassGUID={G}\nDriverVer=10/23/2012\n", u"{G}", u"", u"10/23/2012", {0, 0, 0, 0}, 1},
      {"no DriverVer", "[Version]\nClassGUID={G}\n", u"{G}", u"", u"0.0.0.0000", {0, 0, 0, 0}, 0},
      {"no ClassGUID", "[Version]\nDriverVer=01/02/2003,1.2\n", u"Error", u"01/02/2003", u"1.2", {1, 2, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m.WriteFile("C:\\drv\\v.inf", Inf("%M%=Models", kPlain, c.version));
    PerInfFile inf(u"C:\\drv\\v.inf");
    EXPECT_EQ(inf.m_classGuid, c.guid);
    EXPECT_EQ(inf.m_driverDate, c.date);
    EXPECT_EQ(inf.m_driverVersion, c.driverVersion);
    // The capture starts after construction, so only the lines that getDriverVersion writes are
    // counted.
    DebugLines debug;
    EXPECT_EQ(inf.getDriverVersion(), c.number);
    EXPECT_EQ(debug.lines().size(), c.debugLines);
    // Without a class GUID no model section is read.
    EXPECT_EQ(inf.m_hardwareIds.size(), String(c.guid) == u"Error" ? 0u : 1u);
  }
}

TEST(PerInfFile, NoFileGivesTheStartingValues) {
  TempMachine m;
  // Writing a file inside it makes folder.inf a directory. Opening that path then behaves like a
  // missing file.
  m.WriteFile("C:\\drv\\folder.inf\\x", "");
  // An empty path, a missing file and a directory each keep the starting values, and the given
  // path is still stored.
  for (const char16_t* path : {u"", u"C:\\drv\\missing.inf", u"C:\\drv\\folder.inf"}) {
    PerInfFile inf(path);
    EXPECT_EQ(inf.m_infFilePath, path);
    EXPECT_EQ(inf.m_classGuid, u"");
    EXPECT_EQ(inf.m_driverDate, u"");
    EXPECT_EQ(inf.m_driverVersion, u"0.0.0.0000");
    EXPECT_TRUE(inf.m_hardwareIds.empty());
    EXPECT_EQ(inf.m_bX86Models + inf.m_bAmd64Models, 0);
  }
}

TEST(PerInfFile, AFileBeingWrittenReadsAsOneWithoutModelSection) {
  TempMachine m;
  m.WriteFile("C:\\drv\\busy.inf", Inf("%M%=Models", kPlain));
  std::unique_ptr<PerInfFile> inf;
  {
    // The write handle is held until the block ends. The PerInfFile is built while it is held and
    // checked after it is released. The [Version] values are still read, but no model ids.
    testsupport::HeldForWriting writer(m.Host("C:\\drv\\busy.inf"));
    ASSERT_TRUE(writer.Held());
    inf = std::make_unique<PerInfFile>(u"C:\\drv\\busy.inf");
  }
  EXPECT_EQ(inf->m_classGuid, u"{4d36e972-e325-11ce-bfc1-08002be10318}");
  EXPECT_EQ(inf->m_driverVersion, u"6.1.7600.16385");
  EXPECT_TRUE(inf->m_hardwareIds.empty());
  EXPECT_EQ(inf->m_bX86Models + inf->m_bAmd64Models, 0);
}

TEST(PerInfFile, Utf16GivesWhatTheAnsiFormGives) {
  TempMachine m;
  // The [Strings] entry adds a byte above 0x7F. The UTF-16 LE copy with a BOM must give the same
  // values and ids as the eight-bit form.
  const std::string text = Inf("%M%=Models,NTamd64", kX86 + kAmd64 + "[Strings]\nM=\"Caf\xE9\"\n");
  m.WriteFile("C:\\drv\\ansi.inf", text);
  m.WriteFile("C:\\drv\\wide.inf", testsupport::Utf16LeWithBom(text));
  PerInfFile ansi(u"C:\\drv\\ansi.inf"), wide(u"C:\\drv\\wide.inf");
  EXPECT_EQ(wide.m_classGuid, ansi.m_classGuid);
  EXPECT_EQ(wide.m_driverDate, ansi.m_driverDate);
  EXPECT_EQ(wide.m_driverVersion, ansi.m_driverVersion);
  ASSERT_EQ(wide.m_hardwareIds.size(), 1u);
  EXPECT_EQ(wide.m_hardwareIds, ansi.m_hardwareIds);
  EXPECT_EQ(wide.m_hardwareIds[0].id, ansi.m_hardwareIds[0].id);
  EXPECT_EQ(wide.m_bAmd64Models, 1);
}

// The present-device table of the program answers what hasPresentDevice asks.
static_assert(DevicePresence<PresentDeviceManager>);

// Every id asked about is recorded, and the answer comes from HARDWARE_ID equality with the
// present list. Tests can see both the answer and how far the search went.
struct FakeDevices {
  std::vector<HARDWARE_ID> present;
  std::vector<String> asked;
  bool isDevicePresent(HARDWARE_ID& id) {
    asked.push_back(id.id);
    for (const auto& p : present) {
      if (p == id) return true;
    }
    return false;
  }
};

TEST(PerInfFile, HasPresentDeviceAsksIdByIdUntilOneIsPresent) {
  TempMachine m;
  m.WriteFile("C:\\drv\\d.inf", Inf("%M%=Models",
                                    "[Models]\n%D%=I,USB\\VID_0001&PID_0001\n%D%=I,USB\\VID_0002&PID_0002\n"
                                    "%D%=I,USB\\VID_0003&PID_0003\n"));
  PerInfFile inf(u"C:\\drv\\d.inf");
  FakeDevices devices;
  // Given as an interface path, the present device still equals the INF's plain id. The search
  // stops at the second id and the third is never asked about.
  devices.present.push_back(parseHardwareId(u"\\\\?\\USB#VID_0002&PID_0002#5&1#{guid}"));
  EXPECT_TRUE(inf.hasPresentDevice(&devices));
  EXPECT_EQ(devices.asked, (std::vector<String>{u"USB\\VID_0001&PID_0001", u"USB\\VID_0002&PID_0002"}));
  // A present interface of a composite device (MI_00) is not the device the INF names.
  devices.present = {parseHardwareId(u"USB\\VID_0003&PID_0003&MI_00")};
  EXPECT_FALSE(inf.hasPresentDevice(&devices));
  // An INF with no ids answers false without asking about anything.
  PerInfFile none(u"C:\\drv\\missing.inf");
  devices.asked.clear();
  EXPECT_FALSE(none.hasPresentDevice(&devices));
  EXPECT_TRUE(devices.asked.empty());
}

// ---- real INF files ---------------------------------------------------------------------

std::string FixtureBytes(const std::string& name) {
  // The fixture is read as raw bytes from the directory that VORNEL_TOOLS_FIXTURES names. A
  // missing file gives an empty string.
  std::ifstream in(std::string(VORNEL_TOOLS_FIXTURES) + "/inf/" + name, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// What the build stamps into a driver package: the architecture in place of NT$ARCH$ (and,
// for these tests, without the target-version part, which no model test finds).
std::string Stamp(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that itself contains from is not
  // replaced again.
  for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
    text.replace(p, from.size(), to);
  return text;
}

struct FixtureCase {
  const char* file;
  std::string bytes;  // empty: the file as published
  const char16_t *guid, *date, *version;
  std::vector<HARDWARE_ID> ids;
  int x86, amd64;
};

class RealInfFiles : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(RealInfFiles, GiveWhatTheyHold) {
  const auto& c = GetParam();
  TempMachine m;
  // An empty bytes field means the fixture bytes are used unchanged.
  m.WriteFile(std::string("C:\\drv\\") + c.file, c.bytes.empty() ? FixtureBytes(c.file) : c.bytes);
  PerInfFile inf(u"C:\\drv\\" + rtl::FromUtf8(c.file));
  EXPECT_EQ(inf.m_classGuid, c.guid);
  EXPECT_EQ(inf.m_driverDate, c.date);
  EXPECT_EQ(inf.m_driverVersion, c.version);
  ASSERT_EQ(inf.m_hardwareIds.size(), c.ids.size());
  for (size_t i = 0; i < c.ids.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(inf.m_hardwareIds[i].id, c.ids[i].id);
    EXPECT_EQ(inf.m_hardwareIds[i].busType, c.ids[i].busType);
    EXPECT_TRUE(inf.m_hardwareIds[i] == c.ids[i]);
  }
  EXPECT_EQ(inf.m_bX86Models, c.x86);
  EXPECT_EQ(inf.m_bAmd64Models, c.amd64);
}

HARDWARE_ID InfId(int busType, const char16_t* id, int vid, int pid) {
  // The last two fields are 0 and -1, the values INF ids carry for subsystem and interface number.
  return HARDWARE_ID{busType, id, vid, pid, 0, -1};
}

// Stamping changes only the model results, never the [Version] values; each file's GUID, date and
// version match between its published and stamped rows. In smbus, an id with a class code in place
// of DEV_ gets pid 0.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, RealInfFiles,
    ::testing::Values(
        // As published: the model sections are decorated NT$ARCH$ (stamped at build time), which
        // none of the model tests finds.
        FixtureCase{
            "lsi_u3.inf", "", u"{4D36E97B-E325-11CE-BFC1-08002BE10318}", u"06/12/2008", u"5.09.10.04", {}, 0, 0},
        // DriverVer holds only a comment: its value is empty.
        FixtureCase{"cxwmbclass.inf", "", u"{4d36e972-e325-11ce-bfc1-08002be10318}", u"", u"", {}, 0, 0},
        // UTF-16: its empty undecorated [Msft] section decides.
        FixtureCase{
            "netvadapter.inf", "", u"{4d36e972-e325-11ce-bfc1-08002be10318}", u"06/22/2010", u"6.1.7065.0", {}, 0, 0},
        FixtureCase{
            "toastpkg.inf", "", u"{B85B7C50-6A01-11d2-B841-00C04FAD5171}", u"09/21/2006", u"6.0.5736.1", {}, 0, 0},
        // [Sample_Manufacturer.NTamd64] is read, but its ids are root-enumerated.
        FixtureCase{
            "defect_toastmon.inf", "", u"{4d36e97d-e325-11ce-bfc1-08002be10318}", u"12/12/2017", u"10.0.0.1", {}, 0, 0},
        FixtureCase{"UcmCxUcsi.inf", "", u"{e6f1aa1c-7f3b-4473-b2e8-c97d8ac71d53}", u"", u"0.0.0.0000", {}, 0, 0},
        // Stamped for amd64 and for x86.
        FixtureCase{
            "lsi_u3.inf",
            Stamp(FixtureBytes("lsi_u3.inf"), "NT$ARCH$", "NTamd64"),
            u"{4D36E97B-E325-11CE-BFC1-08002BE10318}",
            u"06/12/2008",
            u"5.09.10.04",
            {InfId(0, u"PCI\\VEN_1000&DEV_0020", 0x1000, 0x20), InfId(0, u"PCI\\VEN_1000&DEV_0021", 0x1000, 0x21)},
            0,
            1},
        FixtureCase{
            "lsi_u3.inf",
            Stamp(FixtureBytes("lsi_u3.inf"), "NT$ARCH$", "NTx86"),
            u"{4D36E97B-E325-11CE-BFC1-08002BE10318}",
            u"06/12/2008",
            u"5.09.10.04",
            {InfId(0, u"PCI\\VEN_1000&DEV_0020", 0x1000, 0x20), InfId(0, u"PCI\\VEN_1000&DEV_0021", 0x1000, 0x21)},
            1,
            0},
        // The commented model lines are skipped and the inline comment is cut from the id.
        FixtureCase{"cxwmbclass.inf",
                    Stamp(FixtureBytes("cxwmbclass.inf"), "NT$ARCH$.10.0...16299", "NTamd64"),
                    u"{4d36e972-e325-11ce-bfc1-08002be10318}",
                    u"",
                    u"",
                    {InfId(1, u"USB\\VID_1199&PID_9071&MI_0C", 0x1199, 0x9071)},
                    0,
                    1},
        // A real file that gives ids as published: its undecorated [Models] section decides.
        FixtureCase{"smbus.inf",
                    "",
                    u"{4D36E97D-E325-11CE-BFC1-08002BE10318}",
                    u"04/27/2017",
                    u"100.0.0.0",
                    {InfId(0, u"PCI\\VEN_8086&DEV_2930&SUBSYS_11001AF4", 0x8086, 0x2930),
                     InfId(0, u"PCI\\VEN_8086&CC_0C0500", 0x8086, 0), InfId(0, u"PCI\\VEN_8086&CC_0C05", 0x8086, 0)},
                    1,
                    0},
        FixtureCase{"UcmCxUcsi.inf",
                    Stamp(FixtureBytes("UcmCxUcsi.inf"), "NT$ARCH$.10.0...16299", "NTx86"),
                    u"{e6f1aa1c-7f3b-4473-b2e8-c97d8ac71d53}",
                    u"",
                    u"0.0.0.0000",
                    {},
                    0,
                    0}));

}  // namespace
