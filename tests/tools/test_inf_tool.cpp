// inf-tool as a person uses it: --help, INF files, and files that are no INF files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/HostRun.h"
#include "tests/support/TempMachine.h"

using simtest::RunHost;
using testsupport::TempMachine;

namespace fs = std::filesystem;

namespace {

// One file case; its name also names the generated test, so it must hold only letters, digits and
// underscores.
struct InfToolCase {
  const char* name;
  std::string bytes;   // the file given to inf-tool
  int status;          // inf-tool's exit status
  const char* output;  // a line inf-tool prints, or the message on standard error when it fails
};

// Lets gtest print a failing parameter by its name rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const InfToolCase& c) {
  return out << c.name;
}

class InfTool : public testing::TestWithParam<InfToolCase> {};

// On success the line need only appear somewhere in standard output and standard error must stay
// empty; on failure standard error must be exactly "inf-tool: <path>: <message>" plus a newline,
// and standard output must be empty.
TEST_P(InfTool, ShowsAnInfFileOrNamesAFileThatIsNone) {
  TempMachine m;
  const fs::path file = m.Root() / "given.inf";
  // Binary mode writes "\r\n" and zero bytes unchanged, which the CRLF, UTF-16 and binary cases
  // need.
  std::ofstream(file, std::ios::binary) << GetParam().bytes;

  const auto result = RunHost({INF_TOOL_EXE, file.string()});

  EXPECT_EQ(result.status, GetParam().status) << result.err;
  if (GetParam().status == 0) {
    EXPECT_NE(result.out.find(GetParam().output), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_EQ(result.err, "inf-tool: " + file.string() + ": " + GetParam().output + "\n");
    EXPECT_EQ(result.out, "");
  }
}

// Holds zero bytes, so the case builds its string with length sizeof - 1: the embedded zeros are
// kept and only the literal's closing NUL is dropped.
constexpr char kUtf16Inf[] = "\xFF\xFE[\0V\0e\0r\0s\0i\0o\0n\0]\0\n\0";
constexpr const char* kNotInf = "not an INF file (it has no [Version] section)";

// A header counts even when indented, in lower case or followed by a comment, but not after ';' or
// inside a value; the binary case also gives its length, 10, because of its zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, InfTool,
    testing::Values(
        InfToolCase{"inf",
                    "[Version]\r\nSignature=\"$Windows NT$\"\r\nClassGUID={4d36e97d-e325-11ce-bfc1-08002be10318}\r\n",
                    0, "  ClassGUID: {4d36e97d-e325-11ce-bfc1-08002be10318}"},
        InfToolCase{"header_in_other_case_with_a_comment", "  [version] ; the header\nClass=System\n", 0,
                    "  ClassGUID: Error"},
        // An INF without a class GUID is still shown as the parser reads it.
        InfToolCase{"inf_without_class", "[Version]\nSignature=\"$Windows NT$\"\n", 0, "  ClassGUID: Error"},
        InfToolCase{"utf16_inf", std::string(kUtf16Inf, sizeof kUtf16Inf - 1), 0, "  DriverVersion: "},
        InfToolCase{"text", "Dear reader,\nthis is a letter.\n", 1, kNotInf}, InfToolCase{"empty", "", 1, kNotInf},
        InfToolCase{"commented_header", "; [Version]\nClassGUID={4d36e97d-e325-11ce-bfc1-08002be10318}\n", 1, kNotInf},
        InfToolCase{"header_in_a_value", "[Strings]\nName=\"[Version]\"\n", 1, kNotInf},
        InfToolCase{"binary",
                    std::string("\x7F"
                                "ELF\x02\x01\x01\0\0\0",
                                10),
                    1, kNotInf}),
    [](const testing::TestParamInfo<InfToolCase>& info) { return std::string(info.param.name); });

// One good INF among a text file, a missing path and a folder: each failure gets its own message,
// the exit status is 1, and the INF is still shown.
TEST(InfTool, ShowsTheOtherFilesAfterOneThatIsNoInfAndFails) {
  TempMachine m;
  const fs::path text = m.Root() / "notes.txt";
  std::ofstream(text) << "notes\n";
  const std::string inf = VORNEL_TOOLS_FIXTURES "/inf/smbus.inf";

  const auto result =
      RunHost({INF_TOOL_EXE, text.string(), inf, (m.Root() / "missing.inf").string(), (m.Root() / "drive_c").string()});

  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find(text.string() + ": not an INF file"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("missing.inf: no such file"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("drive_c: is a folder, not an INF file"), std::string::npos) << result.err;
  EXPECT_NE(result.out.find("  ClassGUID: {4D36E97D-E325-11CE-BFC1-08002BE10318}"), std::string::npos) << result.out;
}

TEST(InfTool, HelpPrintsTheUsage) {
  for (const char* help : {"--help", "-h"}) {
    const auto result = RunHost({INF_TOOL_EXE, help});
    EXPECT_EQ(result.status, 0) << help;
    // rfind with position 0 returns 0 only when the output starts with the usage line.
    EXPECT_EQ(result.out.rfind("usage: inf-tool FILE...\n", 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
