/*
 * Checks winsim reg add, dump and delete on a fresh machine, covering both the 64-bit and the
 * 32-bit view of HKLM\SOFTWARE, and a machine whose token is refused HKLM writes.
 */
#include <gtest/gtest.h>

#include "platform/win/Registry.h"
#include "tests/support/HostRun.h"
#include "tests/support/TempMachine.h"

using simtest::Winsim;
using testsupport::TempMachine;

namespace {

TEST(WinsimReg, AddDumpAndDeleteInBothViews) {
  TempMachine m;
  const std::string key = "HKLM\\SOFTWARE\\Vendor\\Tool";
  struct Add {
    std::vector<std::string> args;
    int status;
  } adds[] = {
      {{"reg", "add", key, "DisplayName", "REG_SZ", "Tool \"1\""}, 0},
      {{"reg", "add", key, "Count", "REG_DWORD", "3010"}, 0},
      {{"reg", "add", key, "Big", "REG_QWORD", "0x100000000"}, 0},
      {{"reg", "add", key, "List", "REG_MULTI_SZ", "a\\0b"}, 0},
      {{"reg", "add", key, "Raw", "REG_BINARY", "00ff"}, 0},
      {{"reg", "add", key, "@", "REG_EXPAND_SZ", "%ProgramFiles%"}, 0},
      {{"reg", "add", key, "Name32", "REG_SZ", "in 32", "--view", "32"}, 0},
      {{"reg", "add", key, "Bad", "REG_DWORD", "ten"}, 2},
      {{"reg", "add", key, "Bad", "REG_NOTHING", "1"}, 2},
      {{"reg", "add", "HKXX\\A", "Bad", "REG_SZ", "1"}, 1},
  };
  // Status 2 marks data or a type that cannot be parsed, and 1 marks an unknown root; none of the
  // failing adds shows up in the dump.
  for (const auto& a : adds) {
    auto r = Winsim(a.args);
    EXPECT_EQ(r.status, a.status) << a.args[3] << ": " << r.err;
  }
  // The key is matched whatever its case, and the dump prints the stored case. Without --view it
  // covers the key and its WOW6432Node twin, each subkey after its parent, with a blank line
  // closing each key. For example, Count 3010 prints as dword:00000bc2, since 3010 is 0xbc2, and @
  // names the default value.
  auto dump = Winsim({"reg", "dump", "hklm\\software\\vendor"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(dump.out,
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Tool]\n"
            "\"DisplayName\"=sz:\"Tool \\\"1\\\"\"\n"
            "\"Count\"=dword:00000bc2\n"
            "\"Big\"=qword:0000000100000000\n"
            "\"List\"=multi_sz:\"a\",\"b\"\n"
            "\"Raw\"=hex:00,ff\n"
            "@=expand_sz:\"%ProgramFiles%\"\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Vendor]\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Vendor\\Tool]\n"
            "\"Name32\"=sz:\"in 32\"\n\n");
  auto only32 = Winsim({"reg", "dump", key, "--view", "32"});
  EXPECT_EQ(only32.out, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Vendor\\Tool]\n\"Name32\"=sz:\"in 32\"\n\n");

  EXPECT_EQ(Winsim({"reg", "delete", key, "Count"}).status, 0);
  // Deleting the same value a second time fails with 1.
  EXPECT_EQ(Winsim({"reg", "delete", key, "Count"}).status, 1);
  // Deleting a key without --view removes only its 64-bit view; the last line checks that the
  // 32-bit view's copy stays.
  EXPECT_EQ(Winsim({"reg", "delete", "HKLM\\SOFTWARE\\Vendor"}).status, 0);
  auto gone = Winsim({"reg", "dump", "HKLM\\SOFTWARE\\Vendor", "--view", "64"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_NE(gone.err.find("cannot find the file"), std::string::npos) << gone.err;
  EXPECT_EQ(Winsim({"reg", "dump", key, "--view", "32"}).status, 0);  // the 32-bit view's key stays
}

TEST(WinsimReg, FollowsTheMachinesToken) {
  TempMachine m(win::MachineSpec{6100064, false, 1252});
  auto r = Winsim({"reg", "add", "HKLM\\SOFTWARE\\X", "v", "REG_SZ", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Access is denied"), std::string::npos) << r.err;
  EXPECT_EQ(Winsim({"reg", "add", "HKCU\\Software\\X", "v", "REG_SZ", "1"}).status, 0);
}

}  // namespace
