/*
 * Tests PresentDeviceManager, which reads the present-device table when created, keeps the ids of
 * present devices as device interfaces arrive and go, and calls every registered listener after
 * each change. MainWindow plays the main window: its window procedure turns WM_DEVICECHANGE
 * interface records into onDeviceChange calls, with flag 1 for arrivals and 0 for removals.
 * Listener counts its calls and can add or remove listeners while being called. Further tests
 * cover presence by parsed numbers, INF files served by present devices, the registration held in
 * g_devNotifyHandle, changes made by another program and the manager's lifetime.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win/DebugOutput.h"
#include "platform/win/DeviceNotify.h"
#include "tests/support/Pump.h"
#include "tests/support/StringLists.h"
#include "tests/support/TempMachine.h"
#include "tests/support/WinsimOnMachine.h"
#include "tools/Perinffile2.h"
#include "tools/Pnptools.h"
#include "tools/Presentdevicemanager.h"

using testsupport::Lines;
using testsupport::PumpUntil;
using testsupport::TempMachine;

namespace {

// Returns the manager's ids as a vector, starting from an empty list.
std::vector<String> PresentIds(PresentDeviceManager& manager) {
  TStringList list;
  manager.getPresentDeviceIds(&list);
  return Lines(list);
}

void WriteDevices(const TempMachine& m, const std::string& text) {
  win::WriteFileAtomic(m.Root() / "devices.txt", text);
}

// A window that relays device-interface changes to the manager as the main window does.
struct MainWindow {
  // Declared before hwnd, so it is still null while the window is created. The window procedure
  // ignores messages until the constructor has made the manager, and again once the destructor has
  // reset it ahead of destroying the window.
  std::unique_ptr<PresentDeviceManager> manager;
  win::HWND hwnd =
      win::CreateWindowHandle([this](win::HWND, win::UINT msg, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
        if (msg != win::WM_DEVICECHANGE || !manager) return 0;
        // lParam carries an ANSI broadcast record. Records that are not device interfaces are left
        // alone, and the procedure returns 0 for them.
        const auto* record = reinterpret_cast<const win::DEV_BROADCAST_DEVICEINTERFACE_A*>(l);
        if (record->dbcc_devicetype != win::DBT_DEVTYP_DEVICEINTERFACE) return 0;
        // Arrival names are upper-cased before the call, while removal names are passed as
        // received.
        if (w == win::DBT_DEVICEARRIVAL)
          manager->onDeviceChange(1, rtl::UpperCase(rtl::AnsiToString(record->dbcc_name)));
        if (w == win::DBT_DEVICEREMOVECOMPLETE) manager->onDeviceChange(0, rtl::AnsiToString(record->dbcc_name));
        return 1;
      });
  MainWindow() { manager = std::make_unique<PresentDeviceManager>(hwnd); }
  ~MainWindow() {
    manager.reset();
    win::DestroyWindow(hwnd);
  }
};

// A listening window: counts its calls, and may add or remove listeners while it is called.
struct Listener {
  int calls = 0;
  std::function<void()> during;
  void onDeviceChanged() {
    ++calls;
    if (during) during();
  }
  void other() {}
  // A listener is identified by this object together with the method pointer, which is what adding
  // and removing compare.
  deviceChangeEventCallback callback() { return deviceChangeEventCallback(this, &Listener::onDeviceChanged); }
};

// A device interface path. The arrival step below shows the manager reduces it to the id
// USB\VID_1234&PID_5678.
const String kTunerPath = u"\\\\?\\USB#VID_1234&PID_5678#5&1A2B&0&0001#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}";

// The list is emptied before filling, so 'earlier' is gone. Ids come sorted, revision forms are
// dropped, and the second instance of the same USB device adds nothing.
TEST(PresentDeviceManager, TableReadAtCreationInKeyOrder) {
  TempMachine m;
  WriteDevices(m,
               "USB\\VID_0CCD&PID_0086\\1\t\tUSB\\VID_0CCD&PID_0086&REV_0100|USB\\VID_0CCD&PID_0086|"
               "USB\\VID_0CCD&PID_0086&MI_01\t\t\n"
               "PCI\\VEN_8086&DEV_10D3\\3\t\tPCI\\VEN_8086&DEV_10D3&SUBSYS_00008086&REV_00|"
               "PCI\\VEN_8086&DEV_10D3&SUBSYS_00008086\t\t\n"
               "USB\\VID_0CCD&PID_0086\\2\t\tUSB\\VID_0CCD&PID_0086\t\t\n");
  MainWindow window;
  TStringList list;
  list.Add(u"earlier");
  window.manager->getPresentDeviceIds(&list);
  EXPECT_EQ(Lines(list), (std::vector<String>{u"PCI\\VEN_8086&DEV_10D3&SUBSYS_00008086", u"USB\\VID_0CCD&PID_0086",
                                              u"USB\\VID_0CCD&PID_0086&MI_01"}));
}

TEST(PresentDeviceManager, ArrivalsAndRemovalsUpdateTheTableAndCallEveryListener) {
  TempMachine m;
  WriteDevices(m, "PCI\\VEN_8086&DEV_10D3\\3\t\tPCI\\VEN_8086&DEV_10D3&SUBSYS_00008086\t\t\n");
  MainWindow window;
  PresentDeviceManager& manager = *window.manager;
  Listener a, b;
  manager.addDeviceChangeListener(a.callback());
  manager.addDeviceChangeListener(b.callback());
  std::vector<String> debugLines;
  win::SetDebugOutputHook([&](const String& text) { debugLines.push_back(text); });

  // Flag 1 adds the id parsed from the path, while 0 and 2 both remove it. A repeated arrival or a
  // removal of an absent id leaves the table as it was, but still calls both listeners and writes
  // a debug line. The last step removes an id given as lower-case text rather than a device path.
  struct Step {
    int flag;
    String path;
    std::vector<String> ids;
  } steps[] = {
      {1, kTunerPath, {u"PCI\\VEN_8086&DEV_10D3&SUBSYS_00008086", u"USB\\VID_1234&PID_5678"}},
      {1, kTunerPath, {u"PCI\\VEN_8086&DEV_10D3&SUBSYS_00008086", u"USB\\VID_1234&PID_5678"}},  // already there
      {2, kTunerPath, {u"PCI\\VEN_8086&DEV_10D3&SUBSYS_00008086"}},                             // 2 removes
      {0, kTunerPath, {u"PCI\\VEN_8086&DEV_10D3&SUBSYS_00008086"}},                             // absent
      {0, u"pci\\ven_8086&dev_10d3&subsys_00008086", {}},
  };
  int expectedCalls = 0;
  // Each step adds one call per listener and one debug line, whatever it did to the table.
  for (const auto& step : steps) {
    SCOPED_TRACE(rtl::ToUtf8(step.path) + " flag " + std::to_string(step.flag));
    manager.onDeviceChange(step.flag, step.path);
    ++expectedCalls;
    EXPECT_EQ(PresentIds(manager), step.ids);
    EXPECT_EQ(a.calls, expectedCalls);
    EXPECT_EQ(b.calls, expectedCalls);
    // The path as received, also for a change that left the table as it was.
    ASSERT_EQ(debugLines.size(), static_cast<size_t>(expectedCalls));
    EXPECT_EQ(debugLines.back(),
              (step.flag == 1 ? u"*****Add Device " : u"*****Remove Device ") + step.path + u" **********");
  }
  win::SetDebugOutputHook({});
}

// Adding the same object and method twice keeps one entry. Removing another method of the same
// object removes nothing, and removing an unregistered pair is ignored.
TEST(PresentDeviceManager, ListenersAreKnownByObjectAndMethod) {
  TempMachine m;
  MainWindow window;
  PresentDeviceManager& manager = *window.manager;
  Listener a, b;

  manager.addDeviceChangeListener(a.callback());
  manager.addDeviceChangeListener(deviceChangeEventCallback(&a, &Listener::onDeviceChanged));  // the same one
  manager.addDeviceChangeListener(b.callback());
  manager.removeDeviceChangeListener(deviceChangeEventCallback(&a, &Listener::other));  // another method
  manager.notifyDeviceChangeListeners();
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);

  manager.removeDeviceChangeListener(a.callback());  // once removes it
  manager.removeDeviceChangeListener(a.callback());  // not registered: nothing changes
  manager.notifyDeviceChangeListeners();
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 2);
}

TEST(PresentDeviceManager, ListenersMayChangeTheListenersWhileCalled) {
  TempMachine m;
  MainWindow window;
  PresentDeviceManager& manager = *window.manager;
  Listener first, second, added;
  auto secondWindow = std::make_unique<Listener>();
  // A raw pointer is kept so this listener can still be named after its owner frees it.
  Listener* closing = secondWindow.get();
  // The first listener closes another window (which removes its listener and is freed) and
  // opens a third one.
  first.during = [&] {
    manager.removeDeviceChangeListener(closing->callback());
    // Freed during the round; the loop does not call it afterwards, because it was removed just
    // before.
    secondWindow.reset();
    manager.addDeviceChangeListener(added.callback());
    manager.removeDeviceChangeListener(first.callback());
  };
  manager.addDeviceChangeListener(first.callback());
  manager.addDeviceChangeListener(closing->callback());
  manager.addDeviceChangeListener(second.callback());

  manager.onDeviceChange(1, kTunerPath);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 1);  // the loop went on after the changes
  EXPECT_EQ(added.calls, 0);   // added during the round: called from the next one on

  manager.onDeviceChange(0, kTunerPath);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 2);
  EXPECT_EQ(added.calls, 1);
}

// isDevicePresent compares the parsed numbers, so changing the text does not matter. A missing MI
// (-1), however, differs from MI_00 (0).
TEST(PresentDeviceManager, DevicePresentByNumbersNotText) {
  TempMachine m;
  WriteDevices(m, "USB\\VID_1234&PID_5678\\1\t\tUSB\\VID_1234&PID_5678&MI_00\t\t\n");
  MainWindow window;
  HARDWARE_ID id = parseHardwareId(u"USB\\VID_1234&PID_5678&MI_00");
  EXPECT_TRUE(window.manager->isDevicePresent(id));
  id.id = u"something else";
  EXPECT_TRUE(window.manager->isDevicePresent(id));
  EXPECT_FALSE(window.manager->isDevicePresent(parseHardwareId(u"USB\\VID_1234&PID_5678")));  // mi -1 against 0
  EXPECT_FALSE(window.manager->isDevicePresent(parseHardwareId(u"PCI\\VEN_1234&DEV_5678")));
}

TEST(PresentDeviceManager, AnswersWhetherAnInfFileServesAPresentDevice) {
  TempMachine m;
  m.WriteFile("C:\\drv\\tuner.inf",
              "[Version]\r\nSignature=\"$Windows NT$\"\r\nClassGUID={4d36e96c-e325-11ce-bfc1-08002be10318}\r\n"
              "DriverVer=01/02/2013,1.2.3.4\r\n[Manufacturer]\r\n%M%=Models\r\n[Models]\r\n"
              "%D%=Install,USB\\VID_1234&PID_5678\r\n[Strings]\r\nM=\"Maker\"\r\nD=\"Tuner\"\r\n");
  WriteDevices(m, "USB\\VID_1234&PID_5678\\1\t\tUSB\\VID_1234&PID_5678&REV_0001|USB\\VID_1234&PID_5678\t\t\n");
  MainWindow window;
  PerInfFile inf(u"C:\\drv\\tuner.inf");
  // The INF's one model line gives one hardware id, matched against present devices. Removing the
  // tuner by its interface path takes the match away.
  ASSERT_EQ(inf.m_hardwareIds.size(), 1u);
  EXPECT_TRUE(inf.hasPresentDevice(window.manager.get()));
  window.manager->onDeviceChange(0, kTunerPath);  // the tuner goes
  EXPECT_FALSE(inf.hasPresentDevice(window.manager.get()));
}

TEST(PresentDeviceManager, RegistrationHeldWhileTheManagerLives) {
  TempMachine m;
  {
    MainWindow window;
    EXPECT_NE(g_devNotifyHandle, nullptr);
  }
  // The handle is released with the manager. With nothing held, unregisterDeviceNotify does
  // nothing and unregisterNotify(nullptr) reports success.
  EXPECT_EQ(g_devNotifyHandle, nullptr);
  unregisterDeviceNotify();  // nothing held: nothing happens
  EXPECT_TRUE(unregisterNotify(nullptr));

  // A failed registration is not reported; the table is still read.
  m.Machine()->SetSetting("Devices", "RegisterDeviceNotificationError", "5");
  WriteDevices(m, "USB\\VID_1234&PID_5678\\1\t\tUSB\\VID_1234&PID_5678\t\t\n");
  MainWindow window;
  EXPECT_EQ(g_devNotifyHandle, nullptr);
  EXPECT_EQ(PresentIds(*window.manager), std::vector<String>{u"USB\\VID_1234&PID_5678"});
}

// RunWinsim runs a separate program that plugs and unplugs simulated devices, and PumpUntil
// dispatches window messages until the listener has seen the change. The tuner's revision form is
// dropped, and unplugging by instance path empties the table.
TEST(PresentDeviceManager, DevicePluggedByAnotherProgramReachesTheWindow) {
  TempMachine m;
  MainWindow window;
  Listener listener;
  window.manager->addDeviceChangeListener(listener.callback());

  // Another device class: the window is not told, and the table keeps what it had.
  EXPECT_EQ(childprograms::RunWinsim(m,
                                     u"device plug USB\\VID_AAAA&PID_0001 --interface "
                                     u"{A5DCBF10-6530-11D2-901F-00C04FB951ED}"),
            0);
  EXPECT_EQ(childprograms::RunWinsim(m,
                                     u"device plug USB\\VID_1234&PID_5678&REV_0001 USB\\VID_1234&PID_5678 "
                                     u"--instance USB\\VID_1234&PID_5678\\7&ABC&0&0001 --interface tuner"),
            0);
  ASSERT_TRUE(PumpUntil([&] { return listener.calls == 1; }));
  EXPECT_EQ(PresentIds(*window.manager), std::vector<String>{u"USB\\VID_1234&PID_5678"});

  EXPECT_EQ(childprograms::RunWinsim(m, u"device unplug USB\\VID_1234&PID_5678\\7&ABC&0&0001"), 0);
  ASSERT_TRUE(PumpUntil([&] { return listener.calls == 2; }));
  EXPECT_EQ(PresentIds(*window.manager), std::vector<String>{});
}

TEST(PresentDeviceManager, ItsLifetimeExpiresWhenItGoes) {
  TempMachine m;
  MainWindow window;
  // lifetime() hands out a weak reference that expires as soon as the manager is destroyed.
  std::weak_ptr<const void> lifetime = window.manager->lifetime();
  EXPECT_FALSE(lifetime.expired());
  window.manager.reset();
  EXPECT_TRUE(lifetime.expired());
}

}  // namespace
