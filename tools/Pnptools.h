// Plug and play tools: the present devices' hardware ids and the window's registration for
// device-interface notifications.
#pragma once

#include "platform/rtl/Classes.h"

// ---- present devices and device notifications -------------------------------------------

// Appends the USB and PCI hardware ids of every present device (upper-cased, without the
// revision forms), devices in the order Windows lists them, each device's ids in its own order.
// The list is not cleared first. A failure ends the listing with what was found so far.
void getPresentHardwareIds(TStringList* list);
