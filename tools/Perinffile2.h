// One driver INF file, parsed for its class GUID, DriverVer date and version, the hardware ids
// of one model section and whether that section was for x86 or amd64; and version texts to
// four numbers.
#pragma once

#include <compare>
#include <concepts>
#include <vector>

#include "platform/rtl/Classes.h"
#include "tools/Vidpidtools.h"

// Four dot-separated numbers of a version text, ordered part by part, part1 first.
struct VersionNumber {
  int part1 = 0;
  int part2 = 0;
  int part3 = 0;
  int part4 = 0;
  auto operator<=>(const VersionNumber&) const = default;
};

// The text after the first blank (else after the first comma, else the whole text), two to
// four dot-separated numbers; missing parts are 0. Any other form gives four zeros and a debug
// line; an empty or blank text gives four zeros without one.
VersionNumber parseVersionString(String versionString);

// What hasPresentDevice asks of the present-device table: whether a device equal to an id (by
// the hardware-id equality) is present.
template <class Devices>
concept DevicePresence = requires(Devices* devices, HARDWARE_ID& id) {
  { devices->isDevicePresent(id) } -> std::convertible_to<bool>;
};

// One INF, read when made. Made with new and owned by the list that receives it.
class PerInfFile {
 public:
  explicit PerInfFile(String infFilePath);
  virtual ~PerInfFile();
  PerInfFile(const PerInfFile&) = delete;
  PerInfFile& operator=(const PerInfFile&) = delete;

  VersionNumber getDriverVersion();

  // True as soon as one of the ids, in order, belongs to a present device.
  template <DevicePresence Devices>
  bool hasPresentDevice(Devices* devices) {
    for (auto& id : m_hardwareIds) {
      if (devices->isDevicePresent(id)) return true;
    }
    return false;
  }

  std::vector<HARDWARE_ID> m_hardwareIds;
  String m_infFilePath;
  String m_classGuid;
  String m_driverDate;
  String m_driverVersion = u"0.0.0.0000";
  int m_bX86Models = 0;
  int m_bAmd64Models = 0;

 private:
  // The helpers take the file's lines upper-cased and trimmed (as they are compared).
  void parseInfFile();
  bool findSectionHeader(const String& header, TStringList* lines);
  void readSectionLines(TStringList* lines, const String& header, TStringList* out);
  bool parseModelSection(TStringList* lines, const String& header);
  bool parseHardwareIdLine(const String& line, HARDWARE_ID& hardwareId);
};
