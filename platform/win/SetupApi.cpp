/*
 * Serves the device installation calls from the machine's device table. SetupDiGetClassDevsA
 * copies the matching rows into a heap set whose address becomes the handle and records it in
 * g_sets. The enumerate and property calls accept a handle only while it is in g_sets, and
 * SetupDiDestroyDeviceInfoList removes and frees it. A device is named by its position:
 * SetupDiEnumDeviceInfo stores index + 1 in DevInst, and DeviceOf turns that back into the row.
 */
#include "platform/win/SetupApi.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/rtl/Strings.h"
#include "platform/win/DeviceTable.h"

namespace win {

namespace {

// The rows copied at creation; later changes to the table do not reach an existing set.
struct DeviceInfoSet {
  std::vector<DeviceRecord> devices;
};

// Live sets, so that a stale or made-up handle fails cleanly instead of being followed.
std::mutex g_setsLock;
std::set<DeviceInfoSet*> g_sets;

DeviceInfoSet* FindSet(HDEVINFO handle) {
  std::lock_guard lock(g_setsLock);
  auto it = g_sets.find(static_cast<DeviceInfoSet*>(handle));
  return it == g_sets.end() ? nullptr : *it;
}

// True when both texts are equal after rtl::UpperCase, so "usb" matches a bus of "USB"; the whole
// text is compared.
bool SameAsciiText(const std::string& text, const std::string& prefix) {
  return rtl::UpperCase(std::string_view(text)) == rtl::UpperCase(std::string_view(prefix));
}

// DevInst 0 is a record that SetupDiEnumDeviceInfo never filled, and DevInst 3 names devices[2].
// The result is null for a wrong cbSize or a number past the set.
const DeviceRecord* DeviceOf(DeviceInfoSet* set, const SP_DEVINFO_DATA* data) {
  if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) return nullptr;
  if (data->DevInst == 0 || data->DevInst > set->devices.size()) return nullptr;
  return &set->devices[data->DevInst - 1];
}

}  // namespace

HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, const char* enumerator, HWND hwndParent, DWORD flags) {
  if (!(flags & DIGCF_ALLCLASSES)) {
    SetLastError(classGuid ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto machine = Machine::Current();
  // Any nonzero value in the settings becomes the error code of the failure.
  if (DWORD error = static_cast<DWORD>(machine->SettingInt("Devices", "GetClassDevsError", 0))) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<DeviceRecord> devices;
  if (!ReadDeviceTable(*machine, devices)) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  auto set = std::make_unique<DeviceInfoSet>();
  for (auto& device : devices) {
    // Every device of the table is present; DIGCF_PRESENT keeps them all.
    if (enumerator && *enumerator && !SameAsciiText(device.bus, enumerator)) continue;
    set->devices.push_back(std::move(device));
  }
  std::lock_guard lock(g_setsLock);
  // Ownership passes to g_sets under the lock, and the raw pointer becomes the caller's handle.
  DeviceInfoSet* raw = set.release();
  g_sets.insert(raw);
  SetLastError(ERROR_SUCCESS);
  return raw;
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO handle, DWORD index, SP_DEVINFO_DATA* data) {
  DeviceInfoSet* set = FindSet(handle);
  if (!set) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  if (index >= set->devices.size()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  const DeviceRecord& device = set->devices[index];
  // The fault fails only this index; asking for index + 1 goes on to the next device.
  if (device.fault == DeviceFault::EnumError) {
    SetLastError(device.faultCode);
    return FALSE;
  }
  data->ClassGuid = GUID{};
  data->DevInst = index + 1;
  data->Reserved = 0;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO handle, SP_DEVINFO_DATA* data, DWORD property,
                                       DWORD* propertyRegDataType, BYTE* buffer, DWORD bufferSize,
                                       DWORD* requiredSize) {
  DeviceInfoSet* set = FindSet(handle);
  if (!set) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const DeviceRecord* device = DeviceOf(set, data);
  if (!device) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!buffer && bufferSize != 0) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  if (device->fault == DeviceFault::ReadError) {
    SetLastError(device->faultCode);
    return FALSE;
  }
  if (property != SPDRP_HARDWAREID || device->fault == DeviceFault::NoIds || device->hardwareIds.empty()) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  // Each id is converted to the ANSI code page and ended by a zero, with one more zero after the
  // last: ids "A" and "BC" give "A\0BC\0\0", so needed is 6.
  std::string multi;
  for (const auto& id : device->hardwareIds) {
    multi += rtl::StringToAnsi(rtl::FromUtf8(id));
    multi += '\0';
  }
  multi += '\0';
  const DWORD needed = static_cast<DWORD>(multi.size());
  if (requiredSize) *requiredSize = needed;
  if (propertyRegDataType) *propertyRegDataType = 7;  // REG_MULTI_SZ
  // requiredSize and the type are written before this check, so a first call with no buffer and
  // size 0 learns how much to allocate.
  if (bufferSize < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, multi.data(), needed);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO handle) {
  // Declared before the locked block, so the set is deleted after the lock is released, when
  // g_sets no longer holds it.
  std::unique_ptr<DeviceInfoSet> owned;
  {
    std::lock_guard lock(g_setsLock);
    auto it = g_sets.find(static_cast<DeviceInfoSet*>(handle));
    if (it == g_sets.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    owned.reset(*it);
    g_sets.erase(it);
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace win
