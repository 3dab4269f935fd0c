// A maintenance window's hold on the device tracker: the window's listener stays registered
// while both live, and the window reaches the tracker only while it lives, so that neither calls
// the other once it has gone, whichever goes first (the tracker goes first when the main window
// that owns it is destroyed before the windows it owns).
#pragma once

#include <memory>

#include "tools/Presentdevicemanager.h"

class DeviceTrackerLink {
 public:
  explicit DeviceTrackerLink(PresentDeviceManager* tracker)
      : m_tracker(tracker), m_lifetime(tracker ? tracker->lifetime() : std::weak_ptr<const void>()) {}
  ~DeviceTrackerLink() { stopListening(); }
  DeviceTrackerLink(const DeviceTrackerLink&) = delete;
  DeviceTrackerLink& operator=(const DeviceTrackerLink&) = delete;

  // The tracker; null when there is none or it has gone.
  PresentDeviceManager* get() const { return m_lifetime.expired() ? nullptr : m_tracker; }

  void listen(deviceChangeEventCallback listener) {
    if (PresentDeviceManager* tracker = get()) {
      tracker->addDeviceChangeListener(listener);
      m_listener = listener;
    }
  }
  void stopListening() {
    if (PresentDeviceManager* tracker = get(); tracker && m_listener) tracker->removeDeviceChangeListener(m_listener);
    m_listener = {};
  }

 private:
  PresentDeviceManager* m_tracker;
  std::weak_ptr<const void> m_lifetime;
  deviceChangeEventCallback m_listener;
};
