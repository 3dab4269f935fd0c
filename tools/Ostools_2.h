// The running Windows version as one number, the OS code (the key of the whole configuration
// model), the name under which the configuration keeps each version's step lists, and the
// restart of Windows.
#pragma once

#include <cstdint>
#include <string>

// What the system reports about itself; the OS code is a pure function of these values.
struct OsVersionValues {
  bool queried = false;  // false when both version queries failed
  uint32_t platformId = 0;
  uint32_t majorVersion = 0;
  uint32_t minorVersion = 0;
  std::string csdVersion;        // the service text, 8-bit
  bool nativeInfoFound = false;  // GetNativeSystemInfo exists on this system
  uint16_t nativeArchitecture = 0;
};

// Asks the system (the extended version record first, then the plain one).
OsVersionValues queryOsVersion();
// The OS code of those values.
int osCodeFromVersion(const OsVersionValues& v);

// The OS code of the running Windows: queried on the first call, cached for the whole process
// (also when the query failed, as 100000000).
int getOsCode();
// The name text of an OS code, "OsError" for a value outside the table.
const char* getOsName(int osCode);
// Starts a restart in which hung applications are ended; nonzero when it was started.
int rebootSystem();
