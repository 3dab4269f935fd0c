// Where DPInst keeps the copy of itself that removes driver packages from the driver store.
#pragma once

#include "platform/rtl/Strings.h"

// The first kept DPInst copy that exists in the Program Files folder (DPINST.EXE, then
// DPINSTX64.EXE, then DPINST64.EXE below "DIFX\270581355A767BF1"); empty when there is none.
String findKeptDPInstCopy();
