/*
 * Reads, writes and checks the machine's device table, one tab-separated record per line.
 * ParseDeviceLine and FormatDeviceLine turn a line into a DeviceRecord and back, with
 * ParseDeviceFault and FormatDeviceFault handling the fault field. DeviceRecordProblem decides
 * whether a record would survive that round trip. ReadDeviceTable parses the whole file and skips
 * lines that do not parse, while WriteDeviceTable checks every record before replacing the file in
 * one atomic write. NewInstanceId picks an unused id against a table already read.
 */
#include "platform/win/DeviceTable.h"

#include <cerrno>
#include <charconv>
#include <set>
#include <sstream>

#include "platform/rtl/Strings.h"

namespace win {

namespace {

// The code read-error and enum-error get when the fault field carries no ":CODE".
constexpr DWORD kDefaultFaultCode = ERROR_GEN_FAILURE;

// Keeps empty pieces between, before and after separators ("a,,b" gives three parts, "a," two),
// but an empty text gives none; callers drop the empty pieces they do not want.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

std::string Join(const std::vector<std::string>& parts, char separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

std::string TrimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(" \r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \r\n");
  return s.substr(b, e - b + 1);
}

// A field that cannot be written to the table and read back as it is.
bool UnfitField(const std::string& field) {
  return !IsTableField(field) || TrimBlanks(field) != field;
}

}  // namespace

std::string DeviceRecord::InterfacePath(const GUID& interfaceClass) const {
  // Example: instance id USB\VID_1&PID_2\7 gives \\?\USB#VID_1&PID_2#7# followed by the class
  // GUID's text.
  std::string path = "\\\\?\\";
  for (char c : instanceId) path += c == '\\' ? '#' : c;
  path += '#';
  path += GuidToString(interfaceClass, true);
  return path;
}

bool DeviceRecord::HasInterface(const GUID& interfaceClass) const {
  for (const auto& g : interfaces) {
    if (g == interfaceClass) return true;
  }
  return false;
}

std::string FormatDeviceFault(DeviceFault fault, DWORD code) {
  std::string name;
  switch (fault) {
    case DeviceFault::None: return {};
    case DeviceFault::NoIds: return "no-ids";
    case DeviceFault::ReadError: name = "read-error"; break;
    case DeviceFault::EnumError: name = "enum-error"; break;
  }
  return name + ":" + std::to_string(code);
}

// Accepts an empty text (no fault), "no-ids" only without a code, and read-error or enum-error
// with or without ":N". It returns false for "no-ids:5", ":5", "read-error:" and codes above
// 0xFFFFFFFF; that range check matters where unsigned long holds 64 bits.
bool ParseDeviceFault(const std::string& text, DeviceFault& fault, DWORD& code) {
  std::string name = text;
  code = 0;
  size_t colon = text.find(':');
  if (colon != std::string::npos) {
    name = text.substr(0, colon);
    std::string digits = text.substr(colon + 1);
    unsigned long value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value > 0xFFFFFFFFul) {
      return false;
    }
    code = static_cast<DWORD>(value);
  }
  if (name.empty() && colon == std::string::npos) {
    fault = DeviceFault::None;
  } else if (name == "no-ids" && colon == std::string::npos) {
    fault = DeviceFault::NoIds;
  } else if (name == "read-error") {
    fault = DeviceFault::ReadError;
  } else if (name == "enum-error") {
    fault = DeviceFault::EnumError;
  } else {
    return false;
  }
  // A bare "read-error" gets the default code, while "read-error:0" keeps 0.
  if (colon == std::string::npos && fault != DeviceFault::None && fault != DeviceFault::NoIds) {
    code = kDefaultFaultCode;
  }
  return true;
}

