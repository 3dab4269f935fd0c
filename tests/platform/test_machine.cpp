// The machine's own files: atomic writes that survive a killed writer, files that exist but
// cannot be read, locks that cannot be had, and table fields that cannot be written back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "platform/win/DeviceNotify.h"
#include "platform/win/DeviceTable.h"
#include "platform/win/Files.h"
#include "platform/win/Machine.h"
#include "platform/win/Registry.h"
#include "platform/win/SetupApi.h"
#include "platform/win/TopWindows.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/TempMachine.h"

namespace fs = std::filesystem;
using namespace win;
using testsupport::TempMachine;

namespace {

std::vector<std::string> Temporaries(const fs::path& file) {
  std::vector<std::string> found;
  const std::string prefix = AtomicTempPrefix(file);
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) found.push_back(name);
  }
  return found;
}

// ---- atomic writes ------------------------------------------------------------------------

// A program saving the same file again and again is killed at random moments: the file is
// always the old or the new content byte for byte, and the next save leaves no temporary file.
TEST(AtomicWrite, AKilledSaverLeavesOldOrNewContentAndTheNextSaveNoTemporaryFile) {
  TempMachine m;
  const fs::path file = m.Root() / "saved.txt";
  const std::string contents[] = {std::string(48 * 1024, 'a'), std::string(80 * 1024, 'b')};
  ASSERT_TRUE(WriteFileAtomic(file, contents[0]));
  std::mt19937 random(20261212);  // fixed: every run kills at the same points of the protocol
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    int saved[2];
    ASSERT_EQ(::pipe(saved), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(saved[0]);
      for (unsigned i = 0;; ++i) {
        WriteFileAtomic(file, contents[i % 2]);
        if (::write(saved[1], "s", 1) != 1) _exit(1);
      }
    }
    ::close(saved[1]);
    // Let it finish a few saves, then kill it as the next one starts or while it writes its
    // temporary file.
    const int finished = static_cast<int>(random() % 3);
    char c;
    for (int i = 0; i < finished && ::read(saved[0], &c, 1) == 1; ++i) {
    }
    if (random() % 2) {
      while (Temporaries(file).empty() && ::waitpid(pid, nullptr, WNOHANG) == 0) {
      }
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(saved[0]);
    const std::string now = testsupport::HostFileBytes(file);
    EXPECT_TRUE(now == contents[0] || now == contents[1]) << "round " << round << ": " << now.size() << " bytes";
  }
  ASSERT_TRUE(WriteFileAtomic(file, "last"));
  EXPECT_EQ(testsupport::HostFileBytes(file), "last");
  EXPECT_EQ(Temporaries(file), std::vector<std::string>{});
}

TEST(AtomicWrite, RemovesDeadWritersTemporariesButNotALiveWritersNorAnotherFiles) {
  TempMachine m;
  const fs::path file = m.Root() / "table.txt";
  const fs::path dead = m.Root() / (AtomicTempPrefix(file) + "AbC123");
  const fs::path live = m.Root() / (AtomicTempPrefix(file) + "XyZ789");
  const fs::path other = m.Root() / (AtomicTempPrefix(m.Root() / "other.txt") + "AbC123");
  for (const auto& path : {dead, live, other}) std::ofstream(path) << "half written";
  const int writer = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);  // a writer still at work holds its lock
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  ASSERT_TRUE(WriteFileAtomic(file, "new"));
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(other));
  ::close(writer);
}

TEST(AtomicWrite, AFileWithoutWriteRightIsNotReplaced) {
  TempMachine m;
  const fs::path file = m.Root() / "locked.txt";
  ASSERT_TRUE(WriteFileAtomic(file, "old"));
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  errno = 0;
  EXPECT_FALSE(WriteFileAtomic(file, "new"));
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(testsupport::HostFileBytes(file), "old");
  EXPECT_EQ(Temporaries(file), std::vector<std::string>{});
}

// ---- journal lines ------------------------------------------------------------------------

// A journal line that the file has no room for (here: beyond the process's file-size limit) is
// left out whole, also when part of it would fit, and the writer goes on, told why.
struct JournalRoomCase {
  const char* name;
  size_t room;  // bytes the limit allows beyond the journal's earlier lines
  bool written;
};

class JournalRoom : public ::testing::TestWithParam<JournalRoomCase> {};

