// winsim: make a simulated Windows machine and look inside it.
#include <cstring>
#include <exception>
#include <iostream>

#include "sim/winsim/Commands.h"

namespace winsim {

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"init", "init DIR [--os CODE] [--no-admin]   make a machine in DIR (default: 64-bit Windows 7)", CmdInit},
      {"show", "show                                the machine's settings and OS code", CmdShow},
      {"debug", "debug [-f]                          the debug output (-f follows it)", CmdDebug},
      {"reg",
       "reg dump [KEY] [--view 32|64]       the registry, or one key with everything below it\n"
       "  winsim reg add KEY NAME TYPE DATA          set a value (TYPE REG_SZ, REG_DWORD, ...; NAME @ the default)\n"
       "  winsim reg delete KEY [NAME]               delete a value, or a key with everything below it",
       CmdReg},
      {"device", "device list|plug|unplug ...         the present devices; plugging notifies programs", CmdDevice},
      {"window", "window open|list|close ...          other programs' top-level windows", CmdWindow},
      {"run", "run COMMAND-LINE                    start a program on the machine and print its exit code", CmdRun},
      {"store", "store list                          the INF files of the driver store", CmdStore},
      {"journal", "journal [NAME]                      what the stand-in programs did (or journal/NAME.log)",
       CmdJournal},
  };
  return commands;
}

}  // namespace winsim

namespace {

void Usage(std::ostream& out) {
  out << "usage: winsim COMMAND [ARGS]\n"
         "The machine is the folder named by WINSIM_MACHINE (else the default machine).\n\n";
  for (const auto& c : winsim::Commands()) out << "  winsim " << c.usage << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    Usage(argc < 2 ? std::cerr : std::cout);
    return argc < 2 ? 2 : 0;
  }
  winsim::Args args(argv + 2, argv + argc);
  for (const auto& c : winsim::Commands()) {
    if (std::strcmp(c.name, argv[1]) == 0) {
      try {
        return c.run(args);
      } catch (const std::exception& e) {
        std::cerr << "winsim " << c.name << ": " << e.what() << "\n";
        return 1;
      }
    }
  }
  std::cerr << "winsim: unknown command '" << argv[1] << "'\n";
  Usage(std::cerr);
  return 2;
}
