#include <gtest/gtest.h>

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

class ResponseFile : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::SetFormatSettings(rtl::TFormatSettings{});
    clock->SetLocalDateTime(rtl::ComposeDateTime(rtl::EncodeDate(2009, 7, 4), rtl::EncodeTime(8, 5, 9, 0)));
    previousHook = win::SetDebugOutputHook([this](const String& line) { debugLines.push_back(rtl::ToUtf8(line)); });
  }
  void TearDown() override {
    win::SetDebugOutputHook(previousHook);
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
  EXPECT_EQ(Read("C:\\out\\result.ini"), "[ResponseResult]\r\nResultCode=1641\r\nDateTime=09/07/04 08:05:09\r\n");
  // Nothing is left beside it from the replacement.
  EXPECT_EQ(std::distance(fs::directory_iterator(machine.Host("C:\\out")), fs::directory_iterator()), 1);
}

TEST_F(ResponseFile, TakesTheRegionalSeparatorsNegativeCodesAndAFailedStart) {
  rtl::TFormatSettings german;
  german.DateSeparator = u'.';
  german.TimeSeparator = u'-';
  rtl::SetFormatSettings(german);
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
  EXPECT_GT(debugLines[0].size(),
            std::string("Cannot write the response file C:\\missing\\folder\\result.ini: ").size());
}

}  // namespace