bool ParseDeviceLine(const std::string& rawLine, DeviceRecord& device, std::string& error) {
  std::string line = rawLine;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Blank lines and "#" lines, the header WriteDeviceTable writes among them, are no device.
  if (TrimBlanks(line).empty() || TrimBlanks(line)[0] == '#') {
    error = "no device";
    return false;
  }
  std::vector<std::string> fields = Split(line, '\t');
  // Padding to five fields lets a line that leaves out trailing fields read them as empty.
  fields.resize(std::max<size_t>(fields.size(), 5));
  device = DeviceRecord{};
  device.instanceId = TrimBlanks(fields[0]);
  if (device.instanceId.empty()) {
    error = "no instance id";
    return false;
  }
  device.bus = TrimBlanks(fields[1]);
  // With no bus the instance id up to its first backslash is used: USB\VID_1\7 gives USB, and an
  // id without a backslash gives itself.
  if (device.bus.empty()) device.bus = TrimBlanks(device.instanceId.substr(0, device.instanceId.find('\\')));
  for (const auto& id : Split(fields[2], '|')) {
    std::string t = TrimBlanks(id);
    if (!t.empty()) device.hardwareIds.push_back(t);
  }
  for (const auto& text : Split(fields[3], ',')) {
    std::string t = TrimBlanks(text);
    if (t.empty()) continue;
    // One unreadable GUID rejects the whole line, so ReadDeviceTable drops that device.
    auto guid = ParseGuid(t);
    if (!guid) {
      error = "bad interface class " + t;
      return false;
    }
    device.interfaces.push_back(*guid);
  }
  if (!ParseDeviceFault(TrimBlanks(fields[4]), device.fault, device.faultCode)) {
    error = "bad fault " + fields[4];
    return false;
  }
  return true;
}

std::string FormatDeviceLine(const DeviceRecord& device) {
  std::vector<std::string> interfaces;
  for (const auto& g : device.interfaces) interfaces.push_back(GuidToString(g));
  return device.instanceId + '\t' + device.bus + '\t' + Join(device.hardwareIds, '|') + '\t' + Join(interfaces, ',') +
         '\t' + FormatDeviceFault(device.fault, device.faultCode);
}

std::string HardwareIdsProblem(const std::vector<std::string>& hardwareIds) {
  for (const auto& id : hardwareIds) {
    if (id.empty() || UnfitField(id) || id.find('|') != std::string::npos) {
      return "a hardware id cannot be stored: it is empty or holds a control character, a | or blanks around it";
    }
  }
  return {};
}

std::string DeviceRecordProblem(const DeviceRecord& device) {
  // Hardware ids are judged first, so their problem is reported even when the instance id is unfit
  // as well.
  if (std::string problem = HardwareIdsProblem(device.hardwareIds); !problem.empty()) return problem;
  if (device.instanceId.empty()) return "a device needs an instance id";
  // A leading # would turn the written line into a comment, and the device would vanish on the
  // next read.
  if (UnfitField(device.instanceId) || device.instanceId[0] == '#') {
    return "the instance id cannot be stored: it holds a control character, blanks around it or a leading #";
  }
  if (UnfitField(device.bus)) return "the bus cannot be stored: it holds a control character or blanks around it";
  return {};
}

bool ReadDeviceTable(const Machine& machine, std::vector<DeviceRecord>& devices) {
  devices.clear();
  std::string text;
  if (!ReadHostFileIfExists(machine.Root() / "devices.txt", text)) return false;
  std::istringstream in(text);
  std::string line, error;
  while (std::getline(in, line)) {
    DeviceRecord device;
    // A line that fails to parse is skipped without a trace; its reason is discarded.
    if (ParseDeviceLine(line, device, error)) devices.push_back(std::move(device));
  }
  return true;
}

bool WriteDeviceTable(const Machine& machine, const std::vector<DeviceRecord>& devices) {
  std::string text =
      "# instance id\tbus\thardware ids (|)\tinterface classes (,)\tfault (no-ids, read-error:N, enum-error:N)\n";
  for (const auto& d : devices) {
    // Every record is checked before the file is written, so one unfit record leaves the old table
    // in place.
    if (!DeviceRecordProblem(d).empty()) {
      errno = EINVAL;
      return false;
    }
    text += FormatDeviceLine(d) + '\n';
  }
  return WriteFileAtomic(machine.Root() / "devices.txt", text);
}

std::string NewInstanceId(const std::vector<DeviceRecord>& devices, const std::string& firstHardwareId) {
  const String first = rtl::FromUtf8(firstHardwareId);
  // The base is the first hardware id cut before "&REV_", found without regard to case; with no
  // revision the whole id is kept.
  const size_t revision = rtl::UpperCase(first).find(u"&REV_");
  const String base = first.substr(0, revision);
  std::set<String> taken;
  for (const auto& d : devices) taken.insert(rtl::UpperCase(rtl::FromUtf8(d.instanceId)));
  // Counts up from 1 until a candidate, compared in upper case, is not taken. The number is padded
  // to four digits, so n = 1 ends in 0001 while n = 12345 stays 12345.
  for (int n = 1;; ++n) {
    String number = rtl::IntToStr(n);
    String candidate = base + u"\\5&1A2B3C4D&0&" + String(4 - std::min<size_t>(4, number.size()), u'0') + number;
    if (!taken.count(rtl::UpperCase(candidate))) return rtl::ToUtf8(candidate);
  }
}

}  // namespace win
