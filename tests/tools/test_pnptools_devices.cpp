/*
 * Checks getPresentHardwareIds against a simulated machine whose device table is the devices.txt
 * file under the machine's root. Each table line holds an instance path, a double tab, the
 * device's hardware ids joined by '|', a double tab and an optional status marker. The tests show
 * that ids are appended after lines already in the list and come back upper-cased without their
 * revision part. They also show that markers either skip one device or end the walk early.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/Machine.h"
#include "tests/support/StringLists.h"
#include "tests/support/TempMachine.h"
#include "tools/Pnptools.h"

using testsupport::Lines;
using testsupport::TempMachine;

namespace {

// Replaces the whole table in one write, so each test sees only the devices it lists.
void WriteDevices(const TempMachine& m, const std::string& text) {
  win::WriteFileAtomic(m.Root() / "devices.txt", text);
}

TEST(PresentHardwareIds, KeepsUsbAndPciIdsWithoutRevisionInWalkOrder) {
  TempMachine m;
  WriteDevices(m,
               "USB\\VID_0CCD&PID_0086\\1\t\tUSB\\VID_0CCD&PID_0086&REV_0100|USB\\VID_0CCD&PID_0086|"
               "USB\\VID_0CCD&PID_0086&MI_01\t\t\n"
               "PCI\\VEN_8086&DEV_10D3\\3\t\tPCI\\VEN_8086&DEV_10D3&SUBSYS_00008086&REV_00|"
               "PCI\\VEN_8086&DEV_10D3&SUBSYS_00008086|PCI\\VEN_8086&DEV_10D3\t\t\n"
               "HID\\VID_046D&PID_C52B\\7\t\tHID\\VID_046D&PID_C52B\t\t\n"
               "USB\\VID_0bda&PID_8179\\9\t\tusb\\vid_0bda&pid_8179\t\t\n"
               "USB\\VID_0BDA&PID_8179\\A\t\tUSB\\VID_0BDA&PID_8179\t\t\n");
  TStringList list;
  list.Add(u"earlier line");
  getPresentHardwareIds(&list);
  // Traced: the earlier line stays first. The first USB device gives two ids, with no REV_ form.
  // The PCI device gives only its SUBSYS form and the HID device gives nothing. Each 8179 device
  // gives one id, and the lower-case one comes back upper-cased, so equal ids from two instances
  // both appear.
  EXPECT_EQ(Lines(list),
            (std::vector<String>{u"earlier line", u"USB\\VID_0CCD&PID_0086", u"USB\\VID_0CCD&PID_0086&MI_01",
                                 u"PCI\\VEN_8086&DEV_10D3&SUBSYS_00008086", u"USB\\VID_0BDA&PID_8179",
                                 u"USB\\VID_0BDA&PID_8179"}));
}

TEST(PresentHardwareIds, ErrorCases) {
  // Each case pairs a device table with the ids expected. 'no-ids' skips only its own device.
  // 'read-error:5' or 'enum-error' on the second device stops the walk, so the third device is
  // never reached.
  struct Case {
    const char* name;
    std::string devices;
    std::vector<String> ids;
  } cases[] = {
      {"a device without ids is skipped",
       "USB\\A\\1\t\tUSB\\VID_0001&PID_0001\t\tno-ids\nUSB\\B\\1\t\tUSB\\VID_0002&PID_0002\t\t\n",
       {u"USB\\VID_0002&PID_0002"}},
      {"a read failure ends the walk with the ids found so far",
       "USB\\A\\1\t\tUSB\\VID_0001&PID_0001\t\t\nUSB\\B\\1\t\tUSB\\VID_0002&PID_0002\t\tread-error:5\n"
       "USB\\C\\1\t\tUSB\\VID_0003&PID_0003\t\t\n",
       {u"USB\\VID_0001&PID_0001"}},
      {"an enumeration failure ends the walk likewise",
       "USB\\A\\1\t\tUSB\\VID_0001&PID_0001\t\t\nUSB\\B\\1\t\tUSB\\VID_0002&PID_0002\t\tenum-error\n"
       "USB\\C\\1\t\tUSB\\VID_0003&PID_0003\t\t\n",
       {u"USB\\VID_0001&PID_0001"}},
      {"no devices", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempMachine m;
    WriteDevices(m, c.devices);
    TStringList list;
    getPresentHardwareIds(&list);
    EXPECT_EQ(Lines(list), c.ids);
  }
}

TEST(PresentHardwareIds, FailedDeviceSetLeavesTheListAsItWas) {
  TempMachine m;
  WriteDevices(m, "USB\\A\\1\t\tUSB\\VID_0001&PID_0001\t\t\n");
  // With device-set creation failing, the call leaves the list untouched, so the line added
  // beforehand is all that remains.
  m.Machine()->SetSetting("Devices", "GetClassDevsError", "5");
  TStringList list;
  list.Add(u"kept");
  getPresentHardwareIds(&list);
  EXPECT_EQ(Lines(list), std::vector<String>{u"kept"});
}

}  // namespace
