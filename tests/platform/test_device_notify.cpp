/*
 * Exercises device-change notifications. Windows register for one interface class or for all
 * classes. PlugDevice and UnplugDevice change the machine's device table, deliver WM_DEVICECHANGE
 * to each matching registration, and return how many registrations were told. DeviceWindow records
 * each broadcast it gets, reading the name as narrow or wide text to match how it registered. The
 * tests also cover refused registrations, a leftover registration fifo, concurrent plugs from
 * forked processes that must get distinct instance ids, and a plug that would replace a present
 * device.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/win/DeviceNotify.h"
#include "tests/support/Pump.h"
#include "tests/support/TempMachine.h"

using namespace win;
using testsupport::PumpUntil;
using testsupport::TempMachine;

namespace {

constexpr GUID kOtherClass = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

static_assert(sizeof(DEV_BROADCAST_DEVICEINTERFACE_A) == 32);

// One received broadcast: the wParam event code, plus the header fields and name of the record
// that lParam pointed to.
struct Event {
  WPARAM event;
  DWORD size;
  DWORD type;
  GUID cls;
  std::string name;
};

// A window that records the device changes it gets.
struct DeviceWindow {
  std::vector<Event> events;
  bool wide = false;
  // Size, type and class are read through the narrow struct in both cases. Only the name is read
  // through the wide struct, and only when the window registered through the wide entry point.
  HWND hwnd = CreateWindowHandle([this](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg != WM_DEVICECHANGE) return 0;
    const auto* r = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(l);
    std::string name;
    if (wide) {
      name = rtl::ToUtf8(reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(l)->dbcc_name);
    } else {
      name = r->dbcc_name;
    }
    events.push_back({w, r->dbcc_size, r->dbcc_devicetype, r->dbcc_classguid, name});
    return 1;
  });
  ~DeviceWindow() { DestroyWindow(hwnd); }

  // The wide flag picks the A or W entry point, and that choice decides the text form of the names
  // delivered later. For DEVICE_NOTIFY_ALL_INTERFACE_CLASSES the tests pass GUID{}, and that
  // window still gets the events of every class, as the counts below show.
  HDEVNOTIFY Register(const GUID& cls, DWORD flags = DEVICE_NOTIFY_WINDOW_HANDLE) {
    DEV_BROADCAST_DEVICEINTERFACE_A filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = cls;
    return wide ? RegisterDeviceNotificationW(hwnd, &filter, flags) : RegisterDeviceNotificationA(hwnd, &filter, flags);
  }
};

// Only the instance id and the interface classes vary. The bus and the hardware id stay fixed.
DeviceRecord Device(const std::string& instance, std::vector<GUID> interfaces) {
  DeviceRecord d;
  d.instanceId = instance;
  d.bus = "USB";
  d.hardwareIds = {"USB\\VID_1234&PID_5678"};
  d.interfaces = std::move(interfaces);
  return d;
}

TEST(DeviceNotify, PlugAndUnplugReachWindowsRegisteredForTheClass) {
  TempMachine m;
  DeviceWindow tuner, other, all;
  other.wide = true;
  HDEVNOTIFY a = tuner.Register(KSCATEGORY_BDA_NETWORK_TUNER);
  HDEVNOTIFY b = other.Register(kOtherClass);
  HDEVNOTIFY c = all.Register(GUID{}, DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
  ASSERT_TRUE(a && b && c);

  std::string error;
  // The plug and the unplug each reach tuner and all, so both return 2. The unplug gives the
  // instance id in lower case and still finds the device, so instance ids match in any letter
  // case. The third plug reaches other and all.
  EXPECT_EQ(PlugDevice(Device("USB\\VID_1234&PID_5678\\0001", {KSCATEGORY_BDA_NETWORK_TUNER}), error), 2);
  EXPECT_EQ(UnplugDevice("usb\\vid_1234&pid_5678\\0001", error), 2);
  EXPECT_EQ(PlugDevice(Device("USB\\VID_AAAA&PID_BBBB\\7", {kOtherClass}), error), 2);
  // Delivery goes through the message queue, so the windows have to be pumped until the counts
  // reach tuner 2, all 3 and other 1.
  ASSERT_TRUE(
      PumpUntil([&] { return tuner.events.size() == 2 && all.events.size() == 3 && other.events.size() == 1; }));

  // The expected name is the instance id with each '\' turned into '#', followed by the class GUID
  // in lower case inside braces.
  const std::string path = "\\\\?\\USB#VID_1234&PID_5678#0001#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}";
  EXPECT_EQ(tuner.events[0].event, DBT_DEVICEARRIVAL);
  EXPECT_EQ(tuner.events[0].name, path);
  EXPECT_EQ(tuner.events[0].type, DBT_DEVTYP_DEVICEINTERFACE);
  // dbcc_size covers the fixed part of the record plus the name and its terminating zero.
  EXPECT_EQ(tuner.events[0].size, offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name) + path.size() + 1);
  EXPECT_TRUE(tuner.events[0].cls == KSCATEGORY_BDA_NETWORK_TUNER);
  EXPECT_EQ(tuner.events[1].event, DBT_DEVICEREMOVECOMPLETE);
  EXPECT_EQ(tuner.events[1].name, path);
  EXPECT_EQ(other.events[0].name, "\\\\?\\USB#VID_AAAA&PID_BBBB#7#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
  EXPECT_EQ(all.events[2].name, other.events[0].name);

  // The table follows the plugs.
  std::vector<DeviceRecord> devices;
  // Only the third device is left, because the first was unplugged.
  ASSERT_TRUE(ReadDeviceTable(*m.Machine(), devices));
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].instanceId, "USB\\VID_AAAA&PID_BBBB\\7");

  // After unregistering nothing more arrives there; the others still get theirs.
  EXPECT_TRUE(UnregisterDeviceNotification(a));
  // A second unregister of the same handle fails and sets ERROR_INVALID_HANDLE.
  EXPECT_FALSE(UnregisterDeviceNotification(a));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // With the tuner registration gone, only all is told, so the plug returns 1.
  EXPECT_EQ(PlugDevice(Device("USB\\VID_1234&PID_5678\\0002", {KSCATEGORY_BDA_NETWORK_TUNER}), error), 1);
  ASSERT_TRUE(PumpUntil([&] { return all.events.size() == 4; }));
  EXPECT_EQ(tuner.events.size(), 2u);
  EXPECT_TRUE(UnregisterDeviceNotification(b));
  EXPECT_TRUE(UnregisterDeviceNotification(c));
}

TEST(DeviceNotify, RegistrationFailures) {
  TempMachine m;
  DeviceWindow w;
  // A handle-type filter is refused with ERROR_INVALID_DATA. With a value that is not a window,
  // the same filter gives ERROR_INVALID_WINDOW_HANDLE instead, so the window is checked before the
  // filter.
  DEV_BROADCAST_HDR handleFilter{sizeof(DEV_BROADCAST_HANDLE), DBT_DEVTYP_HANDLE, 0};
  EXPECT_EQ(RegisterDeviceNotificationA(w.hwnd, &handleFilter, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  EXPECT_EQ(RegisterDeviceNotificationA(reinterpret_cast<HANDLE>(0x7777770), &handleFilter, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  // This machine setting makes registration fail with the given code, which GetLastError then
  // reports.
  m.Machine()->SetSetting("Devices", "RegisterDeviceNotificationError", "5");
  EXPECT_EQ(w.Register(KSCATEGORY_BDA_NETWORK_TUNER), nullptr);
  EXPECT_EQ(GetLastError(), 5u);

  std::string error;
  // Unplugging an unknown instance returns -1 and leaves a message in error.
  EXPECT_EQ(UnplugDevice("USB\\NOPE\\1", error), -1);
  EXPECT_NE(error, "");
}

TEST(DeviceNotify, LeftOverRegistrationOfAnEndedProgramIsRemoved) {
  TempMachine m;
  auto dir = m.Root() / "devnotify";
  std::filesystem::create_directories(dir);
  // A fifo placed by hand in the registration directory for the tuner class, with no program
  // reading it. The plug does not count it (it returns 0) and removes it.
  auto stale = dir / ("999999-1-" + GuidToString(KSCATEGORY_BDA_NETWORK_TUNER) + ".fifo");
  ASSERT_EQ(::mkfifo(stale.c_str(), 0600), 0);
  std::string error;
  EXPECT_EQ(PlugDevice(Device("USB\\VID_1234&PID_5678\\0001", {KSCATEGORY_BDA_NETWORK_TUNER}), error), 0);
  EXPECT_FALSE(std::filesystem::exists(stale));
}

// Eight programs plug the same hardware at once without naming an instance: each gets an
// instance id of its own, and all eight devices are there.
TEST(DeviceNotify, PlugsAtOnceEachGetANewInstanceId) {
  TempMachine m;
  constexpr int kPlugs = 8;
  std::vector<pid_t> children;
  for (int i = 0; i < kPlugs; ++i) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // Each child plugs a record that has hardware ids but no instance id. The child exits 0 only
    // if the plug succeeded and reported the instance id it was given.
    if (pid == 0) {
      DeviceRecord d;
      d.hardwareIds = {"USB\\VID_1111&PID_2222&REV_0100", "USB\\VID_1111&PID_2222"};
      std::string error, instance;
      _exit(PlugDevice(d, error, &instance) >= 0 && !instance.empty() ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<DeviceRecord> devices;
  ASSERT_TRUE(ReadDeviceTable(*m.Machine(), devices));
  std::set<std::string> instances;
  for (const auto& d : devices) instances.insert(d.instanceId);
  EXPECT_EQ(devices.size(), static_cast<size_t>(kPlugs));
  EXPECT_EQ(instances.size(), static_cast<size_t>(kPlugs));
  // The generated ids follow a fixed scheme: this exact id must be among the eight.
  EXPECT_EQ(instances.count("USB\\VID_1111&PID_2222\\5&1A2B3C4D&0&0001"), 1u);
  // Every record plugged here left bus empty, yet it comes back as USB.
  EXPECT_EQ(devices[0].bus, "USB");
}

TEST(DeviceNotify, APlugNeverReplacesAPresentDevice) {
  TempMachine m;
  std::string error;
  DeviceRecord first = Device("USB\\VID_1234&PID_5678\\0001", {});
  ASSERT_EQ(PlugDevice(first, error), 0);
  // The same instance id in another letter case counts as already present. The plug fails with -1,
  // and the table keeps the first record's hardware ids.
  DeviceRecord second = Device("usb\\vid_1234&pid_5678\\0001", {});
  second.hardwareIds = {"USB\\VID_9999&PID_9999"};
  EXPECT_EQ(PlugDevice(second, error), -1);
  EXPECT_NE(error.find("present already"), std::string::npos) << error;
  std::vector<DeviceRecord> devices;
  ASSERT_TRUE(ReadDeviceTable(*m.Machine(), devices));
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].hardwareIds, first.hardwareIds);
}

}  // namespace
