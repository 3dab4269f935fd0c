// The simulated Windows machine: a folder with machine.ini, the drives, the registry hives,
// the device and window tables and the journal. Found through WINSIM_MACHINE, else the
// default machine under the user's data folder, created on first use. A folder that
// WINSIM_MACHINE names is never made into a machine here: only winsim init makes one.
#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace win {

// The settings of machine.ini: sections of key=value lines, UTF-8, names case-insensitive; a value
// in double quotes keeps its leading and trailing blanks.
class MachineIni {
 public:
  static MachineIni Parse(const std::string& text);
  std::string Serialize() const;
  // The file's text with one setting set: its key's lines in that section take the value, or a
  // line is added to the section (the section to the end); every other line, comments included,
  // stays as it was.
  static std::string WithSetting(const std::string& text, const std::string& section, const std::string& key,
                                 const std::string& value);

  std::optional<std::string> Get(const std::string& section, const std::string& key) const;
  std::string Get(const std::string& section, const std::string& key, const std::string& def) const;
  long long GetInt(const std::string& section, const std::string& key, long long def) const;
  void Set(const std::string& section, const std::string& key, const std::string& value);
  void Remove(const std::string& section, const std::string& key);

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
  };
  Section* Find(std::string_view section);
  const Section* Find(std::string_view section) const;
  std::vector<Section> m_sections;
};

// What a new machine is made as.
struct MachineSpec {
  int osCode = 6100064;  // 64-bit Windows 7
  bool admin = true;
  int codePage = 1252;
};

// Windows version values for an OS code (the reverse of the OS-code table).
struct VersionValues {
  uint32_t platformId = 2;
  uint32_t major = 6;
  uint32_t minor = 1;
  uint32_t build = 7601;
  std::string csdVersion;
  bool is64 = true;
};
VersionValues VersionForOsCode(int osCode);

// Raised when WINSIM_MACHINE names a folder that holds no machine; its message is "no machine in
// FOLDER (make one with winsim init)", or "FOLDER holds an incomplete machine; winsim init FOLDER
// completes it" for a machine whose making was cut short. A mistyped folder is refused
// rather than silently made into a new, empty machine.
class NoMachineError : public rtl::Exception {
 public:
  explicit NoMachineError(const std::filesystem::path& folder);
};

class Machine {
 public:
  explicit Machine(std::filesystem::path root);
  // The same from the folder's path as written: it is taken apart into a path only when Root() is
  // first asked for, since the host path of a file of the machine needs the text alone.
  struct RootText {
    std::string text;
  };
  explicit Machine(RootText root);

  // The machine this process works on: WINSIM_MACHINE, else the default machine (made on first
  // use). Throws NoMachineError when WINSIM_MACHINE names a folder that holds no machine.
  static std::shared_ptr<Machine> Current();
  // For a program's start: opens the current machine, or writes why it cannot be had to standard
  // error ("no machine in FOLDER (make one with winsim init)", after "WHO: " when given) and
  // returns false, so that the program ends before it does anything.
  static bool OpenCurrentOrSay(const char* who = nullptr);
  // Switches this process to another machine folder (tests); also sets WINSIM_MACHINE so that
  // child processes use it. An empty path returns to the environment's choice.
  static void SetCurrent(const std::filesystem::path& root);
  // The default machine's folder: $XDG_DATA_HOME/winsim/default (or ~/.local/share/...).
  static std::filesystem::path DefaultRoot();

  // What the maker of a machine adds to it: `fill` puts files into the folder (given the settings,
  // before they are written; an error text, empty on success), `settingsTail` is text appended to
  // machine.ini.
  struct CreateOptions {
    std::function<std::string(const MachineIni&)> fill;
    std::string settingsTail;
  };
  // Creates a machine folder with the given settings, writing its settings over any that stand there
  // (winsim init refuses a folder that holds a machine). machine.ini is written last, so that a
  // folder whose making failed or was cut short holds no machine and a new Create completes it.
  // Returns an error text, empty on success.
  static std::string Create(const std::filesystem::path& root, const MachineSpec& spec,
                            const CreateOptions& options = {});
  // Whether a folder holds a machine whose making was cut short: its parts without machine.ini.
  static bool HoldsIncompleteMachine(const std::filesystem::path& folder);

  const std::filesystem::path& Root() const;
  // The folder's path as text.
  const std::string& RootPath() const { return m_rootText; }
  std::filesystem::path DriveRoot(char16_t letter) const;  // "" when the drive does not exist
  std::filesystem::path JournalDir() const { return Root() / "journal"; }
  std::filesystem::path RegistryDir() const { return Root() / "registry"; }

  // machine.ini, re-read when the file changes (winsim and tests change it at run time): read once
  // and then kept, each call looking once whether the file changed. The snapshot is shared, not
  // copied, and stays as it is when the file changes after (a new read makes a new one); Settings
  // gives a copy of its own.
  std::shared_ptr<const MachineIni> SettingsSnapshot() const;
  MachineIni Settings() const;
  std::string Setting(const std::string& section, const std::string& key, const std::string& def) const;
  long long SettingInt(const std::string& section, const std::string& key, long long def) const;
  // Changes one setting in machine.ini (atomic replace under the machine lock). False (errno
  // kept) when the lock or the file cannot be had; a file that cannot be read stays as it is.
  bool SetSetting(const std::string& section, const std::string& key, const std::string& value);

