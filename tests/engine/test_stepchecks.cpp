// The checks a step passes before it runs: the device check, the category filter on the
// program's own arguments, and ending the processes that hold the step's files.
#include <gtest/gtest.h>

#include "platform/rtl/CmdLine.h"
#include "platform/win/DeviceTable.h"
#include "tests/support/ChildPrograms.h"
#include "tests/support/engine/EngineTestSupport.h"

namespace {

using enginetest::Configuration;

// Each test gets a fresh temporary machine, configuration and registry snapshot, plus an item from
// the install-MSI step kind. Members are destroyed in reverse order of declaration, so the item
// goes before the step and snapshot whose addresses it was given.
class StepChecks : public testing::Test {
 protected:
  StepChecks() {
    snapshot = std::make_unique<InstallRegData>(config.data->m_curOsCode);
    // The arguments are the step, a null second argument, the configuration data, the snapshot,
    // silent set to false and restart type 3.
    item = findStepKind(kStepMsiInstall)->create(&step, nullptr, config.data.get(), snapshot.get(), false, 3);
  }
  // Tests set the process-wide command line through rtl::SetCommandLine, so it is put back to the
  // bare program name here; otherwise a setting would carry into later tests.
  ~StepChecks() override { rtl::SetCommandLine(u"Vornel.exe"); }

