// A test machine with the stand-in programs and the sample medium (demo/medium) on drive D:
// beside Vornel.exe, for the tests that run the program as a process or in this process, and
// what they look at afterwards. Tests that use it link vornel_sim and define SIM_PROGRAMS_DIR
// and DEMO_DIR.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/Strings.h"
#include "platform/win/DeviceNotify.h"
#include "platform/win/Paths.h"
#include "platform/win/ProcessRunner.h"
#include "platform/win/Registry.h"
#include "sim/lib/StandIns.h"
#include "tests/support/StandInMachine.h"

namespace testsupport {

// The tools of the medium; when their version is installed already and the person does not
// want them again, the utilities in their place.
inline constexpr const char* kToolsThenUtilities =
    "[InstallData]\r\nbOutputDebugString=1\r\nMaxStepCount=2\r\n"
    "[OsWin7_64_Inst_0]\r\nMsiDPinstExeType=3\r\nSetupApName=\"Tools\"\r\nSetupExeName=\"tools\\setup.exe\"\r\n"
    "SetupParamSilent=\"/S\"\r\nInstallDisplayName=\"Vornel Sample Tools\"\r\n"
    "InstallVersion=\"3.0.1.0\"\r\n"
    "UpgradelFalse_NextRunItem=\"Utilities\"\r\nm_nextSetupItem=\"\"\r\n"
    "[OsWin7_64_Inst_1]\r\nMsiDPinstExeType=300\r\nSetupApName=\"Utilities\"\r\n"
    "m_cmdLineExe=\"$(SETUP_EXE_PATH)utilities\\setup.exe\"\r\nm_cmdLineParam_Silent=\"/S\"\r\n";

// The encoder driver's install, which needs a restart by the configuration's rule (every driver
// install needs one); with `hiddenWindow`, in a main window hidden by the configuration (not silent),
// so that the restart question comes when the run has ended.
inline std::string DriverThatNeedsARestart(bool hiddenWindow = false) {
  return std::string("[InstallData]\r\nMaxStepCount=1\r\nOsRestartType=1\r\n") +
         (hiddenWindow ? "MainFormVisible=0\r\n" : "") +
         "[OsWin7_64_Inst_0]\r\nMsiDPinstExeType=2\r\nSetupApName=\"Encoder driver\"\r\n"
         "DPInstFile=\"encoder\\DPInst.exe\"\r\nNoItemInProgramAndFeature=0\r\nm_nextSetupItem=\"\"\r\n";
}

class MediumMachine : public simtest::StandInMachine {
 public:
  explicit MediumMachine(const win::MachineSpec& spec = {}) : StandInMachine(spec) {
    namespace fs = std::filesystem;
    fs::copy(fs::path(DEMO_DIR) / "medium", Root() / "drive_d", fs::copy_options::recursive);
    PlaceProgram("DPInst.exe", "D:\\driver\\DPInst.exe");
    PlaceProgram("DPInst.exe", "D:\\encoder\\DPInst.exe");
    PlaceProgram("setup.exe", "D:\\tools\\setup.exe");
    PlaceProgram("setup.exe", "D:\\utilities\\setup.exe");
  }

  // Puts a program of the build on D: as Vornel.exe, a symbolic link to it (so that the program
  // must find its folder by the path it was started by).
  void PlaceVornel(const std::filesystem::path& program) const {
    std::filesystem::create_symlink(std::filesystem::canonical(program), Root() / "drive_d" / "Vornel.exe");
  }
  // Replaces the medium's configuration.
  void WriteConfiguration(const std::string& bytes, const char* name = "Vornel.vnx") const {
    WriteFile(std::string("D:\\") + name, bytes);
  }

