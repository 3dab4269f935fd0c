#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/HostRun.h"
#include "tests/support/TempMachine.h"

using simtest::HostResult;
using simtest::Winsim;
using testsupport::TempMachine;

namespace {

std::vector<std::string> ListedInstances() {
  auto list = Winsim({"device", "list"});
  EXPECT_EQ(list.status, 0) << list.err;
  std::vector<std::string> instances;
  std::istringstream lines(list.out);
  for (std::string line; std::getline(lines, line);) instances.push_back(line.substr(0, line.find('\t')));
  return instances;
}

TEST(WinsimDevice, PlugsOfOneHardwareAtOnceMakeADeviceEach) {
  TempMachine m;
  constexpr int kPlugs = 8;
  std::vector<HostResult> results(kPlugs);
  std::vector<std::thread> plugs;
  for (int i = 0; i < kPlugs; ++i) {
    plugs.emplace_back([&results, i] { results[i] = Winsim({"device", "plug", "USB\\VID_1111&PID_2222"}); });
  }
  for (auto& t : plugs) t.join();
  std::set<std::string> reported;
  for (const auto& r : results) {
    EXPECT_EQ(r.status, 0) << r.err;
    reported.insert(r.out);
  }
  EXPECT_EQ(reported.size(), static_cast<size_t>(kPlugs));  // each names its own instance
  auto instances = ListedInstances();
  EXPECT_EQ(std::set<std::string>(instances.begin(), instances.end()).size(), static_cast<size_t>(kPlugs));
  EXPECT_EQ(instances.size(), static_cast<size_t>(kPlugs));

  // A plug of an instance that is present is refused; the device stays as it was.
  auto again = Winsim({"device", "plug", "USB\\VID_9999&PID_9999", "--instance", instances[0]});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("present already"), std::string::npos) << again.err;
  EXPECT_EQ(ListedInstances().size(), static_cast<size_t>(kPlugs));
}

TEST(WinsimDevice, AFieldWithALineBreakCannotForgeADevice) {
  TempMachine m;
  auto forged = Winsim({"device", "plug", "USB\\VID_1111&PID_2222", "X\nFORGED\\DEV\\1"});
  EXPECT_EQ(forged.status, 1);
  EXPECT_NE(forged.err.find("hardware id cannot be stored"), std::string::npos) << forged.err;
  // The first hardware id, of which the new instance id is made, is named as the faulty one too.
  auto first = Winsim({"device", "plug", "USB\\VID_1111&PID_2222\nFORGED\\DEV\\1"});
  EXPECT_EQ(first.status, 1);
  EXPECT_NE(first.err.find("hardware id cannot be stored"), std::string::npos) << first.err;
  // One that can be stored but makes no instance id that can (it would start a comment) is named.
  auto comment = Winsim({"device", "plug", "#USB\\VID_1111&PID_2222"});
  EXPECT_EQ(comment.status, 1);
  EXPECT_NE(comment.err.find("the hardware id #USB\\VID_1111&PID_2222 makes no instance id"), std::string::npos)
      << comment.err;
  auto instance = Winsim({"device", "plug", "USB\\VID_1111&PID_2222", "--instance", "USB\\A\\1\nFORGED\\DEV\\1"});
  EXPECT_EQ(instance.status, 1);
  EXPECT_NE(instance.err.find("instance id cannot be stored"), std::string::npos) << instance.err;
  EXPECT_EQ(ListedInstances(), std::vector<std::string>{});

  auto window = Winsim({"window", "open", "--title", "Wizard\nFORGED"});
  EXPECT_EQ(window.status, 1);
  EXPECT_NE(window.err.find("The parameter is incorrect"), std::string::npos) << window.err;
  EXPECT_EQ(Winsim({"window", "list"}).out, "");
}

}  // namespace
