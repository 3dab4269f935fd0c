// The picker and the browser follow the device tracker through their links while they are open,
// and neither calls the other once one of them has gone.
#include <memory>

#include "maintenance/infFileInfoForm2.h"
#include "maintenance/uninstallSettingForm.h"
#include "model/Installregdata.h"
#include "model/Setupinidata.h"
#include "storage/rsStorage.h"
#include "tests/support/Pump.h"
#include "tests/support/maintenance/BrowserMedium.h"
#include "tests/support/maintenance/MaintenanceTest.h"
#include "tools/Ostools_2.h"

namespace {

using maintenancetest::Lines;
using testsupport::PumpUntil;

class DeviceChanges : public maintenancetest::MaintenanceTest {
 protected:
  DeviceChanges() { maintenancetest::PutMedium(machine); }
  TuninstallSetting_Form& OpenPicker() {
    editor = new forms::TForm(&MainWindow());
    return *showUninstallSettingForm(editor, &config, &snapshot, Tracker());
  }
  TinfFileInfo_Form& OpenBrowser() { return *showInfFileInfoForm(&MainWindow(), Tracker()); }

  TrsStorage storage;
  SetupIniData config{&storage};
  InstallRegData snapshot{getOsCode()};
  forms::TForm* editor = nullptr;
};

TEST_F(DeviceChanges, APluggedDeviceAppearsInThePickerAndTheBrowserAndGoesWithItsUnplugging) {
  TuninstallSetting_Form& picker = OpenPicker();
  TinfFileInfo_Form& browser = OpenBrowser();
  driver.Check(*browser.packageDeviceExistCheckBox);
  EXPECT_EQ(picker.deviceMemo->Lines->Count(), 0);
  EXPECT_EQ(browser.infFilesListBox->Count(), 0);

  Plug(u"USB\\VID_0CCD&PID_0087", u"USB\\VID_0CCD&PID_0087\\5&1&0&2");
  ASSERT_TRUE(PumpUntil([&] { return browser.infFilesListBox->Count() == 1; }));
  EXPECT_EQ(Lines(*browser.infFilesListBox->Items), std::vector<String>{u"\\pkg\\camera.inf"});
  EXPECT_EQ(browser.infFilesListBox->ItemIndex(), -1);  // back, not chosen
  EXPECT_EQ(Lines(*picker.deviceMemo->Lines), std::vector<String>{u"USB\\VID_0CCD&PID_0087"});

  // A chosen entry that still passes after a change stays chosen.
  driver.Select(*browser.infFilesListBox, 0);
  Plug(u"USB\\VID_1234&PID_5678", u"USB\\VID_1234&PID_5678\\5&1&0&3");
  ASSERT_TRUE(PumpUntil([&] { return browser.infFilesListBox->Count() == 2; }));
  EXPECT_EQ(browser.infFilesListBox->ItemIndex(), 0);
  EXPECT_EQ(browser.infVidPidMemo->Lines->Count(), 2);

  // Its last device gone, the camera's INF leaves the list with its details.
  Unplug(u"USB\\VID_0CCD&PID_0087\\5&1&0&2");
  ASSERT_TRUE(PumpUntil([&] { return browser.infFilesListBox->Count() == 1; }));
  EXPECT_EQ(Lines(*browser.infFilesListBox->Items), std::vector<String>{u"\\pkg\\x64\\tuner.inf"});
  EXPECT_EQ(browser.infVidPidMemo->Lines->Count(), 0);
  EXPECT_EQ(Lines(*picker.deviceMemo->Lines), std::vector<String>{u"USB\\VID_1234&PID_5678"});
}

// Which goes first: the picker's editor, the browser, the tracker with the main window that owns
// all of them, or the tracker alone while the windows stay. Under the address sanitizer a call on
// a freed object fails.
enum class Gone { Picker, Browser, Tracker, TrackerAlone };

class ListenerLifetimes : public DeviceChanges, public ::testing::WithParamInterface<Gone> {};

TEST_P(ListenerLifetimes, NoListenerIsCalledOnAFreedWindowAndNoWindowCallsAFreedTracker) {
  OpenPicker();
  OpenBrowser();
  PresentDeviceManager* tracker = Tracker();
  switch (GetParam()) {
    case Gone::Picker:
      editor->Free();
      EXPECT_EQ(uninstallSetting_Form, nullptr);
      tracker->onDeviceChange(1, u"\\\\?\\USB#VID_0CCD&PID_0087#5&1&0&2#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}");
      EXPECT_EQ(infFileInfo_Form->infFilesListBox->Count(), 3);
      break;
    case Gone::Browser:
      infFileInfo_Form->Free();
      EXPECT_EQ(infFileInfo_Form, nullptr);
      tracker->onDeviceChange(1, u"\\\\?\\USB#VID_0CCD&PID_0087#5&1&0&2#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}");
      EXPECT_EQ(uninstallSetting_Form->deviceMemo->Lines->Count(), 1);
      break;
    case Gone::Tracker:
      CloseMainWindow();  // the tracker first, then the windows it owns
      EXPECT_EQ(uninstallSetting_Form, nullptr);
      EXPECT_EQ(infFileInfo_Form, nullptr);
      break;
    case Gone::TrackerAlone:
      MainWindow().tracker.reset();
      // Without the tracker no device counts as present.
      driver.Check(*infFileInfo_Form->packageDeviceExistCheckBox);
      EXPECT_EQ(infFileInfo_Form->infFilesListBox->Count(), 0);
      break;  // the windows go with the application, after the tracker
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ListenerLifetimes,
                         ::testing::Values(Gone::Picker, Gone::Browser, Gone::Tracker, Gone::TrackerAlone));

}  // namespace
