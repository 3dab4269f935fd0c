/*
 * Tests parseHardwareId, which reads a hardware id or device interface path without regard to case
 * and gives a HARDWARE_ID. busType is 1 when USB appears anywhere and 0 otherwise. The id is
 * upper-case, rebuilt from the bus, VID or VEN, PID or DEV, SUBSYS and MI pieces in that order,
 * along with their hexadecimal values; mi is -1 when absent. Equality compares only the numbers,
 * not the id text.
 */
#include <gtest/gtest.h>

#include "tools/Vidpidtools.h"

namespace {

struct IdCase {
  const char16_t* text;
  int busType;
  const char16_t* id;
  unsigned vid, pid, subsys;
  int mi;
};

class HardwareIdParsing : public ::testing::TestWithParam<IdCase> {};

// The casts let a subsystem value read as negative compare equal to its unsigned form.
TEST_P(HardwareIdParsing, GivesTheRecord) {
  const auto& c = GetParam();
  HARDWARE_ID h = parseHardwareId(c.text);
  EXPECT_EQ(h.busType, c.busType);
  EXPECT_EQ(h.id, c.id);
  EXPECT_EQ(static_cast<unsigned>(h.vid), c.vid);
  EXPECT_EQ(static_cast<unsigned>(h.pid), c.pid);
  EXPECT_EQ(static_cast<unsigned>(h.subsys), c.subsys);
  EXPECT_EQ(h.mi, c.mi);
}

// Traced: the first row is upper-cased, loses REV_0000 and reads VID 0x0BDA and PID 0x8179. From
// the interface path only the bus and number pieces are kept. The HID id gets no bus prefix, and a
// missing VID leaves '&PID_' right after the prefix. The last rows show that text without any
// known piece gives an empty id.
INSTANTIATE_TEST_SUITE_P(
    Table, HardwareIdParsing,
    ::testing::Values(
        IdCase{u"usb\\vid_0bda&pid_8179&rev_0000", 1, u"USB\\VID_0BDA&PID_8179", 0x0BDA, 0x8179, 0, -1},
        IdCase{u"\\\\?\\USB#VID_1234&PID_5678&MI_01#6&2A3B&0&0001#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}", 1,
               u"USB\\VID_1234&PID_5678&MI_01", 0x1234, 0x5678, 0, 1},
        IdCase{u"PCI\\VEN_8086&DEV_1C3A&SUBSYS_1C3A1043&REV_04", 0, u"PCI\\VEN_8086&DEV_1C3A&SUBSYS_1C3A1043", 0x8086,
               0x1C3A, 0x1C3A1043, -1},
        IdCase{u"HID\\VID_046D&PID_C52B", 0, u"VID_046D&PID_C52B", 0x046D, 0xC52B, 0, -1},
        IdCase{u"USB\\PID_5678", 1, u"USB\\&PID_5678", 0, 0x5678, 0, -1},
        // The bus names are found inside other words; USB wins over PCI.
        IdCase{u"ACPI\\PCIUSBHUB&VID_0001", 1, u"USB\\VID_0001", 1, 0, 0, -1},
        IdCase{u"SPCI_THING\\VEN_10DE", 0, u"PCI\\VEN_10DE", 0x10DE, 0, 0, -1},
        // VID_ before VEN_ and PID_ before DEV_, wherever they stand.
        IdCase{u"PCI\\DEV_2222&VEN_1111&VID_3333&PID_4444", 0, u"PCI\\VID_3333&PID_4444", 0x3333, 0x4444, 0, -1},
        IdCase{u"MI_02&PID_0002&VID_0001&USB", 1, u"USB\\VID_0001&PID_0002&MI_02", 1, 2, 0, 2},
        // Bad digits read as 0 but stay in the text; short pieces at the end are read as they are.
        IdCase{u"USB\\VID_12G4&PID_0001", 1, u"USB\\VID_12G4&PID_0001", 0, 1, 0, -1},
        IdCase{u"USB\\VID_12", 1, u"USB\\VID_12", 0x12, 0, 0, -1}, IdCase{u"USB\\VID_", 1, u"USB\\VID_", 0, 0, 0, -1},
        IdCase{u"USB\\VID_1234&MI_", 1, u"USB\\VID_1234&MI_", 0x1234, 0, 0, 0},
        // All 8 subsystem digits: the top bit set gives a negative value.
        IdCase{u"PCI\\VEN_8086&DEV_10D3&SUBSYS_FFFFFFFF", 0, u"PCI\\VEN_8086&DEV_10D3&SUBSYS_FFFFFFFF", 0x8086, 0x10D3,
               0xFFFFFFFF, -1},
        IdCase{u"PCI\\VEN_8086&SUBSYS_8000000", 0, u"PCI\\VEN_8086&SUBSYS_8000000", 0x8086, 0, 0x8000000, -1},
        IdCase{u"USB\\VID_0001&PID_0002&MI_00", 1, u"USB\\VID_0001&PID_0002&MI_00", 1, 2, 0, 0},
        IdCase{u"USB\\VID_-001", 1, u"USB\\VID_-001", 0, 0, 0, -1}, IdCase{u"", 0, u"", 0, 0, 0, -1},
        IdCase{u"nothing here", 0, u"", 0, 0, 0, -1}));

// MI digits are hexadecimal too, so 0A reads as 10.
TEST(HardwareId, LowerCaseGivesTheUpperCaseRecord) {
  HARDWARE_ID lower = parseHardwareId(u"usb\\vid_abcd&pid_ef01&mi_0a");
  HARDWARE_ID upper = parseHardwareId(u"USB\\VID_ABCD&PID_EF01&MI_0A");
  EXPECT_EQ(lower.id, upper.id);
  EXPECT_EQ(lower, upper);
  EXPECT_EQ(lower.vid, 0xABCD);
  EXPECT_EQ(lower.mi, 10);
}

// The id text can differ freely, yet changing any one of the five numbers makes the records
// unequal. A default record has bus 0, mi -1 and an empty id.
TEST(HardwareId, EqualityComparesTheNumbersNotTheText) {
  HARDWARE_ID a = parseHardwareId(u"USB\\VID_1234&PID_5678");
  HARDWARE_ID b = a;
  b.id = u"USB\\VID_1234&PID_5678&REV_0001,USB\\COMPAT";
  EXPECT_EQ(a, b);
  struct Change {
    const char* what;
    void (*apply)(HARDWARE_ID&);
  } changes[] = {
      {"bus", [](HARDWARE_ID& h) { h.busType = 0; }},     {"vendor", [](HARDWARE_ID& h) { h.vid = 1; }},
      {"product", [](HARDWARE_ID& h) { h.pid = 1; }},     {"subsystem", [](HARDWARE_ID& h) { h.subsys = 1; }},
      {"interface 00", [](HARDWARE_ID& h) { h.mi = 0; }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    HARDWARE_ID changed = a;
    c.apply(changed);
    EXPECT_FALSE(a == changed);
  }
  HARDWARE_ID start;
  EXPECT_EQ(start.busType, 0);
  EXPECT_EQ(start.mi, -1);
  EXPECT_TRUE(start.id.empty());
}

}  // namespace
