#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/Machine.h"
#include "platform/win/Paths.h"
#include "tests/support/TempMachine.h"
#include "tools/Inffiletools.h"

using testsupport::TempMachine;

namespace {

// A list that deletes what is left in it, as every holder of such a list does.
struct OwnedList {
  PerInfFileList items;
  ~OwnedList() {
    for (PerInfFile* inf : items) delete inf;
  }
  std::vector<String> paths() const {
    std::vector<String> out;
    for (const PerInfFile* inf : items) out.push_back(inf->m_infFilePath);
    return out;
  }
};

std::string UsbInf(const std::string& id) {
  return "[Version]\nClassGUID={G}\nDriverVer=01/01/2020,1.0.0.0\n[Manufacturer]\n%M%=Models\n[Models]\n" + id + "\n";
}

TEST(DriverStoreDir, ByOsCode) {
  struct Case {
    int osCode;
    const char16_t* expected;
  } cases[] = {
      {4110000, u""},
      {5000032, u""},
      {5100032, u"C:\\Windows\\System32\\DRVSTORE"},
      {5200064, u"C:\\Windows\\System32\\DriverStore\\FileRepository"},
      {6000032, u"C:\\Windows\\System32\\DRVSTORE"},
      {6100032, u"C:\\Windows\\System32\\DRVSTORE"},
      {6100064, u"C:\\Windows\\System32\\DriverStore\\FileRepository"},
      {6300032, u"C:\\Windows\\System32\\DRVSTORE"},
      {100000000, u"C:\\Windows\\System32\\DriverStore\\FileRepository"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.osCode);
    TempMachine m(win::MachineSpec{c.osCode});
    EXPECT_EQ(getDriverStoreDirFor(c.osCode), c.expected);
  }
  // A Windows folder that cannot be read gives no driver store.
  TempMachine m;
  m.Machine()->SetSetting("Folders", "Windows", "");
  EXPECT_EQ(getDriverStoreDirFor(6100064), u"");
}

TEST(DriverStoreDir, OfTheRunningWindows) {
  TempMachine m;  // 64-bit Windows 7
  m.Machine()->SetSetting("Folders", "Windows", "D:\\WinDir");
  EXPECT_EQ(getDriverStoreDir(), u"D:\\WinDir\\System32\\DriverStore\\FileRepository");
}

TEST(FindInfFiles, AppendsEveryInfUnderTheFolder) {
  TempMachine m;
  m.WriteFile("C:\\Media\\top.inf", UsbInf("%D%=I,USB\\VID_1234&PID_5678"));
  m.WriteFile("C:\\Media\\drivers\\x64\\mydrv.INF", UsbInf("%D%=I,USB\\VID_1234&PID_0001"));
  m.WriteFile("C:\\Media\\readme.txt", "");
  OwnedList withSlash, withoutSlash;
  findInfFiles(u"C:\\Media\\", withSlash.items);
  findInfFiles(u"C:\\Media", withoutSlash.items);
  const std::vector<String> expected = {u"C:\\Media\\top.inf", u"C:\\Media\\drivers\\x64\\mydrv.INF"};
  EXPECT_EQ(withSlash.paths(), expected);
  EXPECT_EQ(withoutSlash.paths(), expected);
  ASSERT_EQ(withSlash.items[1]->m_hardwareIds.size(), 1u);
  EXPECT_EQ(withSlash.items[1]->m_hardwareIds[0].pid, 1);
  // A second call appends a second set of objects.
  findInfFiles(u"C:\\Media", withSlash.items);
  EXPECT_EQ(withSlash.items.size(), 4u);
  EXPECT_NE(withSlash.items[0], withSlash.items[2]);
  findInfFiles(u"C:\\Nothing", withSlash.items);
  EXPECT_EQ(withSlash.items.size(), 4u);
}

// A driver store of three packages.
class DriverStore : public ::testing::Test {
 protected:
  void SetUp() override {
    m_store = "C:\\Windows\\System32\\DriverStore\\FileRepository";
    m.WriteFile(
        m_store + "\\mydrv.inf_amd64_1\\mydrv.inf",
        UsbInf("%D%=I,USB\\VID_1234&PID_5678\n%D%=I,USB\\VID_1234&PID_5678&MI_00\n%D%=I,USB\\VID_1234&PID_5678"));
    m.WriteFile(m_store + "\\mydrv.inf_amd64_2\\MYDRV.INF", UsbInf("%D%=I,USB\\VID_1234&PID_9999"));
    m.WriteFile(m_store + "\\mydrv.inf_amd64_3\\mydrv.inf", UsbInf("%D%=I,PCI\\VEN_1234&DEV_5678"));
    m.WriteFile(m_store + "\\other.inf_amd64_1\\other.inf", UsbInf("%D%=I,USB\\VID_1234&PID_5678"));
  }
  String Store(const std::string& rest) const { return rtl::FromUtf8(m_store + "\\" + rest); }

