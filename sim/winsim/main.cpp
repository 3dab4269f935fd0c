// winsim: make a simulated Windows machine and look inside it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "platform/win/Machine.h"
#include "sim/winsim/Commands.h"

namespace winsim {

// Built once on the first call as a function-local static, so the returned reference stays valid
// for the program's life. main, both Usage functions and the help walk this vector. The summary of
// reg carries extra lines indented to line up under the help's "  winsim " prefix.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"init", "init DIR [--os CODE] [--no-admin]   make a machine in DIR (default: 64-bit Windows 7)",
       "winsim init DIR [--os CODE] [--no-admin]\n"
       "makes a machine in DIR: 64-bit Windows 7 unless --os names another (a wrong code lists them);\n"
       "--no-admin: its processes have no driver-loading privilege. DIR must hold no machine yet.\n",
       CmdInit},
      {"show", "show                                the machine's settings and OS code", "winsim show\n", CmdShow},
      {"debug", "debug [-f]                          the debug output (-f follows it)", "winsim debug [-f]\n",
       CmdDebug},
      {"reg",
       "reg dump [KEY] [--view 32|64]       the registry, or one key with everything below it\n"
       "  winsim reg add KEY NAME TYPE DATA          set a value (TYPE REG_SZ, REG_DWORD, ...; NAME @ the default)\n"
       "  winsim reg delete KEY [NAME]               delete a value, or a key with everything below it",
       "winsim reg dump [KEY] [--view 32|64]\n"
       "       winsim reg add KEY NAME TYPE DATA [--view 32|64]\n"
       "       winsim reg delete KEY [NAME] [--view 32|64]\n"
       "KEY starts with HKLM or HKCU; NAME @ is the key's default value.\n",
       CmdReg},
      {"device", "device list|plug|unplug ...         the present devices; plugging notifies programs",
       "winsim device list\n"
       "       winsim device plug HARDWARE-ID... [--instance ID] [--interface GUID|tuner]... [--fault F]\n"
       "       winsim device unplug INSTANCE-ID|HARDWARE-ID\n",
       CmdDevice},
      {"window", "window open|list|close ...          other programs' top-level windows",
       "winsim window open --title TITLE [--class CLASS] [--rect L,T,R,B]\n"
       "                          [--show normal|hidden|minimized|maximized] [--pid N]\n"
       "                          [--behaviour normal|ignore-cancel|hung]\n"
       "       winsim window list\n"
       "       winsim window close HANDLE\n",
       CmdWindow},
      {"run", "run COMMAND-LINE                    start a program on the machine and print its exit code",
       "winsim run COMMAND-LINE\n"
       "       winsim run -- WORD...\n"
       "starts a program on the machine and prints its exit code; the command line is one argument,\n"
       "or the words after -- joined by blanks.\n",
       CmdRun},
      {"store", "store list                          the INF files of the driver store", "winsim store list\n",
       CmdStore},
      {"journal", "journal [NAME]                      what the stand-in programs did (or journal/NAME.log)",
       "winsim journal [NAME]\n"
       "what the stand-in programs did (journal/programs.log), or journal/NAME.log: debug, dialogs,\n"
       "programs, restart, windows, or another journal the machine holds.\n",
       CmdJournal},
  };
  return commands;
}

// Prints the usage of each entry whose name equals command. A name matching none prints nothing
// but still returns 2.
int Usage(const char* command) {
  for (const auto& c : Commands()) {
    if (std::strcmp(c.name, command) == 0) std::cerr << "usage: " << c.usage;
  }
  return 2;
}

// The command is the part of where before its first blank; for example, "reg dump" gives "reg".
// The command's whole usage, not just the subcommand's, follows the problem.
int WrongUse(const std::string& where, const std::string& problem) {
  std::cerr << "winsim " << where << ": " << problem << "\n";
  return Usage(where.substr(0, where.find(' ')).c_str());
}

// names lists every positional word the command may take, in order. required must not exceed
// names.size(), since names[words.size()] is read when words fall short. For example, with names
// KEY NAME TYPE DATA and required 4, three words give "DATA is missing", and five words give the
// problem with the fifth.
std::string PositionalProblem(const Args& words, const std::vector<const char*>& names, size_t required) {
  if (words.size() < required) return std::string(names[words.size()]) + " is missing";
  if (words.size() > names.size()) return Unexpected(words[names.size()]);
  return {};
}

std::string Quoted(const std::string& word) {
  return '"' + word + '"';
}

// A lone "-" counts as an argument, not an option.
std::string Unexpected(const std::string& word) {
  return (word.size() > 1 && word[0] == '-' ? "unknown option " : "unexpected argument ") + Quoted(word);
}

}  // namespace winsim

namespace {

// Writes the general usage and one summary line per command. main sends it to stdout when asked
// for help and to stderr on a wrong use.
void Usage(std::ostream& out) {
  out << "usage: winsim COMMAND [ARGS]\n"
         "The machine is the folder named by WINSIM_MACHINE (else the default machine).\n"
         "winsim COMMAND --help shows one command's usage.\n\n";
  for (const auto& c : winsim::Commands()) out << "  winsim " << c.summary << "\n";
}

// Whether the arguments ask for the command's usage: --help or -h before a "--" (after it they
// belong to the program that winsim run starts).
bool AsksForHelp(const winsim::Args& args) {
  for (const auto& a : args) {
    if (a == "--") return false;
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // No command at all is a wrong use (status 2, stderr); an explicit --help or -h as the command
  // is a success (status 0, stdout).
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    Usage(argc < 2 ? std::cerr : std::cout);
    return argc < 2 ? 2 : 0;
  }
  // The arguments after the command name; each command parses its own.
  winsim::Args args(argv + 2, argv + argc);
  for (const auto& c : winsim::Commands()) {
    if (std::strcmp(c.name, argv[1]) != 0) continue;
    // Help is checked before any machine is opened, so a command's usage shows even where no
    // machine exists.
    if (AsksForHelp(args)) {
      std::cout << "usage: " << c.usage;
      return 0;
    }
    // Only init makes a machine; every other command works on one that is there.
    const std::string who = std::string("winsim ") + c.name;
    // Returns 1 without running the command when the current machine cannot be opened.
    if (std::strcmp(c.name, "init") != 0 && !win::Machine::OpenCurrentOrSay(who.c_str())) return 1;
    int code = 1;
    try {
      // Any std::exception escaping a command becomes a one-line message and status 1 instead of
      // ending the program.
      code = c.run(args);
    } catch (const std::exception& e) {
      std::cerr << who << ": " << e.what() << "\n";
      return 1;
    }
    // What a command prints is its result: output that could not all be written (a full disk, a
    // file-size limit) fails the command instead of passing for a shorter answer.
    std::cout.flush();
    // Checks both layers after the flush above: the C++ stream state and the C stdio buffer
    // beneath it, since either may hold the failure.
    if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::cerr << who << ": cannot write its output: " << std::strerror(errno) << "\n";
      return 1;
    }
    // Only reached when the output went out whole, so the command's own status stands.
    return code;
  }
  // No command matched argv[1]: the general usage follows on stderr with status 2.
  std::cerr << "winsim: unknown command " << winsim::Quoted(argv[1]) << "\n";
  Usage(std::cerr);
  return 2;
}
