// The present devices and the device-interface notifications of the unit Pnptools.
#include <vector>

#include "platform/rtl/Strings.h"
#include "platform/win/SetupApi.h"
#include "tools/Pnptools.h"

namespace {

// A USB id with vendor and product, or a PCI id with vendor, device and subsystem; never a
// revision form.
bool isKeptHardwareId(const String& id) {
  auto has = [&](const char16_t* part) { return id.find(part) != String::npos; };
  if (has(u"REV_")) return false;
  if (has(u"USB") && has(u"VID_") && has(u"PID_")) return true;
  return has(u"PCI") && has(u"VEN_") && has(u"DEV_") && has(u"SUBSYS_");
}

// Reads the device's hardware-id multi-string, growing the buffer as asked. False with the
// error in `error` when the read fails for another reason than the buffer's size.
bool readHardwareIds(win::HDEVINFO set, win::SP_DEVINFO_DATA& device, std::vector<win::BYTE>& buffer,
                     win::DWORD& error) {
  buffer.clear();
  win::DWORD required = 0;
  while (!win::SetupDiGetDeviceRegistryPropertyA(set, &device, win::SPDRP_HARDWAREID, nullptr, buffer.data(),
                                                 static_cast<win::DWORD>(buffer.size()), &required)) {
    error = win::GetLastError();
    if (error != win::ERROR_INSUFFICIENT_BUFFER) return false;
    buffer.assign(required, 0);
  }
  return true;
}

}  // namespace

win::HDEVNOTIFY g_devNotifyHandle = nullptr;

void registerDeviceNotify(win::HWND hwnd) {
  registerInterfaceNotify(hwnd, win::KSCATEGORY_BDA_NETWORK_TUNER, &g_devNotifyHandle);
}

void unregisterDeviceNotify() {
  if (g_devNotifyHandle) {
    unregisterNotify(g_devNotifyHandle);
    g_devNotifyHandle = nullptr;
  }
}

bool registerInterfaceNotify(win::HWND hwnd, const win::GUID& interfaceClassGuid, win::HDEVNOTIFY* handle) {
  win::DEV_BROADCAST_DEVICEINTERFACE_A filter{};
  filter.dbcc_size = sizeof filter;
  filter.dbcc_devicetype = win::DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_reserved = 0;
  filter.dbcc_classguid = interfaceClassGuid;
  filter.dbcc_name[0] = 0;
  *handle = win::RegisterDeviceNotificationA(hwnd, &filter, win::DEVICE_NOTIFY_WINDOW_HANDLE);
  return *handle != nullptr;
}

bool unregisterNotify(win::HDEVNOTIFY handle) {
  if (!handle) return true;
  return win::UnregisterDeviceNotification(handle) != win::FALSE;
}

void getPresentHardwareIds(TStringList* list) {
  win::HDEVINFO set = win::SetupDiGetClassDevsA(nullptr, nullptr, nullptr, win::DIGCF_PRESENT | win::DIGCF_ALLCLASSES);
  if (set == win::INVALID_HANDLE_VALUE) return;

  win::SP_DEVINFO_DATA device;
  device.cbSize = sizeof device;
  std::vector<win::BYTE> buffer;
  for (win::DWORD index = 0; win::SetupDiEnumDeviceInfo(set, index, &device); ++index) {
    win::DWORD error = 0;
    if (!readHardwareIds(set, device, buffer, error)) {
      if (error == win::ERROR_INVALID_DATA) continue;  // the device has no hardware ids
      break;
    }
    // Zero-terminated texts ended by an empty one; never read past the buffer, whatever it holds.
    size_t pos = 0;
    while (pos < buffer.size() && buffer[pos] != 0) {
      size_t end = pos;
      while (end < buffer.size() && buffer[end] != 0) ++end;
      String id = rtl::UpperCase(
          rtl::AnsiToString(std::string_view(reinterpret_cast<const char*>(buffer.data()) + pos, end - pos)));
      if (isKeptHardwareId(id)) list->Add(id);
      pos = end + 1;
    }
  }
  win::SetupDiDestroyDeviceInfoList(set);
}
