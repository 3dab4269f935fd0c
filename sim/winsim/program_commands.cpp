// winsim run, store and journal: start a program on the machine, list the driver store, show
// what the stand-in programs did.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/win/Machine.h"
#include "platform/win/Paths.h"
#include "platform/win/ProcessRunner.h"
#include "sim/lib/StandIns.h"
#include "sim/winsim/Commands.h"

namespace fs = std::filesystem;

namespace winsim {

std::string SetUpStandIns(const std::string& machineRoot) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "cannot find winsim's own folder: " + ec.message();
  return sim::InstallStandIns(machineRoot, self.parent_path());
}

int CmdRun(const Args& args) {
  size_t first = !args.empty() && args[0] == "--" ? 1 : 0;
  if (first >= args.size()) {
    std::cerr << "usage: winsim run COMMAND-LINE (one argument, or the words after --)\n";
    return 2;
  }
  std::string line;
  for (size_t i = first; i < args.size(); ++i) line += (i > first ? " " : "") + args[i];
  String commandLine = rtl::FromUtf8(line);
  win::STARTUPINFOW si{};
  si.cb = sizeof si;
  win::PROCESS_INFORMATION pi{};
  if (!win::CreateProcessW(nullptr, commandLine.c_str(), nullptr, nullptr, win::TRUE, win::NORMAL_PRIORITY_CLASS,
                           nullptr, nullptr, &si, &pi)) {
    std::cerr << "winsim run: cannot start it: " << rtl::ToUtf8(win::LastErrorMessage()) << "\n";
    return 1;
  }
  win::WaitForSingleObject(pi.hProcess, win::INFINITE);
  win::DWORD code = 0;
  win::GetExitCodeProcess(pi.hProcess, &code);
  win::CloseHandle(pi.hProcess);
  win::CloseHandle(pi.hThread);
  std::cout << "exit code " << sim::CodeText(code) << "\n";
  return 0;
}

int CmdStore(const Args& args) {
  if (args.size() != 1 || args[0] != "list") {
    std::cerr << "usage: winsim store list\n";
    return 2;
  }
  String store = sim::DriverStoreDir();
  if (store.empty()) {
    std::cerr << "winsim store: this Windows has no driver store\n";
    return 1;
  }
  auto host = win::HostPath(store);
  std::vector<std::string> infs;
  std::error_code ec;
  if (host) {
    for (auto it = fs::recursive_directory_iterator(*host, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      std::string ext = it->path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
      if (it->is_regular_file() && ext == ".inf") infs.push_back(rtl::ToUtf8(win::WindowsPath(it->path())));
    }
  }
  std::sort(infs.begin(), infs.end());
  for (const auto& inf : infs) std::cout << inf << "\n";
  return 0;
}

int CmdJournal(const Args& args) {
  if (args.size() > 1) {
    std::cerr << "usage: winsim journal [NAME]\n";
    return 2;
  }
  std::string name = args.empty() ? "programs" : args[0];
  if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
    std::cerr << "winsim journal: no journal " << name << "\n";
    return 2;
  }
  std::ifstream in(win::Machine::Current()->JournalDir() / (name + ".log"), std::ios::binary);
  if (!in) return 0;  // nothing written yet
  std::cout << in.rdbuf();
  return 0;
}

}  // namespace winsim