  bool Is64Bit() const;
  int ProcessBits() const;

 private:
  std::string m_rootText;
  mutable std::once_flag m_rootMade;
  mutable std::optional<std::filesystem::path> m_root;  // made from m_rootText at the first Root()
  std::string m_settingsFile;                           // machine.ini's host path
  mutable std::mutex m_lock;
  mutable std::shared_ptr<const MachineIni> m_cache;
  mutable timespec m_cacheTime{};
  mutable long long m_cacheSize = -1;
  mutable unsigned long long m_cacheInode = 0;
};

// Reads a whole host file; false (errno kept) when it cannot be opened or read.
bool ReadHostFile(const std::filesystem::path& path, std::string& bytes);
// The same for a file of the machine that may not be there yet: true with no bytes when it
// does not exist, false (errno kept) when it exists but cannot be read, so that a caller never
// takes such a file as empty and writes over it.
bool ReadHostFileIfExists(const std::filesystem::path& path, std::string& bytes);
// Reads what is left of an open file; false (errno kept) on a read error.
bool ReadOpenFile(int fd, std::string& bytes);

// Writes a file atomically: a temporary file in the same folder, flushed, renamed over the
// target. Returns false (errno kept) on failure; the old file is then untouched. A target
// without write permission is refused (EACCES), as Windows refuses a read-only file. A write
// removes the temporary files that writers of the same file left behind when they were killed.
bool WriteFileAtomic(const std::filesystem::path& path, const std::string& bytes);

// The same replacement written a piece at a time: Open makes the locked temporary file (refusing
// a target without write permission, EACCES), Write appends to it, Commit flushes it and renames
// it over the target. Each gives false (errno kept) on failure; a failed write makes every later
// one and the commit fail with its error. Until Commit succeeds the old file stays as it was, and
// a writer that fails or is dropped first removes its temporary file.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // mode: the permissions the file gets (a copy of a program keeps its execute bits). flush:
  // whether Commit waits until the bytes are on the disk before the rename; a copy that can be
  // made again from its source need not wait.
  bool Open(const std::filesystem::path& path, unsigned mode = 0644, bool flush = true);
  bool Write(const void* data, size_t count);
  bool Commit();
  // Drops the temporary file, if one is open.
  void Discard();

 private:
  std::filesystem::path m_path;
  std::string m_temporary;
  int m_fd = -1;
  int m_failed = 0;  // errno of the first failed write
  unsigned m_mode = 0644;
  bool m_flush = true;
};
// The name prefix of the temporary files of atomic writes of a file (".NAME.").
std::string AtomicTempPrefix(const std::filesystem::path& path);
// Removes the temporary files that writers of the file, killed before their rename, left beside
// it; a temporary file whose writer still runs stays.
void RemoveDeadTemporaries(const std::filesystem::path& path);
// The same for every file of a folder: the temporary files (".NAME.XXXXXX") of atomic writes
// whose writers were killed before their rename.
void RemoveDeadTemporariesOfFolder(const std::filesystem::path& dir);

// A machine-wide lock (flock on a file in the machine folder) held for the object's lifetime.
// When the lock file cannot be opened nothing is held: callers check Held() and fail (errno
// kept) instead of changing the machine without the lock.
class MachineLock {
 public:
  MachineLock(const Machine& machine, const char* name);
  ~MachineLock();
  MachineLock(const MachineLock&) = delete;
  MachineLock& operator=(const MachineLock&) = delete;
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

// Whether a text can be a field of a machine table (devices, windows, attributes, settings):
// the tables are lines of text, so no field holds a line break or another control character.
bool IsTableField(std::string_view text);

// A journal file of the machine (journal/NAME.log) kept open for appending, for a writer of many
// lines. Each Append is one write() of the whole line on an O_APPEND descriptor, so that lines of
// several threads and processes stay whole with no lock and no reopen per line.
class JournalFile {
 public:
  JournalFile(const Machine& machine, const std::string& name);
  ~JournalFile();
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;
  bool IsOpen() const { return m_fd >= 0; }
  // Appends the line and its line end, whole or not at all: a write cut short for lack of room
  // (the file-size limit, a full disk) is taken back. False (errno kept: EFBIG, ENOSPC, ...;
  // EBADF when the file could not be opened) when the line is not in the file.
  bool Append(std::string line) const;

 private:
  int m_fd = -1;
};

// Appends one line to a journal file of the machine (journal/NAME.log), as JournalFile does.
bool AppendJournal(const Machine& machine, const std::string& name, const std::string& line);

// Makes a write beyond the file-size limit fail (EFBIG) instead of ending the process by
// SIGXFSZ, unless the process chose a handler of its own. Every program that links the
// platform does this before main; the writers of the machine's files call it again.
void FailWritesBeyondTheSizeLimit();

}  // namespace win
