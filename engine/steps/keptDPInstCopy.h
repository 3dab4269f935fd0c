// Where DPInst keeps the copy of itself that removes driver packages from the driver store, and
// how that copy is told which one.
#pragma once

#include "platform/rtl/Strings.h"

// The first kept DPInst copy that exists in the Program Files folder (DPINST.EXE, then
// DPINSTX64.EXE, then DPINST64.EXE below "DIFX\270581355A767BF1"); empty when there is none.
String findKeptDPInstCopy();

// Whether a path can go on the kept copy's command line: not when it holds a double quote, which
// no Windows path does and which would end the quoting and hand DPInst other arguments.
bool passableToDPInst(const String& path);

// The arguments that have the kept copy remove one driver-store INF: " /D /U " and the INF's path
// as one argument, as it stands or in double quotes when it holds a blank or a tab, at which the
// command line is split. Empty when the path cannot be passed at all.
String storeRemovalArguments(const String& infPath);
