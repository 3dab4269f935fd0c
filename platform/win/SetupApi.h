// The device installation functions over the machine's device table: the set of present
// devices and their hardware-id property (8-bit multi-string).
#pragma once

#include "platform/win/Guid.h"
#include "platform/win/Messages.h"
#include "platform/win/Types.h"

namespace win {

using HDEVINFO = void*;

constexpr DWORD DIGCF_DEFAULT = 0x01;
constexpr DWORD DIGCF_PRESENT = 0x02;
constexpr DWORD DIGCF_ALLCLASSES = 0x04;
constexpr DWORD DIGCF_PROFILE = 0x08;
constexpr DWORD DIGCF_DEVICEINTERFACE = 0x10;

constexpr DWORD SPDRP_HARDWAREID = 0x01;

struct SP_DEVINFO_DATA {
  DWORD cbSize = 0;
  GUID ClassGuid;
  DWORD DevInst = 0;
  ULONG_PTR Reserved = 0;
};

// The devices of the table at the time of the call (a snapshot). Only the set of all classes
// is kept by this machine: without DIGCF_ALLCLASSES the call fails with ERROR_NOT_SUPPORTED
// (ERROR_INVALID_PARAMETER when no class is given either). An enumerator ("USB", "PCI" ...)
// limits the set to the devices on that bus. machine.ini [Devices] GetClassDevsError=N makes
// the call fail with N. INVALID_HANDLE_VALUE on failure.
HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, const char* enumerator, HWND hwndParent, DWORD flags);

// The device at index into data (whose cbSize must be sizeof(SP_DEVINFO_DATA)). Fails with
// ERROR_NO_MORE_ITEMS past the last device, and with the device's code for an "enum-error".
BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA* data);

// SPDRP_HARDWAREID as zero-terminated 8-bit texts ended by an empty one (REG_MULTI_SZ, 7).
// A buffer that is missing or too small fails with ERROR_INSUFFICIENT_BUFFER and the size
// needed in *requiredSize. A device without hardware ids (and any other property) fails with
// ERROR_INVALID_DATA; a device with a "read-error" with its code.
BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO set, SP_DEVINFO_DATA* data, DWORD property, DWORD* propertyRegDataType,
                                       BYTE* buffer, DWORD bufferSize, DWORD* requiredSize);

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);

}  // namespace win
