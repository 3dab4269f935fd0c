/*
 * Tests the OS-version helpers. osCodeFromVersion maps the values of a version query (the queried
 * flag, platform id, major and minor version, service text, whether the native system query was
 * found, and the processor architecture) to an integer code, and getOsName maps a code back to its
 * name. queryOsVersion reads those values from a simulated machine that TempMachine builds and
 * whose settings the tests change. getOsCode and rebootSystem keep their answer for the whole
 * process, so their checks run in child processes started by death tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/win/Token.h"
#include "tests/support/TempMachine.h"
#include "tools/Ostools_2.h"

namespace {

// One table row holds the values a query could return, followed by the code and name they must map
// to.
struct OsCase {
  uint32_t platformId, major, minor;
  const char* csd;
  bool nativeFound;
  uint16_t arch;
  int code;
  const char* name;
};

// The leading true marks the values as successfully queried, so the table tests the mapping and
// not the failed-query path.
OsVersionValues ValuesOf(const OsCase& c) {
  return {true, c.platformId, c.major, c.minor, c.csd, c.nativeFound, c.arch};
}

class OsCodeTable : public ::testing::TestWithParam<OsCase> {};

TEST_P(OsCodeTable, GivesTheCodeAndItsName) {
  const OsCase& c = GetParam();
  int code = osCodeFromVersion(ValuesOf(c));
  EXPECT_EQ(code, c.code);
  EXPECT_STREQ(getOsName(code), c.name);
}

// Processor-architecture values used for the rows' arch field.
constexpr uint16_t x86 = 0, amd64 = 9, ia64 = 6;
INSTANTIATE_TEST_SUITE_P(
    Table, OsCodeTable,
    ::testing::Values(
        // The Windows 95 family; 98 SE by the upper-case A as the service text's second character.
        OsCase{1, 4, 0, "", false, x86, 4000000, "Os95"}, OsCase{1, 4, 10, "", false, x86, 4100000, "Os98"},
        OsCase{1, 4, 10, " A ", false, x86, 4110000, "Os98SE"}, OsCase{1, 4, 10, "A", false, x86, 4100000, "Os98"},
        OsCase{1, 4, 10, " a ", false, x86, 4100000, "Os98"}, OsCase{1, 4, 90, "", false, x86, 4900000, "OsMe"},
        OsCase{1, 4, 3, "", false, x86, 100000000, "OsUnknown"},
        // The NT family.
        OsCase{2, 3, 51, "", false, x86, 3510000, "OsNt"},
        OsCase{2, 4, 0, "Service Pack 6", false, x86, 3510000, "OsNt"},
        OsCase{2, 5, 0, "", false, x86, 5000032, "Os2000"}, OsCase{2, 5, 1, "", true, amd64, 5100032, "OsXP32"},
        // 5.2 is always the 64-bit XP code, also on a 32-bit 2003 server or without the native query.
        OsCase{2, 5, 2, "", true, amd64, 5200064, "OsXP64"}, OsCase{2, 5, 2, "", true, x86, 5200064, "OsXP64"},
        OsCase{2, 5, 2, "", false, x86, 5200064, "OsXP64"}, OsCase{2, 5, 3, "", true, x86, 100000000, "OsUnknown"},
        OsCase{2, 6, 0, "", true, x86, 6000032, "OsVista32"}, OsCase{2, 6, 0, "", true, amd64, 6000064, "OsVista64"},
        OsCase{2, 6, 1, "", true, x86, 6100032, "OsWin7_32"}, OsCase{2, 6, 1, "", true, amd64, 6100064, "OsWin7_64"},
        OsCase{2, 6, 2, "", true, x86, 6200032, "OsWin8_32"}, OsCase{2, 6, 2, "", true, amd64, 6200064, "OsWin8_64"},
        OsCase{2, 6, 3, "", true, x86, 6300032, "OsWin81_32"}, OsCase{2, 6, 3, "", true, amd64, 6300064, "OsWin81_64"},
        // Only AMD64 counts as 64-bit, and a missing GetNativeSystemInfo gives the 32-bit code.
        OsCase{2, 6, 1, "", true, ia64, 6100032, "OsWin7_32"}, OsCase{2, 6, 1, "", false, amd64, 6100032, "OsWin7_32"},
        OsCase{2, 6, 4, "", true, amd64, 100000000, "OsUnknown"},
        OsCase{2, 7, 0, "", true, amd64, 100000000, "OsUnknown"},
        OsCase{2, 10, 0, "", true, amd64, 100000000, "OsUnknown"},
        // Other platforms.
        OsCase{0, 3, 10, "", false, x86, 100000000, "OsUnknown"},
        OsCase{3, 6, 1, "", true, amd64, 100000000, "OsUnknown"}));

// Only the platform and version are set and the queried flag keeps its default. An NT 6.1 version
// then still gives the unknown code.
TEST(OsCode, AFailedQueryIsUnknown) {
  OsVersionValues failed;
  failed.platformId = 2;
  failed.majorVersion = 6;
  failed.minorVersion = 1;
  EXPECT_EQ(osCodeFromVersion(failed), 100000000);
}

// getOsName answers only the codes in the table. Zero, negative numbers, codes near valid ones and
// the value one past the unknown code all give OsError.
TEST(GetOsName, ValuesOutsideTheTableAreErrors) {
  for (int code : {0, -1, 5100064, 5200032, 6400064, 100000001, 4110001})
    EXPECT_STREQ(getOsName(code), "OsError") << code;
}

// Every machine winsim can make is recognised as the code it was made for.
TEST(QueryOsVersion, ReadsTheMachinesVersion) {
  // Every code in the table is listed, the unknown code included. Each TempMachine is built to
  // report a version that should map back to its code.
  for (int code : {3510000, 4000000, 4100000, 4110000, 4900000, 5000032, 5100032, 5200064, 6000032, 6000064, 6100032,
                   6100064, 6200032, 6200064, 6300032, 6300064, 100000000}) {
    testsupport::TempMachine m({code});
    EXPECT_EQ(osCodeFromVersion(queryOsVersion()), code);
  }
}

TEST(QueryOsVersion, RetriesWithThePlainRecordAndFailsWhenBothFail) {
  testsupport::TempMachine m({6300064});
  // One listed failure for GetVersionExA makes only the first attempt fail. The retry still gives
  // queried and the machine's own code.
  m.Machine()->SetSetting("Failures", "GetVersionExA", "156");
  OsVersionValues v = queryOsVersion();
  EXPECT_TRUE(v.queried);
  EXPECT_EQ(osCodeFromVersion(v), 6300064);

  // Two listed failures make both attempts fail, so the values come back marked as not queried.
  m.Machine()->SetSetting("Failures", "GetVersionExA", "156,148");
  EXPECT_FALSE(queryOsVersion().queried);

  m.Machine()->SetSetting("Failures", "GetVersionExA", "");
  // Clearing the failures and hiding the native system query gives nativeInfoFound false, and the
  // same machine then maps to the 32-bit code 6300032.
  m.Machine()->SetSetting("System", "NativeSystemInfo", "0");
  v = queryOsVersion();
  EXPECT_FALSE(v.nativeInfoFound);
  EXPECT_EQ(osCodeFromVersion(v), 6300032);
}

// getOsCode and rebootSystem keep the code for the whole process: each check runs in a fresh
// process (the death-test machinery starts one) on a machine of its own.
class OsCodeProcessDeathTest : public ::testing::Test {
 protected:
  // The threadsafe style re-runs the test binary for each death test, so every child starts with
  // no kept OS code.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

  // Runs check in the child on a machine made for osCode. The machine is destroyed before the
  // exit. Exit code 0 means check returned true; any other exit code or a crash fails the
  // expectation.
  static void ExpectInFreshProcess(int osCode, const std::function<bool(testsupport::TempMachine&)>& check) {
    EXPECT_EXIT(
        {
          bool ok;
          {
            testsupport::TempMachine m({osCode});
            ok = check(m);
          }
          std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
};

std::string RestartJournal(const testsupport::TempMachine& m) {
  // The simulated machine keeps its restart log under its root. If the file was never written,
  // nothing is read and the result is empty.
  std::ifstream in(m.Root() / "journal" / "restart.log");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(OsCodeProcessDeathTest, TheFirstAnswerIsKeptAlsoAfterAFailedQuery) {
  ExpectInFreshProcess(6300032, [](testsupport::TempMachine& m) {
    bool ok = getOsCode() == 6300032 && std::string(getOsName(getOsCode())) == "OsWin81_32";
    // Changing the machine's minor version after the first call must not change the kept code.
    m.Machine()->SetSetting("Version", "Minor", "1");
    return ok && getOsCode() == 6300032;
  });
  ExpectInFreshProcess(6100064, [](testsupport::TempMachine& m) {
    // A failed first query is kept as well: once the unknown code is returned, clearing the
    // failures does not bring the real code back.
    m.Machine()->SetSetting("Failures", "GetVersionExA", "156,148");
    bool ok = getOsCode() == 100000000;
    m.Machine()->SetSetting("Failures", "GetVersionExA", "");
    return ok && getOsCode() == 100000000;
  });
}

TEST_F(OsCodeProcessDeathTest, RebootEnablesTheShutdownPrivilegeOnNtOnly) {
  // NT: the disabled privilege is enabled and the restart with 0x12 recorded.
  ExpectInFreshProcess(6100064, [](testsupport::TempMachine& m) {
    // On success rebootSystem returns nonzero and the journal records the restart with its flags
    // and reason.
    return rebootSystem() != 0 && RestartJournal(m).find("flags=0x00000012 reason=0x00000000") != std::string::npos;
  });
  // NT without the privilege: 0, nothing recorded.
  ExpectInFreshProcess(5100032, [](testsupport::TempMachine& m) {
    // With the privilege absent from the token, rebootSystem returns 0 and records no restart.
    m.Machine()->SetSetting("Token", "SeShutdownPrivilege", "absent");
    return rebootSystem() == 0 && RestartJournal(m).empty();
  });
  // The Windows 95 family: the token is left alone.
  ExpectInFreshProcess(4110000, [](testsupport::TempMachine& m) {
    // On the 95 family the restart is still recorded, but the shutdown privilege is not enabled in
    // the process token.
    return rebootSystem() != 0 && !win::ProcessPrivilegeEnabled("SeShutdownPrivilege") &&
           RestartJournal(m).find("flags=0x00000012") != std::string::npos;
  });
}

}  // namespace
