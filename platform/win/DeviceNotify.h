// Device-interface notifications: a window registers for the arrival and removal of the
// interfaces of one class and gets WM_DEVICECHANGE with a DEV_BROADCAST_DEVICEINTERFACE record,
// sent to it on its own thread. Plugging and unplugging a device (winsim device plug|unplug, or
// a test in-process) changes the machine's device table and notifies every program on the
// machine that registered for one of the device's interface classes.
//
// Across processes: each registration is a FIFO in the machine folder (devnotify/), named after
// the process, the registration and its class; a plug writes one line per event into every
// FIFO of a matching class, and a thread of the registering process reads them and sends the
// messages. A FIFO that nobody holds open any more is left over from an ended program and is
// removed by the next plug.
#pragma once

#include <string>

#include "platform/win/DeviceTable.h"
#include "platform/win/Guid.h"
#include "platform/win/Messages.h"
#include "platform/win/Types.h"

namespace win {

using HDEVNOTIFY = void*;

// The interface class of broadcast network tuners.
inline constexpr GUID KSCATEGORY_BDA_NETWORK_TUNER = {
    0x71985F48, 0x1CA1, 0x11D3, {0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};

constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0x0;
constexpr DWORD DEVICE_NOTIFY_SERVICE_HANDLE = 0x1;
constexpr DWORD DEVICE_NOTIFY_ALL_INTERFACE_CLASSES = 0x4;

constexpr DWORD DBT_DEVTYP_DEVICEINTERFACE = 5;
constexpr DWORD DBT_DEVTYP_HANDLE = 6;

constexpr WPARAM DBT_DEVNODES_CHANGED = 0x0007;
constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;

struct DEV_BROADCAST_HDR {
  DWORD dbch_size;
  DWORD dbch_devicetype;
  DWORD dbch_reserved;
};

// The name is a zero-terminated path that runs past the declared one character; dbcc_size
// counts it.
struct DEV_BROADCAST_DEVICEINTERFACE_A {
  DWORD dbcc_size;
  DWORD dbcc_devicetype;
  DWORD dbcc_reserved;
  GUID dbcc_classguid;
  char dbcc_name[1];
};

struct DEV_BROADCAST_DEVICEINTERFACE_W {
  DWORD dbcc_size;
  DWORD dbcc_devicetype;
  DWORD dbcc_reserved;
  GUID dbcc_classguid;
  char16_t dbcc_name[1];
};

struct DEV_BROADCAST_HANDLE {
  DWORD dbch_size;
  DWORD dbch_devicetype;
  DWORD dbch_reserved;
  HANDLE dbch_handle;
  HDEVNOTIFY dbch_hdevnotify;
  GUID dbch_eventguid;
  LONG dbch_nameoffset;
  BYTE dbch_data[1];
};

// Registers the window `recipient` (DEVICE_NOTIFY_WINDOW_HANDLE) for the interface class of the
// DEV_BROADCAST_DEVICEINTERFACE filter (every class with DEVICE_NOTIFY_ALL_INTERFACE_CLASSES).
// The A form delivers 8-bit names in the ANSI code page, the W form UTF-16 names. Null on
// failure: ERROR_INVALID_WINDOW_HANDLE, ERROR_INVALID_DATA for a filter of another kind,
// ERROR_NOT_SUPPORTED for service handles, or the code of machine.ini [Devices]
// RegisterDeviceNotificationError.
HDEVNOTIFY RegisterDeviceNotificationA(HANDLE recipient, const void* filter, DWORD flags);
HDEVNOTIFY RegisterDeviceNotificationW(HANDLE recipient, const void* filter, DWORD flags);
// Ends a registration; messages already on their way may still arrive.
BOOL UnregisterDeviceNotification(HDEVNOTIFY handle);

// Adds the device to the table and announces the arrival of each of its interfaces. A device
// without an instance id gets a new one (NewInstanceId), chosen under the table's lock and
// given in *instanceId; an empty bus is the instance id's first part. Returns the number of
// notifications delivered to registrations, or -1 with `error` set when a device with that
// instance id is present already (it is never replaced), a field cannot be stored, or the
// table cannot be read or written.
int PlugDevice(const DeviceRecord& device, std::string& error, std::string* instanceId = nullptr);
// Removes the device with that instance id (letter case ignored) and announces the removal of
// its interfaces; -1 with `error` set when there is no such device or the table cannot be read
// or written.
int UnplugDevice(const std::string& instanceId, std::string& error);

}  // namespace win
