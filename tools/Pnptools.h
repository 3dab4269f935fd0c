// Plug and play tools: the present devices' hardware ids and the window's registration for
// device-interface notifications.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/win/DeviceNotify.h"
#include "platform/win/Guid.h"
#include "platform/win/Messages.h"

// ---- present devices and device notifications -------------------------------------------

// The registration that registerDeviceNotify holds; null while none is held.
extern win::HDEVNOTIFY g_devNotifyHandle;

// Registers the window for arrivals and removals of network-tuner interfaces.
void registerDeviceNotify(win::HWND hwnd);
// Ends the registration that registerDeviceNotify holds, if any.
void unregisterDeviceNotify();
// Registers the window for arrivals and removals of one interface class; the handle (possibly
// null) goes to `handle`. True when a handle was returned.
bool registerInterfaceNotify(win::HWND hwnd, const win::GUID& interfaceClassGuid, win::HDEVNOTIFY* handle);
// Ends a registration; a null handle gives true.
bool unregisterNotify(win::HDEVNOTIFY handle);

// Appends the USB and PCI hardware ids of every present device (upper-cased, without the
// revision forms), devices in the order Windows lists them, each device's ids in its own order.
// The list is not cleared first. A failure ends the listing with what was found so far.
void getPresentHardwareIds(TStringList* list);
