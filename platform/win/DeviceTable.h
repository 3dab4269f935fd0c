// The machine's device table (devices.txt): the devices present now, with their hardware ids,
// the interface classes they expose and, for tests, a fault that the device-installation
// functions report for that device.
//
// One device per line, five fields separated by tabs (UTF-8, "#" starts a comment line):
//   instance id    USB\VID_1234&PID_5678\6&2A3B&0&0001
//   bus            USB, PCI, HID ... (empty: the instance id's first part)
//   hardware ids   separated by "|", in the order the device reports them
//   interfaces     interface class GUIDs separated by ","
//   fault          empty; "no-ids" (the device has no hardware-id property); "read-error[:CODE]"
//                  (reading its hardware ids fails); "enum-error[:CODE]" (the walk over the
//                  devices fails at this device); CODE is a Windows error code, 31 if omitted
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/Guid.h"
#include "platform/win/Machine.h"
#include "platform/win/Types.h"

namespace win {

enum class DeviceFault { None, NoIds, ReadError, EnumError };

struct DeviceRecord {
  std::string instanceId;
  std::string bus;
  std::vector<std::string> hardwareIds;
  std::vector<GUID> interfaces;
  DeviceFault fault = DeviceFault::None;
  DWORD faultCode = 0;  // the error reported for ReadError and EnumError

  // The device-interface path of one of its interfaces:
  // \\?\ + the instance id with "\" turned into "#" + "#" + the class GUID in lower case.
  std::string InterfacePath(const GUID& interfaceClass) const;
  bool HasInterface(const GUID& interfaceClass) const;
};

// One line of the table; false (with a reason) for a line that is no device.
bool ParseDeviceLine(const std::string& line, DeviceRecord& device, std::string& error);
std::string FormatDeviceLine(const DeviceRecord& device);
// The fault field's text ("no-ids", "read-error:31" ...) and its parser.
std::string FormatDeviceFault(DeviceFault fault, DWORD code);
bool ParseDeviceFault(const std::string& text, DeviceFault& fault, DWORD& code);

// What keeps a record from being written to the table and read back as it is (a field with a
// line break, a tab or another control character, a hardware id with "|", blanks around a
// field, an instance id that would start a comment); empty when it can be written.
std::string DeviceRecordProblem(const DeviceRecord& device);
// The same for the hardware ids alone (DeviceRecordProblem judges them first).
std::string HardwareIdsProblem(const std::vector<std::string>& hardwareIds);

// The whole table, in file order; lines that are no device are skipped. No table yet is an
// empty one; false (errno kept) when the file exists but cannot be read.
bool ReadDeviceTable(const Machine& machine, std::vector<DeviceRecord>& devices);
// Replaces the table atomically; false (errno kept) when it cannot be written, EINVAL for a
// record that cannot be written back. Callers that read, change and write hold the "devices"
// lock.
bool WriteDeviceTable(const Machine& machine, const std::vector<DeviceRecord>& devices);
// The instance id Windows would give a new device known only by its hardware ids: its first
// id without the revision, and the first instance number the table does not hold yet.
std::string NewInstanceId(const std::vector<DeviceRecord>& devices, const std::string& firstHardwareId);

}  // namespace win
