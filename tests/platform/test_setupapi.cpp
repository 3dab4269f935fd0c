/*
 * Checks the text format of the device table and the device-set functions that read it. Each test
 * writes one device per line into devices.txt under the machine root. WalkDevices then loops like
 * a program would: open a set, enumerate by index until a call fails, read hardware ids with grow
 * and retry, and destroy the set. The fault field of a line decides whether that device's property
 * read fails or enumeration stops there. A machine setting can make opening the set fail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/DeviceTable.h"
#include "platform/win/SetupApi.h"
#include "tests/support/TempMachine.h"

using testsupport::TempMachine;

namespace {

void WriteDevices(const TempMachine& m, const std::string& text) {
  win::WriteFileAtomic(m.Root() / "devices.txt", text);
}

// Splits a multi-string buffer: each string ends in a zero byte and an extra zero ends the list,
// as the hardware-id property returns it.
std::vector<std::string> SplitMulti(const std::vector<win::BYTE>& buffer) {
  std::vector<std::string> texts;
  const char* p = reinterpret_cast<const char*>(buffer.data());
  while (*p) {
    texts.emplace_back(p);
    // Skip the text and its terminator to reach the next string.
    p += texts.back().size() + 1;
  }
  return texts;
}

TEST(DeviceTable, LinesRoundTripAndBadLinesAreSkipped) {
  win::DeviceRecord d;
  std::string error;
  // Tab-separated fields: instance id, an empty field, hardware ids joined by |, interface GUIDs,
  // and a fault with an optional code after a colon.
  ASSERT_TRUE(
      win::ParseDeviceLine("USB\\VID_1234&PID_5678\\0001\t\tUSB\\VID_1234&PID_5678&REV_0100|USB\\VID_1234&PID_5678\t"
                           "{71985F48-1CA1-11D3-9CC8-00C04F7971E0}\tread-error:5",
                           d, error));
  EXPECT_EQ(d.bus, "USB");
  EXPECT_EQ(d.hardwareIds.size(), 2u);
  EXPECT_EQ(d.fault, win::DeviceFault::ReadError);
  EXPECT_EQ(d.faultCode, 5u);
  EXPECT_EQ(d.InterfacePath(d.interfaces.at(0)),
            "\\\\?\\USB#VID_1234&PID_5678#0001#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}");
  win::DeviceRecord again;
  // Formatting and parsing again must give the same line.
  ASSERT_TRUE(win::ParseDeviceLine(win::FormatDeviceLine(d), again, error));
  EXPECT_EQ(win::FormatDeviceLine(again), win::FormatDeviceLine(d));

  // Refused here: an empty line, a comment, an empty instance id, a bad GUID, an unknown fault
  // word, a code on no-ids, and a code that is not a number.
  for (const char* bad : {"", "# comment", "\tUSB\tX", "A\t\tX\tnot-a-guid", "A\t\tX\t\tbroken", "A\t\tX\t\tno-ids:3",
                          "A\t\tX\t\tread-error:x"}) {
    EXPECT_FALSE(win::ParseDeviceLine(bad, d, error)) << bad;
  }
  // enum-error without a code takes ERROR_GEN_FAILURE.
  ASSERT_TRUE(win::ParseDeviceLine("A\t\tX\t\tenum-error", d, error));
  EXPECT_EQ(d.faultCode, win::ERROR_GEN_FAILURE);
}

// Walks the set the way a program does and records what each step reports.
struct Walk {
  std::vector<std::vector<std::string>> ids;  // per device read successfully
  std::vector<win::DWORD> readErrors;         // per device whose read failed
  win::DWORD endError = 0;                    // what ended the walk
};

// A null enumerator lists every device; a name keeps only the devices of that bus.
Walk WalkDevices(const char* enumerator = nullptr) {
  Walk walk;
  win::HDEVINFO set =
      win::SetupDiGetClassDevsA(nullptr, enumerator, nullptr, win::DIGCF_PRESENT | win::DIGCF_ALLCLASSES);
  EXPECT_NE(set, win::INVALID_HANDLE_VALUE);
  win::SP_DEVINFO_DATA data;
  data.cbSize = sizeof data;
  // The loop ends at the first index that is refused; the last error then says whether the list
  // ran out or a device's enum fault stopped it.
  for (win::DWORD i = 0; win::SetupDiEnumDeviceInfo(set, i, &data); ++i) {
    win::DWORD size = 0;
    std::vector<win::BYTE> buffer;
    // The first call gets an empty buffer and reports the needed size; the loop grows the buffer
    // and retries. Any other error leaves the loop with that error still set.
    while (!win::SetupDiGetDeviceRegistryPropertyA(set, &data, win::SPDRP_HARDWAREID, nullptr, buffer.data(),
                                                   static_cast<win::DWORD>(buffer.size()), &size)) {
      if (win::GetLastError() != win::ERROR_INSUFFICIENT_BUFFER) break;
      buffer.assign(size, 0);
    }
    // Success is judged by the last error, so a successful read must leave it at ERROR_SUCCESS.
    if (win::GetLastError() == win::ERROR_SUCCESS) {
      walk.ids.push_back(SplitMulti(buffer));
    } else {
      walk.readErrors.push_back(win::GetLastError());
    }
  }
  // Taken right after the loop, so it holds the failure of the last enumeration call.
  walk.endError = win::GetLastError();
  EXPECT_TRUE(win::SetupDiDestroyDeviceInfoList(set));
  return walk;
}

TEST(SetupApi, HardwareIdsOfEveryDeviceWithGrowAndRetry) {
  TempMachine m;
  WriteDevices(m,
               "USB\\VID_0CCD&PID_0086\\1\t\tUSB\\VID_0CCD&PID_0086&REV_0100|USB\\VID_0CCD&PID_0086\t\t\n"
               "PCI\\VEN_8086&DEV_10D3\\3\t\tPCI\\VEN_8086&DEV_10D3&SUBSYS_00008086\t\t\n");
  Walk walk = WalkDevices();
  ASSERT_EQ(walk.ids.size(), 2u);
  EXPECT_EQ(walk.ids[0], (std::vector<std::string>{"USB\\VID_0CCD&PID_0086&REV_0100", "USB\\VID_0CCD&PID_0086"}));
  EXPECT_EQ(walk.ids[1], (std::vector<std::string>{"PCI\\VEN_8086&DEV_10D3&SUBSYS_00008086"}));
  EXPECT_EQ(walk.endError, win::ERROR_NO_MORE_ITEMS);

  // Lower-case usb still matches the USB device, and the PCI device is left out.
  Walk usbOnly = WalkDevices("usb");
  ASSERT_EQ(usbOnly.ids.size(), 1u);
}

TEST(SetupApi, FaultsPerDevice) {
  TempMachine m;
  WriteDevices(m,
               "USB\\A\\1\t\tUSB\\VID_0001&PID_0001\t\tno-ids\n"
               "USB\\B\\1\t\tUSB\\VID_0002&PID_0002\t\tread-error:5\n"
               "USB\\C\\1\t\t\t\t\n"  // no ids at all: the same as no-ids
               "USB\\D\\1\t\tUSB\\VID_0004&PID_0004\t\t\n"
               "USB\\E\\1\t\tUSB\\VID_0005&PID_0005\t\tenum-error:1167\n"
               "USB\\F\\1\t\tUSB\\VID_0006&PID_0006\t\t\n");
  Walk walk = WalkDevices();
  // A and C fail with ERROR_INVALID_DATA, B with its own code 5; D reads fine.
  EXPECT_EQ(walk.readErrors, (std::vector<win::DWORD>{win::ERROR_INVALID_DATA, 5, win::ERROR_INVALID_DATA}));
  ASSERT_EQ(walk.ids.size(), 1u);
  EXPECT_EQ(walk.ids[0].at(0), "USB\\VID_0004&PID_0004");
  EXPECT_EQ(walk.endError, 1167u);  // the walk stops at E; F is never reached
}

TEST(SetupApi, FailuresOfTheSetAndBadArguments) {
  TempMachine m;
  WriteDevices(m, "USB\\A\\1\t\tUSB\\VID_0001&PID_0001\t\t\n");
  EXPECT_EQ(win::SetupDiGetClassDevsA(nullptr, nullptr, nullptr, win::DIGCF_PRESENT), win::INVALID_HANDLE_VALUE);
  EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);

  // The setting makes the next open fail with that code; writing 0 turns this off.
  m.Machine()->SetSetting("Devices", "GetClassDevsError", "8");
  EXPECT_EQ(win::SetupDiGetClassDevsA(nullptr, nullptr, nullptr, win::DIGCF_PRESENT | win::DIGCF_ALLCLASSES),
            win::INVALID_HANDLE_VALUE);
  EXPECT_EQ(win::GetLastError(), 8u);
  m.Machine()->SetSetting("Devices", "GetClassDevsError", "0");

  win::HDEVINFO set = win::SetupDiGetClassDevsA(nullptr, nullptr, nullptr, win::DIGCF_PRESENT | win::DIGCF_ALLCLASSES);
  win::SP_DEVINFO_DATA data;
  // 3 is smaller than the structure, so the call is refused before any device is looked at.
  data.cbSize = 3;
  EXPECT_FALSE(win::SetupDiEnumDeviceInfo(set, 0, &data));
  EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_USER_BUFFER);
  data.cbSize = sizeof data;
  ASSERT_TRUE(win::SetupDiEnumDeviceInfo(set, 0, &data));
  win::BYTE small[4];
  win::DWORD size = 0, type = 0;
  EXPECT_FALSE(
      win::SetupDiGetDeviceRegistryPropertyA(set, &data, win::SPDRP_HARDWAREID, &type, small, sizeof small, &size));
  EXPECT_EQ(win::GetLastError(), win::ERROR_INSUFFICIENT_BUFFER);
  // 21 characters, plus the terminator that sizeof counts, plus one zero ending the list, give 23.
  EXPECT_EQ(size, sizeof("USB\\VID_0001&PID_0001") + 1);
  // This property fails with ERROR_INVALID_DATA rather than asking for a size, even with a null
  // buffer.
  EXPECT_FALSE(win::SetupDiGetDeviceRegistryPropertyA(set, &data, 0 /* description */, &type, nullptr, 0, &size));
  EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_DATA);
  EXPECT_TRUE(win::SetupDiDestroyDeviceInfoList(set));
  // After the first destroy the handle is dead: destroying it again or enumerating with it gives
  // ERROR_INVALID_HANDLE.
  EXPECT_FALSE(win::SetupDiDestroyDeviceInfoList(set));
  EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);
  EXPECT_FALSE(win::SetupDiEnumDeviceInfo(set, 0, &data));
  EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);
}

}  // namespace
