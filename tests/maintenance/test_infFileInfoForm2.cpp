/*
 * Tests the driver package browser window: it lists the medium's INF packages beside their driver
 * store copies, shows the chosen entry's device ids and details, filters both lists by device
 * presence and by id text, and installs or removes a package by starting a kept DPInst copy. The
 * Browser fixture puts the medium on the simulated machine, opens the window with the main window
 * as owner and the fixture's tracker, and reads the labels in a fixed order. BrowserWithDPInst
 * adds the kept copy under the program files folder and checks, in the machine's journal of
 * started programs, which command lines were run and which were never passed on.
 */
#include <algorithm>

#include "maintenance/infFileInfoForm2.h"
#include "tests/support/maintenance/BrowserMedium.h"
#include "tests/support/maintenance/MaintenanceTest.h"
#include "tools/Dirtools_2.h"

namespace {

using maintenancetest::Lines;

class Browser : public maintenancetest::MaintenanceTest {
 protected:
  // The medium must be on the machine before the window opens, because the window lists its
  // packages when it is shown.
  Browser() { maintenancetest::PutMedium(machine); }
  // While the window lives, a second request returns the same window, so tests can hold this
  // reference.
  TinfFileInfo_Form& Open() { return *showInfFileInfoForm(&MainWindow(), Tracker()); }
  // The store's entries in name order (the store's folders come in the file system's order).
  static std::vector<String> StoreEntries(const TinfFileInfo_Form& browser) {
    auto lines = Lines(*browser.driverStoreListBox->Items);
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  // The four captions in the order 32-bit support, 64-bit support, date, version; tests compare
  // whole vectors, so the order matters.
  static std::vector<String> Details(const TinfFileInfo_Form& b) {
    return {b.os32SupportLabel->Caption, b.os64SupportLabel->Caption, b.drvDateLabel->Caption,
            b.drvVersionLabel->Caption};
  }
  static std::vector<String> StoreDetails(const TinfFileInfo_Form& b) {
    return {b.drvStoreOs32SupportLabel->Caption, b.drvStoreOs64SupportLabel->Caption, b.drvStoreDrvDateLabel->Caption,
            b.drvStoreDrvVersionLabel->Caption};
  }
};

// The medium's three INFs in list order; the first is one the parser cannot use, yet it is still
// listed.
const std::vector<String> kPackages = {u"\\broken.inf", u"\\pkg\\camera.inf", u"\\pkg\\x64\\tuner.inf"};
// The captions after a choice is lost; they differ from the captions the window shows before
// anything is chosen, as the first test checks.
const std::vector<String> kResetDetails = {u"Os 32 Not Supported", u"Os 64 Not Supported", u"Driver Date : ",
                                           u"Driver Ver  : "};

TEST_F(Browser, SetsThePackagesBesideTheirDriverStoreCopiesWithTheChosenOnesDetails) {
  maintenancetest::PutStoreCopies(machine);
  TinfFileInfo_Form& browser = Open();
  EXPECT_EQ(browser.Caption, u"Inf File Information");
  EXPECT_EQ(infFileInfo_Form, &browser);
  EXPECT_EQ(Lines(*browser.infFilesListBox->Items), kPackages);
  EXPECT_EQ(StoreEntries(browser), (std::vector<String>{u"\\camera.inf_x86_2222222222222222\\camera.inf",
                                                        u"\\tuner.inf_amd64_1111111111111111\\tuner.inf"}));
  // Before any choice the labels still hold their initial captions, not the reset ones.
  EXPECT_EQ(Details(browser),
            (std::vector<String>{u"Os32 Message", u"Os64 Message :", u"Driver Date :", u"Driver Version : "}));

  // Row 2 is the tuner package, whose only id is VID_1234&PID_5678.
  driver.Select(*browser.infFilesListBox, 2);
  EXPECT_EQ(Lines(*browser.infVidPidMemo->Lines), std::vector<String>{u"USB\\VID_1234&PID_5678"});
  EXPECT_EQ(Details(browser), (std::vector<String>{u"Os 32 Not Supported", u"Os 64 Supported",
                                                   u"Driver Date : 03/15/2013", u"Driver Ver  : 2.1.0.7"}));
  // An INF that the parser cannot use: no ids, neither bitness.
  driver.Select(*browser.infFilesListBox, 0);
  EXPECT_EQ(browser.infVidPidMemo->Lines->Count(), 0);
  EXPECT_EQ(Details(browser), (std::vector<String>{u"Os 32 Not Supported", u"Os 64 Not Supported", u"Driver Date : ",
                                                   u"Driver Ver  : 0.0.0.0000"}));

  // The store list's order follows the file system, so the camera copy is found by its text, not
  // by a fixed row.
  const int camera = browser.driverStoreListBox->Items->IndexOf(u"\\camera.inf_x86_2222222222222222\\camera.inf");
  driver.Select(*browser.driverStoreListBox, camera);
  EXPECT_EQ(Lines(*browser.driverStoreInfMemo->Lines),
            (std::vector<String>{u"USB\\VID_0CCD&PID_0086", u"USB\\VID_0CCD&PID_0087"}));
  EXPECT_EQ(StoreDetails(browser), (std::vector<String>{u"Os 32 Supported", u"Os 64 Not Supported",
                                                        u"Driver Date : 03/15/2013", u"Driver Ver  : 2.1.0.7"}));

  // OK hides the window; the next request shows the same one.
  driver.Click(*browser.okButton);
  // OK only hides the window: the same object is shown again by the next request, which is why the
  // reference stays usable.
  EXPECT_FALSE(browser.Visible);
  EXPECT_EQ(showInfFileInfoForm(&MainWindow(), Tracker()), &browser);
  EXPECT_TRUE(browser.Visible);
}

// An editor owns the first browser; freeing the editor frees the browser and clears the global
// pointer, and the next request makes a window owned by the main window.
TEST_F(Browser, EndsWithTheEditorThatMadeItAndTheNextRequestMakesANewOne) {
  auto* editor = new forms::TForm(&MainWindow());
  TinfFileInfo_Form* first = showInfFileInfoForm(editor, Tracker());
  // A request from a different owner while the first browser lives returns that browser.
  EXPECT_EQ(showInfFileInfoForm(&MainWindow(), Tracker()), first);
  editor->Free();
  EXPECT_EQ(infFileInfo_Form, nullptr);
  TinfFileInfo_Form* second = showInfFileInfoForm(&MainWindow(), Tracker());
  EXPECT_EQ(second->Owner(), &MainWindow());
  CloseMainWindow();
  EXPECT_EQ(infFileInfo_Form, nullptr);
}

TEST_F(Browser, APopupMenuOfAListWithoutAChoiceHasItsItemDisabled) {
  maintenancetest::PutStoreCopies(machine);
  TinfFileInfo_Form& browser = Open();
  // With nothing chosen the menu item is disabled, and the script driver refuses to pick it with
  // EScriptError.
  EXPECT_THROW(driver.PopupItem(*browser.infFilesListBox, u"Install Driver"), forms::EScriptError);
  EXPECT_FALSE(browser.installDriverMenu->Enabled);
  EXPECT_THROW(driver.PopupItem(*browser.driverStoreListBox, u"Uninstall From Driver Store"), forms::EScriptError);
  EXPECT_FALSE(browser.removeFromDriveStoreMenu->Enabled);

  driver.Select(*browser.driverStoreListBox, 0);
  // Popping the menu up again after a choice re-evaluates the item, which is now enabled.
  browser.drvStorePopupMenu->Popup(browser.driverStoreListBox);
  EXPECT_TRUE(browser.removeFromDriveStoreMenu->Enabled);
}

// One filter case: the presence box and search text for each list, and the lists expected after
// applying them.
struct FilterCase {
  bool packageDeviceExist;
  String packageText;
  bool storeDeviceExist;
  String storeText;
  std::vector<String> packages;
  std::vector<String> store;
};

// Lets gtest name a failing case by its settings, such as present "0CCD" for a store-side case.
void PrintTo(const FilterCase& c, std::ostream* os) {
  *os << (c.packageDeviceExist ? "present " : "") << '"' << rtl::ToUtf8(c.packageText) << "\" / "
      << (c.storeDeviceExist ? "present " : "") << '"' << rtl::ToUtf8(c.storeText) << '"';
}

class BrowserFilters : public Browser, public ::testing::WithParamInterface<FilterCase> {};

const String kCameraCopy = u"\\camera.inf_x86_2222222222222222\\camera.inf";
const String kTunerCopy = u"\\tuner.inf_amd64_1111111111111111\\tuner.inf";

// The tuner's device is present; the camera's is not.
TEST_P(BrowserFilters, NarrowBothListsToPresentDevicesAndToIdsHoldingTheText) {
  // The tuner's device is written as present; the camera's ids appear nowhere in this file.
  win::WriteFileAtomic(machine.Root() / "devices.txt",
                       "USB\\VID_1234&PID_5678\\7&ABC&0&0001\t\tUSB\\VID_1234&PID_5678&REV_0001|"
                       "USB\\VID_1234&PID_5678\t\t\n");
  maintenancetest::PutStoreCopies(machine);
  TinfFileInfo_Form& browser = Open();
  const FilterCase& c = GetParam();
  // The package side is set before the store side; each list's filters are expected to leave the
  // other list unchanged.
  driver.Check(*browser.packageDeviceExistCheckBox, c.packageDeviceExist);
  driver.Type(*browser.packageSearchVidPidEdit, c.packageText);
  driver.Check(*browser.drvStoreDeviceExistCheckBox, c.storeDeviceExist);
  driver.Type(*browser.drvStoreSearchVidPidEdit, c.storeText);
  EXPECT_EQ(Lines(*browser.infFilesListBox->Items), c.packages);
  EXPECT_EQ(StoreEntries(browser), c.store);
}

// For example, present with "0ccd": the camera matches the text but is absent and the tuner is
// present but does not match, so the package list is empty.
INSTANTIATE_TEST_SUITE_P(
    Table, BrowserFilters,
    ::testing::Values(
        FilterCase{false, u"", false, u"", kPackages, {kCameraCopy, kTunerCopy}},
        // Small letters, a vendor part alone: upper-cased and contained.
        FilterCase{false, u"vid_0ccd", false, u"", {u"\\pkg\\camera.inf"}, {kCameraCopy, kTunerCopy}},
        FilterCase{false, u"0087", false, u"", {u"\\pkg\\camera.inf"}, {kCameraCopy, kTunerCopy}},
        FilterCase{
            false, u"USB\\", false, u"", {u"\\pkg\\camera.inf", u"\\pkg\\x64\\tuner.inf"}, {kCameraCopy, kTunerCopy}},
        FilterCase{true, u"", false, u"", {u"\\pkg\\x64\\tuner.inf"}, {kCameraCopy, kTunerCopy}},
        FilterCase{true, u"0ccd", false, u"", {}, {kCameraCopy, kTunerCopy}},
        FilterCase{false, u"", false, u"pid_5678", kPackages, {kTunerCopy}},
        FilterCase{false, u"", true, u"", kPackages, {kTunerCopy}},
        FilterCase{false, u"", true, u"0CCD", kPackages, {}}, FilterCase{false, u"MI_00", false, u"nothing", {}, {}}));

TEST_F(Browser, ClearingTheTextBringsEveryInfBackAndAChoiceThatStillPassesStaysChosen) {
  TinfFileInfo_Form& browser = Open();
  driver.Select(*browser.infFilesListBox, 1);  // the camera

  // Only the camera holds 0086; it stays chosen, now at row 0 of the narrowed list, with both its
  // ids shown.
  driver.Type(*browser.packageSearchVidPidEdit, u"0086");
  EXPECT_EQ(Lines(*browser.infFilesListBox->Items), std::vector<String>{u"\\pkg\\camera.inf"});
  EXPECT_EQ(browser.infFilesListBox->ItemIndex(), 0);
  EXPECT_EQ(browser.infVidPidMemo->Lines->Count(), 2);

  // No package holds 5678 at the camera's row any more, so the choice is lost and the ids and
  // details reset.
  driver.Type(*browser.packageSearchVidPidEdit, u"5678");
  EXPECT_EQ(browser.infFilesListBox->ItemIndex(), -1);
  EXPECT_EQ(browser.infVidPidMemo->Lines->Count(), 0);
  EXPECT_EQ(Details(browser), kResetDetails);

  // An empty text brings back even the INF that has no ids.
  driver.Type(*browser.packageSearchVidPidEdit, u"");
  EXPECT_EQ(Lines(*browser.infFilesListBox->Items), kPackages);  // the INF without ids too
  EXPECT_EQ(browser.infFilesListBox->ItemIndex(), -1);
}

class BrowserWithDPInst : public Browser {
 protected:
  // The kept copy lives in a fixed DIFX subfolder of the program files folder.
  String KeptCopy() const { return getProgramFilesDir() + u"DIFX\\270581355A767BF1\\DPINST.EXE"; }
  void PlaceKeptCopy() const { machine.PlaceProgram("DPInst.exe", rtl::ToUtf8(KeptCopy())); }
  // Searches the journal for the line the machine writes when it starts the given command line.
  bool Logged(const String& commandLine) const {
    return machine.Journal().find("started: " + rtl::ToUtf8(commandLine)) != std::string::npos;
  }
};

TEST_F(BrowserWithDPInst, InstallsAPackageIntoTheStoreAndRemovesItsCopyAgain) {
  PlaceKeptCopy();
  TinfFileInfo_Form& browser = Open();
  // No store copies are placed here, so the store list starts empty.
  EXPECT_EQ(browser.driverStoreListBox->Count(), 0);

  driver.Select(*browser.infFilesListBox, 2);
  driver.PopupItem(*browser.infFilesListBox, u"Install Driver");
  // The folder ends in two backslashes before the closing quote: one backslash as DPInst reads it.
  EXPECT_TRUE(Logged(u"\"" + KeptCopy() + u"\" /P /PATH \"C:\\Medium\\pkg\\x64\\\\\"")) << machine.Journal();
  // After the install the window re-reads the store, which now holds the tuner's copy under a
  // generated folder name.
  ASSERT_EQ(browser.driverStoreListBox->Count(), 1);
  const String copy = (*browser.driverStoreListBox->Items)[0];
  EXPECT_TRUE(copy.starts_with(u"\\tuner.inf_amd64_") && copy.ends_with(u"\\tuner.inf")) << rtl::ToUtf8(copy);

  driver.Select(*browser.driverStoreListBox, 0);
  EXPECT_EQ(browser.driverStoreInfMemo->Lines->Count(), 1);
  driver.PopupItem(*browser.driverStoreListBox, u"Uninstall From Driver Store");
  // A store path without blanks is passed unquoted after /D /U, the full repository folder
  // prefixed to the listed entry.
  EXPECT_TRUE(Logged(u"\"" + KeptCopy() + u"\" /D /U C:\\Windows\\System32\\DriverStore\\FileRepository" + copy))
      << machine.Journal();
  EXPECT_EQ(browser.driverStoreListBox->Count(), 0);
  EXPECT_EQ(browser.driverStoreInfMemo->Lines->Count(), 0);
}

TEST_F(BrowserWithDPInst, AStoreCopyWithABlankInItsPathIsRemovedAsOneArgument) {
  PlaceKeptCopy();
  machine.WriteFile("C:\\Medium\\tv\\My Tuner.inf", maintenancetest::kTunerInf);
  TinfFileInfo_Form& browser = Open();
  driver.Select(*browser.infFilesListBox, browser.infFilesListBox->Items->IndexOf(u"\\tv\\My Tuner.inf"));
  driver.PopupItem(*browser.infFilesListBox, u"Install Driver");
  ASSERT_EQ(browser.driverStoreListBox->Count(), 1);
  // The list shows entries relative to the repository folder, so the full path is rebuilt here to
  // check the blank and the quoting.
  const String copy = u"C:\\Windows\\System32\\DriverStore\\FileRepository" + (*browser.driverStoreListBox->Items)[0];
  EXPECT_NE(copy.find(u' '), String::npos);

  driver.Select(*browser.driverStoreListBox, 0);
  driver.PopupItem(*browser.driverStoreListBox, u"Uninstall From Driver Store");
  // With a blank in it, the path is quoted so DPInst reads it as one argument.
  EXPECT_TRUE(Logged(u"\"" + KeptCopy() + u"\" /D /U \"" + copy + u"\"")) << machine.Journal();
  EXPECT_EQ(browser.driverStoreListBox->Count(), 0);
}

TEST_F(BrowserWithDPInst, AnInfWhosePathHoldsAQuoteIsNeverPassedToDPInst) {
  PlaceKeptCopy();
  // No Windows path holds one; on the command line it would end the quoting.
  machine.WriteFile("C:\\Medium\\a\" \\U x\\tuner.inf", maintenancetest::kTunerInf);
  TinfFileInfo_Form& browser = Open();
  const int quoted = browser.infFilesListBox->Items->IndexOf(u"\\a\" \\U x\\tuner.inf");
  ASSERT_GE(quoted, 0) << rtl::ToUtf8(browser.infFilesListBox->Items->Text());
  driver.Select(*browser.infFilesListBox, quoted);
  driver.PopupItem(*browser.infFilesListBox, u"Install Driver");
  // No DPINST line in the journal means nothing was started for this package.
  EXPECT_EQ(machine.Journal().find("DPINST"), std::string::npos);
}

TEST_F(BrowserWithDPInst, AStoreCopyWhosePathHoldsAQuoteIsNeverPassedToDPInst) {
  PlaceKeptCopy();
  machine.WriteFile("C:\\Windows\\System32\\DriverStore\\FileRepository\\tuner.inf_x\" \"y\\tuner.inf",
                    maintenancetest::kTunerInf);
  TinfFileInfo_Form& browser = Open();
  ASSERT_EQ(Lines(*browser.driverStoreListBox->Items), std::vector<String>{u"\\tuner.inf_x\" \"y\\tuner.inf"});
  driver.Select(*browser.driverStoreListBox, 0);
  driver.PopupItem(*browser.driverStoreListBox, u"Uninstall From Driver Store");
  EXPECT_EQ(machine.Journal().find("DPINST"), std::string::npos);
  // The refused copy stays listed because nothing removed it.
  EXPECT_EQ(browser.driverStoreListBox->Count(), 1);
}

// Without PlaceKeptCopy there is no DPInst to start, so Install neither runs a program nor adds a
// store copy.
TEST_F(BrowserWithDPInst, WithoutAKeptCopyInstallDoesNothing) {
  TinfFileInfo_Form& browser = Open();
  driver.Select(*browser.infFilesListBox, 2);
  driver.PopupItem(*browser.infFilesListBox, u"Install Driver");
  EXPECT_EQ(machine.Journal().find("DPINST"), std::string::npos);
  EXPECT_EQ(browser.driverStoreListBox->Count(), 0);
}

}  // namespace
