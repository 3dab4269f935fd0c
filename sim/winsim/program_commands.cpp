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

namespace {

// The journals that the machine's programs write (journal/NAME.log); each may not be there yet.
const std::string kJournals[] = {"debug", "dialogs", "programs", "restart", "windows"};

// The program of a command line that could not be started, for the message: the one found, else
// the quoted first token, else the whole line (an unquoted line names it by one of its prefixes).
std::string ProgramNamed(const String& commandLine) {
  // When the program can be located, its resolved path names it; otherwise the text is cut by
  // hand. For example, a line starting with "C:\a b\x.exe" in quotes gives C:\a b\x.exe, and x.exe
  // /q gives the whole line.
  if (auto program = win::FindProgramOnCommandLine(commandLine)) return rtl::ToUtf8(program->path);
  std::u16string_view line = commandLine;
  while (!line.empty() && (line.front() == u' ' || line.front() == u'\t')) line.remove_prefix(1);
  if (!line.empty() && line.front() == u'"') {
    // With no closing quote, npos as the length takes everything after the opening quote.
    const size_t close = line.find(u'"', 1);
    return rtl::ToUtf8(String(line.substr(1, close == std::u16string_view::npos ? close : close - 1)));
  }
  return rtl::ToUtf8(String(line));
}

}  // namespace

std::string SetUpStandIns(const std::string& machineRoot, const win::MachineIni& settings) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "cannot find winsim's own folder: " + ec.message();
  return sim::InstallStandIns(machineRoot, self.parent_path(), settings);
}

int CmdRun(const Args& args) {
  // A leading "--" is skipped. main's help check stops at it, so words such as -h after it reach
  // the started program.
  size_t first = !args.empty() && args[0] == "--" ? 1 : 0;
  if (first >= args.size()) return WrongUse("run", "COMMAND-LINE is missing");
  std::string line;
  // Words are joined by single blanks with no quoting added; for example, the words a.exe and "b
  // c" become a.exe b c.
  for (size_t i = first; i < args.size(); ++i) line += (i > first ? " " : "") + args[i];
  String commandLine = rtl::FromUtf8(line);
  win::STARTUPINFOW si{};
  si.cb = sizeof si;
  win::PROCESS_INFORMATION pi{};
  // With no application name, the program is found from the command line itself; handles are
  // inherited.
  if (!win::CreateProcessW(nullptr, commandLine.c_str(), nullptr, nullptr, win::TRUE, win::NORMAL_PRIORITY_CLASS,
                           nullptr, nullptr, &si, &pi)) {
    const String error = win::LastErrorMessage();
    std::cerr << "winsim run: cannot start " << ProgramNamed(commandLine) << ": " << rtl::ToUtf8(error) << "\n";
    return 1;
  }
  // Waits without limit. The exit code is printed as text, but winsim itself returns 0 whatever it
  // is.
  win::WaitForSingleObject(pi.hProcess, win::INFINITE);
  win::DWORD code = 0;
  win::GetExitCodeProcess(pi.hProcess, &code);
  win::CloseHandle(pi.hProcess);
  win::CloseHandle(pi.hThread);
  std::cout << "exit code " << sim::CodeText(code) << "\n";
  return 0;
}

int CmdStore(const Args& args) {
  if (args.empty()) return WrongUse("store", "list is missing");
  if (args[0] != "list") return WrongUse("store", "unknown subcommand " + Quoted(args[0]) + " (list)");
  if (args.size() > 1) return WrongUse("store list", Unexpected(args[1]));
  String store = sim::DriverStoreDir();
  // An empty path means the machine's Windows has no driver store.
  if (store.empty()) {
    std::cerr << "winsim store: this Windows has no driver store\n";
    return 1;
  }
  auto host = win::HostPath(store);
  std::vector<std::string> infs;
  std::error_code ec;
  if (host) {
    // Errors end the walk quietly through ec, so an unreadable store lists what was found up to
    // then, or nothing.
    for (auto it = fs::recursive_directory_iterator(*host, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      std::string ext = it->path().extension().string();
      // Lowercases the extension, so X.INF is listed too.
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
      if (it->is_regular_file() && ext == ".inf") infs.push_back(rtl::ToUtf8(win::WindowsPath(it->path())));
    }
  }
  // Sorted so the listing does not depend on directory order.
  std::sort(infs.begin(), infs.end());
  for (const auto& inf : infs) std::cout << inf << "\n";
  return 0;
}

int CmdJournal(const Args& args) {
  // At most one word, none required.
  if (auto problem = PositionalProblem(args, {"NAME"}, 0); !problem.empty()) return WrongUse("journal", problem);
  // Rejects options but lets a lone "-" through as a name, which then fails the lookup below
  // unless a file of that name exists.
  if (!args.empty() && args[0].size() > 1 && args[0][0] == '-') return WrongUse("journal", Unexpected(args[0]));
  std::string name = args.empty() ? "programs" : args[0];
  const fs::path file = win::Machine::Current()->JournalDir() / (name + ".log");
  std::error_code ec;
  const bool known = std::find(std::begin(kJournals), std::end(kJournals), name) != std::end(kJournals);
  // The name becomes part of a path, so names holding '/' or ".." are refused. A known journal
  // passes even when its file is not there yet; any other name needs an existing regular file.
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos ||
      (!known && !fs::is_regular_file(file, ec))) {
    std::cerr << "winsim journal: no journal " << name << " (the journals:";
    for (const auto& journal : kJournals) std::cerr << ' ' << journal;
    std::cerr << ")\n";
    return 1;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;  // a journal of the machine that nothing has written yet
  // Streams the file's bytes unchanged to standard output.
  std::cout << in.rdbuf();
  return 0;
}

}  // namespace winsim
