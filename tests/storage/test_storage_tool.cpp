// The storage tool on a hand-written configuration: the same store from each encoding, and the
// file that a load and a save make of it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/HostRun.h"
#include "tests/support/storage/IniTestSupport.h"

using namespace storagetest;

namespace {

std::string ReadHost(const std::filesystem::path& host) {
  std::ifstream in(host, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Result {
  int status = -1;
  std::string out;
};

// Runs the tool on the current machine (the child inherits it).
Result RunTool(const std::string& arguments) {
  Result r;
  const std::string command = std::string("'") + VORNEL_STORAGE_TOOL + "' " + arguments + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  const int status = ::pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(StorageTool, DumpsTheSameStoreFromEveryEncoding) {
  const String text = FixtureText("program.ini");
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"utf16le", Utf16Le(text)}, {"utf16be", Utf16Be(text)}, {"ansi", Ansi(text)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempMachine machine;
    machine.WriteFile("C:\\Media\\Vornel.vnx", c.bytes);
    Result r = RunTool("dump 'C:\\Media\\Vornel.vnx'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, ReadFixture("program.dump"));
  }
}

TEST(StorageTool, RoundTripKeepsQuotedPathsAndCommandLines) {
  testsupport::TempMachine machine;
  machine.WriteFile("C:\\Media\\Vornel.vnx", Ansi(FixtureText("program.ini")));
  // A host path is taken as well.
  const std::string out = (machine.Root() / "drive_c" / "Media" / "Saved.vnx").string();
  ASSERT_EQ(RunTool("roundtrip 'C:\\Media\\Vornel.vnx' '" + out + "'").status, 0);
  std::ifstream in(out, std::ios::binary);
  std::ostringstream saved;
  saved << in.rdbuf();
  EXPECT_EQ(saved.str(), Utf16Le(FixtureText("program.saved.ini")));
  // And the saved file reads back to the same store.
  EXPECT_EQ(RunTool("dump 'C:\\Media\\Saved.vnx'").out, ReadFixture("program.dump"));
}

// Every configuration fixture, as it stands and as UTF-16: a load and a save keep the store, and a
// second round trip writes the same bytes as the first.
TEST(StorageTool, EveryFixtureRoundTripsToTheSameStoreAndTheSameBytes) {
  int fixtures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VORNEL_STORAGE_FIXTURES)) {
    if (entry.path().extension() != ".ini") continue;
    ++fixtures;
    const std::string name = entry.path().filename().string();
    const struct {
      const char* form;
      std::string bytes;
    } forms[] = {{"as it stands", ReadFixture(name.c_str())}, {"utf16le", Utf16Le(FixtureText(name.c_str()))}};
    for (const auto& form : forms) {
      SCOPED_TRACE(name + ", " + form.form);
      testsupport::TempMachine machine;
      machine.WriteFile("C:\\F\\In.ini", form.bytes);
      const Result before = RunTool("dump 'C:\\F\\In.ini'");
      ASSERT_EQ(before.status, 0);
      ASSERT_EQ(RunTool("roundtrip 'C:\\F\\In.ini' 'C:\\F\\One.ini'").status, 0);
      ASSERT_EQ(RunTool("roundtrip 'C:\\F\\One.ini' 'C:\\F\\Two.ini'").status, 0);
      EXPECT_EQ(ReadHost(machine.Host("C:\\F\\Two.ini")), ReadHost(machine.Host("C:\\F\\One.ini")));
      EXPECT_EQ(RunTool("dump 'C:\\F\\One.ini'").out, before.out);
    }
  }
  EXPECT_GE(fixtures, 3);
}

TEST(StorageTool, BadUse) {
  testsupport::TempMachine machine;
  EXPECT_EQ(RunTool("dump 'C:\\none.ini'").status, 1);
  machine.WriteFile("C:\\bad.ini", "[S]\r\nK=point:1\r\n");
  Result r = RunTool("dump 'C:\\bad.ini'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
}

// A wrong use names what is wrong, then shows the usage, and ends with 2 having done nothing.
TEST(StorageTool, AWrongUseNamesTheWrongWordThenShowsTheUsage) {
  testsupport::TempMachine machine;
  machine.WriteFile("C:\\In.ini", "[S]\r\nK=1\r\n");
  const struct {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{}, "storage-tool: dump or roundtrip is missing\n"},
      {{"list", "C:\\In.ini"}, "storage-tool: unknown command \"list\" (dump or roundtrip)\n"},
      {{"dump"}, "storage-tool: dump: FILE is missing\n"},
      {{"dump", "C:\\In.ini", "extra"}, "storage-tool: dump: unexpected argument \"extra\"\n"},
      {{"roundtrip", "C:\\In.ini"}, "storage-tool: roundtrip: OUT is missing\n"},
      {{"roundtrip", "C:\\In.ini", "C:\\Out.ini", "C:\\More.ini"},
       "storage-tool: roundtrip: unexpected argument \"C:\\More.ini\"\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {VORNEL_STORAGE_TOOL};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.said);
    const auto r = simtest::RunHost(argv);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(c.said, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("usage: storage-tool dump FILE\n"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(machine.Host("C:\\Out.ini")));
}

// --help, also after a command, tells what each command does, on standard output, and ends with 0.
TEST(StorageTool, HelpTellsWhatEachCommandDoes) {
  for (const auto& args : {std::vector<std::string>{"--help"}, std::vector<std::string>{"dump", "-h"}}) {
    std::vector<std::string> argv = {VORNEL_STORAGE_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto r = simtest::RunHost(argv);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("usage: storage-tool dump FILE\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("  dump FILE "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  roundtrip IN OUT "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("in the value a backslash is written \\\\ (C:\\\\Windows)"), std::string::npos) << r.out;
  }
}

}  // namespace
