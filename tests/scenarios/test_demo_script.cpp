// demo/run-demo.sh as a person runs it, on a Windows without a driver store: it says that this
// Windows has none and shows the install and the uninstall all the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/HostRun.h"
#include "tests/support/TempMachine.h"

namespace fs = std::filesystem;

namespace {

TEST(DemoScript, OnAWindowsWithoutADriverStoreSaysSoAndGoesOn) {
  testsupport::TempMachine scratch;  // a folder for the demo's machine, removed afterwards
  setenv("TMPDIR", scratch.Root().c_str(), 1);
  setenv("WINSIM_CLOCK_SCALE", "50", 1);
  const std::string build = fs::path(SIM_PROGRAMS_DIR).parent_path().string();

  const auto result = simtest::RunHost({"/usr/bin/env", "bash", DEMO_DIR "/run-demo.sh", build, "4000000"});
  unsetenv("WINSIM_CLOCK_SCALE");
  unsetenv("TMPDIR");

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string& out = result.out;
  EXPECT_NE(out.find("Machine: made Windows 95 in "), std::string::npos) << out;
  EXPECT_NE(out.find("Before:\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  Driver store      none: this Windows has no driver store\n"), std::string::npos) << out;
  const size_t install = out.find("\nInstall: D:\\Vornel.exe /S -F2D:\\RESULT.TXT\n");
  const size_t uninstall = out.find("\nUninstall: D:\\Vornel.exe /S0\n");
  ASSERT_NE(install, std::string::npos) << out;
  ASSERT_NE(uninstall, std::string::npos) << out;
  EXPECT_NE(out.find("  Response file     [ResponseResult]\n", install), std::string::npos) << out;
  EXPECT_NE(out.find(" ResultCode=0\n", install), std::string::npos) << out;
  EXPECT_NE(out.find("+ Vornel Sample Product 2.0.1.0", install), std::string::npos) << out;
  // The driver store is said once, before the runs.
  EXPECT_EQ(out.find("Driver store", install), std::string::npos) << out;
  EXPECT_NE(out.find("The uninstall left no Uninstall entry, driver-store package or file of the install behind."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("The machine stays in " + scratch.Root().string()), std::string::npos) << out;
}

}  // namespace
