/*
 * Tests how the response file is written: writeResponseFile puts the text of responseFileText
 * under g_responseFileName, and the text has a section line, the exit code and the clock's local
 * time in the current format settings. The fixture pins the format settings and the clock, and it
 * collects debug output into debugLines through a hook that TearDown swaps back. Failing writes
 * are forced by a file-size limit or a read-only attribute, and their stderr is caught by
 * StderrOf.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "engine/steps/responseFile.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateUtils.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "tests/support/TempMachine.h"

namespace fs = std::filesystem;
using testsupport::TempMachine;

namespace {

// What a call writes on stderr, through a pipe, which no file-size limit stops.
template <class Call>
std::string StderrOf(Call call) {
  int fds[2];
  if (::pipe(fds) != 0) return "<no pipe>";
  // Keeps the real stderr so it can be put back once the call is done.
  const int saved = ::dup(2);
  ::dup2(fds[1], 2);
  ::close(fds[1]);
  call();
  ::dup2(saved, 2);
  ::close(saved);
  std::string out;
  char buffer[4096];
  // Reads until read returns 0 (end of file) or an error, so out holds everything the call wrote.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  return out;
}

class ResponseFile : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::SetFormatSettings(rtl::TFormatSettings{});
    // Fixes the time as 2009-07-04 08:05:09, which the default settings give as "09/07/04
    // 08:05:09".
    clock->SetLocalDateTime(rtl::ComposeDateTime(rtl::EncodeDate(2009, 7, 4), rtl::EncodeTime(8, 5, 9, 0)));
    // The previous hook is kept so TearDown can put it back.
    previousHook = win::SetDebugOutputHook([this](const String& line) { debugLines.push_back(rtl::ToUtf8(line)); });
  }
  void TearDown() override {
    win::SetDebugOutputHook(previousHook);
    // Clears the name so the next test starts without one, as NoNameWritesNothing needs.
    g_responseFileName.clear();
    rtl::SetFormatSettings(rtl::TFormatSettings{});
  }
  std::string Read(const std::string& winPath) {
    std::string bytes;
    if (!win::ReadWholeFile(rtl::FromUtf8(winPath), bytes)) return "<missing>";
    return bytes;
  }

  TempMachine machine;
  rtl::ScopedManualClock clock;
  win::DebugOutputHook previousHook;
  std::vector<std::string> debugLines;
};

TEST_F(ResponseFile, HoldsThreeLinesWithTheExitCodeAndTheClocksLocalTime) {
  g_responseFileName = u"C:\\out\\result.ini";
  machine.WriteFile("C:\\out\\result.ini", "an older and much longer result that is replaced as a whole\r\n");
  writeResponseFile(1641);
  // The whole older content is gone, not just its first bytes overwritten.
  EXPECT_EQ(Read("C:\\out\\result.ini"), "[ResponseResult]\r\nResultCode=1641\r\nDateTime=09/07/04 08:05:09\r\n");
  // Nothing is left beside it from the replacement.
  EXPECT_EQ(std::distance(fs::directory_iterator(machine.Host("C:\\out")), fs::directory_iterator()), 1);
}

TEST_F(ResponseFile, TakesTheRegionalSeparatorsNegativeCodesAndAFailedStart) {
  rtl::TFormatSettings german;
  german.DateSeparator = u'.';
  german.TimeSeparator = u'-';
  rtl::SetFormatSettings(german);
  // 2100-12-31 23:59:59 with '.' and '-' as separators gives "00.12.31 23-59-59", since only two
  // digits of the year are kept.
  clock->SetLocalDateTime(rtl::ComposeDateTime(rtl::EncodeDate(2100, 12, 31), rtl::EncodeTime(23, 59, 59, 0)));
  EXPECT_EQ(responseFileText(-2147024894),
            "[ResponseResult]\r\nResultCode=-2147024894\r\nDateTime=00.12.31 23-59-59\r\n");
  EXPECT_EQ(responseFileText(259), "[ResponseResult]\r\nResultCode=259\r\nDateTime=00.12.31 23-59-59\r\n");
}

TEST_F(ResponseFile, ARelativeNameIsTakenInTheCurrentFolder) {
  machine.WriteFile("C:\\work\\keep.txt", "");
  String previous = win::GetCurrentDirectory();
  ASSERT_TRUE(win::SetCurrentDirectory(u"C:\\work"));
  g_responseFileName = u"RESULT.INI";
  writeResponseFile(0);
  win::SetCurrentDirectory(previous);
  // Reads the file back in lower case, so this check passes only if names match regardless of
  // case.
  EXPECT_EQ(Read("C:\\work\\result.ini"), "[ResponseResult]\r\nResultCode=0\r\nDateTime=09/07/04 08:05:09\r\n");
}

TEST_F(ResponseFile, NoNameWritesNothing) {
  writeResponseFile(0);
  EXPECT_TRUE(debugLines.empty());
}

TEST_F(ResponseFile, AFileThatCannotBeWrittenGetsADebugLineWithTheReasonAndTheRunGoesOn) {
  g_responseFileName = u"C:\\missing\\folder\\result.ini";
  writeResponseFile(3010);
  EXPECT_FALSE(win::FileExists(g_responseFileName));
  ASSERT_EQ(debugLines.size(), 1u);
  EXPECT_EQ(debugLines[0].rfind("Cannot write the response file C:\\missing\\folder\\result.ini: ", 0), 0u)
      << debugLines[0];
  // Some reason text follows the fixed prefix.
  EXPECT_GT(debugLines[0].size(),
            std::string("Cannot write the response file C:\\missing\\folder\\result.ini: ").size());
}

// A file that cannot be replaced leaves no earlier result behind as if it were this step's: the
// write's failure is said in the debug output and on stderr, and the earlier file goes. A
// read-only file cannot go either, and the line says so.
TEST_F(ResponseFile, AFileThatCannotBeReplacedTakesTheEarlierResultAway) {
  const std::string earlier = "[ResponseResult]\r\nResultCode=0\r\nDateTime=09/07/03 08:05:09\r\n";
  struct Case {
    const char* name;
    bool readOnly;
    const char* said;
  } cases[] = {
      {"C:\\out\\full.ini", false, "; the earlier file is removed"},
      {"C:\\out\\readonly.ini", true, "; the earlier file stays, and its result is not this run's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    debugLines.clear();
    machine.WriteFile(c.name, earlier);
    g_responseFileName = rtl::FromUtf8(c.name);
    // The write fails as on a full disk, by a file-size limit of a few bytes.
    if (c.readOnly) ASSERT_TRUE(win::SetFileAttributesW(g_responseFileName, win::FILE_ATTRIBUTE_READONLY));
    struct rlimit old = {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Eight bytes is far less than the three-line text, so the write fails; the hard limit is kept
    // so the old limit can be restored.
    struct rlimit tiny = {8, old.rlim_max};
    // The read-only case fails through its attribute and needs no limit.
    if (!c.readOnly) ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const std::string err = StderrOf([] { writeResponseFile(1603); });
    // Restored before the checks, which read and list files.
    setrlimit(RLIMIT_FSIZE, &old);

    if (c.readOnly) {
      EXPECT_EQ(Read(c.name), earlier);
    } else {
      EXPECT_EQ(Read(c.name), "<missing>");
    }
    // With the file removed the folder is empty; the read-only file stays as the one entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(machine.Host("C:\\out")), fs::directory_iterator()),
              c.readOnly ? 1 : 0);
    ASSERT_EQ(debugLines.size(), 1u);
    const std::string& line = debugLines[0];
    EXPECT_EQ(line.rfind("Cannot write the response file " + std::string(c.name) + ": ", 0), 0u) << line;
    EXPECT_NE(line.find(c.said), std::string::npos) << line;
    // The same line appears on stderr, after ": " and ending in a newline.
    EXPECT_NE(err.find(": " + line + "\n"), std::string::npos) << err;
  }
}

}  // namespace
