// Hardware ids: the record a device path, a hardware-id text or an INF model line ends up in,
// its equality, and the parser of hardware-id texts and device paths.
#pragma once

#include "platform/rtl/Strings.h"

// One device kind by bus and numbers. A new record is the starting record: PCI bus, no text,
// every number 0 and no interface (mi -1).
struct HARDWARE_ID {
  int busType = 0;  // 0 PCI (also an unrecognised bus), 1 USB, 3 AVSTREAM or STREAM
  String id;        // upper-case id text
  int vid = 0;
  int pid = 0;
  int subsys = 0;
  int mi = -1;
};

// Same device: bus type, vendor, product, subsystem and interface number equal; the text is
// not compared.
bool operator==(const HARDWARE_ID& a, const HARDWARE_ID& b);

// A hardware-id text, device-interface path or VID/PID text, in any letter case, to a record.
// Never fails: a text without any marker gives the starting record.
HARDWARE_ID parseHardwareId(String text);

// A piece of hexadecimal digits as the class library reads "0x" + piece with the default 0:
// up to 8 digits fill the 32 bits; anything else, or no digit, gives 0.
int hexPieceToInt(std::u16string_view piece);
