// The sample medium installed silently by a program whose debug output reaches the file-size
// limit: the program is not ended by it, it installs and writes its response file, and every
// debug line in the journal is whole.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/MediumMachine.h"

namespace {

using testsupport::MediumMachine;
namespace fs = std::filesystem;

TEST(FileSizeLimit, ASilentInstallWhoseDebugOutputReachesTheLimitEndsNormallyWithWholeLines) {
  setenv("WINSIM_CLOCK_SCALE", "50", 1);
  MediumMachine machine;
  machine.PlaceVornel(VORNEL_EXE);
  machine.PlugTuner();
  // The debug journal starts with a hole (no room taken on the disk) as large as the limit lets
  // every other file be (copies of programs included), then an earlier line.
  constexpr std::streamoff kHole = std::streamoff(512) << 20;
  const fs::path journal = machine.Root() / "journal" / "debug.log";
  fs::create_directories(journal.parent_path());
  std::ofstream(journal, std::ios::binary).close();
  fs::resize_file(journal, kHole);
  const std::string earlier = "[1:1] an earlier line\n";
  std::ofstream(journal, std::ios::binary | std::ios::app) << earlier;
  // Room for a few lines of the install, not for all of them.
  const rlim_t limit = kHole + earlier.size() + 600;
  struct rlimit old = {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit limited = {limit, old.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const win::DWORD code = machine.Run(u"D:\\Vornel.exe /S -F2D:\\RESULT.TXT");
  setrlimit(RLIMIT_FSIZE, &old);
  unsetenv("WINSIM_CLOCK_SCALE");

  EXPECT_EQ(code, 0u);
  std::string response;
  ASSERT_TRUE(win::ReadHostFile(machine.Host("D:\\RESULT.TXT"), response));
  EXPECT_EQ(response.rfind("[ResponseResult]\r\nResultCode=0\r\n", 0), 0u) << response;
  EXPECT_TRUE(machine.UninstallEntries().count("Vornel Sample Product 2.0.1.0"));

  EXPECT_LE(fs::file_size(journal), limit);
  EXPECT_LT(limit - fs::file_size(journal), 300u) << "the output reached the limit";
  std::ifstream in(journal, std::ios::binary);
  in.seekg(kHole);
  std::ostringstream tail;
  tail << in.rdbuf();
  const std::string after = tail.str();
  ASSERT_EQ(after.rfind(earlier, 0), 0u);
  EXPECT_GT(after.size(), earlier.size()) << "lines that fit are written";
  EXPECT_EQ(after.back(), '\n');
  std::istringstream lines(after);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(\[\d+:\d+\] .*)"))) << line;
  }
}

}  // namespace
