// The table of present devices, read once and kept current from the device-interface
// notifications that the main window relays, and the windows that listen to its changes.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/MethodClosure.h"
#include "platform/win/Messages.h"
#include "tools/Vidpidtools.h"

// A listener: an object and one of its methods, called with no arguments after every change.
using deviceChangeEventCallback = rtl::TMethodClosure<>;

class PresentDeviceManager {
 public:
  // Registers the window for device-interface notifications and reads the present devices.
  explicit PresentDeviceManager(win::HWND hwnd);
  ~PresentDeviceManager();
  PresentDeviceManager(const PresentDeviceManager&) = delete;
  PresentDeviceManager& operator=(const PresentDeviceManager&) = delete;

  void refreshPresentDevices();
  // An interface arrived (arrival 1) or went (any other value).
  void onDeviceChange(int arrival, const String& devicePath);

  void addDeviceChangeListener(deviceChangeEventCallback listener);
  void removeDeviceChangeListener(deviceChangeEventCallback listener);
  void notifyDeviceChangeListeners();

  // Clears the list, then adds the id of every present device in ascending order.
  void getPresentDeviceIds(TStringList* list);
  // Whether a present device equals the id (bus, vendor, product, subsystem, interface).
  bool isDevicePresent(const HARDWARE_ID& hardwareId);

  // Expires when the manager goes: a listening window that may outlive it (its owner frees the
  // manager first) asks this before it calls the manager again.
  std::weak_ptr<const void> lifetime() const { return m_lifetime; }

 private:
  std::shared_ptr<const void> m_lifetime = std::make_shared<int>(0);
  std::map<String, HARDWARE_ID> m_presentDevices;
  std::vector<deviceChangeEventCallback> m_listeners;
};
