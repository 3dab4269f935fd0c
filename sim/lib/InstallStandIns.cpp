// Putting the stand-in programs into a machine.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/win/Machine.h"
#include "platform/win/RegistryHive.h"
#include "sim/lib/StandIns.h"

namespace fs = std::filesystem;

namespace sim {

namespace reg = win::reg;

namespace {

// The host file of a path on drive C of a machine that may not be the current one.
fs::path OnDriveC(const fs::path& root, std::string winPath) {
  std::replace(winPath.begin(), winPath.end(), '\\', '/');
  return root / "drive_c" / winPath.substr(3);
}

// A hard link to the built program where the file system allows one, else a copy.
bool Place(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  fs::remove(to, ec);
  fs::create_hard_link(from, to, ec);
  if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) error = "cannot place " + to.string() + ": " + ec.message();
  return !ec;
}

// The keys every Windows has, made only in a machine that has no hive yet.
bool SeedHive(const fs::path& root, const char* file, const String& rootName, const std::vector<String>& keys,
              std::string& error) {
  fs::path path = root / "registry" / file;
  if (fs::exists(path)) return true;
  reg::Key hive(rootName);
  for (const auto& key : keys) {
    reg::Key* k = &hive;
    for (const auto& name : reg::SplitPath(key)) k = k->AddSubkey(name);
  }
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (win::WriteFileAtomic(path, reg::HiveFileText(hive, rootName))) return true;
  error = "cannot write " + path.string() + ": " + std::strerror(errno);
  return false;
}

}  // namespace

std::string InstallStandIns(const fs::path& machineRoot, const fs::path& programsDir) {
  return InstallStandIns(machineRoot, programsDir, win::Machine(machineRoot).Settings());
}

std::string InstallStandIns(const fs::path& machineRoot, const fs::path& programsDir, const win::MachineIni& settings) {
  std::string windows = settings.Get("Folders", "Windows", "C:\\Windows");
  struct Program {
    const char* built;
    std::string winPath;
  } programs[] = {
      {"msiexec", windows + "\\System32\\msiexec.exe"},
      {"wusa", windows + "\\System32\\wusa.exe"},
      {"dpinst", "C:\\winsim\\DPInst.exe"},
      {"samplesetup", "C:\\winsim\\setup.exe"},
  };
  std::string error;
  for (const auto& p : programs) {
    if (!Place(programsDir / p.built, OnDriveC(machineRoot, p.winPath), error)) return error;
  }
  std::vector<String> machineKeys = {kUninstallKey};
  if (settings.GetInt("System", "NativeArchitecture", 0) == 9) {
    machineKeys.push_back(u"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
  }
  if (!SeedHive(machineRoot, "HKLM.txt", u"HKEY_LOCAL_MACHINE", machineKeys, error) ||
      !SeedHive(machineRoot, "HKCU.txt", u"HKEY_CURRENT_USER", {u"Software"}, error)) {
    return error;
  }
  return {};
}

}  // namespace sim
