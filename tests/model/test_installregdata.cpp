/*
 * Exercises InstallRegData, a snapshot of the Uninstall registry entries taken when it is
 * constructed with an OS code, against the fake registry of a TempMachine. AddEntry writes an
 * entry into a chosen registry view and EntryExists probes one, so each test seeds the registry
 * before it builds the snapshot. The tests cover which views a code reads and in what order, how
 * the snapshot lists and searches entries by name and GUID, how checkNeedInstall compares
 * versions, and how deleteUninstallKey picks the view it deletes from.
 */
#include <gtest/gtest.h>

#include "model/Installregdata.h"
#include "model/Setupinidata.h"
#include "platform/win/Registry.h"
#include "tests/support/StringLists.h"
#include "tests/support/TempMachine.h"

using testsupport::Lines;
using testsupport::TempMachine;

namespace {

// Every entry is created under this HKLM key. A snapshot record's keyName is this path, a
// backslash and the subkey.
const String kUninstall = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Describes one seeded entry. subkey must not be null, since it is appended to the path.
struct Entry {
  const char16_t* subkey;
  const char16_t* displayName;  // nullptr: no value
  const char16_t* version;      // nullptr: no value
  const char16_t* uninstall;    // nullptr: no value
};

// Creates or opens the subkey in the view named by the WOW64 flag, where 0 means the default view,
// then writes each non-null field as a REG_SZ value. ASSERT_EQ in a void helper only returns from
// the helper, so the calling test goes on after a failure.
void AddEntry(win::REGSAM view, const Entry& e) {
  win::RegKey key;
  String path = kUninstall + u"\\" + e.subkey;
  ASSERT_EQ(win::RegCreateKeyExW(win::HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, win::KEY_ALL_ACCESS | view,
                                 nullptr, key.put(), nullptr),
            win::ERROR_SUCCESS);
  // A null value leaves that registry value absent, which is how an entry without a name or
  // version is built.
  auto set = [&](const char16_t* name, const char16_t* value) {
    if (!value) return;
    String v(value);
    // The size covers two bytes per UTF-16 unit plus the terminator: "1.0" has 3 units, so (3 + 1)
    // * 2 = 8 bytes.
    ASSERT_EQ(win::RegSetValueExW(key.get(), name, 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(v.c_str()),
                                  static_cast<win::DWORD>((v.size() + 1) * 2)),
              win::ERROR_SUCCESS);
  };
  set(u"DisplayName", e.displayName);
  set(u"DisplayVersion", e.version);
  set(u"UninstallString", e.uninstall);
}

// Reports only whether the subkey opens for reading in that view. Its values are not checked.
bool EntryExists(win::REGSAM view, const String& subkey) {
  win::RegKey key;
  return win::RegOpenKeyExW(win::HKEY_LOCAL_MACHINE, (kUninstall + u"\\" + subkey).c_str(), 0, win::KEY_READ | view,
                            key.put()) == win::ERROR_SUCCESS;
}

// {SAME} exists in both views and the kept record is the 64-bit one. Keys from both views are
// merged, giving three items.
TEST(InstalledPrograms, SixtyFourBitViewFirstAndOrdinalKeyOrder) {
  TempMachine machine;  // 64-bit Windows 7
  AddEntry(win::KEY_WOW64_64KEY, {u"{SAME}", u"Tuner Driver x64", u"2.0", u"MsiExec.exe /X{SAME}"});
  AddEntry(win::KEY_WOW64_32KEY, {u"{SAME}", u"Tuner Driver x86", u"1.0", u"MsiExec.exe /X{SAME}"});
  AddEntry(win::KEY_WOW64_32KEY, {u"alpha", u"Alpha App", u"1.0", u"a.exe"});
  AddEntry(win::KEY_WOW64_32KEY, {u"Zulu", nullptr, nullptr, nullptr});
  InstallRegData snapshot(6100064);
  ASSERT_EQ(snapshot.items().size(), 3u);
  const OsUninstallData& same = snapshot.items().at(u"{SAME}");
  EXPECT_EQ(same.displayName, u"Tuner Driver x64");
  EXPECT_EQ(same.keyName, kUninstall + u"\\{SAME}");
  TStringList list;
  // The list holds subkey names, not display names, and each object points to that item's record.
  snapshot.listByDisplayName(&list, u"");
  // Upper-case letters sort before lower-case ones; entries without a name are listed too.
  EXPECT_EQ(Lines(list), (std::vector<String>{u"Zulu", u"alpha", u"{SAME}"}));
  EXPECT_EQ(static_cast<OsUninstallData*>(list.Objects(1))->displayName, u"Alpha App");
  // "driver" is matched against DisplayName ignoring case, so only {SAME} qualifies. Zulu has no
  // name and alpha's name lacks it.
  snapshot.listByDisplayName(&list, u"driver");
  EXPECT_EQ(Lines(list), (std::vector<String>{u"{SAME}"}));
}

// With 6100032 an entry written only to the 64-bit view is absent, while one written with flag 0
// is found.
TEST(InstalledPrograms, ThirtyTwoBitCodesReadOnlyTheDefaultView) {
  TempMachine machine;
  AddEntry(win::KEY_WOW64_64KEY, {u"only64", u"Native", u"1.0", u"x"});
  AddEntry(0, {u"mine", u"Mine", u"1.0", u"y"});
  InstallRegData snapshot(6100032);
  EXPECT_EQ(snapshot.items().count(u"only64"), 0u);
  EXPECT_EQ(snapshot.items().count(u"mine"), 1u);
}

// The spec sets the fake machine's osCode. Reading with the same code finds the one entry in the
// default view.
TEST(InstalledPrograms, ThirtyTwoBitMachine) {
  win::MachineSpec spec;
  spec.osCode = 6300032;
  TempMachine machine(spec);
  AddEntry(0, {u"p", u"Product", u"1.0", u"u"});
  InstallRegData snapshot(6300032);
  EXPECT_EQ(snapshot.items().size(), 1u);
}

// A version outside the ten (a later Windows) reads the views the machine has: on a 64-bit machine
// the 64-bit one first, as the 64-bit codes do.
TEST(InstalledPrograms, OtherCodesReadTheViewsTheMachineHas) {
  TempMachine machine;  // 64-bit
  AddEntry(win::KEY_WOW64_64KEY, {u"{SAME}", u"Native", u"2.0", u"x"});
  AddEntry(win::KEY_WOW64_32KEY, {u"{SAME}", u"Wow", u"1.0", u"y"});
  AddEntry(win::KEY_WOW64_32KEY, {u"wow", u"Wow Only", u"1.0", u"z"});
  // Two items result: {SAME} once, taken from the 64-bit view, and wow from the 32-bit view.
  InstallRegData snapshot(100000000);
  ASSERT_EQ(snapshot.items().size(), 2u);
  EXPECT_EQ(snapshot.items().at(u"{SAME}").displayName, u"Native");
  EXPECT_EQ(snapshot.items().count(u"wow"), 1u);
}

TEST(InstalledPrograms, NonAdministratorStillReadsTheSixtyFourBitView) {
  TempMachine machine;
  AddEntry(win::KEY_WOW64_64KEY, {u"n", u"Native", u"1.0", u"x"});
  // Marks the fake process token as not an administrator before the snapshot is taken.
  machine.Machine()->SetSetting("Token", "Admin", "0");
  InstallRegData snapshot(6100064);
  EXPECT_EQ(snapshot.items().count(u"n"), 1u);
}

// The name is compared with DisplayName ignoring case. A non-empty GUID must also match the
// UninstallString ignoring case, so {abc-1} leaves only entry a. An empty name matches nothing
// rather than everything.
TEST(InstalledPrograms, FindInstalledMatchesNameAndGuidWithoutRegardToCase) {
  TempMachine machine;
  AddEntry(0, {u"a", u"Tuner Driver", u"1.0", u"MsiExec.exe /X{ABC-1}"});
  AddEntry(0, {u"b", u"Tuner Driver Tools", u"1.0", u"C:\\t\\un.exe"});
  InstallRegData snapshot(6100064);
  TStringList list;
  snapshot.findInstalled(&list, u"tuner driver", u"");
  EXPECT_EQ(Lines(list), (std::vector<String>{u"a", u"b"}));
  snapshot.findInstalled(&list, u"TUNER", u"{abc-1}");
  EXPECT_EQ(Lines(list), (std::vector<String>{u"a"}));
  snapshot.findInstalled(&list, u"", u"");
  EXPECT_EQ(list.Count(), 0);
}

// One row: the installed DisplayVersion, the InstallVersion the step asks for, and the expected
// checkNeedInstall result.
struct NeedCase {
  const char16_t* installed;  // nullptr: no DisplayVersion
  const char16_t* wanted;
  bool needed;
};

class CheckNeedInstall : public ::testing::TestWithParam<NeedCase> {};

// "Tuner" matches the display name and {g} matches {G} in the uninstall string, so every row fills
// the record from entry k. Only the result differs between rows.
TEST_P(CheckNeedInstall, ComparesTheFourVersionParts) {
  TempMachine machine;
  AddEntry(0, {u"k", u"Tuner Driver", GetParam().installed, u"MsiExec.exe /X{G}"});
  InstallRegData snapshot(6100064);
  OneSetupParam step(u"Install_Step_", 6100064, 0);
  step.InstallDisplayName = u"Tuner";
  step.InstallGuid = u"{g}";
  step.InstallVersion = GetParam().wanted;
  OsUninstallData record;
  EXPECT_EQ(snapshot.checkNeedInstall(&step, &record), GetParam().needed);
  EXPECT_EQ(record.keyName, kUninstall + u"\\k");
}

// Parts compare as numbers, not text, so 1.10 beats 1.9 and nothing is needed. An equal version
// needs nothing and a higher fourth part does. A missing DisplayVersion behaves here like zero:
// 0.0.0.0000 is not needed but 1.0 is.
INSTANTIATE_TEST_SUITE_P(Table, CheckNeedInstall,
                         ::testing::Values(NeedCase{u"1.10.0.0", u"1.9.0.0", false},
                                           NeedCase{u"1.2.3.4", u"1.2.3.5", true},
                                           NeedCase{u"1.2.3.4", u"1.2.3.4", false},
                                           NeedCase{nullptr, u"0.0.0.0000", false}, NeedCase{nullptr, u"1.0", true}));

// With an empty InstallDisplayName nothing matches, the answer is true and the record is left
// alone. Once a name and GUID are set, only the entry whose uninstall string holds {MINE} is
// compared. Its 1.0 is below 2.0, so an install is needed although {OTHER} has 9.0.
TEST(InstalledPrograms, NoMatchMeansNeededAndLeavesTheRecord) {
  TempMachine machine;
  AddEntry(0, {u"k", u"Tuner Driver", u"9.0", u"MsiExec.exe /X{OTHER}"});
  AddEntry(0, {u"m", u"Tuner Driver", u"1.0", u"MsiExec.exe /X{MINE}"});
  InstallRegData snapshot(6100064);
  OneSetupParam step(u"Install_Step_", 6100064, 0);
  OsUninstallData record;
  record.displayName = u"untouched";
  EXPECT_TRUE(snapshot.checkNeedInstall(&step, &record));  // empty display name
  EXPECT_EQ(record.displayName, u"untouched");
  step.InstallDisplayName = u"Tuner";
  step.InstallGuid = u"{MINE}";
  step.InstallVersion = u"2.0";
  EXPECT_TRUE(snapshot.checkNeedInstall(&step, &record));  // the {MINE} entry, not the newer {OTHER}
  EXPECT_EQ(record.displayVersion, u"1.0");
}

TEST(InstalledPrograms, DeleteRemovesTheEntryInTheViewItWasReadFrom) {
  TempMachine machine;
  AddEntry(win::KEY_WOW64_64KEY, {u"{P}", u"Product", u"1.0", u""});
  AddEntry(win::KEY_WOW64_32KEY, {u"{Q}", u"Other", u"1.0", u""});
  AddEntry(win::KEY_WOW64_32KEY, {u"{P}", u"Product 32", u"1.0", u""});
  InstallRegData snapshot(6100064);
  // The {P} record came from the 64-bit view, so only that view's key is deleted.
  snapshot.deleteUninstallKey(&snapshot.items().at(u"{P}"));
  EXPECT_FALSE(EntryExists(win::KEY_WOW64_64KEY, u"{P}"));
  EXPECT_TRUE(EntryExists(win::KEY_WOW64_32KEY, u"{P}"));  // the 32-bit product is another one
  snapshot.deleteUninstallKey(&snapshot.items().at(u"{Q}"));
  EXPECT_FALSE(EntryExists(win::KEY_WOW64_32KEY, u"{Q}"));
  EXPECT_EQ(snapshot.items().size(), 2u);  // the snapshot itself does not change
}

}  // namespace
