/*
 * Tests the picker that chooses an installed program's Uninstall entry for the setup editor. The
 * fixture writes Uninstall registry entries through winsim, takes an InstallRegData snapshot, and
 * opens the picker through showUninstallSettingForm with an editor form as its owner. The tests
 * check that the list shows subkey names in key order, and that the configured display name
 * selects the first entry with exactly that name. They also check that picking an entry writes its
 * name into the working copy, and how filtering, closing and freeing the owner behave.
 */
#include <memory>

#include "maintenance/uninstallSettingForm.h"
#include "model/Installregdata.h"
#include "model/Setupinidata.h"
#include "storage/rsStorage.h"
#include "tests/support/maintenance/MaintenanceTest.h"
#include "tools/Ostools_2.h"

namespace {

using maintenancetest::Lines;

class Picker : public maintenancetest::MaintenanceTest {
 protected:
  // An Uninstall entry written by winsim, as an installer would have left it.
  void AddProgram(const String& subkey, const String& name, const String& version) {
    const String key = u"\"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + subkey + u"\"";
    const String uninstall = u"MsiExec.exe /X" + subkey;
    // The name is quoted because display names such as "Tuner Suite" contain spaces; the version
    // strings used here have none.
    ASSERT_EQ(childprograms::RunWinsim(machine, u"reg add " + key + u" DisplayName REG_SZ \"" + name + u"\""), 0);
    ASSERT_EQ(childprograms::RunWinsim(machine, u"reg add " + key + u" DisplayVersion REG_SZ " + version), 0);
    ASSERT_EQ(childprograms::RunWinsim(machine, u"reg add " + key + u" UninstallString REG_SZ \"" + uninstall + u"\""),
              0);
  }

  // The editor's part: its working copy and the snapshot, and the picker shown with it as owner.
  TuninstallSetting_Form& Open(const String& configured) {
    config.MyOsUninstallItemString = configured;
    // The snapshot is taken only here, so every AddProgram call must come before Open for its
    // entry to be listed.
    snapshot = std::make_unique<InstallRegData>(getOsCode());
    // The editor is owned by the main window, and the picker by the editor, so freeing the editor
    // also frees the picker.
    editor = new forms::TForm(&MainWindow());
    return *showUninstallSettingForm(editor, &config, snapshot.get(), Tracker());
  }