TEST_P(JournalRoom, ALineIsWrittenWholeOrNotAtAllAndTheWriterGoesOn) {
  TempMachine m;
  const fs::path file = m.Root() / "journal" / "programs.log";
  fs::create_directories(file.parent_path());
  const std::string earlier = "earlier[1]: a line\n";
  std::ofstream(file, std::ios::binary) << earlier;
  const std::string line(60, 'n');
  // In a process of its own, as the limit holds for the whole process; with SIGXFSZ at its
  // default action, as in a process that did nothing about it.
  int result[2];
  ASSERT_EQ(::pipe(result), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    struct rlimit limit = {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = earlier.size() + GetParam().room;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    JournalFile journal(*Machine::Current(), "programs");
    errno = 0;
    const int outcome[2] = {journal.Append(line) ? 1 : 0, errno};
    _exit(::write(result[1], outcome, sizeof outcome) == sizeof outcome ? 0 : 1);
  }
  ::close(result[1]);
  int outcome[2] = {-1, 0};
  EXPECT_EQ(::read(result[0], outcome, sizeof outcome), static_cast<ssize_t>(sizeof outcome));
  ::close(result[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the writer was ended by signal " << WTERMSIG(status);
  EXPECT_EQ(outcome[0], GetParam().written ? 1 : 0);
  if (!GetParam().written) {
    EXPECT_EQ(outcome[1], EFBIG);
  }
  EXPECT_EQ(testsupport::HostFileBytes(file), GetParam().written ? earlier + line + "\n" : earlier);
}

INSTANTIATE_TEST_SUITE_P(Machine, JournalRoom,
                         ::testing::Values(JournalRoomCase{"RoomForTheLine", 61, true},
                                           JournalRoomCase{"RoomForPartOfIt", 30, false},
                                           JournalRoomCase{"RoomForAllButItsEnd", 60, false},
                                           JournalRoomCase{"NoRoom", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Windows errors of a host error, with the texts a person reads.
struct ErrnoCase {
  int host;
  DWORD error;
  const char16_t* text;
};

class HostErrors : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(HostErrors, MapToTheWindowsErrorAndItsText) {
  EXPECT_EQ(ErrorFromErrno(GetParam().host), GetParam().error);
  EXPECT_EQ(SysErrorMessage(GetParam().error), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Machine, HostErrors,
                         ::testing::Values(ErrnoCase{ENOSPC, ERROR_DISK_FULL, u"There is not enough space on the disk"},
                                           ErrnoCase{EDQUOT, ERROR_DISK_FULL, u"There is not enough space on the disk"},
                                           ErrnoCase{EFBIG, ERROR_FILE_TOO_LARGE,
                                                     u"The file size exceeds the limit allowed and cannot be saved"},
                                           ErrnoCase{EACCES, ERROR_ACCESS_DENIED, u"Access is denied"},
                                           ErrnoCase{
                                               EIO, ERROR_IO_DEVICE,
                                               u"The request could not be performed because of an I/O device error"}));

// ---- files and locks that cannot be had ------------------------------------------------------

// One change of a machine table through the platform, and whether it was refused.
struct TableCase {
  const char* name;  // for the test's name
  const char* file;  // the table's file in the machine folder
  const char* lock;  // the lock that guards it
  std::function<bool()> changeRefused;
};

bool PlugRefused() {
  DeviceRecord device;
  device.hardwareIds = {"USB\\VID_1111&PID_2222"};
  std::string error;
  return PlugDevice(device, error) < 0 && !error.empty();
}

bool RegistryChangeRefused() {
  RegKey key;
  return RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(),
                         nullptr) != ERROR_SUCCESS;
}

bool WindowOpenRefused() {
  TopWindowRecord window;
  window.title = "Wizard";
  return OpenTopWindow(window) == nullptr && GetLastError() != ERROR_SUCCESS;
}

bool AttributesRefused() {
  return !SetFileAttributesW(u"C:\\Windows", FILE_ATTRIBUTE_HIDDEN);
}

bool SettingRefused() {
  return !Machine::Current()->SetSetting("Person", "Cancel", "1");
}

std::vector<TableCase> Tables() {
  return {{"registry", "registry/HKLM.txt", ".registry.lock", RegistryChangeRefused},
          {"devices", "devices.txt", ".devices.lock", PlugRefused},
          {"windows", "windows.txt", ".windows.lock", WindowOpenRefused},
          {"settings", "machine.ini", ".machine.lock", SettingRefused},
          {"attributes", "attributes.txt", ".attributes.lock", AttributesRefused}};
}

class MachineTables : public ::testing::TestWithParam<TableCase> {};

// A file that exists but cannot be read (here: every read of it fails with an I/O error) is an
// error for the call and stays as it was.
TEST_P(MachineTables, AFileThatCannotBeReadFailsTheChangeAndIsNeverWrittenOver) {
  TempMachine m;
  const fs::path file = m.Root() / GetParam().file;
  fs::remove(file);
  fs::create_symlink("/proc/self/mem", file);
  EXPECT_TRUE(GetParam().changeRefused());
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(fs::read_symlink(file), "/proc/self/mem");
}

// A lock file that cannot be opened (a folder stands in its place) fails the change: nothing is
// written without the lock.
TEST_P(MachineTables, ALockThatCannotBeHadFailsTheChange) {
  TempMachine m;
  const fs::path file = m.Root() / GetParam().file;
  std::string before;
  ASSERT_TRUE(ReadHostFileIfExists(file, before));
  fs::create_directory(m.Root() / GetParam().lock);
  EXPECT_TRUE(GetParam().changeRefused());
  std::string after;
  ASSERT_TRUE(ReadHostFileIfExists(file, after));
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Machine, MachineTables, ::testing::ValuesIn(Tables()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MachineTables, ReadersOfAFileThatCannotBeReadFailToo) {
  TempMachine m;
  for (const char* file : {"devices.txt", "windows.txt"}) {
    fs::remove(m.Root() / file);
    fs::create_symlink("/proc/self/mem", m.Root() / file);
  }
  EXPECT_EQ(SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_IO_DEVICE);
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(FindWindowW(nullptr, u"Wizard"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_IO_DEVICE);
  std::vector<DeviceRecord> devices;
  EXPECT_FALSE(ReadDeviceTable(*m.Machine(), devices));
}

// ---- fields the tables cannot hold ------------------------------------------------------------

// A setting changed by a program (winsim, a test) changes its own line only: the commented keys
// that winsim init writes for a person to find stay where they are.
struct SettingChange {
  const char* name;
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

class SettingChanges : public ::testing::TestWithParam<SettingChange> {};

TEST_P(SettingChanges, ChangeOnlyTheSettingsLine) {
  const SettingChange& c = GetParam();
  const std::string after = MachineIni::WithSetting(c.before, c.section, c.key, c.value);
  EXPECT_EQ(after, c.after);
  EXPECT_EQ(MachineIni::Parse(after).Get(c.section, c.key, "<none>"), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Machine, SettingChanges,
    ::testing::Values(SettingChange{"ReplacedInPlace", "[A]\n; a note\nK=1\nL=2\n", "a", "k", "3",
                                    "[A]\n; a note\nk=3\nL=2\n"},
                      SettingChange{"AddedAfterTheSectionsLastKey", "[A]\nK=1\n; about B\n[B]\nM=1\n", "A", "N", "2",
                                    "[A]\nK=1\nN=2\n; about B\n[B]\nM=1\n"},
                      SettingChange{"AddedToASectionOfCommentsOnly", "[Person]\n;RestartQuestion=OK\n;Cancel=1\n",
                                    "Person", "Cancel", "1", "[Person]\nCancel=1\n;RestartQuestion=OK\n;Cancel=1\n"},
                      SettingChange{"ACommentedKeyIsNotTheKey", "[A]\n;K=1\n", "A", "K", "2", "[A]\nK=2\n;K=1\n"},
                      SettingChange{"ANewSectionAtTheEnd", "[A]\nK=1\n; last words", "Person", "Cancel", "1",
                                    "[A]\nK=1\n; last words\n\n[Person]\nCancel=1\n"},
                      SettingChange{"ValueWithBlanksQuoted", "[A]\nK=1\n", "A", "K", " x ", "[A]\nK=\" x \"\n"},
                      SettingChange{"EveryLineOfARepeatedSection", "[A]\nK=1\n[B]\n[a]\nk=2\n", "A", "K", "5",
                                    "[A]\nK=5\n[B]\n[a]\nK=5\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MachineTables, ASettingSetOnTheMachineKeepsTheFilesComments) {
  TempMachine m;
  const fs::path file = m.Root() / "machine.ini";
  std::string text = testsupport::HostFileBytes(file) + "\n[Person]\n; who answers\n;Cancel=1\n";
  ASSERT_TRUE(WriteFileAtomic(file, text));
  ASSERT_TRUE(m.Machine()->SetSetting("Display", "WorkArea", "0,0,800,600"));
  const std::string after = testsupport::HostFileBytes(file);
  EXPECT_NE(after.find("; who answers\n;Cancel=1\n"), std::string::npos) << after;
  EXPECT_EQ(m.Machine()->Setting("Display", "WorkArea", ""), "0,0,800,600");
}

// The settings are read once and kept while machine.ini stays as it is; a file put in its place
// is read again even when it has the old one's size and time (another file, another inode), and
// a snapshot taken before stays as it was.
TEST(MachineTables, SettingsAreKeptUntilTheFileIsReplacedEvenBySameSizeAndTime) {
  TempMachine m;
  const fs::path file = m.Root() / "machine.ini";
  const std::string text = testsupport::HostFileBytes(file);
  ASSERT_TRUE(WriteFileAtomic(file, text + "\n[Test]\nValue=1\n"));
  const auto before = m.Machine()->SettingsSnapshot();
  EXPECT_EQ(m.Machine()->SettingsSnapshot(), before);
  EXPECT_EQ(m.Machine()->SettingInt("Test", "Value", 0), 1);
  struct stat old = {};
  ASSERT_EQ(::stat(file.c_str(), &old), 0);
  ASSERT_TRUE(WriteFileAtomic(file, text + "\n[Test]\nValue=2\n"));
  const timespec times[2] = {old.st_atim, old.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_EQ(m.Machine()->SettingInt("Test", "Value", 0), 2);
  EXPECT_EQ(before->GetInt("Test", "Value", 0), 1);
}

TEST(MachineTables, FieldsThatCannotBeWrittenBackAreRefused) {
  TempMachine m;
  const std::string devicesBefore = testsupport::HostFileBytes(m.Root() / "devices.txt");
  std::string error;
  DeviceRecord forged;
  forged.hardwareIds = {"USB\\VID_1111&PID_2222", "X\nFORGED\\DEV\\1"};
  EXPECT_EQ(PlugDevice(forged, error), -1);
  EXPECT_NE(error.find("hardware id"), std::string::npos) << error;
  for (const char* instance : {"USB\\A\tB\\1", "USB\\A\\1\r", "#USB\\A\\1", " USB\\A\\1", "USB\\A\x01\\1"}) {
    DeviceRecord d;
    d.instanceId = instance;
    d.hardwareIds = {"USB\\VID_1111&PID_2222"};
    error.clear();
    EXPECT_EQ(PlugDevice(d, error), -1) << instance;
    EXPECT_NE(error.find("instance id"), std::string::npos) << error;
  }
  EXPECT_EQ(testsupport::HostFileBytes(m.Root() / "devices.txt"), devicesBefore);

  TopWindowRecord window;
  window.title = "Wizard\nFORGED";
  EXPECT_EQ(OpenTopWindow(window), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  window.title = "Wizard";
  window.className = "#32770\x7F";
  EXPECT_EQ(OpenTopWindow(window), nullptr);
  EXPECT_EQ(ReadWindowTable(*m.Machine()).size(), 0u);

  const std::string settingsBefore = testsupport::HostFileBytes(m.Root() / "machine.ini");
  EXPECT_FALSE(m.Machine()->SetSetting("Display", "WorkArea", "0,0,1,1\n[Token]\nAdmin=1"));
  EXPECT_FALSE(m.Machine()->SetSetting("Display", "Work=Area", "1"));
  EXPECT_FALSE(m.Machine()->SetSetting("Dis]play", "WorkArea", "1"));
  EXPECT_EQ(testsupport::HostFileBytes(m.Root() / "machine.ini"), settingsBefore);

  fs::create_directories(m.Root() / "drive_c" / "a\nR\tC:");
  EXPECT_FALSE(SetFileAttributesW(u"C:\\a\nR\tC:", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  EXPECT_FALSE(fs::exists(m.Root() / "attributes.txt"));
}

}  // namespace
