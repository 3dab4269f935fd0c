// Plug and play tools: the present devices' hardware ids and the window's registration for
// device-interface notifications.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/win/DeviceNotify.h"
#include "platform/win/Guid.h"
#include "platform/win/Messages.h"
#include "platform/win/Types.h"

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

// ---- processes: listing, modules, threads and ending -------------------------------------

// Ends the process with the exit code, with the debug privilege enabled around the attempt on
// the NT platform (and disabled afterwards). Nothing is reported; a failure leaves it running.
void killProcessById(win::DWORD processId, win::DWORD exitCode);

// Appends the full path of every module loaded in the process, upper-cased, in snapshot order.
void getProcessModules(TStringList* list, win::DWORD processId);

// Ends, with the exit code 0, every process (but the program's own) whose modules contain, for
// each entry of the list, a path in which the upper-cased entry stands right after a backslash
// (a "\" is put in front of an entry that does not begin with one). Empty entries are left out;
// a list without entries ends nothing.
void killProcessesUsingFiles(TStringList* files);

// Appends one line per running process: its executable file name, with the process id stored
// as the line's object.
void getProcessList(TStringList* list);

// Appends one line per thread of the process: its id as "0x%08X".
void getProcessThreads(win::DWORD processId, TStringList* list);