  TrsStorage storage;
  SetupIniData config{&storage};
  std::unique_ptr<InstallRegData> snapshot;
  forms::TForm* editor = nullptr;
};

TEST_F(Picker, ListsTheInstalledProgramsAndSelectsTheConfiguredOneAtOnce) {
  // The entries are added in reverse key order, so the list order checked below shows sorting by
  // key rather than insertion: A is at index 0 and B at index 1.
  AddProgram(u"{B0000000-0000-0000-0000-000000000002}", u"Tuner Suite", u"2.1.0.7");
  AddProgram(u"{A0000000-0000-0000-0000-000000000001}", u"Remote Helper", u"1.0");
  TuninstallSetting_Form& picker = Open(u"Tuner Suite");

  EXPECT_EQ(picker.Caption, u"Uninstall Setting Form");
  EXPECT_TRUE(picker.Visible);
  EXPECT_EQ(uninstallSetting_Form, &picker);
  // Subkey names, in the snapshot's key order.
  EXPECT_EQ(
      Lines(*picker.uninstallItemCheckListBox->Items),
      (std::vector<String>{u"{A0000000-0000-0000-0000-000000000001}", u"{B0000000-0000-0000-0000-000000000002}"}));
  EXPECT_EQ(picker.uninstallItemCheckListBox->ItemIndex(), 1);
  EXPECT_EQ(picker.displayNameLabel->Caption, u"Tuner Suite");
  EXPECT_EQ(picker.displayVersionLabel->Caption, u"2.1.0.7");
  // The memo holds the selected entry's display name, version and uninstall string, one per line.
  EXPECT_EQ(Lines(*picker.Memo1->Lines),
            (std::vector<String>{u"Tuner Suite", u"2.1.0.7", u"MsiExec.exe /X{B0000000-0000-0000-0000-000000000002}"}));
  EXPECT_EQ(config.MyOsUninstallItemString, u"Tuner Suite");

  // The person picks the other entry: the working copy holds its name at once.
  driver.Select(*picker.uninstallItemCheckListBox, 0);
  EXPECT_EQ(config.MyOsUninstallItemString, u"Remote Helper");
  EXPECT_EQ(picker.displayNameLabel->Caption, u"Remote Helper");
  EXPECT_EQ(picker.displayVersionLabel->Caption, u"1.0");

  // Close hides it; the next request shows the same window.
  driver.Click(*picker.closeButton);
  EXPECT_FALSE(picker.Visible);
  // Showing again returns the same hidden window rather than a new one.
  EXPECT_EQ(showUninstallSettingForm(editor, &config, snapshot.get(), Tracker()), &picker);
  EXPECT_TRUE(picker.Visible);

  // It ends with the editor, and the global with it.
  editor->Free();
  // Freeing the owner clears the global that pointed at the picker.
  EXPECT_EQ(uninstallSetting_Form, nullptr);
}

TEST_F(Picker, AFilterThatExcludesTheChosenEntrySelectsNothingAndKeepsWhatWasShown) {
  AddProgram(u"{A0000000-0000-0000-0000-000000000001}", u"Remote Helper", u"1.0");
  AddProgram(u"{B0000000-0000-0000-0000-000000000002}", u"Tuner Suite", u"2.1.0.7");
  TuninstallSetting_Form& picker = Open(u"Tuner Suite");

  // The lower-case filter still matches "Remote Helper", so filtering ignores letter case even
  // though selection by name does not. Entry B drops out of the list, so nothing is selected, but
  // the labels, the memo and the working copy keep Tuner Suite.
  driver.Type(*picker.displayNameFilterEdit, u"remote");
  EXPECT_EQ(Lines(*picker.uninstallItemCheckListBox->Items),
            std::vector<String>{u"{A0000000-0000-0000-0000-000000000001}"});
  EXPECT_EQ(picker.uninstallItemCheckListBox->ItemIndex(), -1);
  EXPECT_EQ(picker.displayNameLabel->Caption, u"Tuner Suite");
  EXPECT_EQ(picker.Memo1->Lines->Count(), 3);
  EXPECT_EQ(config.MyOsUninstallItemString, u"Tuner Suite");

  driver.Type(*picker.displayNameFilterEdit, u"nothing like it");
  EXPECT_EQ(picker.uninstallItemCheckListBox->Count(), 0);

  // Widening again finds the configured entry and selects it.
  driver.Type(*picker.displayNameFilterEdit, u"");
  EXPECT_EQ(picker.uninstallItemCheckListBox->ItemIndex(), 1);
}

// Both entries carry the same name. A comes first in key order, so it is selected at index 0 and
// shows version 1.0.
TEST_F(Picker, OfTwoProgramsWithOneNameTheFirstInKeyOrderIsSelected) {
  AddProgram(u"{B0000000-0000-0000-0000-000000000002}", u"Tuner Suite", u"2.0");
  AddProgram(u"{A0000000-0000-0000-0000-000000000001}", u"Tuner Suite", u"1.0");
  TuninstallSetting_Form& picker = Open(u"Tuner Suite");
  EXPECT_EQ(picker.uninstallItemCheckListBox->ItemIndex(), 0);
  EXPECT_EQ(picker.displayVersionLabel->Caption, u"1.0");

  driver.Select(*picker.uninstallItemCheckListBox, 1);
  EXPECT_EQ(picker.displayVersionLabel->Caption, u"2.0");
  // Picking the other entry writes the same name, so the working copy cannot tell the two entries
  // apart.
  EXPECT_EQ(config.MyOsUninstallItemString, u"Tuner Suite");
}

TEST_F(Picker, ANameThatIsNotInstalledSelectsNothingAndStaysConfigured) {
  AddProgram(u"{A0000000-0000-0000-0000-000000000001}", u"Remote Helper", u"1.0");
  // No entry has this name, so nothing is selected, the labels and memo stay empty, and the
  // configured name is kept.
  TuninstallSetting_Form& picker = Open(u"Gone Product");
  EXPECT_EQ(picker.uninstallItemCheckListBox->ItemIndex(), -1);
  EXPECT_EQ(picker.displayNameLabel->Caption, u"");
  EXPECT_EQ(picker.Memo1->Lines->Count(), 0);
  EXPECT_EQ(config.MyOsUninstallItemString, u"Gone Product");
}

// The configured name matches an entry's display name only as written, letter case included.
class PickerLetterCase : public Picker, public ::testing::WithParamInterface<const char16_t*> {};

TEST_P(PickerLetterCase, ANameInAnotherLetterCaseSelectsNothingAndStaysConfigured) {
  AddProgram(u"{B0000000-0000-0000-0000-000000000002}", u"Tuner Suite", u"2.1.0.7");
  TuninstallSetting_Form& picker = Open(GetParam());
  EXPECT_EQ(picker.uninstallItemCheckListBox->Count(), 1);
  EXPECT_EQ(picker.uninstallItemCheckListBox->ItemIndex(), -1);
  EXPECT_EQ(picker.displayNameLabel->Caption, u"");
  EXPECT_EQ(config.MyOsUninstallItemString, GetParam());
}

// Each value differs from the installed name only in letter case.
INSTANTIATE_TEST_SUITE_P(Names, PickerLetterCase, ::testing::Values(u"tuner suite", u"TUNER SUITE", u"Tuner suite"));

}  // namespace
