// What the stand-in programs share: how they were started, the machine's folders and person,
// the journal of what they did, Uninstall entries, and the lock that lets one install run at a time.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Registry.h"
#include "platform/win/Types.h"

namespace sim {

using win::DWORD;

// One start of a stand-in: its own Windows path and its arguments split by the Windows rules.
struct Invocation {
  String program;
  String commandLine;
  std::vector<String> args;

  // The running process (argv from the platform's runner; argv[0] is the program's Windows path).
  static Invocation FromProcess(int argc, char** argv);
  // A command line whose program is on the machine (for running a stand-in's logic in-process).
  static std::optional<Invocation> FromCommandLine(const String& commandLine);

  String Folder() const;    // the program's folder with its trailing backslash
  String FileName() const;  // the program's file name
};

// The journal of the stand-ins (journal/programs.log): one line per thing done, each headed by
// the program's file name and process id.
void Journal(const Invocation& inv, const std::string& line);
// Journals the exit code and gives it back, for "return Finish(inv, code);".
DWORD Finish(const Invocation& inv, DWORD code);
// Journals a restart request (a program that restarts Windows by itself asks for it here).
void RequestRestart(const Invocation& inv);

// Whether the machine's person cancels a setup that shows its pages ([Person] Cancel=1).
bool PersonCancels();

// Folders of the machine, without a trailing backslash.
String WindowsDir();
String ProgramFilesDir(bool bits64);  // the 64-bit folder only on a 64-bit machine
bool Is64BitMachine();
int OsCode();

// Uninstall entries of HKLM, in the 32-bit or the 64-bit view.
constexpr const char16_t* kUninstallKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
struct EntryValue {
  String name;
  DWORD type = win::REG_SZ;
  String text;       // REG_SZ
  DWORD number = 0;  // REG_DWORD
};
// Writes the entry with all its values in one save: a kill or a failure leaves it whole or absent.
// machine.ini [Failures] KillBeforeUninstallEntry=1 / KillAfterUninstallEntry=1 make the
// stand-in kill itself right before / right after the save (for the tests).
win::LSTATUS WriteUninstallEntry(bool view64, const String& keyName, const std::vector<EntryValue>& values);
win::LSTATUS DeleteUninstallEntry(bool view64, const String& keyName);
// Saves an entry as it stands (its display name set again), so that a registry that cannot be
// written, or a token that may not change the entry, stops a removal before it begins.
win::LSTATUS ResaveUninstallEntry(bool view64, const String& keyName);
bool UninstallEntryExists(bool view64, const String& keyName);
// A REG_SZ or REG_DWORD value of an entry; nullopt when the entry or value is missing.
std::optional<String> UninstallEntryString(bool view64, const String& keyName, const String& name);
std::optional<DWORD> UninstallEntryNumber(bool view64, const String& keyName, const String& name);

// The machine-wide lock of installations: held by one installing program at a time; a second
// one does not wait but learns that another installation runs.
class InstallLock {
 public:
  InstallLock();
  ~InstallLock();
  InstallLock(const InstallLock&) = delete;
  InstallLock& operator=(const InstallLock&) = delete;
  bool Held() const { return m_fd >= 0; }
  // Not held: 0 when another installation holds it, else the errno of its lock file, which
  // could not be made (a machine that cannot be written).
  int Error() const { return m_error; }

 private:
  int m_fd = -1;
  int m_error = 0;
};

// Text of an argument compared without regard to case.
bool IsSwitch(const String& arg, std::u16string_view name);
// "/KEY:value" or "/KEYvalue" forms: the text after the prefix when arg starts with it (case ignored).
std::optional<String> SwitchValue(const String& arg, std::u16string_view prefix);

// A number of a package or INI file: decimal or 0x hex; def when empty or not a number.
int64_t NumberOr(const String& text, int64_t def);
// Exit codes in the journal: decimal, and hex when large.
std::string CodeText(DWORD code);

// Removes a file or a folder of the machine with everything in it, and the temporaries that
// writers of it left beside it when they were killed; false when something of it stays.
bool RemoveMachinePath(const String& path);
// Removes a folder of the machine and then each folder above it, up to `top` (not included),
// while they are empty.
void RemoveEmptyFolders(const String& folder, const String& top);

// Copies a file of the machine (both Windows paths), creating the target's folders; the copy keeps
// the source's permissions and replaces the target atomically, removing what copies of it that
// were killed part-way left behind. With `flush` the copy is on the disk before it takes the
// target's name (a program that an Uninstall entry names). False (errno kept) on failure.
bool CopyMachineFile(const String& from, const String& to, bool flush = false);

}  // namespace sim