  testsupport::TempMachine machine;
  Configuration config;
  std::unique_ptr<InstallRegData> snapshot;
  // The item is created with this step's address. CategoryFilter changes SetupApType on it after
  // the item exists.
  OneSetupParam step{u"Install_Step_", 6100064, 0};
  std::unique_ptr<ProcessItemBase> item;
};

// ---- the device check --------------------------------------------------------------------

struct DeviceCase {
  // One or more pieces separated by ';'.
  const char16_t* deviceString;
  // The result checkDevicePresent is expected to give.
  bool present;
};

class DeviceCheck : public StepChecks, public testing::WithParamInterface<DeviceCase> {};

// The table holds a USB device with two hardware ids and a PCI device with one. In the expected
// results, a piece counts when it is contained, ignoring letter case and after trimming, in an id
// of some device.
TEST_P(DeviceCheck, APieceMustBeContainedInAPresentId) {
  win::DeviceRecord usb;
  usb.instanceId = "USB\\VID_1234&PID_5678\\6&2A3B&0&0001";
  usb.bus = "USB";
  usb.hardwareIds = {"USB\\VID_1234&PID_5678&REV_0100", "USB\\VID_1234&PID_5678"};
  win::DeviceRecord pci;
  pci.instanceId = "PCI\\VEN_8086&DEV_1E31\\3&11583659&0&A0";
  pci.bus = "PCI";
  pci.hardwareIds = {"PCI\\VEN_8086&DEV_1E31&SUBSYS_05351028"};
  // ASSERT stops the test if the table could not be written, so a false result is never read
  // against an unwritten table.
  ASSERT_TRUE(win::WriteDeviceTable(*machine.Machine(), {usb, pci}));
  EXPECT_EQ(item->checkDevicePresent(GetParam().deviceString), GetParam().present);
}

// "USB\\VID_1234&PID_5678\\EXTRA" fails because it is contained in no id, even though an id is
// contained in it. Empty pieces are skipped: ";VID_1234" is true on its second piece, and " ; ;"
// is false because every piece is empty after trimming.
INSTANTIATE_TEST_SUITE_P(Table, DeviceCheck,
                         testing::Values(DeviceCase{u"VID_1234&PID_5678;VEN_8086", true},  // both pieces present
                                         DeviceCase{u"VID_9999&PID_0001;VEN_8086", true},  // the second piece
                                         DeviceCase{u"vid_1234&pid_5678", true},      // letter case does not matter
                                         DeviceCase{u"  VEN_8086&DEV_1E31  ", true},  // pieces are trimmed
                                         DeviceCase{u"PID_5678", true},               // any part of an id
                                         DeviceCase{u"USB\\VID_1234&PID_5678\\EXTRA",
                                                    false},  // the id in the piece is no match
                                         DeviceCase{u"VID_9999", false}, DeviceCase{u"", false},
                                         DeviceCase{u" ; ;", false}, DeviceCase{u";VID_1234", true}));

// With an empty table, a piece that matches the USB device in DeviceCheck gives false.
TEST_F(StepChecks, NoPresentDeviceMatchesNothing) {
  ASSERT_TRUE(win::WriteDeviceTable(*machine.Machine(), {}));
  EXPECT_FALSE(item->checkDevicePresent(u"VID_1234"));
}

// ---- the category filter -----------------------------------------------------------------

struct FilterCase {
  const char16_t* commandLine;
  // The step's SetupApType for this case.
  int apType;
  // Whether checkCommandLineFilter is expected to let the step run.
  bool runs;
};

class CategoryFilter : public StepChecks, public testing::WithParamInterface<FilterCase> {};

// Only the process command line and the step's type change between cases; the item and
// configuration stay as the fixture built them.
TEST_P(CategoryFilter, SwitchesOfTheRealCommandLineSelectCategories) {
  rtl::SetCommandLine(GetParam().commandLine);
  step.SetupApType = GetParam().apType;
  EXPECT_EQ(item->checkCommandLineFilter(&step), GetParam().runs);
}

// Without a category switch, every nonzero type runs. In this table /driver admits 100, /AP admits
// 103, /encoder admits 101 and /Plugin admits 102. Several switches widen the set, and letter case
// is ignored. "/drivers" is no switch, so 103 still runs. Surrounding quotes are dropped. Type 0
// is refused even with a switch.
INSTANTIATE_TEST_SUITE_P(
    Table, CategoryFilter,
    testing::Values(FilterCase{u"Vornel.exe", 100, true}, FilterCase{u"Vornel.exe", 7, true},
                    FilterCase{u"Vornel.exe /driver", 100, true}, FilterCase{u"Vornel.exe /driver", 103, false},
                    FilterCase{u"Vornel.exe /DRIVER /AP", 100, true}, FilterCase{u"Vornel.exe /DRIVER /AP", 103, true},
                    FilterCase{u"Vornel.exe /DRIVER /AP", 101, false}, FilterCase{u"Vornel.exe /encoder", 101, true},
                    FilterCase{u"Vornel.exe /Plugin", 102, true}, FilterCase{u"Vornel.exe /ap", 7, false},
                    FilterCase{u"Vornel.exe /S /driver", 100, true},   // other arguments are passed over
                    FilterCase{u"Vornel.exe /S", 100, true},           // no category switch at all
                    FilterCase{u"Vornel.exe /drivers", 103, true},     // whole arguments only
                    FilterCase{u"Vornel.exe \"/driver\"", 100, true},  // quotes are no part of it
                    FilterCase{u"Vornel.exe /driver", 0, false}));

// The configured parameter would exclude kApTypeAp if it were read, yet the step runs, because
// only the process command line is consulted.
TEST_F(StepChecks, ConfiguredCmdLineParameterIsNotLookedAt) {
  rtl::SetCommandLine(u"Vornel.exe");
  config.data->setCmdLineParameter(u"/DRIVER");
  step.SetupApType = kApTypeAp;
  EXPECT_TRUE(item->checkCommandLineFilter(&step));
}

// ---- ending the processes that hold the step's files ---------------------------------------

TEST_F(StepChecks, ProcessesThatLoadedAllTheFilesAreEnded) {
  // Child "both" maps TUNER.DLL and Codec.ax; child "one" maps only tuner.dll, from another
  // folder.
  childprograms::InstallAll(machine);
  childprograms::MappingChild both(machine, {"C:\\App\\TUNER.DLL", "C:\\App\\Codec.ax"}, "both");
  childprograms::MappingChild one(machine, {"C:\\Other\\tuner.dll"}, "one");
  // The names are matched ignoring letter case and folder, separated by "; ". Only the child
  // holding both files is ended (Wait gives 0); "one" is left to end by itself.
  item->killUsingProcesses(u"tuner.dll; codec.AX");
  EXPECT_EQ(both.child().Wait(), 0u);
  EXPECT_EQ(one.EndByItself(), childprograms::kEndedByItself);
}

TEST_F(StepChecks, AnEmptyFileListEndsNothing) {
  childprograms::InstallAll(machine);
  childprograms::MappingChild child(machine, {"C:\\App\\TUNER.DLL"}, "child");
  // Both an empty list and a list of blank pieces must end nothing.
  item->killUsingProcesses(u"");
  item->killUsingProcesses(u" ; ");
  EXPECT_EQ(child.EndByItself(), childprograms::kEndedByItself);
}

}  // namespace
