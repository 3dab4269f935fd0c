// winsim's commands: each takes the arguments after its name and returns the exit status.
#pragma once

#include <string>
#include <vector>

#include "platform/win/Machine.h"

namespace winsim {

using Args = std::vector<std::string>;

struct Command {
  const char* name;
  const char* summary;  // its line in winsim's own help
  const char* usage;    // its whole usage, the lines after "usage: "
  int (*run)(const Args& args);
};

// Every command that winsim knows, in the order the help lists them.
const std::vector<Command>& Commands();

// Writes a command's whole usage to standard error and returns 2, the status of a wrong use.
int Usage(const char* command);

// A wrong use of a command: writes "winsim WHERE: PROBLEM" (WHERE is the command and its
// subcommand, e.g. "reg dump"), then the command's usage, to standard error and returns 2.
int WrongUse(const std::string& where, const std::string& problem);

// What is wrong with the words a command takes as they come (after its options): "" when there
// are at least as many as `required` and at most as many as `names`, else the first name missing
// or the first word too many.
std::string PositionalProblem(const Args& words, const std::vector<const char*>& names, size_t required);

// A word of the command line as a message quotes it: "WORD".
std::string Quoted(const std::string& word);

// A word that the command does not take: "unknown option "-x"" for an option, else
// "unexpected argument "x"".
std::string Unexpected(const std::string& word);

int CmdInit(const Args& args);
int CmdShow(const Args& args);
int CmdDebug(const Args& args);
int CmdReg(const Args& args);
int CmdDevice(const Args& args);
int CmdWindow(const Args& args);
int CmdRun(const Args& args);
int CmdStore(const Args& args);
int CmdJournal(const Args& args);

// Puts the stand-in programs (built beside winsim) into a machine being made with these settings;
// winsim init calls it. Returns an error text, empty on success.
std::string SetUpStandIns(const std::string& machineRoot, const win::MachineIni& settings);

}  // namespace winsim
