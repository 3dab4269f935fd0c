#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/win/DebugOutput.h"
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
  EXPECT_EQ(Winsim({"init", (current.Root() / "n").string(), "--os", "6300033"}).status, 2);
  EXPECT_FALSE(std::filesystem::exists(current.Root() / "n"));

  win::Machine::SetCurrent(dir);
  auto show = Winsim({"show"});
  win::Machine::SetCurrent(current.Root());
  ASSERT_EQ(show.status, 0) << show.err;
  EXPECT_NE(show.out.find("made as OS code: 6300032 (32-bit Windows 8.1)"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("SeLoadDriverPrivilege=absent"), std::string::npos);
}

TEST(WinsimDebug, PrintsTheDebugLines) {
  TempMachine m;
  win::OutputDebugStringA("one");
  win::OutputDebugStringW(u"two");
  auto debug = Winsim({"debug"});
  ASSERT_EQ(debug.status, 0) << debug.err;
  EXPECT_NE(debug.out.find("] one\n"), std::string::npos) << debug.out;
  EXPECT_NE(debug.out.find("] two\n"), std::string::npos);
}

}  // namespace
