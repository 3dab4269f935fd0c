/*
 * Drives the setup-option editor through scripted user actions on a temporary machine whose
 * D:\Media folder holds the program and its UTF-16 configuration file. The Editor fixture stands
 * in for the main window around editSetupOptions: Open writes a fixture and loads it into the
 * storage, then builds the live configuration and a snapshot copy of it. Edit queues a script to
 * run inside the modal editor and, on OK, copies the result into live and writes it into the
 * storage. ExitSave writes the file only when live differs from the snapshot. Parameterized suites
 * cover opening, the step count, the popup menu, the step kinds and the browse buttons, and a
 * golden file checks the bytes finally saved.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "maintenance/infFileInfoForm2.h"
#include "maintenance/processViewMain.h"
#include "maintenance/setupOptionForm.h"
#include "maintenance/uninstallSettingForm.h"
#include "platform/forms/ScriptDriver.h"
#include "platform/win/Files.h"
#include "platform/win/Machine.h"
#include "platform/win/Process.h"
#include "storage/rsIniData.h"
#include "storage/rsStorage.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/StringLists.h"
#include "tests/support/TempMachine.h"
#include "tools/Dirtools_2.h"
#include "tools/Mydebugmsg.h"

using namespace forms;
using testsupport::Lines;
using testsupport::TempMachine;

namespace {

// The medium's folder with its trailing backslash, in the form the browse test compares with the
// dialog's InitialDir.
const String kMediaFolder = u"D:\\Media\\";
// The file the storage reads at Open and writes at ExitSave.
const String kConfigFile = u"D:\\Media\\Vornel.vnx";

// Looks a fixture up by name in the folder given by the VORNEL_MAINTENANCE_FIXTURES setting and
// returns the bytes as the read left them.
std::string ReadFixture(const std::string& name) {
  std::string bytes;
  win::ReadHostFile(std::string(VORNEL_MAINTENANCE_FIXTURES) + "/" + name, bytes);
  return bytes;
}

// A fixture as the configuration file holds it: UTF-16 with a byte-order mark.
std::string ConfigFileBytes(const std::string& fixture) {
  // The fixtures are kept as UTF-8 (code page 65001) and converted here, so one conversion serves
  // both the input files and the golden output.
  return testsupport::Utf16LeWithBom(ReadFixture(fixture), 65001);
}

// Reads a file of the temporary machine by its Windows path; the golden test uses it for what the
// exit save wrote.
std::string FileBytes(const String& path) {
  std::string bytes;
  win::ReadWholeFile(path, bytes);
  return bytes;
}

// The program on its medium (D:\Media\Vornel.exe) with its configuration file, and what the main
// window does around the editor: the live configuration read at start with its snapshot, the
// editor opened on it, its result written into the storage on OK, and the save at exit when the
// live configuration differs from the snapshot.
class Editor : public ::testing::Test {
 protected:
  // A throwaway machine whose drive D: and files are the ones the editor and the storage see.
  TempMachine machine;
  // Its MessageLog records every message box shown, which the tests read to count refusals.
  TApplication app;
  // Scripts clicks, typing and selections, and queues the answers for modal forms, input boxes and
  // open dialogs.
  TScriptDriver driver;
  // data names the file and its encoding; storage reads and writes it through data.
  TrsIniData data;
  TrsStorage storage;
  // The configuration the main window would hold; Edit replaces it on OK.
  std::unique_ptr<SetupIniData> live;
  // A copy taken right after loading; ExitSave and the discard tests compare live against it.
  std::unique_ptr<SetupIniData> snapshot;

  // Puts the program's own path in D:\Media, creates that folder, and points the store at
  // kConfigFile as Unicode, all before any test opens a fixture.
  Editor() {
    win::SetModuleFileNameSelf(u"D:\\Media\\Vornel.exe");
    // D: exists only as a folder under the machine's root, so it has to be made on the host before
    // Windows paths on D: can be created.
    std::filesystem::create_directories(machine.Root() / "drive_d");  // the installation medium
    EXPECT_TRUE(win::ForceDirectories(u"D:\\Media"));
    data.SetFileDir(TrsStreamFileDir::fdCustom);
    data.SetOptions({});
    data.SetUnicode(true);
    data.SetFileName(kConfigFile);
    storage.SetOptions({});
    storage.SetStorageData(&data);
  }
  // Detaches the store from data and clears the program path, so the next test starts from its own
  // setup.
  ~Editor() override {
    storage.SetStorageData(nullptr);
    win::SetModuleFileNameSelf(String());
  }

  // Writes the fixture as the configuration file and reads it as the main window does.
  void Open(const std::string& fixture) {
    // The fixture is written first, so storage.Load always reads the file this test chose.
    machine.WriteFile("D:\\Media\\Vornel.vnx", ConfigFileBytes(fixture));
    storage.Load();
    // Built from whatever the storage holds after Load.
    live = std::make_unique<SetupIniData>(&storage);
    // A copy by value, so edits to live never reach the snapshot.
    snapshot = std::make_unique<SetupIniData>(*live);
  }

  // Opens the editor modally on the live configuration, lets the script act on it (the script
  // ends the modal loop), and takes the result over on OK. True when OK was pressed.
  bool Edit(const std::function<void(TsetupOption_Form&)>& script) {
    // The answer is queued before the modal call, because editSetupOptions blocks in its modal
    // loop; the driver runs this callback once the editor is shown.
    driver.AnswerModal([&](TCustomForm& form) {
      auto& editor = dynamic_cast<TsetupOption_Form&>(form);
      EXPECT_EQ(setupOption_Form, &editor);
      script(editor);
      // A script that stopped early, for instance at a failed ASSERT, leaves ModalResult at
      // mrNone; mrCancel ends the loop so the test cannot hang.
      if (editor.ModalResult == mrNone) editor.ModalResult = mrCancel;  // a failed script
    });
    // Yields the edited configuration on OK and nothing otherwise; the editor works on its own
    // copy (m_setupIniData), so live stays untouched until it is taken over below.
    std::optional<SetupIniData> edited = editSetupOptions(nullptr, *live, nullptr, nullptr);
    // The editor's global pointer is cleared once the call returns, so every Edit opens a new
    // form.
    EXPECT_EQ(setupOption_Form, nullptr);
    if (!edited) return false;
    *live = *edited;
    // Writes into the storage only; the file on disk changes only when ExitSave calls
    // storage.Save.
    live->writeIniFile(&storage);
    return true;
  }

  // The save at exit: only when the configuration changed.
  bool ExitSave() {
    // Relies on SetupIniData's equality, which also weighs the selected step of each list, as the
    // selection tests show.
    if (*live == *snapshot) return false;
    storage.Save();
    return true;
  }

  // Brings the page forward as the user does, by its tab (which must be shown).
  void OnPage(TTabSheet* page) {
    // The tab is clicked only when its page is not already active; the ASSERT then catches a page
    // whose tab is hidden and so could not be brought forward.
    TPageControl* control = page->PageControl();
    if (control->ActivePage() != page) driver.Select(*control, page->PageIndex());
    ASSERT_EQ(control->ActivePage(), page);
  }

  // Only the texts, without captions, for the failure output of assertions on MessageLog.
  std::vector<String> Messages() const {
    std::vector<String> texts;
    for (const TShownMessage& m : app.MessageLog) texts.push_back(m.Text);
    return texts;
  }
};

// Names a parameterized case by its `name` field.
struct CaseName {
  // gtest takes the returned string as the case's name, so every name field must use only letters,
  // digits or underscores, as all cases here do.
  template <class Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};

// The position in the editor's tab table is the tab index of osTabControl, whose tabs follow the
// table's order; an unknown caption gives -1.
int TabOf(const String& caption) {
  const auto& table = TsetupOption_Form::tabIndexTable();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].caption == caption) return static_cast<int>(i);
  return -1;
}

// ---- the whole editor on real configuration files ----------------------------------------

// Every kind of setting on every page, the globals, both lists of two Windows tabs, a rename and
// a pasted Windows entry; the file saved at exit is the golden file.
TEST_F(Editor, EditingEveryPageWritesTheGoldenFile) {
  // two-steps gives Win7_64 two install steps, Driver and Player, with Driver selected on its
  // DPInst page, as the opening test shows.
  Open("two-steps.utf8.ini");
  // Edit returns true only when OK closed the editor, so this ASSERT also fails if the script
  // ended some other way.
  ASSERT_TRUE(Edit([&](TsetupOption_Form& f) {
    driver.Type(*f.setupCaptionEdit, u"Vornel Driver Setup");
    driver.Type(*f.cmdParamEdit, u"/S /DRIVER");
    driver.Check(*f.mainFormVisibleCheckBox, false);
    driver.Check(*f.saveTextIniFileCheckBox, true);
    driver.Check(*f.outputDebuMsgCheckBox, true);
    driver.Check(*f.osRestartIfRequiredRadioButton);
    // Three steps per list are stored as typed; the lists shown keep their length until the file
    // is read again.
    driver.Type(*f.maxStepEdit, u"3");

    // Win7_64 (the running Windows), install list, step 0: a setup program.
    ASSERT_EQ(f.osTabControl->TabIndex(), TabOf(u"Win7_64"));
    // Each group below selects a step first, because the pages show and store only the selected
    // step.
    driver.Select(*f.itemListBox, 0);
    driver.Check(*f.setupExeRadioButton);
    // The step's kind decides which pages have tabs, so the kind is checked before its page is
    // brought forward.
    OnPage(f.setupInstTabSheet);
    // Index 1 of the path-type list is "Program Files", as the opening test lists it.
    driver.Select(*f.exePathTypeComboBox, 1);
    driver.Type(*f.setupExeNameEdit, u"Vendor\\setup.exe");
    driver.Type(*f.setupParamSilentEdit, u"/s /v\"/qn\"");
    driver.Type(*f.setupParamNoSilentEdit, u"/v");
    driver.Check(*f.silentAlwaysNoViewRadioButton);
    driver.Check(*f.apDriverTypeRadioButton);
    driver.Check(*f.noItemInProgramAndFeatureCheckBox, false);
    OnPage(f.installInfoTabSheet);
    driver.Check(*f.autoDPInstAlwaysOverwriteRadioButton);
    driver.Type(*f.installDisplayNameEdit, u"Vornel Driver");
    driver.Type(*f.installVersionEdit, u"2.1.0.7");
    driver.Type(*f.installGuidEdit, u"{5A1B2C3D-0000-4000-8000-000000000001}");
    driver.Check(*f.showUpGradMsgCheckBox, true);
    OnPage(f.nextStepTabSheet);
    driver.Select(*f.upgradeTrueNextStepComboBox, 1);   // "Player"
    driver.Select(*f.upgradeFalseNextStepComboBox, 2);  // "NULL"
    // Typed rather than picked, so the stored link is exactly this text.
    driver.Type(*f.nextSetupItemComboBox, u"Player");
    driver.Check(*f.stopAllSetupAfterThisItemCheckBox, true);
    OnPage(f.checkDeviceTabSheet);
    driver.Check(*f.deviceMustExistCheckBox, true);
    // The spaces and the blank line go into the memo as typed; how such lines are stored shows in
    // the golden file.
    driver.Type(*f.deviceStringMemo, u"USB\\VID_1234&PID_5678\r\n  PCI\\VEN_8086&DEV_1234 \r\n   \r\n");

    // Step 1: a hotfix, renamed.
    driver.Select(*f.itemListBox, 1);
    driver.Check(*f.hotFixExeRadioButton);
    OnPage(f.hotFixExeTabSheet);
    driver.Type(*f.hotFixExeNameEdit, u"wusa64.exe");
    driver.Type(*f.hotFixFileNameEdit, u"fix\\Windows6.1-KB1.msu");
    driver.Type(*f.hotFixParamSilentEdit, u"/quiet");
    driver.Type(*f.hotFixParamNoSilentEdit, u"/norestart");
    // The input box is modal, so its answer is queued before the menu item that opens it; step 1
    // is renamed to HotFix.
    driver.AnswerInputBox(u"HotFix");
    driver.PopupItem(*f.itemListBox, u"Change Setup Caption");

    // The uninstall list: an MSI uninstall and a driver-store removal.
    driver.Check(*f.uninstallItemsRadioButton);
    // The uninstall list has a selection of its own, so its step 0 is chosen before its kind is
    // set.
    driver.Select(*f.itemListBox, 0);
    driver.Check(*f.msiUnInstRadioButton);
    OnPage(f.uninstallTabSheet);
    driver.Type(*f.uninstallDisplayNameEdit, u"Vornel Player");
    driver.Type(*f.uninstallGuidEdit, u"{5A1B2C3D-0000-4000-8000-000000000002}");
    driver.Check(*f.unLockApDllCheckBox, true);
    driver.Type(*f.unLockApDllMemo, u"player.exe\r\nvornel.dll");
    driver.Select(*f.itemListBox, 1);
    driver.Check(*f.removeDrvStoreRadioButton);
    OnPage(f.removeDrvStoreTabSheet);
    driver.Type(*f.uninstallDrvStoreInfEdit, u"vornel.inf");
    driver.Type(*f.uninstallDrvStoreVidPidEdit, u"VID_1234&PID_5678");

    // The whole Win7_64 entry into Win81_64.
    driver.PopupItem(*f.itemListBox, u"Copy OS");
    driver.Select(*f.osTabControl, TabOf(u"Win81_64"));
    driver.PopupItem(*f.itemListBox, u"Paste OS");

    // XP32: MSI and DPInst installs, command-line and old-version removals.
    driver.Select(*f.osTabControl, TabOf(u"XP32"));
    // A tab opens on its entry's own run mode, so the install list is chosen explicitly.
    driver.Check(*f.installItemsRadioButton);
    driver.Select(*f.itemListBox, 0);
    driver.Check(*f.msiInstRadioButton);
    OnPage(f.msiInstTabSheet);
    driver.Type(*f.msiFileNameEdit, u"pkg\\player.msi");
    driver.Check(*f.msiForceNoRestartCheckBox, true);
    driver.Select(*f.itemListBox, 1);
    driver.Check(*f.DPInstInstRadioButton);
    OnPage(f.DPInstInstTabSheet);
    driver.Type(*f.DPinstFileNameEdit, u"drv\\x86\\DPInst.exe");
    driver.Check(*f.uninstallItemsRadioButton);
    driver.Select(*f.itemListBox, 0);
    driver.Check(*f.unSetupCmdLineRadioButton);
    OnPage(f.setupCmdLineTabSheet);
    driver.Type(*f.cmdLineExeEdit, u"$(PROGRAM_FILE)Vendor\\uninst.exe");
    driver.Type(*f.cmdLineParamSilentEdit, u"/quiet /log \"$(LOCAL_APPDATA)un.log\"");
    driver.Type(*f.cmdLineParamNoSilentEdit, u"/ask");
    driver.Select(*f.itemListBox, 1);
    driver.Check(*f.removeOldVersionRadioButton);
    OnPage(f.removeOldVersion_TabSheet);
    driver.Type(*f.m_removeOldVersionDisplayNameEdit, u"Old Vornel");
    driver.Type(*f.m_removeOldVersionGuidEdit, u"{5A1B2C3D-0000-4000-8000-000000000000}");
    driver.Type(*f.removeOldDrvStoreInfEdit, u"oldvornel.inf");
    driver.Type(*f.removeOldDrvStoreVidPidEdit, u"VID_1234");

    // Vista32: an automatic DPInst run.
    driver.Select(*f.osTabControl, TabOf(u"Vista32"));
    driver.Check(*f.autoDPInstRadioButton);
    // Checking a kind brings its page forward by itself, so no OnPage call is needed here.
    EXPECT_EQ(f.PageControl->ActivePage(), f.autoDPInstTabSheet);

    // OK sets the modal result and ends the loop; Edit then takes the result over.
    driver.Click(*f.okButton);
  }));
  // gtest builds the streamed message only when the check fails, that is when the log has entries,
  // so front() always has an element to return.
  EXPECT_TRUE(app.MessageLog.empty()) << rtl::ToUtf8(Messages().front());
  // OK passes the debug checkbox to the global switch; the switch is reset so later tests print no
  // debug lines.
  EXPECT_EQ(g_bOutputDebugString.load(), 1);
  g_bOutputDebugString = 0;

  // The edits make live differ from the snapshot, so the exit save writes the file.
  EXPECT_TRUE(ExitSave());
  const std::string written = FileBytes(kConfigFile);
  const std::string golden = ConfigFileBytes("every-page-edited.utf8.ini");
  // A golden file holding no more than its two-byte mark would mean the fixture was never read,
  // and it could match an equally empty write.
  ASSERT_GT(golden.size(), 2u);
  EXPECT_EQ(written, golden);
}

// Showing never changes a step: values that the controls cannot show as they are (a kind, a
// silence rule or a path type without a button or entry, flags above 1, lists with blanks, links
// that name no step) survive a look at every tab, list, step and page. What the look leaves
// behind is the selected step of each list, which travels with OK like any edit.
TEST_F(Editor, LookingAtEverythingChangesNoStepOnlyTheSelection) {
  // odd-values holds settings that the controls cannot represent, and every one of them must come
  // through unchanged.
  Open("odd-values.utf8.ini");
  ASSERT_TRUE(Edit([&](TsetupOption_Form& f) {
    // Visits every tab, both lists, every step and every visible page of both page controls, so
    // any display step that writes values back is caught.
    for (int tab = 0; tab < f.osTabControl->Tabs->Count(); ++tab) {
      driver.Select(*f.osTabControl, tab);
      for (TRadioButton* list : {f.uninstallItemsRadioButton, f.installItemsRadioButton}) {
        driver.Check(*list);
        // Steps are walked from last to first, so each list ends on step 0; the snapshot
        // comparison below then finds exactly one changed selection.
        for (int step = f.itemListBox->Count() - 1; step >= 0; --step) {
          driver.Select(*f.itemListBox, step);
          for (TPageControl* pages : {f.PageControl, f.optionPageControl})
            for (int page = 0; page < pages->PageCount(); ++page)
              if (pages->Pages(page)->TabVisible) driver.Select(*pages, page);
        }
      }
    }
    driver.Select(*f.osTabControl, TabOf(u"Win7_64"));
    driver.Check(*f.installItemsRadioButton);
    // The one deliberate change: step 2 of the Win7_64 install list.
    driver.Select(*f.itemListBox, 2);
    driver.Click(*f.okButton);
  }));
  EXPECT_TRUE(app.MessageLog.empty());
  // The fixture's restart type comes through although no control changed it.
  EXPECT_EQ(live->OsRestartType, 0);
  // 6100064 is the code of the Win7_64 entry, as the opening cases pair them.
  const OneSetupParam& driverStep = live->getOsSetupParam(6100064)->m_installItems[0];
  // The padded parts and the empty last part are kept exactly as they were read.
  EXPECT_EQ(driverStep.DeviceString, u"USB\\VID_1234&PID_5678;  PCI\\VEN_8086&DEV_1234 ; ");
  // A flag of 2 survives although the checkbox can only be on or off.
  EXPECT_EQ(driverStep.bUnLockApDll, 2);
  EXPECT_EQ(driverStep.MsiDPinstExeType, 55);
  EXPECT_EQ(driverStep.m_nextSetupItem, u"NoSuchStep");
  // Only the selection differs from the configuration as it was opened.
  EXPECT_EQ(live->getOsSetupParam(6100064)->getCurInstallIndex(), 2);
  // Setting only the Win7_64 install selection back to 0 must give the snapshot exactly, which
  // shows that nothing else changed.
  SetupIniData unselected = *live;
  unselected.getOsSetupParam(6100064)->m_curInstallIndex = 0;
  EXPECT_TRUE(unselected == *snapshot);
  // The exit save writes the same settings back.
  EXPECT_TRUE(ExitSave());
  storage.Load();
  // Reading the written file back gives settings equal to the ones opened.
  EXPECT_TRUE(SetupIniData(&storage) == *snapshot);
}

// A selection alone is a change: the selected step of each list travels with OK and the exit
// save follows; Exit forgets it.
TEST_F(Editor, TheSelectedStepOfEachListTravelsWithOkAndIsSaved) {
  Open("two-steps.utf8.ini");
  // Selects step 1 of the install list, then switches to the uninstall list and selects its step 1
  // as well.
  auto selectSecondSteps = [&](TsetupOption_Form& f) {
    driver.Select(*f.itemListBox, 1);
    driver.Check(*f.uninstallItemsRadioButton);
    driver.Select(*f.itemListBox, 1);
  };
  EXPECT_FALSE(Edit([&](TsetupOption_Form& f) {
    selectSecondSteps(f);
    // Exit discards the selection, so Edit returns false and live stays as loaded.
    driver.Click(*f.exitButton);
  }));
  EXPECT_TRUE(*live == *snapshot);
  ASSERT_TRUE(Edit([&](TsetupOption_Form& f) {
    selectSecondSteps(f);
    driver.Click(*f.okButton);
  }));
  const OsSetupParam& win7 = *live->getOsSetupParam(6100064);
  // Both lists' selections came back with OK.
  EXPECT_EQ(win7.getCurInstallIndex(), 1);
  EXPECT_EQ(win7.getCurUninstallIndex(), 1);
  EXPECT_FALSE(*live == *snapshot);
  // A selection alone is enough to trigger the exit save.
  EXPECT_TRUE(ExitSave());
  // The next editor opens on the steps selected last.
  EXPECT_FALSE(Edit([&](TsetupOption_Form& f) {
    // The list shown first has step 1 selected, and the install list, checked next, shows its own
    // remembered step 1.
    EXPECT_EQ(f.itemListBox->ItemIndex(), 1);
    driver.Check(*f.installItemsRadioButton);
    EXPECT_EQ(f.itemListBox->ItemIndex(), 1);
    driver.Click(*f.exitButton);
  }));
}

// An edit then a selection: the selection travels with the edited configuration.
TEST_F(Editor, SelectionTravelsWithAnEdit) {
  Open("two-steps.utf8.ini");
  ASSERT_TRUE(Edit([&](TsetupOption_Form& f) {
    // The step is selected before typing, so the name goes to step 1, Player.
    driver.Select(*f.itemListBox, 1);
    driver.Type(*f.installDisplayNameEdit, u"Player");
    driver.Click(*f.okButton);
  }));
  // The selected index comes back together with the edited name.
  EXPECT_EQ(live->getOsSetupParam(6100064)->getCurInstallIndex(), 1);
  EXPECT_TRUE(ExitSave());
}

TEST_F(Editor, ExitAndTheCloseBoxDiscardEveryEdit) {
  Open("two-steps.utf8.ini");
  // Runs the same edits twice, ending once through Exit and once through the close box.
  for (bool closeBox : {false, true}) {
    EXPECT_FALSE(Edit([&](TsetupOption_Form& f) {
      driver.Type(*f.setupCaptionEdit, u"Changed");
      driver.Type(*f.installDisplayNameEdit, u"Changed");
      // Move Down reorders the steps themselves, and even this is discarded.
      driver.PopupItem(*f.itemListBox, u"Move Down");
      driver.Check(*f.uninstallItemsRadioButton);
      if (closeBox)
        driver.CloseBox(f);
      else
        driver.Click(*f.exitButton);
    }));
    // Neither way of closing leaves a trace in live.
    EXPECT_TRUE(*live == *snapshot);
  }
  // Nothing changed, so no file is written.
  EXPECT_FALSE(ExitSave());
}

// ---- opening ------------------------------------------------------------------------------

TEST_F(Editor, OpensWithTheGlobalsTheHelpTextsAndTheTabOfTheRunningWindows) {
  // ASSERT_FALSE because the script ends with Exit.
  Open("two-steps.utf8.ini");
  ASSERT_FALSE(Edit([&](TsetupOption_Form& f) {
    EXPECT_EQ(f.Caption, u"setupOption_Form");
    EXPECT_EQ(f.setupCaptionEdit->Text(), u"Vornel Setup");
    EXPECT_EQ(f.maxStepEdit->Text(), u"2");
    EXPECT_TRUE(f.mainFormVisibleCheckBox->Checked());
    EXPECT_TRUE(f.osNoRestartRadioButton->Checked());
    EXPECT_FALSE(f.outputDebuMsgCheckBox->Checked());
    std::vector<String> tabs;
    for (const TabIndexData& row : TsetupOption_Form::tabIndexTable()) tabs.push_back(row.caption);
    EXPECT_EQ(Lines(*f.osTabControl->Tabs), tabs);
    // On opening, the editor selects the tab of the running Windows, which is Win7_64 on this
    // machine.
    EXPECT_EQ(f.osTabControl->TabIndex(), TabOf(u"Win7_64"));
    EXPECT_TRUE(f.installItemsRadioButton->Checked());
    EXPECT_EQ(Lines(*f.itemListBox->Items), (std::vector<String>{u"Driver", u"Player"}));
    // The first step is selected, its DPInst page is active and its file name is shown.
    EXPECT_EQ(f.itemListBox->ItemIndex(), 0);
    EXPECT_EQ(f.PageControl->ActivePage(), f.DPInstInstTabSheet);
    EXPECT_EQ(f.DPinstFileNameEdit->Text(), u"drv\\DPInst.exe");

    EXPECT_EQ(Lines(*f.exePathTypeComboBox->Items), (std::vector<String>{u"Vornel.exe Path", u"Program Files"}));
    EXPECT_EQ(Lines(*f.parameterMemo->Lines),
              (std::vector<String>{u"/s /v\"/qn\"  ==> Setup.exe silent",
                                   u"/f2 ==> Old InstallShield Setup.exe Log to DVD problem"}));
    // The help line keeps its spacing exactly: 2 for /s, 1 space, 7 for /v"/qn" (each \" counts as
    // one character), 2 spaces, 3 for ==>, 1 space, 9 for Setup.exe, 1 space and 6 for silent, 32
    // in all.
    EXPECT_EQ(f.parameterMemo->Lines->Strings(0).size(), 32u);
    std::vector<String> macros;
    // One memo line per macro, in the map's iteration order, with macro and folder joined by "
    // ==>  ".
    for (const auto& [macro, folder] : g_pathMacroMap) macros.push_back(macro + u"  ==>  " + folder);
    EXPECT_EQ(Lines(*f.cmdLineMacroMemo->Lines), macros);
    // "$(APPDATA)" has 10 characters and the separator 7, so the prefix is 17 long.
    EXPECT_EQ(f.cmdLineMacroMemo->Lines->Strings(0).substr(0, 17), u"$(APPDATA)  ==>  ");
    // The sixth line starts with "$(SETUP_EXE_PATH)", 17 characters, plus the 7 of the separator,
    // which makes 24.
    EXPECT_EQ(f.cmdLineMacroMemo->Lines->Strings(5).substr(0, 24), u"$(SETUP_EXE_PATH)  ==>  ");
    // The MSI and DPInst pages show one and the same help text.
    EXPECT_EQ(f.MsiInstMsgLabel->Caption, f.DPInstMsgLabel->Caption);
    EXPECT_EQ(f.DPInstMsgLabel->Caption.find(u"(if Check HW is Checked)") != String::npos, true);
    driver.Click(*f.exitButton);
  }));
}

// The captions of the form resource, as the system shows them.
const std::vector<std::pair<const char*, const char16_t*>> kCaptions = {
    {"mainFormVisibleCheckBox", u"Main Form Visible"},
    {"saveTextIniFileCheckBox", u"Save Text INI File"},
    {"outputDebuMsgCheckBox", u"Output Debug Message"},
    {"osRestartTypeRadioGroup", u"Os Restart Type"},
    {"osNoRestartRadioButton", u"No Restart"},
    {"osForceRestartRadioButton", u"Force Restart"},
    {"osRestartIfRequiredRadioButton", u"If Required"},
    {"installItemsRadioButton", u"Install Click Run following Steps"},
    {"uninstallItemsRadioButton", u"UnInstall Click Run following Steps"},
    {"maxStepLabel", u"Max Step Number :"},
    {"okButton", u"OK"},
    {"exitButton", u"Exit"},
    {"uninstallSettingButton", u"UnInstall Setting..."},
    {"viewProcessButton", u"View Process"},
    {"viewInfFileButton", u"View Inf File"},
    {"silentTypeGroupBox", u"Silent Type"},
    {"silentByCmdParamRadioButton", u"By Cmd Param"},
    {"silentAlwaysViewRadioButton", u"Always No Silent"},
    {"silentAlwaysNoViewRadioButton", u"Always Silent"},
    {"installTypeGroupBox", u"Install / UnInstall Type"},
    {"msiInstRadioButton", u"MSI Inst"},
    {"msiUnInstRadioButton", u"MSI UnInst"},
    {"DPInstInstRadioButton", u"DPInst Inst"},
    {"DPInstUnInstRadioButton", u"DPInst UnInst"},
    {"autoDPInstRadioButton", u"Auto DPInst"},
    {"autoUnDPInstRadioButton", u"Auto UnDPInst"},
    {"setupExeRadioButton", u"Setup Exe "},
    {"unSetupExeRadioButton", u"UnSetup Exe"},
    {"hotFixExeRadioButton", u"Windows Hot Fix "},
    {"unHotFixExeRadioButton", u"UnInst Hot Fix"},
    {"setupCmdLineRadioButton", u"Setup Cmd Line"},
    {"unSetupCmdLineRadioButton", u"Unsetup Cmd Line"},
    {"removeDrvStoreRadioButton", u"Remove Drv Store"},
    {"removeOldVersionRadioButton", u"Remove Old Version"},
    {"apTypeGroupBox", u"AP Type"},
    {"apDriverTypeRadioButton", u"Driver Type"},
    {"apCodecTypeRadioButton", u"Codec Type"},
    {"apPlugInTypeRadioButton", u"MCE PlugIn"},
    {"apDefaultTypeRadioButton", u"AP"},
    {"noItemInProgramAndFeatureCheckBox", u"No Item In Program and Feature"},
    {"setupInstTabSheet", u"Setup Inst"},
    {"_browserButton", u"Browser"},
    {"uninstallTabSheet", u"UnInstall"},
    {"unLockApDllCheckBox", u"UnLock Following AP or DLL"},
    {"autoDPInstTabSheet", u"Auto DPInst"},
    {"msiInstTabSheet", u"Msi Inst"},
    {"msiInstBrowserButton", u"Browser..."},
    {"msiForceNoRestartCheckBox", u"Force No Restart"},
    {"DPInstInstTabSheet", u"DPInst Inst"},
    {"DPInstBrowserButton", u"Browser..."},
    {"checkDeviceTabSheet", u"Check Device"},
    {"deviceMustExistCheckBox", u"Device Must Exist When Install (Include Device String Bellow)"},
    {"removeDrvStoreTabSheet", u"Remove Drv Store"},
    {"hotFixExeTabSheet", u"WinHotFix"},
    {"hotFixBrowserButton", u"Browser"},
    {"setupCmdLineTabSheet", u"Cmd Line"},
    {"removeOldVersion_TabSheet", u"Remove Old Version"},
    {"installInfoTabSheet", u"Install Ver Info"},
    {"autoDPInstAlwaysOverwriteRadioButton", u"Always OverWrite"},
    {"autoDPInstMustNewerVerRadioButton", u"Must Newer Version"},
    {"showUpGradMsgCheckBox", u"Show Upgrade Msg"},
    {"nextStepTabSheet", u"Next Step "},
    {"stopAllSetupAfterThisItemCheckBox", u"Stop All Setup After this step"},
};

// The labels of each place, in the order shown (the help texts aside).
const std::vector<std::pair<const char*, std::vector<String>>> kLabels = {
    {"setupOption_Form", {u"Setup Caption", u"Default Vornel.exe Cmd Line Param"}},
    {"setupInstTabSheet", {u"Setup Exe Path", u"Setup Exe Name", u"Setup Param Silent", u"Setup Param No Silent"}},
    {"uninstallTabSheet", {u"Uninstall Display Name", u"Uninstall GUID"}},
    {"msiInstTabSheet", {u"Msi File Name"}},
    {"DPInstInstTabSheet", {u"DPInst File Name"}},
    {"removeDrvStoreTabSheet", {u"Uninstall Driver Strore INF File", u"Uninstall Driver Strore VidPid"}},
    {"hotFixExeTabSheet", {u"Hot Fix Exe Name", u"Hot Fix File Name", u"Param Silent", u"Param No Silent"}},
    {"setupCmdLineTabSheet",
     {u"Install/Uninstall Cmd Line Exe", u"Install/UnInstall Cmd Line Param (Silent)",
      u"Install/UnInstall Cmd Line Param (No Silent)"}},
    {"removeOldVersion_TabSheet",
     {u"Remove Old Version Display Name  Filter", u"Remove Old Version Guid", u"Remove Old Driver Store INF",
      u"Remove Old Driver Store VIDPID"}},
    {"installInfoTabSheet", {u"Install Display Name", u"Install Version", u"Install or Upgrade GUID"}},
    {"nextStepTabSheet", {u"Need Upgrad True Run Next Step", u"Need Upgrad False Run Next Step", u"Next Step Item"}},
};

// Every control of the form resource: its caption, its place, and a rectangle inside its parent.
TEST_F(Editor, TheFormResourceGivesEveryControlItsCaptionAndPlace) {
  // Only the form resource is examined; the fixture is needed just to open the editor.
  Open("two-steps.utf8.ini");
  ASSERT_FALSE(Edit([&](TsetupOption_Form& f) {
    // Each control is found by its Name and must show the caption the resource gives it.
    for (const auto& [name, caption] : kCaptions)
      EXPECT_EQ(driver.Find<TControl>(f, rtl::FromUtf8(name)).Caption, caption) << name;
    for (const auto& [place, labels] : kLabels) {
      // The form itself is one of the places; every other place is looked up by name.
      auto& parent = place == std::string("setupOption_Form") ? static_cast<TWinControl&>(f)
                                                              : driver.Find<TWinControl>(f, rtl::FromUtf8(place));
      std::vector<String> shown;
      for (int i = 0; i < parent.ControlCount(); ++i)
        if (auto* label = dynamic_cast<TLabel*>(parent.Controls(i)); label && !label->Name.ends_with(u"MsgLabel"))
          shown.push_back(label->Caption);
      EXPECT_EQ(shown, labels) << place;
    }
    std::vector<String> items;
    // The "-" entries are the menu's separators.
    for (int i = 0; i < f.PopupMenu1->Count(); ++i) items.push_back(f.PopupMenu1->Items(i)->Caption);
    EXPECT_EQ(items, (std::vector<String>{u"Change Setup Caption", u"Move Up", u"Move Down", u"-", u"Copy Item",
                                          u"Paste Item", u"-", u"Copy OS", u"Paste OS"}));
    EXPECT_EQ(f.itemListBox->PopupMenu, f.PopupMenu1);
    // The restart buttons belong to the window, each step group's buttons to their group.
    EXPECT_EQ(f.osNoRestartRadioButton->Parent(), &f);
    EXPECT_EQ(f.removeOldVersionRadioButton->Parent(), f.installTypeGroupBox);
    EXPECT_EQ(f.itemListBox->Parent(), f.osTabControl);
    EXPECT_EQ(f.PageControl->Parent(), f.osTabControl);
    // Ten step pages and two option pages.
    EXPECT_EQ(f.PageControl->PageCount(), 10);
    EXPECT_EQ(f.optionPageControl->PageCount(), 2);
    EXPECT_EQ(f.exePathTypeComboBox->Style, csDropDownList);
    EXPECT_TRUE(f.parameterMemo->ReadOnly);
    EXPECT_TRUE(f.cmdLineMacroMemo->ReadOnly);

    // A depth-first walk with an explicit stack over every windowed control, checking that each
    // child lies within its parent's area.
    std::vector<TWinControl*> pending{&f};
    while (!pending.empty()) {
      TWinControl* parent = pending.back();
      pending.pop_back();
      // A page's area is its page control's.
      TControl* area = dynamic_cast<TTabSheet*>(parent) ? static_cast<TControl*>(parent->Parent()) : parent;
      // The form is measured by its client area, not including the frame.
      const int width = area == &f ? f.ClientWidth : area->Width;
      const int height = area == &f ? f.ClientHeight : area->Height;
      for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        // Windowed children are pushed, so their own children are checked in turn.
        if (auto* holder = dynamic_cast<TWinControl*>(c)) pending.push_back(holder);
        // Tab sheets take their size from their page control, so only their children are measured.
        if (dynamic_cast<TTabSheet*>(c)) continue;
        EXPECT_TRUE(c->Width > 0 && c->Height > 0 && c->Left >= 0 && c->Top >= 0 && c->Left + c->Width <= width &&
                    c->Top + c->Height <= height)
            << rtl::ToUtf8(c->Name) << " in " << rtl::ToUtf8(parent->Name);
      }
    }
    driver.Click(*f.exitButton);
  }));
}

// The help texts are 8-bit text of code page 950, read through the system's code page.
TEST_F(Editor, HelpTextsReadAsTraditionalChineseOnASystemOfCodePage950) {
  // Switches the system code page for this test and restores 1252 when it leaves scope, even when
  // an assertion ends the test early.
  struct CodePage950 {
    CodePage950() { rtl::SetAnsiCodePage(950); }
    ~CodePage950() { rtl::SetAnsiCodePage(1252); }
  } codePage;
  Open("two-steps.utf8.ini");
  // Queued here directly instead of through Edit, so the captions are read while code page 950 is
  // in force.
  driver.AnswerModal([&](TCustomForm& form) {
    auto& f = dynamic_cast<TsetupOption_Form&>(form);
    EXPECT_EQ(f.DPInstMsgLabel->Caption,
              u"安裝時執行下列步驟\n1.檢查硬體是否存在(if Check HW is Checked)\n2.檢查Command Line Parameter\n"
              u"3.解除相關鎖定\n4.檢查是否需要升級或安裝\n5.執行安裝");
    EXPECT_EQ(f.AutoDPInstMsgLabel->Caption,
              u"安裝時執行下列步驟\n1.檢查硬體是否存在(if Check HW is Checked)\n2.檢查Command Line Parameter\n"
              u"3.解除相關鎖定\n4.執行安裝");
    // Cancel makes editSetupOptions return nothing, which the next line expects.
    f.ModalResult = mrCancel;
  });
  EXPECT_FALSE(editSetupOptions(nullptr, *live, nullptr, nullptr));
}

// One opening setup: the OS code and restart type placed on live before the editor opens, with the
// tab and restart button expected.
struct OpeningCase {
  const char* name;
  int curOsCode;
  int osRestartType;
  const char16_t* tab;
  const char* restartButton;  // the one checked, or "" for none
};

// Each case runs on a fresh Editor fixture.
class EditorOpening : public Editor, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(EditorOpening, SelectsTheTabAndTheRestartButton) {
  Open("two-steps.utf8.ini");
  // Overrides the loaded values, so the editor opens on the case's code and restart type.
  live->m_curOsCode = GetParam().curOsCode;
  live->OsRestartType = GetParam().osRestartType;
  ASSERT_TRUE(Edit([&](TsetupOption_Form& f) {
    EXPECT_EQ(f.osTabControl->TabIndex(), TabOf(GetParam().tab));
    // Only the named button is checked, and for an empty name none of them is.
    for (TRadioButton* button :
         {f.osNoRestartRadioButton, f.osForceRestartRadioButton, f.osRestartIfRequiredRadioButton})
      EXPECT_EQ(button->Checked(), rtl::ToUtf8(button->Name) == GetParam().restartButton) << rtl::ToUtf8(button->Name);
    driver.Click(*f.okButton);
  }));
  EXPECT_EQ(live->OsRestartType, GetParam().osRestartType);  // unchanged also for a value without a button
}

// Restart types 3, 1 and 2 check No Restart, Force Restart and If Required, while 0 and 7 check
// none; codes 100000000 and 4000000 open on the XP32 tab.
INSTANTIATE_TEST_SUITE_P(Cases, EditorOpening,
                         ::testing::Values(OpeningCase{"Win7_64", 6100064, 3, u"Win7_64", "osNoRestartRadioButton"},
                                           OpeningCase{"XP64", 5200064, 1, u"XP64", "osForceRestartRadioButton"},
                                           OpeningCase{"98SE", 4110000, 2, u"98SE", "osRestartIfRequiredRadioButton"},
                                           OpeningCase{"NewerWindows", 100000000, 0, u"XP32", ""},
                                           OpeningCase{"Windows95", 4000000, 7, u"XP32", ""}),
                         CaseName());

// The three buttons show the other maintenance windows, one instance each; the picker belongs to
// the editor and ends with it, the browser ends with the window that made it, the viewer stays.
TEST_F(Editor, OpensThePickerTheBrowserAndTheViewerOnceEach) {
  // ASSERT_FALSE because the script ends with Exit.
  Open("two-steps.utf8.ini");
  ASSERT_FALSE(Edit([&](TsetupOption_Form& f) {
    // Clicking each button twice must not create a second window.
    for (int round = 0; round < 2; ++round) {
      driver.Click(*f.uninstallSettingButton);
      driver.Click(*f.viewInfFileButton);
      driver.Click(*f.viewProcessButton);
    }
    ASSERT_NE(uninstallSetting_Form, nullptr);
    ASSERT_NE(infFileInfo_Form, nullptr);
    ASSERT_NE(viewProcessForm, nullptr);
    EXPECT_TRUE(uninstallSetting_Form->Visible && infFileInfo_Form->Visible && viewProcessForm->Visible);
    // The editor owns the picker and the browser, so both are destroyed along with it.
    EXPECT_EQ(uninstallSetting_Form->Owner(), &f);
    EXPECT_EQ(infFileInfo_Form->Owner(), &f);
    int pickers = 0;
    // Counts the editor's components of the picker's type, showing that the second click reused
    // the first window.
    for (int i = 0; i < f.ComponentCount(); ++i)
      pickers += dynamic_cast<TuninstallSetting_Form*>(f.Components(i)) != nullptr;
    EXPECT_EQ(pickers, 1);
    driver.Click(*f.exitButton);
  }));
  // Both globals are cleared once the editor that owns their windows is gone.
  EXPECT_EQ(uninstallSetting_Form, nullptr);
  EXPECT_EQ(infFileInfo_Form, nullptr);
  // The viewer outlives the editor; it is freed here so later tests start without it.
  EXPECT_NE(viewProcessForm, nullptr);
  rtl::FreeAndNil(viewProcessForm);
}

// ---- OK: the globals and the step count ---------------------------------------------------

struct MaxStepCase {
  const char* name;
  const char16_t* typed;
  int stored;
};

class EditorMaxStep : public Editor, public ::testing::WithParamInterface<MaxStepCase> {};

// OK takes the count as typed, with no message: a text that is no integer stands for 6, and a
// count above the longest list the configuration reads is stored as it is.
TEST_P(EditorMaxStep, OkStoresTheCountAsTypedOrSixForNoInteger) {
  Open("two-steps.utf8.ini");
  // Any text, even one that is no integer, is accepted by OK.
  ASSERT_TRUE(Edit([&](TsetupOption_Form& f) {
    driver.Type(*f.maxStepEdit, GetParam().typed);
    driver.Click(*f.okButton);
    EXPECT_EQ(f.ModalResult, mrOk);
  }));
  EXPECT_EQ(live->MaxStepCount, GetParam().stored);
  // The message is built only on failure, so front() runs only when the log has an entry.
  EXPECT_TRUE(app.MessageLog.empty()) << rtl::ToUtf8(Messages().front());
  // The lists shown keep their length until the configuration is read again.
  EXPECT_EQ(live->getOsSetupParam(6100064)->m_installItems.size(), 2u);
}

// "$10" is read as hexadecimal, 16; "-1" is kept as typed; "99999999999" does not fit an int and,
// like "six" and "", stands for 6.
INSTANTIATE_TEST_SUITE_P(Cases, EditorMaxStep,
                         ::testing::Values(MaxStepCase{"Ten", u"10", 10}, MaxStepCase{"Zero", u"0", 0},
                                           MaxStepCase{"Limit", u"1000", 1000}, MaxStepCase{"Hexadecimal", u"$10", 16},
                                           MaxStepCase{"Text", u"six", 6}, MaxStepCase{"Empty", u"", 6},
                                           MaxStepCase{"AboveTheLimit", u"2000", 2000},
                                           MaxStepCase{"Negative", u"-1", -1},
                                           MaxStepCase{"Overflow", u"99999999999", 6}),
                         CaseName());

// 2000 is written as typed and read back as lists of at most 1000 steps.
TEST_F(Editor, ACountAboveTheLimitIsSavedAsTypedAndReadAsTheLongestList) {
  Open("two-steps.utf8.ini");
  ASSERT_TRUE(Edit([&](TsetupOption_Form& f) {
    driver.Type(*f.maxStepEdit, u"2000");
    driver.Click(*f.okButton);
  }));
  // The changed count makes live differ, so the file is written with 2000.
  EXPECT_TRUE(ExitSave());
  // Loads the file just written.
  storage.Load();
  SetupIniData reread(&storage);
  EXPECT_EQ(reread.MaxStepCount, 2000);
  // Reading caps each list at 1000 steps, while the stored count stays 2000.
  EXPECT_EQ(reread.getOsSetupParam(6100064)->m_installItems.size(), 1000u);
  EXPECT_EQ(reread.getOsSetupParam(6100064)->m_uninstallItems.size(), 1000u);
}

TEST_F(Editor, UncheckingTheDebugSwitchStopsDebugLinesAtOkAlready) {
  Open("two-steps.utf8.ini");
  // The global switch and the configuration both start on, so the check below can see OK turn the
  // global off.
  g_bOutputDebugString = 1;
  live->bOutputDebugString = 1;
  ASSERT_TRUE(Edit([&](TsetupOption_Form& f) {
    driver.Check(*f.outputDebuMsgCheckBox, false);
    driver.Click(*f.okButton);
    // Read inside the script, after the OK click but while the modal call is still running.
    EXPECT_EQ(g_bOutputDebugString.load(), 0);  // before the caller has the result
  }));
  EXPECT_EQ(live->bOutputDebugString, 0);
}

// ---- the popup menu -----------------------------------------------------------------------

struct PopupCase {
  const char* name;
  int maxSteps;    // steps per list
  int startIndex;  // install step selected first
  std::function<void(TScriptDriver&, TsetupOption_Form&)> act;
  std::vector<String> names;  // the shown list afterwards
  int selected;
  const char16_t* display;  // the selected step's display name, as the pages show it
  size_t messages;
};

class EditorPopup : public Editor, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(EditorPopup, ActsOnTheShownList) {
  const PopupCase& c = GetParam();
  Open("two-steps.utf8.ini");
  // The step count is rewritten in the store's InstallData section and live is rebuilt from the
  // store, so each list has c.maxSteps steps.
  storage.SetRootSection(u"InstallData");
  storage.WriteInteger(u"MaxStepCount", c.maxSteps);
  live = std::make_unique<SetupIniData>(&storage);
  // Steps named A, B, C ... each with its own display name, so that moves and copies show.
  for (OsSetupParam* os : {live->getOsSetupParam(6100064), live->getOsSetupParam(6100032)}) {
    for (size_t i = 0; i < os->m_installItems.size(); ++i) {
      // Step i gets the letter 'A' + i, so step 2 is C with the display name "Product C".
      const String letter(1, static_cast<char16_t>(u'A' + i));
      os->m_installItems[i].SetupApName = os->m_osCode == 6100064 ? letter : u"w32" + letter;
      os->m_installItems[i].InstallDisplayName = u"Product " + os->m_installItems[i].SetupApName;
    }
  }
  // Win7_32 gets run mode 5 and uninstall selection 1; the paste case expects its tab to open on
  // the uninstall list and expects both to travel with Paste OS.
  live->getOsSetupParam(6100032)->m_runMode = 5;
  live->getOsSetupParam(6100032)->m_curUninstallIndex = 1;
  ASSERT_TRUE(Edit([&](TsetupOption_Form& f) {
    // A negative start index leaves the empty list with no selection.
    if (c.startIndex >= 0) driver.Select(*f.itemListBox, c.startIndex);
    c.act(driver, f);
    EXPECT_EQ(Lines(*f.itemListBox->Items), c.names);
    EXPECT_EQ(f.itemListBox->ItemIndex(), c.selected);
    // The display name is compared only when a step is selected.
    if (c.display) {
      EXPECT_EQ(f.installDisplayNameEdit->Text(), c.display);
    }
    driver.Click(*f.okButton);
  }));
  // Refusals show up as messages, counted after OK.
  EXPECT_EQ(app.MessageLog.size(), c.messages);
}

// Right-clicks the step list and picks the named item.
void Popup(TScriptDriver& d, TsetupOption_Form& f, const char16_t* item) {
  d.PopupItem(*f.itemListBox, item);
}

// The six Win7_64 install steps as named in the test, in order.
const std::vector<String> kSix = {u"A", u"B", u"C", u"D", u"E", u"F"};

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorPopup,
    ::testing::Values(
        PopupCase{"MoveUpOnTheFirstStep", 6, 0, [](auto& d, auto& f) { Popup(d, f, u"Move Up"); }, kSix, 0, u"Product A", 0},
        PopupCase{"MoveDownOnTheLastStep", 6, 5, [](auto& d, auto& f) { Popup(d, f, u"Move Down"); }, kSix, 5, u"Product F", 0},
        PopupCase{"MoveDownInTheMiddle", 6, 2, [](auto& d, auto& f) { Popup(d, f, u"Move Down"); },
                  {u"A", u"B", u"D", u"C", u"E", u"F"}, 3, u"Product C", 0},
        PopupCase{"MoveUpPastTheTop", 6, 2,
                  [](auto& d, auto& f) {
                    // Starting on C at index 2: the first move gives A,C,B with C at 1, the second
                    // C,A,B with C at 0, and the third does nothing at the top.
                    Popup(d, f, u"Move Up");
                    Popup(d, f, u"Move Up");
                    Popup(d, f, u"Move Up");
                  },
                  {u"C", u"A", u"B", u"D", u"E", u"F"}, 0, u"Product C", 0},
        PopupCase{"PasteWithAnEmptyClipboard", 6, 3,
                  [](auto& d, auto& f) {
                    // Nothing has been copied yet, so both pastes leave the list and selection as
                    // they are, with no message.
                    Popup(d, f, u"Paste Item");
                    Popup(d, f, u"Paste OS");
                  },
                  kSix, 3, u"Product D", 0},
        // Pasted again onto the same step, the copy keeps its name; onto another step it would give
        // two steps one name, and nothing is pasted.
        PopupCase{"CopyAndPasteAStepTwice", 6, 0,
                  [](auto& d, auto& f) {
                    // A is copied from step 0 and pasted onto E at step 4, which becomes
                    // Copy_From_A.
                    Popup(d, f, u"Copy Item");
                    d.Select(*f.itemListBox, 4);
                    Popup(d, f, u"Paste Item");
                    // Pasting again onto the same step keeps the name Copy_From_A.
                    Popup(d, f, u"Paste Item");
                    d.Select(*f.itemListBox, 1);
                    // Pasting onto B would give two steps the name Copy_From_A, so it is refused
                    // with the single message counted.
                    Popup(d, f, u"Paste Item");
                  },
                  {u"A", u"B", u"C", u"D", u"Copy_From_A", u"F"}, 1, u"Product B", 1},
        PopupCase{"RenameAStep", 6, 1,
                  [](auto& d, auto& f) {
                    // The answer is queued before the item opens the input box.
                    d.AnswerInputBox(u"Renamed_B");
                    Popup(d, f, u"Change Setup Caption");
                  },
                  {u"A", u"Renamed_B", u"C", u"D", u"E", u"F"}, 1, u"Product B", 0},
        PopupCase{"RenameCancelled", 6, 1,
                  [](auto& d, auto& f) {
                    // nullopt answers Cancel, which leaves the name as it was.
                    d.AnswerInputBox(std::nullopt);
                    Popup(d, f, u"Change Setup Caption");
                  },
                  kSix, 1, u"Product B", 0},
        PopupCase{"RenameToAnEmptyNameIsRefused", 6, 1,
                  [](auto& d, auto& f) {
                    // A name of spaces only counts as empty and is refused with a message.
                    d.AnswerInputBox(u"  ");
                    Popup(d, f, u"Change Setup Caption");
                  },
                  kSix, 1, u"Product B", 1},
        PopupCase{"RenameToAnotherStepsNameIsRefused", 6, 1,
                  [](auto& d, auto& f) {
                    // "E" already names step 4, so the rename is refused with a message.
                    d.AnswerInputBox(u"E");
                    Popup(d, f, u"Change Setup Caption");
                    d.AnswerInputBox(u"e");  // names differ in letter case
                    Popup(d, f, u"Change Setup Caption");
                  },
                  {u"A", u"e", u"C", u"D", u"E", u"F"}, 1, u"Product B", 1},
        PopupCase{"EveryItemOnAnEmptyList", 0, -1,
                  [](auto& d, auto& f) {
                    // With maxSteps 0 no list has a step, so every item must do nothing and show
                    // no message.
                    for (const char16_t* item : {u"Change Setup Caption", u"Move Up", u"Move Down", u"Copy Item",
                                                 u"Paste Item", u"Copy OS", u"Paste OS"})
                      Popup(d, f, item);
                    // Without a step the pages store nothing and browse nothing.
                    d.Type(*f.installDisplayNameEdit, u"Nowhere");
                    d.Check(*f.removeDrvStoreRadioButton);
                    d.Click(*f.DPInstBrowserButton);
                    // Unanswered stays empty, so the browse asked for no dialog.
                    EXPECT_TRUE(d.Unanswered.empty());
                  },
                  {}, -1, nullptr, 0},
        PopupCase{"PasteOsOntoAnotherWindows", 6, 4,
                  [](auto& d, auto& f) {
                    // Win7_32 opens on its uninstall list because of the run mode set above.
                    d.Select(*f.osTabControl, TabOf(u"Win7_32"));
                    ASSERT_TRUE(f.uninstallItemsRadioButton->Checked());
                    Popup(d, f, u"Copy OS");
                    d.Select(*f.osTabControl, TabOf(u"Win7_64"));
                    ASSERT_TRUE(f.installItemsRadioButton->Checked());
                    // Paste OS replaces the Win7_64 entry with the copy, its run mode and
                    // selection included.
                    Popup(d, f, u"Paste OS");
                    // The tab shows the pasted run mode, its radio button and its current step.
                    EXPECT_TRUE(f.uninstallItemsRadioButton->Checked());
                    // Back on the install list, the pasted steps w32A to w32F show with step 0
                    // selected.
                    d.Check(*f.installItemsRadioButton);
                  },
                  {u"w32A", u"w32B", u"w32C", u"w32D", u"w32E", u"w32F"}, 0, u"Product w32A", 0},
        PopupCase{"CopyOsAndPasteItBack", 6, 2,
                  [](auto& d, auto& f) {
                    // The copy holds the order A to F with C selected at 2.
                    Popup(d, f, u"Copy OS");
                    // C moves to index 3; pasting the copy back then restores A to F with the
                    // selection at 2.
                    Popup(d, f, u"Move Down");
                    Popup(d, f, u"Paste OS");
                  },
                  kSix, 2, u"Product C", 0}),
    CaseName());

// A pasted Windows entry keeps its own name and OS code, so it is written to its own sections.
TEST_F(Editor, PasteOsKeepsTheEntrysNameAndCode) {
  Open("two-steps.utf8.ini");
  ASSERT_TRUE(Edit([&](TsetupOption_Form& f) {
    // Copies the Win7_64 entry, the tab the editor opens on.
    driver.PopupItem(*f.itemListBox, u"Copy OS");
    driver.Select(*f.osTabControl, TabOf(u"Win7_32"));
    driver.PopupItem(*f.itemListBox, u"Paste OS");
    driver.Click(*f.okButton);
  }));
  // The Win7_32 entry holds the copied steps but keeps its own name and code.
  const OsSetupParam* pasted = live->getOsSetupParam(6100032);
  EXPECT_EQ(pasted->m_osName, u"OsWin7_32");
  EXPECT_EQ(pasted->m_osCode, 6100032);
  // Player at step 1, with its MSI file, came from Win7_64.
  EXPECT_EQ(pasted->m_installItems[1].SetupApName, u"Player");
  EXPECT_EQ(pasted->m_installItems[1].SetupMsiFile, u"player.msi");
}

// ---- the step pages -----------------------------------------------------------------------

struct KindCase {
  const char* name;
  const char* button;
  const char* page;
  bool installInfo;
};

class EditorKinds : public Editor, public ::testing::WithParamInterface<KindCase> {};

// A kind shows its page and "Check Device" only, shows or hides "Install Ver Info", and changes
// no other setting of the step.
TEST_P(EditorKinds, ShowTheirPage) {
  const KindCase& c = GetParam();
  Open("two-steps.utf8.ini");
  // The step as loaded; after the kind change, only its kind may differ.
  OneSetupParam before = live->getOsSetupParam(6100064)->m_installItems[0];
  ASSERT_TRUE(Edit([&](TsetupOption_Form& f) {
    auto& button = driver.Find<TRadioButton>(f, rtl::FromUtf8(c.button));
    driver.Check(button);
    std::vector<std::string> shown;
    for (int i = 0; i < f.PageControl->PageCount(); ++i)
      if (f.PageControl->Pages(i)->TabVisible) shown.push_back(rtl::ToUtf8(f.PageControl->Pages(i)->Name));
    std::vector<std::string> expected{c.page, "checkDeviceTabSheet"};
    // Sorted because only which pages show matters, not their order.
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(rtl::ToUtf8(f.PageControl->ActivePage()->Name), c.page);
    EXPECT_EQ(f.installInfoTabSheet->TabVisible, c.installInfo);
    EXPECT_TRUE(f.nextStepTabSheet->TabVisible);
    // The button's Tag is the kind that gets stored, so the expectation changes by that value
    // alone.
    before.MsiDPinstExeType = button.Tag;
    driver.Click(*f.okButton);
  }));
  // Every other field of the step is unchanged.
  EXPECT_TRUE(live->getOsSetupParam(6100064)->m_installItems[0] == before);
}

// The four uninstall kinds share the uninstall page, the auto pair and the command-line pair each
// share one page, and only the six install kinds show Install Ver Info.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditorKinds,
    ::testing::Values(KindCase{"Msi", "msiInstRadioButton", "msiInstTabSheet", true},
                      KindCase{"MsiUn", "msiUnInstRadioButton", "uninstallTabSheet", false},
                      KindCase{"DPInst", "DPInstInstRadioButton", "DPInstInstTabSheet", true},
                      KindCase{"DPInstUn", "DPInstUnInstRadioButton", "uninstallTabSheet", false},
                      KindCase{"AutoDPInst", "autoDPInstRadioButton", "autoDPInstTabSheet", true},
                      KindCase{"AutoUnDPInst", "autoUnDPInstRadioButton", "autoDPInstTabSheet", false},
                      KindCase{"SetupExe", "setupExeRadioButton", "setupInstTabSheet", true},
                      KindCase{"UnSetupExe", "unSetupExeRadioButton", "uninstallTabSheet", false},
                      KindCase{"HotFix", "hotFixExeRadioButton", "hotFixExeTabSheet", true},
                      KindCase{"UnHotFix", "unHotFixExeRadioButton", "uninstallTabSheet", false},
                      KindCase{"CmdLine", "setupCmdLineRadioButton", "setupCmdLineTabSheet", true},
                      KindCase{"UnCmdLine", "unSetupCmdLineRadioButton", "setupCmdLineTabSheet", false},
                      KindCase{"RemoveDrvStore", "removeDrvStoreRadioButton", "removeDrvStoreTabSheet", false},
                      KindCase{"RemoveOldVersion", "removeOldVersionRadioButton", "removeOldVersion_TabSheet", false}),
    CaseName());

TEST_F(Editor, KindRadioButtonsCarryTheStepKindsAsTags) {
  Open("two-steps.utf8.ini");
  ASSERT_FALSE(Edit([&](TsetupOption_Form& f) {
    // Each radio button's Tag is the value stored for its setting: step kinds, AP types, overwrite
    // rules and silence rules alike.
    const std::vector<std::pair<TRadioButton*, int>> tags = {{f.msiInstRadioButton, 1},
                                                             {f.msiUnInstRadioButton, 7},
                                                             {f.DPInstInstRadioButton, 2},
                                                             {f.DPInstUnInstRadioButton, 8},
                                                             {f.autoDPInstRadioButton, 91},
                                                             {f.autoUnDPInstRadioButton, 92},
                                                             {f.setupExeRadioButton, 3},
                                                             {f.unSetupExeRadioButton, 9},
                                                             {f.hotFixExeRadioButton, 31},
                                                             {f.unHotFixExeRadioButton, 910},
                                                             {f.setupCmdLineRadioButton, 300},
                                                             {f.unSetupCmdLineRadioButton, 310},
                                                             {f.removeDrvStoreRadioButton, 93},
                                                             {f.removeOldVersionRadioButton, 931},
                                                             {f.apDriverTypeRadioButton, 100},
                                                             {f.apCodecTypeRadioButton, 101},
                                                             {f.apPlugInTypeRadioButton, 102},
                                                             {f.apDefaultTypeRadioButton, 103},
                                                             {f.autoDPInstAlwaysOverwriteRadioButton, 105},
                                                             {f.autoDPInstMustNewerVerRadioButton, 106},
                                                             {f.silentAlwaysNoViewRadioButton, 11},
                                                             {f.silentAlwaysViewRadioButton, 12},
                                                             {f.silentByCmdParamRadioButton, 13}};
    for (auto [button, tag] : tags) EXPECT_EQ(button->Tag, tag) << rtl::ToUtf8(button->Name);
    driver.Click(*f.exitButton);
  }));
}

// What the controls show of the odd values, and how the first real change stores them.
TEST_F(Editor, ShowsEachSettingAndStoresTheControlOnItsChange) {
  Open("odd-values.utf8.ini");
  ASSERT_TRUE(Edit([&](TsetupOption_Form& f) {
    // Player is selected first, so the controls hold a plain MSI step's state before Driver is
    // shown.
    driver.Select(*f.itemListBox, 1);  // "Player": a plain MSI step
    driver.Select(*f.itemListBox, 0);  // "Driver": kind 55 matches no button
    // Driver's kind 55 has no button, so the MSI button and page stay as Player left them.
    EXPECT_TRUE(f.msiInstRadioButton->Checked());
    EXPECT_EQ(f.PageControl->ActivePage(), f.msiInstTabSheet);
    // A silence rule without a button leaves all three buttons unchecked.
    for (TRadioButton* b :
         {f.silentByCmdParamRadioButton, f.silentAlwaysViewRadioButton, f.silentAlwaysNoViewRadioButton})
      EXPECT_FALSE(b->Checked());
    EXPECT_TRUE(f.apDefaultTypeRadioButton->Checked());  // 7: left as the step before had it
    // Each ';'-separated part is shown trimmed on a line of its own, so the trailing blank part
    // shows as an empty line.
    EXPECT_EQ(Lines(*f.deviceStringMemo->Lines),
              (std::vector<String>{u"USB\\VID_1234&PID_5678", u"PCI\\VEN_8086&DEV_1234", u""}));
    EXPECT_EQ(Lines(*f.unLockApDllMemo->Lines), (std::vector<String>{u"a.dll", u"b.exe"}));
    EXPECT_TRUE(f.unLockApDllCheckBox->Checked());
    // A nonzero flag shows as checked.
    EXPECT_TRUE(f.stopAllSetupAfterThisItemCheckBox->Checked());
    // The link list holds every step name, a generated step name and NULL; the stored link
    // NoSuchStep matches none of them, so nothing is selected.
    EXPECT_EQ(Lines(*f.nextSetupItemComboBox->Items),
              (std::vector<String>{u"Driver", u"Player", u"Install_Step_2", u"NULL"}));
    EXPECT_EQ(f.nextSetupItemComboBox->ItemIndex(), -1);
    EXPECT_EQ(f.upgradeTrueNextStepComboBox->ItemIndex(), -1);  // "player": letter case counts

    // A blank third line leaves the two ids joined by ';' alone; an emptied memo stores "".
    driver.Type(*f.deviceStringMemo, u"USB\\VID_1234&PID_5678\r\nPCI\\VEN_8086&DEV_1234\r\n   \r\n");
    // The change lands in the form's own copy while typing, before OK.
    EXPECT_EQ(f.m_setupIniData.getOsSetupParam(6100064)->m_installItems[0].DeviceString,
              u"USB\\VID_1234&PID_5678;PCI\\VEN_8086&DEV_1234");
    // Emptying the memo stores an empty string.
    driver.Type(*f.unLockApDllMemo, u"");
    // Unchecking and then checking again turns the fixture's 2 into 1.
    driver.Check(*f.unLockApDllCheckBox, false);
    driver.Check(*f.unLockApDllCheckBox, true);
    // Index 3 is NULL, which is stored as that text.
    driver.Select(*f.nextSetupItemComboBox, 3);
    driver.Check(*f.silentAlwaysViewRadioButton);
    driver.Click(*f.okButton);
  }));
  const OneSetupParam& step = live->getOsSetupParam(6100064)->m_installItems[0];
  EXPECT_EQ(step.unLockApDllString, u"");
  EXPECT_EQ(step.bUnLockApDll, 1);
  EXPECT_EQ(step.m_nextSetupItem, u"NULL");
  EXPECT_EQ(step.SilentType, 12);
  // Settings left alone keep their odd values: kind 55, device flag 5, path type 4 and the
  // lower-case link.
  EXPECT_EQ(step.MsiDPinstExeType, 55);
  EXPECT_EQ(step.DeviceMustExist, 5);
  EXPECT_EQ(step.setupExePathType, 4);
  EXPECT_EQ(step.UpgradelTrue_NextRunItem, u"player");
}

// ---- browse buttons -----------------------------------------------------------------------

struct BrowseCase {
  const char* name;
  const char* button;
  const char* kindButton;
  int exePathType;                 // for the setup page: 18 or 19
  std::function<String()> chosen;  // the dialog's answer; empty for Cancel
  const char16_t* stored;          // the edit's text afterwards
  const char16_t* filter;
  bool refused;
};

class EditorBrowse : public Editor, public ::testing::WithParamInterface<BrowseCase> {};

// A browse puts the chosen file's path relative to the field's folder into the edit; a file
// outside that folder is refused with a message and changes nothing.
TEST_P(EditorBrowse, StoresThePathRelativeToTheFieldsFolder) {
  const BrowseCase& c = GetParam();
  Open("two-steps.utf8.ini");
  // two-steps sets the DPInst field to drv\DPInst.exe; the file is created so that it exists on
  // the medium.
  machine.WriteFile("D:\\Media\\drv\\DPInst.exe", "dpinst");
  ASSERT_TRUE(Edit([&](TsetupOption_Form& f) {
    // Checking the kind brings forward the page that holds the browse button.
    driver.Check(driver.Find<TRadioButton>(f, rtl::FromUtf8(c.kindButton)));
    // 19 picks the second path type, Program Files, and 18 leaves the first, Vornel.exe Path.
    if (c.exePathType == 19) driver.Select(*f.exePathTypeComboBox, 1);
    const String answer = c.chosen();
    // An empty answer stands for Cancel.
    driver.AnswerOpenDialog(answer.empty() ? std::nullopt : std::optional<String>(answer));
    auto& button = driver.Find<TButton>(f, rtl::FromUtf8(c.button));
    TEdit* field = nullptr;  // the edit beside the button
    // The field is the one of these edits that shares the button's parent page.
    for (TEdit* e : {f.setupExeNameEdit, f.msiFileNameEdit, f.DPinstFileNameEdit, f.hotFixFileNameEdit})
      if (e->Parent() == button.Parent()) field = e;
    ASSERT_NE(field, nullptr);
    const String before = field->Text();
    driver.Click(button);
    // The filter depends on the button, and the first filter is the one preselected.
    EXPECT_EQ(f.OpenDialog1->Filter, c.filter);
    EXPECT_EQ(f.OpenDialog1->FilterIndex, 1);
    // A null expected text means the field keeps what it had.
    EXPECT_EQ(field->Text(), c.stored ? String(c.stored) : before);
    driver.Click(*f.okButton);
  }));
  EXPECT_EQ(app.MessageLog.size(), c.refused ? 1u : 0u);
}

// Shared by the MSI and setup pages.
const char16_t* kMsiExeFilter = u"Msi Files (*.msi)|*.msi|Exe Files (*.exe)|*.exe";

// d:\MEDIA matches D:\Media whatever the letter case, while the file part keeps its own case; with
// Program Files as path type the folder is getProgramFilesDir(), so a file on the medium is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditorBrowse,
    ::testing::Values(
        BrowseCase{"DPInstInASubfolder", "DPInstBrowserButton", "DPInstInstRadioButton", 18,
                   [] { return String(u"D:\\Media\\drv\\x64\\DPInst.exe"); }, u"drv\\x64\\DPInst.exe",
                   u"Exe Files (*.exe)|*.exe", false},
        BrowseCase{"DPInstOutsideTheMedium", "DPInstBrowserButton", "DPInstInstRadioButton", 18,
                   [] { return String(u"C:\\Tools\\DPInst.exe"); }, nullptr, u"Exe Files (*.exe)|*.exe", true},
        BrowseCase{"DPInstCancelled", "DPInstBrowserButton", "DPInstInstRadioButton", 18, [] { return String(); },
                   nullptr, u"Exe Files (*.exe)|*.exe", false},
        BrowseCase{"MsiLetterCaseOfTheFolder", "msiInstBrowserButton", "msiInstRadioButton", 18,
                   [] { return String(u"d:\\MEDIA\\pkg\\Player.msi"); }, u"pkg\\Player.msi", kMsiExeFilter, false},
        BrowseCase{"HotFix", "hotFixBrowserButton", "hotFixExeRadioButton", 18,
                   [] { return String(u"D:\\Media\\Windows6.1-KB1.msu"); }, u"Windows6.1-KB1.msu",
                   u"Msu Files (*.msu)|*.msu|Msi Files (*.msi)|*.msi", false},
        BrowseCase{"SetupBesideTheProgram", "_browserButton", "setupExeRadioButton", 18,
                   [] { return String(u"D:\\Media\\setup\\setup.exe"); }, u"setup\\setup.exe", kMsiExeFilter, false},
        BrowseCase{"SetupInProgramFiles", "_browserButton", "setupExeRadioButton", 19,
                   [] { return getProgramFilesDir() + u"Vendor\\setup.exe"; }, u"Vendor\\setup.exe", kMsiExeFilter,
                   false},
        BrowseCase{"SetupOutsideProgramFiles", "_browserButton", "setupExeRadioButton", 19,
                   [] { return String(u"D:\\Media\\setup.exe"); }, nullptr, kMsiExeFilter, true}),
    CaseName());

// The dialog opens on the field's file when it exists, else in the program's folder.
TEST_F(Editor, BrowseOpensOnTheFieldsFile) {
  Open("two-steps.utf8.ini");
  machine.WriteFile("D:\\Media\\drv\\DPInst.exe", "dpinst");
  ASSERT_TRUE(Edit([&](TsetupOption_Form& f) {
    // Cancel changes no field, so only the values the dialog opened with are checked.
    driver.AnswerOpenDialog(std::nullopt);
    driver.Click(*f.DPInstBrowserButton);
    // drv\DPInst.exe exists under the medium, so the dialog opens on that file and in its folder.
    EXPECT_EQ(f.OpenDialog1->FileName, u"D:\\Media\\drv\\DPInst.exe");
    EXPECT_EQ(f.OpenDialog1->InitialDir, u"D:\\Media\\drv\\");
    driver.Type(*f.DPinstFileNameEdit, u"missing.exe");
    driver.AnswerOpenDialog(std::nullopt);
    driver.Click(*f.DPInstBrowserButton);
    // For a missing file the name stays empty and the dialog starts in the medium's folder.
    EXPECT_EQ(f.OpenDialog1->FileName, u"");
    EXPECT_EQ(f.OpenDialog1->InitialDir, kMediaFolder);
    driver.Click(*f.okButton);
  }));
}

}  // namespace
