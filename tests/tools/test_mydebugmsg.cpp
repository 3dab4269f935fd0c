/*
 * Checks the debug-message helpers by sending every debug-output line through a hook that SetUp
 * installs and that stores the lines under m_lock, then comparing the stored lines. TearDown
 * removes the hook and sets g_bOutputDebugString back to 1, because several tests change it and
 * each test relies on output being on at its start.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/win/DebugOutput.h"
#include "tests/support/TempMachine.h"
#include "tools/Mydebugmsg.h"

namespace {

class DebugMsgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::SetDebugOutputHook([this](const String& text) {
      std::lock_guard lock(m_lock);
      m_lines.push_back(text);
    });
  }
  void TearDown() override {
    win::SetDebugOutputHook({});
    // Without this reset, a test that leaves the switch at 2 would silence the next test and break
    // the start-of-process expectation in WritesOnlyWhileTheSwitchIsExactlyOne.
    g_bOutputDebugString = 1;
  }
  std::vector<String> Lines() {
    std::lock_guard lock(m_lock);
    return m_lines;
  }

  testsupport::TempMachine m;
  std::mutex m_lock;
  std::vector<String> m_lines;
};

TEST_F(DebugMsgTest, WritesOnlyWhileTheSwitchIsExactlyOne) {
  EXPECT_EQ(g_bOutputDebugString.load(), 1);  // on from the start of the process
  // Only the pass with 1 writes anything. The values 0, 2 and -1 each suppress both the eight-bit
  // and the UTF-16 call, so exactly two lines are stored.
  for (int value : {1, 0, 2, -1}) {
    g_bOutputDebugString = value;
    myDebugMsgA("eight-bit");
    myDebugMsgW(u"utf-16");
  }
  EXPECT_EQ(Lines(), (std::vector<String>{u"eight-bit", u"utf-16"}));
}

TEST_F(DebugMsgTest, TracerWritesEnterAndLeaveLines) {
  {
    auto tracer = std::make_unique<MyAutoFunctionMsg>("InstallThread::runSetupType", 87, u"Install_Step_1|wusa.exe|");
    EXPECT_EQ(Lines(),
              std::vector<String>{u"Enter Functin = InstallThread::runSetupType, line = 87, Install_Step_1|wusa.exe|"});
  }
  EXPECT_EQ(Lines().back(), u"Leave Functin = InstallThread::runSetupType, line = 87");

  // Names and step texts are data, never a format; a long step text is not cut.
  String step = u"C:\\100%s\\%d" + String(3000, u'x');
  { MyAutoFunctionMsg tracer("f%s%n", -5, step); }
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], u"Enter Functin = f%s%n, line = -5, " + step);
  EXPECT_EQ(lines[3], u"Leave Functin = f%s%n, line = -5");

  // Any value other than 1 silences the tracer's enter line and its leave line alike, so the count
  // stays at four.
  g_bOutputDebugString = 2;
  { MyAutoFunctionMsg tracer("silent", 1, u""); }
  EXPECT_EQ(Lines().size(), 4u);
}

}  // namespace
