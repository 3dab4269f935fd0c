// Putting the stand-in programs into a machine.
#include <algorithm>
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
void SeedHive(const fs::path& root, const char* file, const String& rootName, const std::vector<String>& keys) {
  fs::path path = root / "registry" / file;
  if (fs::exists(path)) return;
  reg::Key hive(rootName);
  for (const auto& key : keys) {
    reg::Key* k = &hive;
    for (const auto& name : reg::SplitPath(key)) k = k->AddSubkey(name);
  }
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  win::WriteFileAtomic(path, reg::HiveFileText(hive, rootName));
}

}  // namespace

std::string InstallStandIns(const fs::path& machineRoot, const fs::path& programsDir) {
  win::Machine machine(machineRoot);
  std::string windows = machine.Setting("Folders", "Windows", "C:\\Windows");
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
  if (machine.Is64Bit()) machineKeys.push_back(u"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
  SeedHive(machineRoot, "HKLM.txt", u"HKEY_LOCAL_MACHINE", machineKeys);
  SeedHive(machineRoot, "HKCU.txt", u"HKEY_CURRENT_USER", {u"Software"});
  return {};
}

}  // namespace sim
