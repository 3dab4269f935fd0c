// What DPInst needs of an INF file: provider, class, driver date and version, the hardware ids of
// its model sections, and the simulation's per-package result ([Winsim] Result=fail or restart).
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Strings.h"

namespace sim {

struct DriverPackage {
  String infPath;
  String provider, className, driverDate, driverVersion;
  std::vector<String> hardwareIds;  // upper-cased, in file order
  bool forceFail = false;
  bool forceRestart = false;
  std::string contentHash;  // 16 hex digits of the INF's bytes: names its driver-store copy
};

// Reads an INF of the machine; false when it cannot be read.
bool ReadDriverPackage(const String& infPath, DriverPackage& package);

}  // namespace sim
