// What a person meets at the command line: a mistyped machine folder, --help, names that are not
// there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/Machine.h"
#include "tests/support/HostRun.h"
#include "tests/support/TempMachine.h"

using simtest::RunHost;
using simtest::Winsim;
using testsupport::TempMachine;

namespace fs = std::filesystem;

namespace {

// Sets an environment variable (or unsets it, for nullopt) for the children that a test starts,
// and puts back what was there.
class ScopedEnv {
 public:
  // Saves the variable's current value before changing it, so the destructor can put it back. The
  // third argument of setenv, 1, overwrites any value already there. A nullopt value removes the
  // variable, so a child then sees it as not set at all.
  ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // Restores the saved value, or removes the variable if it had none. Two ScopedEnv objects in one
  // scope restore in reverse order of construction, so nesting them on the same name still ends
  // with the first saved value.
  ~ScopedEnv() {
    if (m_old) {
      setenv(m_name, m_old->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }
  // Copying is deleted so that only one object restores a given variable; a copy would restore it
  // a second time, after the first had already put it back.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, not a copy of the text, so the name must live as long as the object.
  // Every caller here passes a string literal.
  const char* m_name;
  // Empty when the variable was not set beforehand. This is kept apart from a variable set to the
  // empty string, which is restored as set.
  std::optional<std::string> m_old;
};

std::string Program(const std::string& name) {
  return std::string(SIM_PROGRAMS_DIR) + "/" + name;
}

// ---- a WINSIM_MACHINE that names no machine ------------------------------------------------

struct MistypedCase {
  const char* name;
  std::vector<std::string> argv;  // the program first
  // A negative value means the test accepts any non-zero status. A zero or positive value must
  // match the status exactly.
  int status;                     // -1: any non-zero status
};

// Lets gtest print a case by its name in failure messages, instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const MistypedCase& c) {
  return out << c.name;
}

class MistypedMachine : public testing::TestWithParam<MistypedCase> {};

// The mistyped path lies two levels below a fresh scratch folder that has no machine in it, so the
// command has nothing to find.
TEST_P(MistypedMachine, SaysThereIsNoMachineAndMakesNoFolder) {
  TempMachine scratch;  // a folder to mistype a machine in
  const fs::path mistyped = scratch.Root() / "typo" / "machine";
  ScopedEnv env("WINSIM_MACHINE", mistyped.string());

  // RunHost takes the whole argv, program first, and returns the status, stdout and stderr.
  const auto result = RunHost(GetParam().argv);

  // The message must name the exact path and point to winsim init. It is searched for anywhere in
  // stderr, so other lines may come before it.
  EXPECT_NE(result.err.find("no machine in " + mistyped.string() + " (make one with winsim init)"), std::string::npos)
      << result.err;
  // Applies the -1 sentinel: any failure passes, while a real code is compared exactly.
  if (GetParam().status < 0) {
    EXPECT_NE(result.status, 0);
  } else {
    EXPECT_EQ(result.status, GetParam().status);
  }
  EXPECT_EQ(result.out, "");
  // Checks the upper folder "typo" rather than "typo/machine". Creating even the parent folder
  // therefore fails the test.
  EXPECT_FALSE(fs::exists(scratch.Root() / "typo"));
}

// The name lambda turns each case's name into the test's name, so the names must be unique and
// made only of letters, digits and underscores. Only the Vornel case expects an exact status, 0.
INSTANTIATE_TEST_SUITE_P(
    CommandsAndPrograms, MistypedMachine,
    testing::Values(MistypedCase{"journal", {WINSIM_EXE, "journal"}, -1},
                    MistypedCase{"store_list", {WINSIM_EXE, "store", "list"}, -1},
                    MistypedCase{"reg_dump", {WINSIM_EXE, "reg", "dump"}, -1},
                    MistypedCase{"reg_add", {WINSIM_EXE, "reg", "add", "HKCU\\Software\\A", "N", "REG_DWORD", "1"}, -1},
                    MistypedCase{"device_list", {WINSIM_EXE, "device", "list"}, -1},
                    MistypedCase{"device_plug", {WINSIM_EXE, "device", "plug", "USB\\VID_1234&PID_5678"}, -1},
                    MistypedCase{"window_list", {WINSIM_EXE, "window", "list"}, -1},
                    MistypedCase{"run", {WINSIM_EXE, "run", "--", "msiexec", "/x{1}", "/quiet"}, -1},
                    MistypedCase{"show", {WINSIM_EXE, "show"}, -1}, MistypedCase{"debug", {WINSIM_EXE, "debug"}, -1},
                    // The program's exit code is 0 whatever happens; it ends at once.
                    MistypedCase{"Vornel_silent", {VORNEL_EXE, "/S"}, 0},
                    MistypedCase{"msiexec", {Program("msiexec"), "/x{1}", "/quiet"}, -1},
                    MistypedCase{"dpinst", {Program("dpinst"), "/sa", "/sw"}, -1},
                    MistypedCase{"wusa", {Program("wusa"), "C:\\a.msu", "/quiet"}, -1},
                    MistypedCase{"setup", {Program("samplesetup"), "/S"}, -1}),
    [](const testing::TestParamInfo<MistypedCase>& info) { return std::string(info.param.name); });

// The steps must run in this order. Before init, store list fails. init then makes the folder that
// WINSIM_MACHINE already names. After that, the same variable leads store list to a working
// machine, with nothing on stderr.
TEST(MistypedMachine, InitMakesTheMachineThatTheOtherCommandsThenUse) {
  TempMachine scratch;
  const fs::path folder = scratch.Root() / "m";
  ScopedEnv env("WINSIM_MACHINE", folder.string());
  ASSERT_NE(Winsim({"store", "list"}).status, 0);
  ASSERT_EQ(Winsim({"init", folder.string()}).status, 0);
  const auto list = Winsim({"store", "list"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.err, "");
}

// With WINSIM_MACHINE removed and XDG_DATA_HOME pointing into scratch, the default machine is made
// under data/winsim/default. Its machine.ini shows that the machine was created by this first
// command.
TEST(DefaultMachine, IsStillMadeOnFirstUseWithoutWinsimMachine) {
  TempMachine scratch;
  const fs::path data = scratch.Root() / "data";
  ScopedEnv home("XDG_DATA_HOME", data.string());
  ScopedEnv env("WINSIM_MACHINE", std::nullopt);
  const auto list = Winsim({"device", "list"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_TRUE(fs::exists(data / "winsim" / "default" / "machine.ini"));
}

// ---- --help ---------------------------------------------------------------------------------

struct HelpCase {
  const char* name;
  std::vector<std::string> args;  // after winsim
  // Only the start of stdout is compared. The usage may go on over more lines.
  const char* usage;              // how the usage begins
};

std::ostream& operator<<(std::ostream& out, const HelpCase& c) {
  return out << c.name;
}

class WinsimHelp : public testing::TestWithParam<HelpCase> {};

// Asked of every command, also where --help could be taken for a key, a program or a folder,
// and with no machine at all: the usage, nothing done.
TEST_P(WinsimHelp, PrintsTheCommandsUsageAndDoesNothingElse) {
  // The "nowhere" folder is never made. It must still be absent after the command, which shows
  // that asking for help created no machine.
  TempMachine scratch;
  const fs::path nowhere = scratch.Root() / "nowhere";
  ScopedEnv env("WINSIM_MACHINE", nowhere.string());

  const auto help = Winsim(GetParam().args);

  EXPECT_EQ(help.status, 0) << help.err;
  // rfind with a start position of 0 can only match at offset 0, so this checks that stdout begins
  // with "usage: " and the expected text.
  EXPECT_EQ(help.out.rfind(std::string("usage: ") + GetParam().usage, 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
  EXPECT_FALSE(fs::exists(nowhere));
}

// Several subcommands print their parent command's usage, which begins with its first form. So
// "reg add --help" starts with "winsim reg dump", "device plug" with "winsim device list", and
// "window list" with "winsim window open". The init_after_a_folder case shows that --help still
// counts after a DIR word.
INSTANTIATE_TEST_SUITE_P(EveryCommand, WinsimHelp,
                         testing::Values(HelpCase{"init", {"init", "--help"}, "winsim init DIR"},
                                         HelpCase{
                                             "init_after_a_folder", {"init", "/tmp/x", "--help"}, "winsim init DIR"},
                                         HelpCase{"show", {"show", "--help"}, "winsim show"},
                                         HelpCase{"debug", {"debug", "-h"}, "winsim debug"},
                                         HelpCase{"reg", {"reg", "--help"}, "winsim reg dump"},
                                         HelpCase{"reg_dump", {"reg", "dump", "--help"}, "winsim reg dump"},
                                         HelpCase{"reg_add", {"reg", "add", "--help"}, "winsim reg dump"},
                                         HelpCase{"device", {"device", "--help"}, "winsim device list"},
                                         HelpCase{"device_plug", {"device", "plug", "--help"}, "winsim device list"},
                                         HelpCase{"window", {"window", "list", "--help"}, "winsim window open"},
                                         HelpCase{"run", {"run", "--help"}, "winsim run COMMAND-LINE"},
                                         HelpCase{"store", {"store", "--help"}, "winsim store list"},
                                         HelpCase{"journal", {"journal", "--help"}, "winsim journal [NAME]"}),
                         [](const testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

// After "--" the words are the started program's: its --help is its own.
TEST(WinsimRun, PassesHelpAfterTheSeparatorToTheProgram) {
  // A machine exists here, so the failure can only come from the program that is not there. Its
  // --help must not bring up winsim's usage on stdout, and stderr must name the program.
  TempMachine m;
  const auto run = Winsim({"run", "--", "C:\\nosuch.exe", "--help"});
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.out.find("usage:"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("C:\\nosuch.exe"), std::string::npos) << run.err;
}

// ---- a wrong use ----------------------------------------------------------------------------

struct WrongUseCase {
  const char* name;
  std::vector<std::string> args;  // after winsim
  // This must be the whole first line of stderr, since the test expects a newline and the usage
  // right after it.
  const char* said;               // the first line on standard error
  const char* usage;              // how the usage that follows it begins
};

std::ostream& operator<<(std::ostream& out, const WrongUseCase& c) {
  return out << c.name;
}

class WinsimWrongUse : public testing::TestWithParam<WrongUseCase> {};

// A wrong word names itself (or what is missing), then the command's usage follows; the status
// is 2 and nothing is done.
TEST_P(WinsimWrongUse, NamesTheWrongWordThenShowsTheUsage) {
  // Takes the registry dump before the wrong command. Comparing it afterwards, together with empty
  // device and window lists, shows that the rejected command changed nothing.
  TempMachine m;
  const auto before = Winsim({"reg", "dump"}).out;

  const auto result = Winsim(GetParam().args);

  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  // Builds the expected start of stderr. For reg_nothing it is "winsim reg: dump, add or delete is
  // missing", then a newline, then "usage: winsim reg dump".
  const std::string said = std::string(GetParam().said) + "\nusage: " + GetParam().usage;
  EXPECT_EQ(result.err.rfind(said, 0), 0u) << result.err;
  EXPECT_EQ(Winsim({"reg", "dump"}).out, before);
  EXPECT_EQ(Winsim({"device", "list"}).out, "");
  EXPECT_EQ(Winsim({"window", "list"}).out, "");
}

// The window_close cases show that a handle needs the 0x prefix. "abc" is all hex digits and is
// still rejected. The reg_dump_option_after_the_key case shows that an option after the key is
// still taken as an option for dump.
INSTANTIATE_TEST_SUITE_P(
    Words, WinsimWrongUse,
    testing::Values(
        WrongUseCase{
            "init_option", {"init", "/tmp/x", "--force"}, "winsim init: unknown option \"--force\"", "winsim init DIR"},
        WrongUseCase{
            "init_second_folder", {"init", "a", "b"}, "winsim init: unexpected argument \"b\"", "winsim init DIR"},
        WrongUseCase{"init_no_folder", {"init", "--no-admin"}, "winsim init: DIR is missing", "winsim init DIR"},
        WrongUseCase{"show_extra", {"show", "extra"}, "winsim show: unexpected argument \"extra\"", "winsim show"},
        WrongUseCase{"debug_option", {"debug", "-x"}, "winsim debug: unknown option \"-x\"", "winsim debug"},
        WrongUseCase{"reg_nothing", {"reg"}, "winsim reg: dump, add or delete is missing", "winsim reg dump"},
        WrongUseCase{"reg_subcommand",
                     {"reg", "frob"},
                     "winsim reg: unknown subcommand \"frob\" (dump, add or delete)",
                     "winsim reg dump"},
        WrongUseCase{"reg_view",
                     {"reg", "dump", "--view", "48"},
                     "winsim reg dump: --view takes 32 or 64, not \"48\"",
                     "winsim reg dump"},
        WrongUseCase{
            "reg_view_missing", {"reg", "dump", "--view"}, "winsim reg dump: --view needs 32 or 64", "winsim reg dump"},
        WrongUseCase{"reg_dump_two_keys",
                     {"reg", "dump", "HKLM\\A", "HKLM\\B"},
                     "winsim reg dump: unexpected argument \"HKLM\\B\"",
                     "winsim reg dump"},
        WrongUseCase{"reg_add_data",
                     {"reg", "add", "HKCU\\Software\\A", "N", "REG_DWORD"},
                     "winsim reg add: DATA is missing",
                     "winsim reg dump"},
        WrongUseCase{"reg_add_type",
                     {"reg", "add", "HKCU\\Software\\A", "N", "REG_WORD", "1"},
                     "winsim reg add: unknown type \"REG_WORD\"",
                     "winsim reg dump"},
        WrongUseCase{"reg_delete_key", {"reg", "delete"}, "winsim reg delete: KEY is missing", "winsim reg dump"},
        WrongUseCase{"device_subcommand",
                     {"device", "remove", "X"},
                     "winsim device: unknown subcommand \"remove\" (list, plug or unplug)",
                     "winsim device list"},
        WrongUseCase{"device_list_extra",
                     {"device", "list", "all"},
                     "winsim device list: unexpected argument \"all\"",
                     "winsim device list"},
        WrongUseCase{"device_plug_option",
                     {"device", "plug", "USB\\VID_1&PID_2", "--bus", "USB"},
                     "winsim device plug: unknown option \"--bus\"",
                     "winsim device list"},
        WrongUseCase{"device_plug_value",
                     {"device", "plug", "USB\\VID_1&PID_2", "--instance"},
                     "winsim device plug: --instance needs a value",
                     "winsim device list"},
        WrongUseCase{"device_plug_interface",
                     {"device", "plug", "USB\\VID_1&PID_2", "--interface", "radio"},
                     "winsim device plug: --interface takes a GUID or tuner, not \"radio\"",
                     "winsim device list"},
        WrongUseCase{"device_plug_nothing",
                     {"device", "plug"},
                     "winsim device plug: HARDWARE-ID is missing",
                     "winsim device list"},
        WrongUseCase{"device_unplug_two",
                     {"device", "unplug", "A", "B"},
                     "winsim device unplug: unexpected argument \"B\"",
                     "winsim device list"},
        WrongUseCase{"window_open_show",
                     {"window", "open", "--title", "T", "--show", "big"},
                     "winsim window open: --show takes normal, hidden, minimized or maximized, not \"big\"",
                     "winsim window open"},
        WrongUseCase{"window_open_value",
                     {"window", "open", "--title"},
                     "winsim window open: --title needs a title",
                     "winsim window open"},
        WrongUseCase{"window_open_title",
                     {"window", "open", "--class", "C"},
                     "winsim window open: --title is missing",
                     "winsim window open"},
        WrongUseCase{"window_close_handle",
                     {"window", "close", "zz"},
                     "winsim window close: not a window handle: \"zz\" (a handle is 0x and hex digits, as window "
                     "open prints it)",
                     "winsim window open"},
        // Hex digits alone are a word, not a handle.
        WrongUseCase{"window_close_word",
                     {"window", "close", "abc"},
                     "winsim window close: not a window handle: \"abc\" (a handle is 0x and hex digits, as window "
                     "open prints it)",
                     "winsim window open"},
        WrongUseCase{"reg_dump_option",
                     {"reg", "dump", "--bogus"},
                     "winsim reg dump: unknown option \"--bogus\"",
                     "winsim reg dump"},
        WrongUseCase{"reg_dump_option_after_the_key",
                     {"reg", "dump", "HKLM\\SOFTWARE", "-x"},
                     "winsim reg dump: unknown option \"-x\"",
                     "winsim reg dump"},
        WrongUseCase{"reg_add_option",
                     {"reg", "add", "--force", "HKCU\\Software\\A", "N", "REG_SZ", "x"},
                     "winsim reg add: unknown option \"--force\"",
                     "winsim reg dump"},
        WrongUseCase{"run_nothing", {"run", "--"}, "winsim run: COMMAND-LINE is missing", "winsim run COMMAND-LINE"},
        WrongUseCase{"store_subcommand",
                     {"store", "clear"},
                     "winsim store: unknown subcommand \"clear\" (list)",
                     "winsim store list"},
        WrongUseCase{"journal_option",
                     {"journal", "--bogus"},
                     "winsim journal: unknown option \"--bogus\"",
                     "winsim journal [NAME]"},
        WrongUseCase{"journal_two",
                     {"journal", "debug", "programs"},
                     "winsim journal: unexpected argument \"programs\"",
                     "winsim journal [NAME]"}),
    [](const testing::TestParamInfo<WrongUseCase>& info) { return std::string(info.param.name); });

// ---- names that are not there --------------------------------------------------------------

struct MissingCase {
  const char* name;
  std::vector<std::string> args;  // after winsim
  // This text must appear somewhere in stderr; it does not have to come first.
  const char* named;              // what the message names
};

std::ostream& operator<<(std::ostream& out, const MissingCase& c) {
  return out << c.name;
}

class WinsimMissing : public testing::TestWithParam<MissingCase> {};

// The scratch machine exists, so each failure comes from the missing name and not from a missing
// machine. stdout must stay empty.
TEST_P(WinsimMissing, NamesWhatIsNotThereAndFails) {
  TempMachine m;
  const auto result = Winsim(GetParam().args);
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.err.find(GetParam().named), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
}

// Each message names what was asked for in its own form. "../machine" is named as a journal,
// exactly as given. The quotes around a quoted program are dropped in the message. The words after
// "--" are joined with single spaces, as in "nosuch /x".
INSTANTIATE_TEST_SUITE_P(
    Names, WinsimMissing,
    testing::Values(
        MissingCase{"journal", {"journal", "NOSUCHLOG"}, "no journal NOSUCHLOG"},
        MissingCase{"journal_outside", {"journal", "../machine"}, "no journal ../machine"},
        MissingCase{"program", {"run", "C:\\nosuch.exe"}, "cannot start C:\\nosuch.exe"},
        MissingCase{"quoted_program", {"run", "\"C:\\no such\\setup.exe\" /S"}, "cannot start C:\\no such\\setup.exe"},
        MissingCase{"program_words", {"run", "--", "nosuch", "/x"}, "cannot start nosuch /x"},
        MissingCase{"window", {"window", "close", "0x00000abc"}, "no window has the handle 0x00000abc"}),
    [](const testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

// The handle that window open prints closes the window; a value, name or data after the key may
// begin with "-".
TEST(WinsimWords, AHandleAsPrintedAndDashedWordsAfterTheKeyAreTaken) {
  TempMachine m;
  // window open prints the new handle on its first line. The next step passes that line as it
  // stands, with the newline cut off, so the handle round-trips in its printed form.
  const auto open = Winsim({"window", "open", "--title", "Wizard"});
  ASSERT_EQ(open.status, 0) << open.err;
  const auto close = Winsim({"window", "close", open.out.substr(0, open.out.find('\n'))});
  EXPECT_EQ(close.status, 0) << close.err;
  EXPECT_EQ(Winsim({"window", "list"}).out, "");

  // "-n" and "-d" come after the key, so they are taken as the value name and the data, not as
  // options. The dump then shows "-n" as an sz value holding "-d", and delete accepts "-n" as a
  // name.
  EXPECT_EQ(Winsim({"reg", "add", "HKCU\\Software\\A", "-n", "REG_SZ", "-d"}).status, 0);
  EXPECT_NE(Winsim({"reg", "dump", "HKCU\\Software\\A"}).out.find("\"-n\"=sz:\"-d\""), std::string::npos);
  EXPECT_EQ(Winsim({"reg", "delete", "HKCU\\Software\\A", "-n"}).status, 0);
}

// A wrong OS code lists the codes that winsim init knows, one a line, their names in one column,
// and makes no machine.
TEST(WinsimInit, AWrongOsCodeListsTheCodesWithTheirNamesInOneColumn) {
  TempMachine scratch;
  const fs::path dir = scratch.Root() / "new";
  // "7" is not among the known codes. The command must fail with status 2 and make no folder for
  // the new machine.
  const auto result = Winsim({"init", dir.string(), "--os", "7"});
  EXPECT_EQ(result.status, 2);
  EXPECT_FALSE(fs::exists(dir));
  std::istringstream lines(result.err);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "winsim init: --os takes one of these OS codes, not \"7\":");
  std::vector<std::string> codes;
  size_t column = 0;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    // Finds the code as the first non-space character, and the name as the first non-space after
    // the space that ends the code. For a line "  3510000  Name", the code starts at 2, its ending
    // space is at 9, and the name starts at 11.
    const size_t code = line.find_first_not_of(' ');
    const size_t name = line.find_first_not_of(' ', line.find(' ', code));
    ASSERT_NE(name, std::string::npos);
    // The first line sets the column where names start. Every later line must start its name at
    // the same offset, which checks that the names are aligned.
    if (column == 0) column = name;
    EXPECT_EQ(name, column);
    // Takes the code as the characters from its start up to the first space after it.
    codes.push_back(line.substr(code, line.find(' ', code) - code));
  }
  // Exactly 17 codes are listed. The checks below fix the order by its first and last entries.
  EXPECT_EQ(codes.size(), 17u);
  EXPECT_EQ(codes.front(), "3510000");
  EXPECT_EQ(codes.back(), "100000000");
}

// make fuzz with a target that is not there names it and lists the targets (it builds nothing).
TEST(MakeFuzz, NamesAWrongTargetAndListsTheTargets) {
  TempMachine scratch;
  // BUILD points into the scratch folder, so anything the make run writes stays out of the source
  // tree.
  const std::string build = "BUILD=" + (scratch.Root() / "build").string();
  // -C runs make in the source folder and -s keeps its own messages quiet, so stderr holds only
  // the fuzz rule's text.
  const auto result = RunHost({"/usr/bin/env", "make", "-s", "-C", VORNEL_SOURCE_DIR, "fuzz", "T=nosuch", build});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(
      result.err.rfind("make fuzz: no fuzz target \"nosuch\"\nusage: make fuzz T=name S=seconds; the targets: ", 0), 0u)
      << result.err;
  // The target list follows "the targets: ". The leading space makes sure storage_ini appears as a
  // word in that list.
  EXPECT_NE(result.err.find(" storage_ini"), std::string::npos) << result.err;
}

// A journal of the machine that nothing has written yet is there, empty; one that a program wrote
// is shown whatever its name.
TEST(WinsimJournal, ShowsTheMachinesJournalsAlsoBeforeTheyAreWritten) {
  TempMachine m;
  // A "restart" journal that nothing has written must still succeed, with empty output.
  const auto restart = Winsim({"journal", "restart"});
  EXPECT_EQ(restart.status, 0) << restart.err;
  EXPECT_EQ(restart.out, "");
  // AppendJournal adds one line. journal prints it back with a newline at the end.
  win::AppendJournal(*m.Machine(), "extra", "a line");
  const auto extra = Winsim({"journal", "extra"});
  EXPECT_EQ(extra.status, 0) << extra.err;
  EXPECT_EQ(extra.out, "a line\n");
}

// What winsim prints is its answer: output that the file it goes to cannot all take (here a
// file-size limit) fails the command and says so, instead of passing for a shorter answer.
TEST(WinsimOutput, ThatCannotAllBeWrittenFailsTheCommand) {
  TempMachine m;
  // One 4000-byte line, far more than the 1024-byte limit the child gets below.
  win::AppendJournal(*m.Machine(), "extra", std::string(4000, 'x'));
  const fs::path out = m.Root() / "out.txt", err = m.Root() / "err.txt";
  const pid_t pid = fork();
  // The child sends stdout and stderr to files, so the limit applies to both. It lowers only the
  // soft limit and keeps the hard one, then runs winsim in its own process. _exit(127) marks a
  // failed exec.
  if (pid == 0) {
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    struct rlimit limit = {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    execl(WINSIM_EXE, WINSIM_EXE, "journal", "extra", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The status must come from a normal exit. If SIGXFSZ ended winsim instead, the assertion fails
  // and names the signal.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // stdout was filled right up to the limit. The command still had to notice the write that did
  // not fit and exit with 1.
  EXPECT_EQ(fs::file_size(out), 1024u);
  std::ifstream errText(err);
  const std::string said((std::istreambuf_iterator<char>(errText)), std::istreambuf_iterator<char>());
  // The stderr message is short enough to fit under the same limit, so it is expected in full.
  EXPECT_NE(said.find("winsim journal: cannot write its output"), std::string::npos) << said;
}

}  // namespace