  TempMachine m;
  std::string m_store;
};

TEST_F(DriverStore, LoadByPackageNames) {
  OwnedList list;
  loadDriverStoreInfs(list.items, nullptr);
  EXPECT_EQ(list.paths(),
            (std::vector<String>{Store("mydrv.inf_amd64_1\\mydrv.inf"), Store("mydrv.inf_amd64_2\\MYDRV.INF"),
                                 Store("mydrv.inf_amd64_3\\mydrv.inf"), Store("other.inf_amd64_1\\other.inf")}));
  // Names given as relative paths, in any case, and twice: each store copy comes once; the
  // objects of the first call are deleted (the sanitizer build would report them otherwise).
  TStringList names;
  names.Add(u"drivers\\x64\\MyDrv.inf");
  names.Add(u"mydrv.inf");
  names.Add(u"C:unrelated.inf");
  loadDriverStoreInfs(list.items, &names);
  EXPECT_EQ(list.paths(),
            (std::vector<String>{Store("mydrv.inf_amd64_1\\mydrv.inf"), Store("mydrv.inf_amd64_2\\MYDRV.INF"),
                                 Store("mydrv.inf_amd64_3\\mydrv.inf")}));
  TStringList none;
  loadDriverStoreInfs(list.items, &none);
  EXPECT_TRUE(list.items.empty());
}

TEST_F(DriverStore, FindByNameAndVidPid) {
  struct Case {
    const char16_t *name, *vidPid;
    std::vector<std::string> found;
  } cases[] = {
      {u"MYDRV.inf",
       u"",
       {"mydrv.inf_amd64_1\\mydrv.inf", "mydrv.inf_amd64_2\\MYDRV.INF", "mydrv.inf_amd64_3\\mydrv.inf"}},
      // Several matching ids still add the copy once.
      {u"mydrv.inf", u"usb\\vid_1234&pid_5678", {"mydrv.inf_amd64_1\\mydrv.inf"}},
      {u"mydrv.inf", u"\\\\?\\USB#VID_1234&PID_5678#7&1#{guid}", {"mydrv.inf_amd64_1\\mydrv.inf"}},
      // Without a bus the text parses as PCI; with an interface number it matches no INF id.
      {u"mydrv.inf", u"VID_1234&PID_5678", {"mydrv.inf_amd64_3\\mydrv.inf"}},
      {u"mydrv.inf", u"USB\\VID_1234&PID_5678&MI_00", {}},
      {u"x64\\mydrv.inf", u"", {}},
      {u"missing.inf", u"", {}},
  };
  OwnedList list;
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.name) + " " + rtl::ToUtf8(c.vidPid));
    findDriverStoreInfs(list.items, c.name, c.vidPid);
    std::vector<String> expected;
    for (const auto& f : c.found) expected.push_back(Store(f));
    EXPECT_EQ(list.paths(), expected);
  }
}

TEST_F(DriverStore, NoDriverStoreFolderSearchesNothing) {
  // Without a Windows folder there is no driver store; the current drive's root is not searched.
  m.WriteFile("C:\\root.inf", UsbInf("%D%=I,USB\\VID_1234&PID_5678"));
  std::filesystem::path previous = std::filesystem::current_path();
  ASSERT_TRUE(win::SetCurrentDirectory(u"C:\\"));
  m.Machine()->SetSetting("Folders", "Windows", "");
  OwnedList list;
  loadDriverStoreInfs(list.items, nullptr);
  EXPECT_TRUE(list.items.empty());
  findDriverStoreInfs(list.items, u"root.inf", u"");
  EXPECT_TRUE(list.items.empty());
  std::filesystem::current_path(previous);
}

}  // namespace
