#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include "platform/win/DebugOutput.h"
#include "platform/win/Machine.h"
#include "platform/win/Process.h"
#include "tests/support/TempMachine.h"

using namespace win;

namespace {

std::vector<std::string> JournalLines(const testsupport::TempMachine& m) {
  std::ifstream in(m.Root() / "journal" / "debug.log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Captures this process's debug lines while it lives.
class Capture {
 public:
  Capture() {
    SetDebugOutputHook([this](const String& text) {
      std::lock_guard lock(m_lock);
      m_lines.push_back(text);
    });
  }
  ~Capture() { SetDebugOutputHook({}); }
  std::vector<String> Lines() {
    std::lock_guard lock(m_lock);
    return m_lines;
  }

 private:
  std::mutex m_lock;
  std::vector<String> m_lines;
};

TEST(OutputDebugString, WritesTheTextWithProcessAndThreadAsOneLine) {
  testsupport::TempMachine m;
  Capture capture;
  OutputDebugStringA("caf\xE9 100% %s");  // Windows-1252
  OutputDebugStringW(u"wide \u20AC\r\n");
  OutputDebugStringW(u"first\nsecond");
  std::string prefix = "[" + std::to_string(GetCurrentProcessId()) + ":" + std::to_string(GetCurrentThreadId()) + "] ";
  EXPECT_EQ(JournalLines(m), (std::vector<std::string>{prefix + "caf\xC3\xA9 100% %s", prefix + "wide \xE2\x82\xAC",
                                                       prefix + "first", prefix + "second"}));
  EXPECT_EQ(capture.Lines(), (std::vector<String>{u"caf\u00E9 100% %s", u"wide \u20AC\r\n", u"first\nsecond"}));
}

// The journal stays open between lines: lines that others append meanwhile stay in their place,
// and a machine that becomes the current one gets the lines written after that.
TEST(OutputDebugString, LinesGoToTheEndOfTheCurrentMachinesJournal) {
  testsupport::TempMachine first;
  const std::string prefix =
      "[" + std::to_string(GetCurrentProcessId()) + ":" + std::to_string(GetCurrentThreadId()) + "] ";
  OutputDebugStringA("one");
  AppendJournal(*Machine::Current(), "debug", "another program's line");
  OutputDebugStringA("two");
  {
    testsupport::TempMachine second;
    OutputDebugStringA("three");
    EXPECT_EQ(JournalLines(second), (std::vector<std::string>{prefix + "three"}));
  }
  EXPECT_EQ(JournalLines(first), (std::vector<std::string>{prefix + "one", "another program's line", prefix + "two"}));
}

// A forked child's lines carry its own process and thread, not those its parent wrote with.
TEST(OutputDebugString, AForkedChildWritesItsOwnIds) {
  testsupport::TempMachine m;
  OutputDebugStringA("parent");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OutputDebugStringA("child");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  const std::string prefix =
      "[" + std::to_string(GetCurrentProcessId()) + ":" + std::to_string(GetCurrentThreadId()) + "] ";
  const std::string childPrefix = "[" + std::to_string(child) + ":" + std::to_string(child) + "] ";
  EXPECT_EQ(JournalLines(m), (std::vector<std::string>{prefix + "parent", childPrefix + "child"}));
}

// Under the file-size limit a text is written whole (all its lines) or not at all, and the
// program goes on: a text that does not fit is left out, a shorter one after it is written.
TEST(OutputDebugString, ATextThatDoesNotFitIsLeftOutWholeAndTheProgramGoesOn) {
  testsupport::TempMachine m;
  OutputDebugStringA("earlier line");
  const auto log = m.Root() / "journal" / "debug.log";
  std::ifstream in(log, std::ios::binary);
  const std::string earlier((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(earlier.empty());
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_DFL);  // as a program that did nothing about it
    struct rlimit limit = {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = earlier.size() + 60;
    setrlimit(RLIMIT_FSIZE, &limit);
    OutputDebugStringA("first of two lines\r\nthe second line, which does not fit");
    OutputDebugStringA("short");
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  const auto lines = JournalLines(m);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\[\d+:\d+\] short)"))) << lines[1];
}

TEST(OutputDebugString, LinesOfTwoThreadsStayWhole) {
  testsupport::TempMachine m;
  Capture capture;
  constexpr int kLines = 300;
  const std::string longText(5000, 'x');  // longer than a pipe's atomic write
  auto writer = [&](char tag) {
    for (int i = 0; i < kLines; ++i) OutputDebugStringA((std::string(1, tag) + std::to_string(i) + longText).c_str());
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();

  auto lines = JournalLines(m);
  ASSERT_EQ(lines.size(), 2u * kLines);
  const std::regex head(R"(\[\d+:\d+\] [ab]\d+)");
  std::vector<int> next(2, 0);
  for (const auto& line : lines) {
    ASSERT_GT(line.size(), longText.size());
    std::string start = line.substr(0, line.size() - longText.size());
    ASSERT_TRUE(std::regex_match(start, head)) << start;
    ASSERT_EQ(line.substr(start.size()), longText);
    size_t at = line.find("] ") + 2;
    int who = line[at] - 'a';
    EXPECT_EQ(std::stoi(line.substr(at + 1)), next[who]++);  // each thread's lines in its order
  }
  EXPECT_EQ(capture.Lines().size(), 2u * kLines);
}

}  // namespace
