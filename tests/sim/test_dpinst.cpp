#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "platform/win/Files.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/StandInMachine.h"
#include "tools/Execute_2.h"

namespace fs = std::filesystem;
using simtest::Entry;
using simtest::StandInMachine;

namespace {

std::string Inf(const std::string& id, const std::string& result = "") {
  return "[Version]\r\nSignature=\"$WINDOWS NT$\"\r\nClass=Media\r\nProvider=%Maker%\r\n"
         "DriverVer=03/15/2013,2.1.0.7\r\n\r\n[Manufacturer]\r\n%Maker%=Models,NTx86,NTamd64\r\n\r\n"
         "[Models.NTamd64]\r\n%Dev%=Install, " +
         id + "\r\n[Models.NTx86]\r\n%Dev%=Install, " + id +
         "\r\n\r\n"
         "[Winsim]\r\nResult=" +
         result + "\r\n\r\n[Strings]\r\nMaker=\"Sample Maker\"\r\nDev=\"Tuner\"\r\n";
}

const char* kPresentId = "USB\\VID_1234&PID_5678";
const std::string kKeptCopy = "C:\\Program Files (x86)\\DIFX\\270581355A767BF1\\DPInst.exe";
const std::string kStore = "C:\\Windows\\System32\\DriverStore\\FileRepository";

void PlugDevice(const StandInMachine& m) {
  std::ofstream(m.Root() / "devices.txt")
      << "USB\\VID_1234&PID_5678\\0001\tUSB\tUSB\\VID_1234&PID_5678&REV_0100|" << kPresentId << "\t\t\n";
}

// The driver-store INFs of the machine, as Windows paths below the store.
std::vector<std::string> StoreInfs(const StandInMachine& m, const std::string& store = kStore) {
  std::vector<std::string> infs;
  std::error_code ec;
  for (const auto& dir : fs::directory_iterator(m.Host(store), ec)) {
    for (const auto& f : fs::directory_iterator(dir.path())) {
      if (f.path().extension() == ".inf") {
        infs.push_back(store + "\\" + dir.path().filename().string() + "\\" + f.path().filename().string());
      }
    }
  }
  std::sort(infs.begin(), infs.end());
  return infs;
}

// The Uninstall entry that DPInst wrote for a store INF: its key is the store folder's last part.
std::string EntryKey(const std::string& storeInf) {
  std::string folder = storeInf.substr(0, storeInf.rfind('\\'));
  std::string key = folder.substr(folder.rfind('_') + 1);
  for (auto& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

// A medium with DPInst and two packages: one for the present device, one for none.
void Medium(const StandInMachine& m, const std::string& resultA = "", const std::string& resultB = "") {
  m.PlaceProgram("DPInst.exe", "C:\\setup\\DPInst.exe");
  m.WriteFile("C:\\setup\\tuner.inf", Inf(kPresentId, resultA));
  m.WriteFile("C:\\setup\\tuner.sys", "driver");
  m.WriteFile("C:\\setup\\other.inf", Inf("PCI\\VEN_9999&DEV_0001", resultB));
  PlugDevice(m);
}

TEST(DPInst, InstallsIntoTheStoreAndOnThePresentDevice) {
  StandInMachine m;
  Medium(m);
  // The installer's silent DPInst step.
  EXPECT_EQ(executeProgramAndWait(u"C:\\setup\\DPInst.exe", u"/sw /f /lm /d /se /el"), 0x00000101);
  auto infs = StoreInfs(m);
  ASSERT_EQ(infs.size(), 2u);
  EXPECT_NE(infs[0].find("\\other.inf_amd64_"), std::string::npos);
  EXPECT_NE(infs[1].find("\\tuner.inf_amd64_"), std::string::npos);
  EXPECT_TRUE(win::FileExists(rtl::FromUtf8(infs[1].substr(0, infs[1].rfind('\\')) + "\\tuner.sys")));
  EXPECT_TRUE(win::FileExists(rtl::FromUtf8(kKeptCopy)));
  // Entries in the 64-bit view of this 64-bit machine, removable through the kept copy.
  std::string key = EntryKey(infs[1]);
  EXPECT_EQ(Entry(true, key, u"DisplayName"),
            "Windows Driver Package - Sample Maker (tuner) Media  (03/15/2013 2.1.0.7)");
  EXPECT_EQ(Entry(true, key, u"DisplayVersion"), "2.1.0.7");
  EXPECT_EQ(Entry(true, key, u"UninstallString"), kKeptCopy + " /u " + infs[1]);
  std::string journal = m.Journal();
  EXPECT_NE(journal.find("tuner.inf: installed on USB\\VID_1234&PID_5678\\0001"), std::string::npos) << journal;
  EXPECT_NE(journal.find("other.inf: put into the driver store"), std::string::npos) << journal;
}

TEST(DPInst, ExitCodesCountThePackages) {
  struct Case {
    const char* name;
    std::string resultA, resultB, params;
    unsigned code;
    bool entries;
  } cases[] = {
      {"both in the store, one on the device", "", "", "/f /lm /d /se /el", 0x00000101, true},
      {"no entries with /sa", "", "", "/sa /sw /f /lm /d /se /el", 0x00000101, false},
      {"one fails", "", "fail", "/sw /f /lm /d /se /el", 0x80010001, true},
      {"both fail", "fail", "fail", "/sw /f /lm /d /se /el", 0x80020000, false},
      {"one needs a restart", "restart", "", "/sw /f /lm /d /se /el", 0x40000101, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StandInMachine m;
    Medium(m, c.resultA, c.resultB);
    EXPECT_EQ(static_cast<unsigned>(executeProgramAndWait(u"C:\\setup\\DPInst.exe", rtl::FromUtf8(c.params))), c.code);
    bool anyEntry = false;
    for (const auto& inf : StoreInfs(m))
      anyEntry = anyEntry || Entry(true, EntryKey(inf), u"DisplayName") != "<missing>";
    EXPECT_EQ(anyEntry, c.entries);
    EXPECT_EQ(!m.Journal("restart").empty(), (c.code & 0x40000000) != 0);
  }
}

TEST(DPInst, NoPackageAndBadSwitches) {
  StandInMachine m;
  m.PlaceProgram("DPInst.exe", "C:\\empty\\DPInst.exe");
  EXPECT_EQ(static_cast<unsigned>(executeProgramAndWait(u"C:\\empty\\DPInst.exe", u"/sw /f /lm /d /se /el")),
            0x80000000u);
  EXPECT_EQ(static_cast<unsigned>(executeProgramAndWait(u"C:\\empty\\DPInst.exe", u"/bogus")), 0x80000000u);
}

// The removal commands: the entry's own (made silent by the installer, the path unquoted and
// with blanks; also with the INF right after /u), the driver-store removal with /D /U, and a store
// copy that is gone already.
TEST(DPInst, TheKeptCopyRemovesPackages) {
  struct Case {
    const char* name;
    std::string removal;  // the command before the INF's path
  } cases[] = {{"/D /U", "\"" + std::string(kKeptCopy) + "\" /D /U "},
               {"entry made silent", std::string(kKeptCopy) + " /sw  /u "},
               {"INF right after /u", std::string(kKeptCopy) + " /sw  /u"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StandInMachine m;
    Medium(m);
    ASSERT_EQ(executeProgramAndWait(u"C:\\setup\\DPInst.exe", u"/sw /f /lm /d /se /el"), 0x00000101);
    auto infs = StoreInfs(m);
    ASSERT_EQ(infs.size(), 2u);
    std::string key = EntryKey(infs[1]);
    std::string command = c.removal + infs[1];
    EXPECT_EQ(executeAndWait(rtl::FromUtf8(command).c_str()), 0);
    EXPECT_EQ(StoreInfs(m), std::vector<std::string>{infs[0]});
    EXPECT_EQ(Entry(true, key, u"DisplayName"), "<missing>");
    EXPECT_NE(Entry(true, EntryKey(infs[0]), u"DisplayName"), "<missing>");
    // Again: nothing left to remove.
    EXPECT_EQ(static_cast<unsigned>(executeAndWait(rtl::FromUtf8(command).c_str())), 0x80010000u);
    // A path that names no package folder of the store removes nothing.
    std::string notAPackage = "\"" + kKeptCopy + "\" /D /U " + kStore + "\\x.inf";
    EXPECT_EQ(static_cast<unsigned>(executeAndWait(rtl::FromUtf8(notAPackage).c_str())), 0x80010000u);
    EXPECT_EQ(StoreInfs(m), std::vector<std::string>{infs[0]});
  }
}

// A registry that cannot be written: an install puts no package into the store that no entry
// lists and fails those packages; a removal takes the package away, fails with its entry left,
// and the entry's removal finishes the job once the registry can be written again.
TEST(DPInst, ARegistryThatCannotBeWrittenFailsTheRunAndALaterRemovalFinishesIt) {
  StandInMachine m;
  Medium(m);
  const fs::path hive = m.Root() / "registry" / "HKLM.txt";
  fs::permissions(hive, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(static_cast<unsigned>(executeProgramAndWait(u"C:\\setup\\DPInst.exe", u"/sw /f /lm /d /se /el")),
            0x80020000u);
  EXPECT_TRUE(StoreInfs(m).empty());
  EXPECT_NE(m.Journal().find("tuner.inf: cannot write the Uninstall entry: "), std::string::npos) << m.Journal();

  fs::permissions(hive, fs::perms::owner_write, fs::perm_options::add);
  ASSERT_EQ(executeProgramAndWait(u"C:\\setup\\DPInst.exe", u"/sw /f /lm /d /se /el"), 0x00000101);
  const std::string inf = StoreInfs(m)[1];
  const std::string removal = kKeptCopy + " /sw  /u " + inf;
  fs::permissions(hive, fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(static_cast<unsigned>(executeAndWait(rtl::FromUtf8(removal).c_str())), 0x80010000u);
  EXPECT_EQ(StoreInfs(m).size(), 1u);
  EXPECT_NE(Entry(true, EntryKey(inf), u"DisplayName"), "<missing>");

  fs::permissions(hive, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(executeAndWait(rtl::FromUtf8(removal).c_str()), 0);
  EXPECT_EQ(Entry(true, EntryKey(inf), u"DisplayName"), "<missing>");
  EXPECT_NE(m.Journal().find("was gone from the driver store; removed its Uninstall entry"), std::string::npos);
  // Then nothing is left to remove.
  EXPECT_EQ(static_cast<unsigned>(executeAndWait(rtl::FromUtf8(removal).c_str())), 0x80010000u);
}

// The INF browser installs one package folder through the kept copy: /P /PATH "DIR\\".
TEST(DPInst, TheKeptCopyInstallsAFolder) {
  StandInMachine m;
  Medium(m);
  ASSERT_EQ(executeProgramAndWait(u"C:\\setup\\DPInst.exe", u"/sa /sw /f /lm /d /se /el"), 0x00000101);
  ASSERT_TRUE(win::FileExists(rtl::FromUtf8(kKeptCopy)));
  m.WriteFile("C:\\setup\\pkg\\x64\\new.inf", Inf("USB\\VID_AAAA&PID_0001"));
  std::string command = "\"" + kKeptCopy + "\" /P /PATH \"C:\\setup\\pkg\\x64\\\\\"";
  EXPECT_EQ(executeAndWait(rtl::FromUtf8(command).c_str()), 0x00000100);
  auto infs = StoreInfs(m);
  ASSERT_EQ(infs.size(), 3u);
  EXPECT_NE(infs[0].find("\\new.inf_amd64_"), std::string::npos);
}

TEST(DPInst, A32BitWindowsHasItsStoreInDrvstore) {
  StandInMachine m(win::MachineSpec{6100032, true, 1252});
  m.PlaceProgram("DPInst.exe", "C:\\setup\\DPInst.exe");
  m.WriteFile("C:\\setup\\tuner.inf", Inf(kPresentId));
  EXPECT_EQ(executeProgramAndWait(u"C:\\setup\\DPInst.exe", u"/sw /f /lm /d /se /el"), 0x00000100);
  auto infs = StoreInfs(m, "C:\\Windows\\System32\\DRVSTORE");
  ASSERT_EQ(infs.size(), 1u);
  EXPECT_NE(infs[0].find("\\tuner.inf_x86_"), std::string::npos);
  EXPECT_EQ(Entry(false, EntryKey(infs[0]), u"UninstallString"),
            "C:\\Program Files\\DIFX\\270581355A767BF1\\DPInst.exe /u " + infs[0]);
}

TEST(DPInst, WindowsBeforeXpHasNoStore) {
  StandInMachine m(win::MachineSpec{5000032, true, 1252});
  m.PlaceProgram("DPInst.exe", "C:\\setup\\DPInst.exe");
  m.WriteFile("C:\\setup\\tuner.inf", Inf(kPresentId));
  EXPECT_EQ(static_cast<unsigned>(executeProgramAndWait(u"C:\\setup\\DPInst.exe", u"/sw /f /lm /d /se /el")),
            0x80010000u);
}

// DPInst that cannot make its kept copy puts no package into the store (no entry could remove it)
// and fails every package; with /sa (no entries) the packages go in and the run still fails.
TEST(DPInst, WithoutItsKeptCopyNoPackageGoesIntoTheStore) {
  struct Case {
    const char* name;
    const char* params;
    unsigned code;
    size_t storeInfs;
  } cases[] = {
      {"entries", "/sw /f /lm /d /se /el", 0x80020000, 0},
      {"no entries (/sa)", "/sa /sw /f /lm /d /se /el", 0x80000101, 2},
  };
  struct Cause {
    const char* name;
    bool sizeLimit;  // else a Program Files folder whose name is too long for the file system
  } causes[] = {{"file-size limit", true}, {"too long a folder", false}};
  for (const auto& cause : causes) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(cause.name) + ", " + c.name);
      StandInMachine m;
      Medium(m);
      if (!cause.sizeLimit) m.Machine()->SetSetting("Folders", "ProgramFiles", "C:\\" + std::string(300, 'p'));
      unsigned code = 0;
      {
        // Room for the registry, the journal and the INFs, not for a copy of the program.
        std::optional<testsupport::FileSizeLimit> limit;
        if (cause.sizeLimit) limit.emplace(fs::file_size(m.Host("C:\\setup\\DPInst.exe")) / 2);
        code = static_cast<unsigned>(executeProgramAndWait(u"C:\\setup\\DPInst.exe", rtl::FromUtf8(c.params)));
      }
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(StoreInfs(m).size(), c.storeInfs);
      for (const auto& inf : StoreInfs(m)) EXPECT_EQ(Entry(true, EntryKey(inf), u"DisplayName"), "<missing>");
      EXPECT_NE(m.Journal().find("cannot keep a copy at "), std::string::npos) << m.Journal();
      if (cause.sizeLimit) {
        EXPECT_NE(m.Journal().find("File too large"), std::string::npos) << m.Journal();
      }
    }
  }
}

// A package whose files do not all fit into the store goes from it again, with its entry; the run
// fails that package.
TEST(DPInst, APackageThatIsNotWholeInTheStoreGoesWithItsEntry) {
  StandInMachine m;
  Medium(m);
  ASSERT_EQ(executeProgramAndWait(u"C:\\setup\\DPInst.exe", u"/sw /f /lm /d /se /el"), 0x00000101);
  const auto before = StoreInfs(m);
  m.PlaceProgram("DPInst.exe", "C:\\big\\DPInst.exe");
  m.WriteFile("C:\\big\\big.inf", Inf("USB\\VID_BBBB&PID_0001"));
  m.WriteFile("C:\\big\\big.sys", std::string(256 << 10, 'x'));
  unsigned code = 0;
  {
    // Room for the registry and the INF, not for the driver file.
    testsupport::FileSizeLimit limit(128 << 10);
    code = static_cast<unsigned>(executeProgramAndWait(u"C:\\big\\DPInst.exe", u"/sw /f /lm /d /se /el"));
  }
  EXPECT_EQ(code, 0x80010000u) << m.Journal();
  EXPECT_EQ(StoreInfs(m), before);
  std::vector<std::string> folders;
  for (const auto& dir : fs::directory_iterator(m.Host(kStore))) folders.push_back(dir.path().string());
  EXPECT_EQ(folders.size(), before.size());
  EXPECT_NE(m.Journal().find("big.inf: cannot copy it into the driver store: File too large"), std::string::npos)
      << m.Journal();
  for (const auto& inf : before) EXPECT_NE(Entry(true, EntryKey(inf), u"DisplayName"), "<missing>");
  // Nothing but the two packages is listed.
  std::string hive = testsupport::HostFileBytes(m.Root() / "registry" / "HKLM.txt");
  EXPECT_EQ(hive.find("(big)"), std::string::npos);
}

// The kept copy is a file of its own: changing the medium's program afterwards, or having a link
// to it kept by an earlier version, does not make the kept copy the medium's.
TEST(DPInst, TheKeptCopyIsACopyOfItsOwn) {
  for (bool linkedBefore : {false, true}) {
    SCOPED_TRACE(linkedBefore ? "a link kept before" : "no copy before");
    StandInMachine m;
    Medium(m);
    const fs::path medium = m.Host("C:\\setup\\DPInst.exe");
    const fs::path kept = m.Host(kKeptCopy);
    if (linkedBefore) {
      fs::create_directories(kept.parent_path());
      fs::create_hard_link(medium, kept);
    }
    ASSERT_EQ(executeProgramAndWait(u"C:\\setup\\DPInst.exe", u"/sw /f /lm /d /se /el"), 0x00000101);
    struct stat a = {}, b = {};
    ASSERT_EQ(stat(medium.c_str(), &a), 0);
    ASSERT_EQ(stat(kept.c_str(), &b), 0);
    EXPECT_NE(a.st_ino, b.st_ino);
    EXPECT_EQ(b.st_nlink, 1u);
    const std::string bytes = testsupport::HostFileBytes(medium);
    fs::resize_file(medium, 4096);
    EXPECT_EQ(testsupport::HostFileBytes(kept), bytes);
    // The copy removes what it installed.
    const std::string inf = StoreInfs(m)[1];
    EXPECT_EQ(executeAndWait(rtl::FromUtf8(kKeptCopy + " /sw /u " + inf).c_str()), 0) << m.Journal();
  }
}

}  // namespace
