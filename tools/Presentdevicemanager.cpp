/*
 * Keeps a map of present devices keyed by their id text. The map is filled from the present
 * hardware ids and updated by onDeviceChange, which then calls every registered listener.
 * Listeners are held without duplicates. Notifying works over a copy and skips any listener
 * removed during the calls. The constructor registers the window for notifications before it reads
 * the devices, and the destructor unregisters it.
 */
#include "tools/Presentdevicemanager.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "tools/Mydebugmsg.h"
#include "tools/Pnptools.h"

PresentDeviceManager::PresentDeviceManager(win::HWND hwnd) {
  registerDeviceNotify(hwnd);
  refreshPresentDevices();
}

PresentDeviceManager::~PresentDeviceManager() {
  unregisterDeviceNotify();
}

// Refreshing only adds: an entry whose device has gone stays until a removal notification erases
// it.
void PresentDeviceManager::refreshPresentDevices() {
  TStringList ids;
  getPresentHardwareIds(&ids);
  for (int i = 0; i < ids.Count(); ++i) {
    HARDWARE_ID record = parseHardwareId(ids[i]);
    m_presentDevices.emplace(record.id, record);  // an id already entered keeps its record
  }
}

void PresentDeviceManager::onDeviceChange(int arrival, const String& devicePath) {
  HARDWARE_ID record = parseHardwareId(devicePath);
  String line =
      rtl::Format(arrival == 1 ? u"*****Add Device %s **********" : u"*****Remove Device %s **********", {devicePath});
  // Arrival 1 adds the record unless its id text is already present. Any other value erases by id
  // text.
  if (arrival == 1) {
    m_presentDevices.emplace(record.id, record);
  } else {
    m_presentDevices.erase(record.id);
  }
  // Listeners are called before the debug line is written.
  notifyDeviceChangeListeners();
  myDebugMsgW(line.c_str());
}

void PresentDeviceManager::addDeviceChangeListener(deviceChangeEventCallback listener) {
  if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end()) {
    m_listeners.push_back(listener);
  }
}

void PresentDeviceManager::removeDeviceChangeListener(deviceChangeEventCallback listener) {
  m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void PresentDeviceManager::notifyDeviceChangeListeners() {
  // Over a copy: a listener may add or remove listeners (a window closing) while it is called.
  // One removed meanwhile is not called any more, its object may be gone.
  const std::vector<deviceChangeEventCallback> listeners = m_listeners;
  for (const auto& listener : listeners) {
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end()) listener();
  }
}

void PresentDeviceManager::getPresentDeviceIds(TStringList* list) {
  list->Clear();
  // The map is ordered by id text, so the ids come out ascending.
  for (const auto& [id, record] : m_presentDevices) list->Add(id);
}

// The comparison uses operator==, so the id text is ignored and a record that differs from an
// entry only in its text still counts as present.
bool PresentDeviceManager::isDevicePresent(const HARDWARE_ID& hardwareId) {
  return std::any_of(m_presentDevices.begin(), m_presentDevices.end(),
                     [&](const auto& entry) { return entry.second == hardwareId; });
}
