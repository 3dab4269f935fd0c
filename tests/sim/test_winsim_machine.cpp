/*
 * Runs the winsim tool on throwaway machines: init with its refusals and exit statuses, what it
 * leaves when killed part-way or short of file room, and the debug command. TempMachine gives each
 * test a fresh current machine. OnFolder points WINSIM_MACHINE at another folder for a single host
 * run. ExpectRefusedThenCompleted checks that a half-made folder is refused by winsim show and by
 * the program until a new init finishes it.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/win/DebugOutput.h"
#include "platform/win/Machine.h"
#include "tests/support/HostRun.h"
#include "tests/support/TempMachine.h"

using simtest::Winsim;
using testsupport::TempMachine;

namespace {

TEST(WinsimInit, MakesTheMachineThatShowReports) {
  TempMachine current;  // winsim show reads the machine named by WINSIM_MACHINE
  std::filesystem::path dir = current.Root() / "m";
  auto init = Winsim({"init", dir.string(), "--os", "6300032", "--no-admin"});
  ASSERT_EQ(init.status, 0) << init.err;
  EXPECT_EQ(Winsim({"init", dir.string()}).status, 1);  // never over an existing machine
  // An --os value that init does not accept gives status 2, not the 1 given for an existing
  // folder, and no folder is left behind.
  EXPECT_EQ(Winsim({"init", (current.Root() / "n").string(), "--os", "6300033"}).status, 2);
  EXPECT_FALSE(std::filesystem::exists(current.Root() / "n"));

  // Switched to the new machine only for the show run, and switched back before any ASSERT, so a
  // failing check cannot leave later code reading the wrong machine.
  win::Machine::SetCurrent(dir);
  auto show = Winsim({"show"});
  win::Machine::SetCurrent(current.Root());
  ASSERT_EQ(show.status, 0) << show.err;
  EXPECT_NE(show.out.find("made as OS code: 6300032 (32-bit Windows 8.1)"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("SeLoadDriverPrivilege=absent"), std::string::npos);
}

// What a program started on a folder says and returns (WINSIM_MACHINE names the folder).
simtest::HostResult OnFolder(const std::filesystem::path& dir, std::vector<std::string> argv) {
  const char* before = std::getenv("WINSIM_MACHINE");
  const std::string kept = before ? before : "";
  // Set for this run only; the earlier value is put back so later Winsim calls read the
  // TempMachine again.
  setenv("WINSIM_MACHINE", dir.c_str(), 1);
  auto result = simtest::RunHost(argv);
  setenv("WINSIM_MACHINE", kept.c_str(), 1);
  return result;
}

// A folder whose making was cut short is no machine: winsim show and a program started on it
// refuse it and say so; a new winsim init completes it.
void ExpectRefusedThenCompleted(const std::filesystem::path& dir) {
  const std::string incomplete =
      dir.string() + " holds an incomplete machine; winsim init " + dir.string() + " completes it";
  auto show = OnFolder(dir, {WINSIM_EXE, "show"});
  EXPECT_EQ(show.status, 1);
  EXPECT_NE(show.err.find(incomplete), std::string::npos) << show.err;
  auto program = OnFolder(dir, {VORNEL_EXE});
  EXPECT_NE(program.err.find(incomplete), std::string::npos) << program.err;
  auto again = Winsim({"init", dir.string()});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(OnFolder(dir, {WINSIM_EXE, "show"}).status, 0);
  // Completion is judged by these programs being laid down and by machine.ini holding a [Person]
  // section.
  for (const char* program : {"drive_c/Windows/System32/msiexec.exe", "drive_c/Windows/System32/wusa.exe",
                              "drive_c/winsim/DPInst.exe", "drive_c/winsim/setup.exe"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / program)) << program;
  }
  std::string settings;
  ASSERT_TRUE(win::ReadHostFile(dir / "machine.ini", settings));
  EXPECT_NE(settings.find("\n[Person]\n"), std::string::npos);
}

TEST(WinsimInit, KilledAtAnyOfItsRenamesLeavesAFolderThatIsRefusedAndThatANewInitCompletes) {
  if (simtest::StracePath().empty()) GTEST_SKIP() << "strace is not installed (scripts/install-deps.sh installs it)";
  TempMachine current;
  int killed = 0;
  for (int n = 1; n < 20; ++n) {
    SCOPED_TRACE("killed at rename " + std::to_string(n));
    const std::filesystem::path dir = current.Root() / ("m" + std::to_string(n));
    // Init is killed at its nth rename, which gives status -1. A status of 0 means init finished
    // with fewer than n renames, so every kill point has been tried. Each n uses its own folder.
    auto init = simtest::RunKilledAtRename({WINSIM_EXE, "init", dir.string()}, n);
    if (init.status == 0) break;  // it makes fewer renames
    ASSERT_EQ(init.status, -1) << init.err;
    ++killed;
    ExpectRefusedThenCompleted(dir);
  }
  // At least two kill points must be reached, so init makes two or more renames.
  EXPECT_GE(killed, 2);
}

// With room for small files only, init says that it failed and what it could not write, and
// leaves no machine.
TEST(WinsimInit, UnderASmallFileSizeLimitSaysItFailedAndLeavesNoMachine) {
  TempMachine current;
  const std::filesystem::path dir = current.Root() / "m";
  struct rlimit old = {};
  getrlimit(RLIMIT_FSIZE, &old);
  // Only the soft limit drops to 1024 bytes. The hard limit is kept so the old values can be set
  // again, and they are restored before any check so this test's own later writes are not cut
  // short.
  struct rlimit limited = {1024, old.rlim_max};
  setrlimit(RLIMIT_FSIZE, &limited);
  auto init = Winsim({"init", dir.string()});
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(init.status, 1);
  EXPECT_NE(init.err.find("winsim init: cannot write "), std::string::npos) << init.err;
  EXPECT_NE(init.err.find("holds an incomplete machine"), std::string::npos) << init.err;
  EXPECT_EQ(init.out, "");
  EXPECT_FALSE(std::filesystem::exists(dir / "machine.ini"));
  ExpectRefusedThenCompleted(dir);
}

TEST(WinsimDebug, PrintsTheDebugLines) {
  TempMachine m;
  // Lines written with both the narrow and the wide call must appear in winsim debug; only the
  // text after each line's closing bracket is checked.
  win::OutputDebugStringA("one");
  win::OutputDebugStringW(u"two");
  auto debug = Winsim({"debug"});
  ASSERT_EQ(debug.status, 0) << debug.err;
  EXPECT_NE(debug.out.find("] one\n"), std::string::npos) << debug.out;
  EXPECT_NE(debug.out.find("] two\n"), std::string::npos);
}

}  // namespace
