// winsim device: list, plug and unplug the machine's devices; a plug or unplug notifies every
// program on the machine that registered for one of the device's interface classes.
#include <cerrno>
#include <cstring>
#include <iostream>

#include "platform/rtl/Strings.h"
#include "platform/win/DeviceNotify.h"
#include "platform/win/DeviceTable.h"
#include "sim/winsim/Commands.h"

namespace winsim {

namespace {

// Compares through rtl::SameText after decoding both sides from UTF-8, so ids typed on the command
// line are matched the same way as the table's own text.
bool SameText(const std::string& a, const std::string& b) {
  return rtl::SameText(rtl::FromUtf8(a), rtl::FromUtf8(b));
}

// The table, or a message on standard error when it cannot be read.
bool ReadTable(std::vector<win::DeviceRecord>& devices) {
  // Reads devices.txt of the current machine; on failure the message takes errno as the cause and
  // strerror words it.
  if (win::ReadDeviceTable(*win::Machine::Current(), devices)) return true;
  std::cerr << "winsim device: cannot read devices.txt: " << std::strerror(errno) << "\n";
  return false;
}

// Any word not starting with '-' is a hardware id, so several can be given. Repeated --interface
// options accumulate, while a repeated --instance or --fault keeps only the last value.
int Plug(const Args& args) {
  win::DeviceRecord device;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool hasValue = i + 1 < args.size();
    // Checked before the branches below so that args[++i] never reads past the end.
    if ((a == "--instance" || a == "--interface" || a == "--fault") && !hasValue) {
      return WrongUse("device plug", a + " needs a value");
    }
    if (a == "--instance") {
      device.instanceId = args[++i];
    } else if (a == "--interface") {
      const std::string& text = args[++i];
      // "tuner" is a shorthand for the BDA network tuner category; anything else must parse as a
      // GUID.
      auto guid = text == "tuner" ? std::optional<win::GUID>(win::KSCATEGORY_BDA_NETWORK_TUNER) : win::ParseGuid(text);
      if (!guid) return WrongUse("device plug", "--interface takes a GUID or tuner, not " + Quoted(text));
      device.interfaces.push_back(*guid);
    } else if (a == "--fault") {
      if (!win::ParseDeviceFault(args[++i], device.fault, device.faultCode)) {
        return WrongUse("device plug",
                        "--fault takes no-ids, read-error[:CODE] or enum-error[:CODE], not " + Quoted(args[i]));
      }
    } else if (a.empty() || a[0] != '-') {
      device.hardwareIds.push_back(a);  // PlugDevice refuses what the table cannot hold
    } else {
      return WrongUse("device plug", Unexpected(a));
    }
  }
  // A device needs a hardware id or an explicit instance id. For example, plug --instance X alone
  // passes, while plug --fault no-ids alone does not.
  if (device.hardwareIds.empty() && device.instanceId.empty()) return WrongUse("device plug", "HARDWARE-ID is missing");
  std::string error, instanceId;
  // A negative count means failure, with error filled in. Otherwise the count is the number of
  // notifications, and instanceId receives the id printed below even when --instance was not
  // given.
  int notified = win::PlugDevice(device, error, &instanceId);
  if (notified < 0) {
    std::cerr << "winsim device plug: " << error << "\n";
    return 1;
  }
  // For example, 1 gives "(1 notification)", while 0 or 2 give the plural.
  std::cout << "plugged " << instanceId << " (" << notified << " notification" << (notified == 1 ? "" : "s") << ")\n";
  return 0;
}

// Takes exactly one word, either an instance id or a hardware id, and hands an id to UnplugDevice.
int Unplug(const Args& args) {
  if (auto problem = PositionalProblem(args, {"INSTANCE-ID|HARDWARE-ID"}, 1); !problem.empty()) {
    return WrongUse("device unplug", problem);
  }
  // Defaults to the word itself, so a word matching no device reaches UnplugDevice unchanged and
  // its error reports it.
  std::string instanceId = args[0];
  std::vector<win::DeviceRecord> devices;
  if (!ReadTable(devices)) return 1;
  // A hardware id names the first device that reports it.
  for (const auto& d : devices) {
    // A device whose instance id matches stops the search with instanceId left as typed.
    if (SameText(d.instanceId, args[0])) break;
    bool found = false;
    for (const auto& id : d.hardwareIds) found = found || SameText(id, args[0]);
    if (found) {
      instanceId = d.instanceId;
      break;
    }
  }
  std::string error;
  int notified = win::UnplugDevice(instanceId, error);
  if (notified < 0) {
    std::cerr << "winsim device unplug: " << error << "\n";
    return 1;
  }
  std::cout << "unplugged " << instanceId << " (" << notified << " notification" << (notified == 1 ? "" : "s") << ")\n";
  return 0;
}

}  // namespace

int CmdDevice(const Args& args) {
  // The first word picks the subcommand; the rest are passed on without it.
  if (args.empty()) return WrongUse("device", "list, plug or unplug is missing");
  Args rest(args.begin() + 1, args.end());
  if (args[0] == "list") {
    if (!rest.empty()) return WrongUse("device list", Unexpected(rest[0]));
    std::vector<win::DeviceRecord> devices;
    if (!ReadTable(devices)) return 1;
    for (const auto& d : devices) std::cout << win::FormatDeviceLine(d) << "\n";
    return 0;
  }
  if (args[0] == "plug") return Plug(rest);
  if (args[0] == "unplug") return Unplug(rest);
  return WrongUse("device", "unknown subcommand " + Quoted(args[0]) + " (list, plug or unplug)");
}

}  // namespace winsim
