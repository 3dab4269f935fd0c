// What the tests of the picker, the INF browser and the process viewer share: a machine with the
// stand-in programs, the form application driven by the script driver, and a main window that
// owns the device tracker and relays the device-interface notifications to it, as the program's
// main window does.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/forms/ScriptDriver.h"
#include "platform/win/DeviceNotify.h"
#include "platform/win/Process.h"
#include "tests/support/StandInMachine.h"
#include "tests/support/StringLists.h"
#include "tests/support/WinsimOnMachine.h"
#include "tools/Presentdevicemanager.h"

namespace maintenancetest {

// Owns the tracker and frees it in its destroy handler, before the windows it owns go.
class TrackerWindow : public forms::TForm {
 public:
  explicit TrackerWindow(forms::TComponent* owner) : forms::TForm(owner) {
    SetMessageHandler(win::WM_DEVICECHANGE, [this](forms::TMessage& message) {
      const auto* record = reinterpret_cast<const win::DEV_BROADCAST_DEVICEINTERFACE_A*>(message.LParam);
      if (!tracker || !record || record->dbcc_devicetype != win::DBT_DEVTYP_DEVICEINTERFACE) return;
      const String path = rtl::AnsiToString(record->dbcc_name);
      if (message.WParam == win::DBT_DEVICEARRIVAL) tracker->onDeviceChange(1, path);
      if (message.WParam == win::DBT_DEVICEREMOVECOMPLETE) tracker->onDeviceChange(0, path);
    });
    tracker = std::make_unique<PresentDeviceManager>(Handle());
  }
  void BeforeDestruction() override {
    tracker.reset();
    forms::TForm::BeforeDestruction();
  }

  std::unique_ptr<PresentDeviceManager> tracker;
};

class MaintenanceTest : public ::testing::Test {
 protected:
  ~MaintenanceTest() override { win::SetModuleFileNameSelf({}); }

  // Made once the machine holds the devices present at start (the tracker reads them then).
  TrackerWindow& MainWindow() {
    if (!m_mainWindow) m_mainWindow = new TrackerWindow(&app);
    return *m_mainWindow;
  }
  PresentDeviceManager* Tracker() { return MainWindow().tracker.get(); }
  // Frees the main window (its tracker first, then the windows it owns).
  void CloseMainWindow() {
    if (m_mainWindow) m_mainWindow->Free();
    m_mainWindow = nullptr;
  }

  // A device with a network-tuner interface plugged in and pulled out by winsim, another program
  // of the machine; the main window is told, and the test serves its messages until the
  // condition holds.
  void Plug(const String& hardwareId, const String& instanceId) {
    ASSERT_EQ(childprograms::RunWinsim(
                  machine, u"device plug " + hardwareId + u" --instance " + instanceId + u" --interface tuner"),
              0);
  }
  void Unplug(const String& instanceId) {
    ASSERT_EQ(childprograms::RunWinsim(machine, u"device unplug " + instanceId), 0);
  }

  simtest::StandInMachine machine;
  forms::TApplication app;
  forms::TScriptDriver driver;

 private:
  TrackerWindow* m_mainWindow = nullptr;  // owned by the application
};

using testsupport::Lines;

}  // namespace maintenancetest