  // The machine as the product's earlier version left it: its MSI product and, where Windows
  // has a driver store, its driver package there.
  void InstallEarlierVersion() const {
    namespace fs = std::filesystem;
    fs::copy(fs::path(DEMO_DIR) / "earlier", Root() / "drive_c" / "earlier", fs::copy_options::recursive);
    PlaceProgram("DPInst.exe", "C:\\earlier\\driver\\DPInst.exe");
    Run(u"msiexec.exe /i \"C:\\earlier\\VornelOld.msi\" /quiet");
    if (!sim::DriverStoreDir().empty()) Run(u"C:\\earlier\\driver\\DPInst.exe /sa /sw /f");
  }
  void PlugTuner() const {
    win::DeviceRecord tuner;
    tuner.instanceId = "USB\\VID_1234&PID_5678\\5&1A2B3C4D&0&0001";
    tuner.hardwareIds = {"USB\\VID_1234&PID_5678&REV_0100", "USB\\VID_1234&PID_5678"};
    tuner.interfaces = {win::KSCATEGORY_BDA_NETWORK_TUNER};
    std::string error;
    if (win::PlugDevice(tuner, error) < 0) throw std::runtime_error(error);
  }

  // Starts a program of the machine and waits for it (at most a minute); its exit code.
  win::DWORD Run(const String& commandLine) const {
    win::STARTUPINFOW si{};
    si.cb = sizeof si;
    win::PROCESS_INFORMATION pi{};
    if (!win::CreateProcessW(nullptr, commandLine.c_str(), nullptr, nullptr, win::FALSE, 0, nullptr, nullptr, &si,
                             &pi)) {
      throw std::runtime_error("cannot start " + rtl::ToUtf8(commandLine));
    }
    win::DWORD code = win::STILL_ACTIVE;
    if (win::WaitForSingleObject(pi.hProcess, 60000) != win::WAIT_OBJECT_0) {
      win::TerminateProcess(pi.hProcess, 1);
      win::WaitForSingleObject(pi.hProcess, win::INFINITE);
    }
    win::GetExitCodeProcess(pi.hProcess, &code);
    win::CloseHandle(pi.hProcess);
    win::CloseHandle(pi.hThread);
    return code;
  }

  // The Uninstall entries of both registry views: display name and version.
  std::set<std::string> UninstallEntries() const {
    std::set<std::string> names;
    ForEachUninstallEntry([&](win::HKEY entry, const String& displayName) {
      String version;
      win::RegQueryString(entry, u"DisplayVersion", version);
      names.insert(rtl::ToUtf8(displayName + (version.empty() ? String() : u" " + version)));
    });
    return names;
  }
  // The uninstall command of an Uninstall entry whose display name starts with the text; "" when
  // there is none.
  std::string UninstallCommand(const std::string& displayName) const {
    std::string found;
    ForEachUninstallEntry([&](win::HKEY entry, const String& name) {
      String command;
      if (found.empty() && rtl::ToUtf8(name).rfind(displayName, 0) == 0 &&
          win::RegQueryString(entry, u"UninstallString", command) == win::ERROR_SUCCESS) {
        found = rtl::ToUtf8(command);
      }
    });
    return found;
  }

  // The INF files of the driver store, by file name.
  std::set<std::string> DriverStore() const {
    std::set<std::string> infs;
    String store = sim::DriverStoreDir();
    if (store.empty()) return infs;
    auto host = win::HostPath(store);
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(*host, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().extension() == ".inf") infs.insert(it->path().filename().string());
    }
    return infs;
  }

  // The files of drive C:, relative to it.
  std::set<std::string> FilesOfC() const {
    std::set<std::string> files;
    auto root = Root() / "drive_c";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (entry.is_regular_file()) files.insert(std::filesystem::relative(entry.path(), root).string());
    }
    return files;
  }

  // The lines of a journal (debug, programs, dialogs ...).
  std::vector<std::string> JournalLines(const std::string& name) const {
    std::vector<std::string> lines;
    std::istringstream in(Journal(name));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The debug output's texts, without the process and thread ids.
  std::vector<std::string> DebugLines() const {
    std::vector<std::string> lines = JournalLines("debug");
    for (auto& line : lines) {
      if (!line.empty() && line[0] == '[' && line.find("] ") != std::string::npos)
        line = line.substr(line.find("] ") + 2);
    }
    return lines;
  }
  // The command lines the stand-in programs were started with.
  std::vector<std::string> StartedPrograms() const {
    std::vector<std::string> started;
    for (const auto& line : JournalLines("programs")) {
      auto at = line.find(": started: ");
      if (at != std::string::npos) started.push_back(line.substr(at + 11));
    }
    return started;
  }

 private:
  // Calls visit(entry key, display name) for each Uninstall entry with a display name, in both views.
  template <class Visit>
  static void ForEachUninstallEntry(Visit visit) {
    for (win::REGSAM view : {win::KEY_WOW64_32KEY, win::KEY_WOW64_64KEY}) {
      win::RegKey key;
      if (win::RegOpenKeyExW(win::HKEY_LOCAL_MACHINE, sim::kUninstallKey, 0, win::KEY_READ | view, key.put()) !=
          win::ERROR_SUCCESS) {
        continue;
      }
      for (win::DWORD i = 0;; ++i) {
        char16_t name[256];
        win::DWORD length = 256;
        if (win::RegEnumKeyExW(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != win::ERROR_SUCCESS) {
          break;
        }
        win::RegKey entry;
        String displayName;
        if (win::RegOpenKeyExW(key.get(), name, 0, win::KEY_READ, entry.put()) == win::ERROR_SUCCESS &&
            win::RegQueryString(entry.get(), u"DisplayName", displayName) == win::ERROR_SUCCESS) {
          visit(entry.get(), displayName);
        }
      }
    }
  }
};

// Files of the machine's drives named as the temporaries of atomic writes (".NAME.XXXXXX"), and
// the folders of the driver store. (A temporary of a registry hive whose write was killed goes with
// the hive's next write.)
inline std::vector<std::string> Leftovers(const MediumMachine& m) {
  namespace fs = std::filesystem;
  static const std::regex temporary(R"(\..+\.[A-Za-z0-9]{6})");
  std::vector<std::string> left;
  for (const char* drive : {"drive_c", "drive_d"}) {
    for (const auto& entry : fs::recursive_directory_iterator(m.Root() / drive)) {
      if (std::regex_match(entry.path().filename().string(), temporary)) {
        left.push_back(fs::relative(entry.path(), m.Root() / drive).string());
      }
    }
  }
  for (const auto& folder : fs::directory_iterator(m.Host(rtl::ToUtf8(sim::DriverStoreDir())))) {
    left.push_back(fs::relative(folder.path(), m.Root()).string());
  }
  return left;
}

// The elements of `after` that are not in `before`.
inline std::set<std::string> Added(const std::set<std::string>& before, const std::set<std::string>& after);

// What an uninstall left of what came after the machine had the given entries and files of C:
// Uninstall entries, temporaries and driver-store packages (Leftovers), and files of C: but
// DPInst's kept copy, which stays as Windows keeps it. Empty when nothing is left.
inline std::vector<std::string> LeftBehind(const MediumMachine& m, const std::set<std::string>& entriesBefore,
                                           const std::set<std::string>& filesOfCBefore) {
  std::vector<std::string> left = Leftovers(m);
  for (const auto& entry : Added(entriesBefore, m.UninstallEntries())) left.push_back("entry " + entry);
  for (const auto& file : Added(filesOfCBefore, m.FilesOfC())) {
    if (file != "Program Files (x86)/DIFX/270581355A767BF1/DPInst.exe") left.push_back(file);
  }
  return left;
}

// The elements of `after` that are not in `before`.
inline std::set<std::string> Added(const std::set<std::string>& before, const std::set<std::string>& after) {
  std::set<std::string> added;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::inserter(added, added.end()));
  return added;
}

}  // namespace testsupport
