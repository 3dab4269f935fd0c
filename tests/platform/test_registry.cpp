/*
 * Tests the registry emulation, whose hives are text files such as HKCU.txt and HKLM.txt under
 * Root()/registry. Areas covered: the 32- and 64-bit views (the 32-bit view of HKLM\SOFTWARE lies
 * below WOW6432Node); names that match without case yet keep their first spelling; enumeration
 * order; value round trips through the file and through reg::Parse; token-based access; deletion;
 * RegCreateKeyWithValues saving key and values together; concurrent writer processes; name and
 * depth limits; corrupt hives left untouched; and writes the file system refuses. Small wrappers
 * (Create, Open, SetString, GetString, Subkeys, Exists) shorten the Win32-style calls.
 * InAProcessOfItsOwn forks so per-process file-size limits stay out of the test process.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "platform/rtl/Strings.h"
#include "platform/win/Registry.h"
#include "platform/win/RegistryHive.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/TempMachine.h"

using namespace win;
using testsupport::TempMachine;

namespace {

// Under HKLM this path is subject to view redirection, which the view tests use.
const char16_t* kUninstall = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

LSTATUS Create(HKEY root, const String& path, REGSAM sam, RegKey& key) {
  // Reserved, class, options and security arguments are left 0 or null. The disposition is not
  // asked for.
  return RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, sam, nullptr, key.put(), nullptr);
}

LSTATUS Open(HKEY root, const String& path, REGSAM sam, RegKey& key) {
  return RegOpenKeyExW(root, path.c_str(), 0, sam, key.put());
}

void SetString(HKEY key, const String& name, const String& text, DWORD type = REG_SZ) {
  // The stored data includes the terminating zero. The size is in bytes: "ab" becomes 3 units, so
  // 6 bytes.
  String z = text + u'\0';
  // ASSERT inside a helper returns only from SetString; the calling test goes on.
  ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(z.data()),
                           static_cast<DWORD>(z.size() * 2)),
            ERROR_SUCCESS);
}

String GetString(HKEY key, const String& name) {
  String s;
  // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that returns a
  // value. On failure, whatever s holds is returned.
  EXPECT_EQ(RegQueryString(key, name.c_str(), s), ERROR_SUCCESS) << rtl::ToUtf8(name);
  return s;
}

// Enumerates by index until ERROR_NO_MORE_ITEMS. The 256-unit buffer fits the longest name allowed
// (255, see KeyNamesAndDepthStayWithinWindowsLimits) plus its zero.
std::vector<String> Subkeys(HKEY key) {
  std::vector<String> names;
  for (DWORD i = 0;; ++i) {
    char16_t buf[256];
    // Reset for each index, because the call overwrites len with the name's length, which is used
    // next to build the string.
    DWORD len = 256;
    LSTATUS s = RegEnumKeyExW(key, i, buf, &len, nullptr, nullptr, nullptr, nullptr);
    if (s == ERROR_NO_MORE_ITEMS) break;
    EXPECT_EQ(s, ERROR_SUCCESS);
    // Any other status is a recorded failure and ends the list, so an invalid handle yields an
    // empty list.
    if (s != ERROR_SUCCESS) break;
    names.emplace_back(buf, len);
  }
  return names;
}

// KEY_READ plus whatever view flag sam carries, 0 meaning the process's default view.
bool Exists(HKEY root, const String& path, REGSAM sam) {
  RegKey k;
  return Open(root, path, KEY_READ | sam, k) == ERROR_SUCCESS;
}

TEST(Registry, ViewsOfA64BitMachine) {
  // The default machine runs the program as 32-bit, so sam 0 means the 32-bit view: App32 is
  // stored under WOW6432Node, and App64 only in the 64-bit view.
  TempMachine m;  // 64-bit Windows 7, the program a 32-bit process
  RegKey k32, k64;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, String(kUninstall) + u"\\App32", KEY_ALL_ACCESS, k32), ERROR_SUCCESS);
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, String(kUninstall) + u"\\App64", KEY_ALL_ACCESS | KEY_WOW64_64KEY, k64),
            ERROR_SUCCESS);
  SetString(k32.get(), u"DisplayName", u"thirty-two");

  struct Case {
    const char16_t* path;
    REGSAM sam;
    bool exists;
  } cases[] = {
      {u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App32", 0, true},
      {u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App32", KEY_WOW64_32KEY, true},
      {u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App32", KEY_WOW64_64KEY, false},
      {u"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App32", KEY_WOW64_64KEY, true},
      {u"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App32", 0, true},
      {u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App64", 0, false},
      {u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App64", KEY_WOW64_64KEY, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.path) + " sam " + std::to_string(c.sam));
    // The cases show the 32-bit key reachable by its plain path in the 32-bit view, or by its
    // WOW6432Node path from either view.
    EXPECT_EQ(Exists(HKEY_LOCAL_MACHINE, c.path, c.sam), c.exists);
  }
  // Only HKLM\SOFTWARE is redirected, matched without case, and the given "Software" keeps its
  // spelling. SYSTEM and HKCU are not redirected.
  EXPECT_EQ(RegPhysicalPath(HKEY_LOCAL_MACHINE, u"Software\\X", RegView::View32), u"Software\\WOW6432Node\\X");
  EXPECT_EQ(RegPhysicalPath(HKEY_LOCAL_MACHINE, u"SYSTEM\\X", RegView::View32), u"SYSTEM\\X");
  EXPECT_EQ(RegPhysicalPath(HKEY_CURRENT_USER, u"Software\\X", RegView::View32), u"Software\\X");

  // A key opened from another keeps its view unless the call names one.
  RegKey software64, sub;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE", KEY_READ | KEY_WOW64_64KEY, software64), ERROR_SUCCESS);
  // A plain KEY_READ open below software64 inherits the 64-bit view, so App64 is found and App32
  // is not.
  EXPECT_EQ(Open(software64.get(), u"Microsoft\\Windows\\CurrentVersion\\Uninstall\\App64", KEY_READ, sub),
            ERROR_SUCCESS);
  EXPECT_EQ(Open(software64.get(), u"Microsoft\\Windows\\CurrentVersion\\Uninstall\\App32", KEY_READ, sub),
            ERROR_FILE_NOT_FOUND);
  // Naming KEY_WOW64_32KEY overrides the inherited view.
  ASSERT_EQ(
      Open(software64.get(), u"Microsoft\\Windows\\CurrentVersion\\Uninstall\\App32", KEY_READ | KEY_WOW64_32KEY, sub),
      ERROR_SUCCESS);
  EXPECT_EQ(GetString(sub.get(), u"DisplayName"), u"thirty-two");
  // The 64-bit view lists WOW6432Node beside the other subkeys of SOFTWARE.
  auto names = Subkeys(software64.get());
  // SOFTWARE holds only these two subkeys in this fresh machine, listed in the order by
  // upper-cased name.
  EXPECT_EQ(names, (std::vector<String>{u"Microsoft", u"WOW6432Node"}));
}

TEST(Registry, A32BitMachineHasOneView) {
  // A machine spec with one view: both view flags reach the same key, and no WOW6432Node exists.
  TempMachine m(win::MachineSpec{6100032, true, 1252});
  RegKey k;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vendor", KEY_ALL_ACCESS | KEY_WOW64_32KEY, k), ERROR_SUCCESS);
  EXPECT_TRUE(Exists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vendor", KEY_WOW64_64KEY));
  EXPECT_TRUE(Exists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vendor", 0));
  EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\WOW6432Node", KEY_WOW64_64KEY));
}

TEST(Registry, NamesIgnoreCaseAndKeepTheirs) {
  TempMachine m;
  RegKey k;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\MyVendor\\Tool", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            k.put(), &disposition),
            ERROR_SUCCESS);
  // The first create reports a new key. The second, with every component in another case, opens
  // the same key.
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\MYVENDOR\\tool", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            k.put(), &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  SetString(k.get(), u"DisplayName", u"first");
  // The upper-cased name overwrites the first value's data. The export below shows the stored name
  // keeps its first spelling, DisplayName.
  SetString(k.get(), u"DISPLAYNAME", u"second");
  EXPECT_EQ(GetString(k.get(), u"displayname"), u"second");

  RegKey parent;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, u"software\\myvendor", KEY_READ, parent), ERROR_SUCCESS);
  EXPECT_EQ(Subkeys(parent.get()), std::vector<String>{u"Tool"});
  std::string text;
  ASSERT_EQ(RegExportText(HKEY_CURRENT_USER, u"SOFTWARE\\MYVENDOR", text), ERROR_SUCCESS);
  // Export format: one bracketed header per key in stored case, each value as "name"=type:data,
  // and a blank line after each key, including the value-less MyVendor.
  EXPECT_EQ(text,
            "[HKEY_CURRENT_USER\\Software\\MyVendor]\n\n"
            "[HKEY_CURRENT_USER\\Software\\MyVendor\\Tool]\n\"DisplayName\"=sz:\"second\"\n\n");
}

TEST(Registry, SubkeysAreListedByUpperCasedName) {
  TempMachine m;
  RegKey root, k;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\List", KEY_ALL_ACCESS, root), ERROR_SUCCESS);
  // A status of 0 is ERROR_SUCCESS.
  for (const char16_t* name : {u"b", u"_x", u"C", u"a", u"{B2}"}) ASSERT_EQ(Create(root.get(), name, KEY_READ, k), 0);
  // Upper-cased, '_' (0x5F) sorts after the letters and before '{'.
  EXPECT_EQ(Subkeys(root.get()), (std::vector<String>{u"a", u"b", u"C", u"_x", u"{B2}"}));
  // A buffer too small for the name and its zero fails and keeps its size.
  char16_t small[2];
  DWORD len = 2;
  // Index 4 is "{B2}": 4 units plus the zero need 5, more than 2.
  EXPECT_EQ(RegEnumKeyExW(root.get(), 4, small, &len, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(len, 2u);
}

TEST(Registry, ValuesOfEveryTypeSurviveTheHiveFile) {
  TempMachine m;
  RegKey k;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\Types", KEY_ALL_ACCESS, k), ERROR_SUCCESS);
  // Raw bytes of a UTF-16 string, two per unit in host byte order.
  auto bytes16 = [](const String& s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size() * 2); };
  struct Case {
    const char16_t* name;
    DWORD type;
    std::string data;
  } cases[] = {
      {u"", REG_SZ, bytes16(String(u"default \"quoted\" \\ back\nline\ttab \u00e9\u4e2d \U0001F600") + u'\0')},
      {u"Lone", REG_SZ, bytes16(String(u"a\xD800z") + u'\0')},
      {u"Expand", REG_EXPAND_SZ, bytes16(String(u"%ProgramFiles%\\x") + u'\0')},
      {u"Multi", REG_MULTI_SZ, bytes16(String(u"one\0two\0\0", 9))},
      {u"EmptyMulti", REG_MULTI_SZ, bytes16(String(u"\0", 1))},
      {u"Dword", REG_DWORD, std::string("\xc2\x0b\x00\x00", 4)},
      {u"Qword", REG_QWORD, std::string("\x01\x00\x00\x00\x40\x00\x00\x80", 8)},
      {u"Binary", REG_BINARY, std::string("\x00\xff\x10", 3)},
      {u"EmptyBinary", REG_BINARY, std::string()},
      {u"OddString", REG_SZ, std::string("abc", 3)},  // not UTF-16: kept as bytes
      {u"ShortDword", REG_DWORD, std::string("\x01", 1)},
      {u"Name with = and \"", 0x1234, std::string("\x05", 1)},
  };
  // Every case is written with its exact byte count, so strings without a zero, short dwords and
  // the unknown type 0x1234 are stored as given.
  for (const auto& c : cases) {
    ASSERT_EQ(RegSetValueExW(k.get(), c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.data.data()),
                             static_cast<DWORD>(c.data.size())),
              ERROR_SUCCESS);
  }
  // Read back from the file by parsing it afresh.
  std::string file = testsupport::HostFileBytes(m.Root() / "registry" / "HKCU.txt");
  reg::Key root;
  std::string error;
  ASSERT_TRUE(reg::Parse(file, u"HKEY_CURRENT_USER", root, error)) << error;
  // The path components are given in other case than "Software\\Types", so Find matches without
  // case.
  const reg::Key* types = reg::Find(root, {u"SOFTWARE", u"types"});
  ASSERT_NE(types, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.name));
    const reg::Value* v = types->FindValue(c.name);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type, c.type);
    EXPECT_EQ(v->data, c.data);
    // And through the API: the size first, then too small a buffer, then the bytes.
    DWORD type = 0, size = 0;
    // A null data pointer asks for the size only.
    ASSERT_EQ(RegQueryValueExW(k.get(), c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, c.data.size());
    // Skipped for EmptyBinary, where size - 1 would wrap around to the largest DWORD.
    if (size > 0) {
      std::string buf(size, '\0');
      DWORD small = size - 1;
      EXPECT_EQ(RegQueryValueExW(k.get(), c.name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &small),
                ERROR_MORE_DATA);
      // On ERROR_MORE_DATA the needed size is reported back, not the short one.
      EXPECT_EQ(small, size);
      ASSERT_EQ(RegQueryValueExW(k.get(), c.name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size),
                ERROR_SUCCESS);
      EXPECT_EQ(buf, c.data);
    }
  }
  // The bytes c2 0b 00 00 read little-endian are 0x00000bc2, written as 8 hex digits.
  EXPECT_NE(file.find("\"Dword\"=dword:00000bc2"), std::string::npos) << file;
  // multi_sz is written as a list of quoted strings, without the empty string that ends it.
  EXPECT_NE(file.find("\"Multi\"=multi_sz:\"one\",\"two\""), std::string::npos) << file;
  String s;
  // RegQueryString accepts string types only.
  EXPECT_EQ(RegQueryString(k.get(), u"Dword", s), ERROR_UNSUPPORTED_TYPE);
  EXPECT_EQ(RegQueryString(k.get(), u"Missing", s), ERROR_FILE_NOT_FOUND);
  // Value names are matched without case, so "dword" deletes "Dword", and a second delete finds
  // nothing.
  EXPECT_EQ(RegDeleteValueW(k.get(), u"dword"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(k.get(), u"dword"), ERROR_FILE_NOT_FOUND);
}

TEST(Registry, AccessRightsFollowTheToken) {
  struct Case {
    HKEY root;
    REGSAM sam;
    bool admin;
    LSTATUS open;
  } cases[] = {
      {HKEY_LOCAL_MACHINE, KEY_READ, false, ERROR_SUCCESS},
      {HKEY_LOCAL_MACHINE, KEY_READ | KEY_WOW64_64KEY, false, ERROR_SUCCESS},
      {HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | KEY_WOW64_64KEY, false, ERROR_ACCESS_DENIED},
      {HKEY_LOCAL_MACHINE, KEY_WRITE, false, ERROR_ACCESS_DENIED},
      {HKEY_LOCAL_MACHINE, KEY_SET_VALUE, false, ERROR_ACCESS_DENIED},
      {HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS, true, ERROR_SUCCESS},
      {HKEY_CURRENT_USER, KEY_ALL_ACCESS, false, ERROR_SUCCESS},
  };
  // Each case gets a fresh machine. The key is created with the default token, which may write
  // HKLM. The token setting is changed only afterwards, so it governs just the open being checked.
  for (const auto& c : cases) {
    SCOPED_TRACE("sam " + std::to_string(c.sam) + " admin " + std::to_string(c.admin));
    TempMachine m;
    RegKey k;
    ASSERT_EQ(Create(c.root, u"SOFTWARE\\Vendor", KEY_ALL_ACCESS | KEY_WOW64_64KEY, k), ERROR_SUCCESS);
    m.Machine()->SetSetting("Token", "Admin", c.admin ? "1" : "0");
    // Read opens of HKLM succeed without admin, but any write right (KEY_WRITE, KEY_SET_VALUE,
    // KEY_ALL_ACCESS) is denied. HKCU allows all access either way.
    EXPECT_EQ(Open(c.root, u"SOFTWARE\\Vendor", c.sam | KEY_WOW64_64KEY, k), c.open);
  }

  // A spec whose token is refused HKLM writes from the start, as the next two calls show.
  TempMachine m(win::MachineSpec{6100064, false, 1252});
  RegKey k;
  EXPECT_EQ(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\New", KEY_READ, k), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE"), ERROR_ACCESS_DENIED);
  // A key opened for reading cannot be written, whoever asks.
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\Mine", KEY_READ, k), ERROR_SUCCESS);
  String z = u"x";
  // 4 bytes: "x" and its zero in UTF-16.
  EXPECT_EQ(RegSetValueExW(k.get(), u"v", 0, REG_SZ, reinterpret_cast<const BYTE*>(z.c_str()), 4), ERROR_ACCESS_DENIED);
  // A null subkey deletes the tree below the handle's own key; a read-only handle is refused.
  EXPECT_EQ(RegDeleteTreeW(k.get(), nullptr), ERROR_ACCESS_DENIED);
}

TEST(Registry, DeletingKeys) {
  TempMachine m;
  RegKey uninstall, app, sub;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, String(kUninstall) + u"\\App\\Sub", KEY_ALL_ACCESS, sub), ERROR_SUCCESS);
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, kUninstall, KEY_ALL_ACCESS, uninstall), ERROR_SUCCESS);
  // "app" finds App, since names match without case.
  ASSERT_EQ(Open(uninstall.get(), u"app", KEY_READ, app), ERROR_SUCCESS);
  // A key with subkeys needs the tree deletion.
  EXPECT_EQ(RegDeleteKeyW(uninstall.get(), u"App"), ERROR_ACCESS_DENIED);
  // The tree delete removes App with Sub. A second attempt finds nothing.
  EXPECT_EQ(RegDeleteTreeW(uninstall.get(), u"APP"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeW(uninstall.get(), u"APP"), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, String(kUninstall) + u"\\App", 0));
  // Handles to deleted keys report it.
  String s;
  // Handles opened before the deletion stay valid handles, but report ERROR_KEY_DELETED instead of
  // reading or writing.
  EXPECT_EQ(RegQueryString(app.get(), u"DisplayName", s), ERROR_KEY_DELETED);
  EXPECT_EQ(RegSetValueExW(sub.get(), u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>("\0\0\0\0"), 4),
            ERROR_KEY_DELETED);
  // The deletion in one view leaves the other alone.
  RegKey k;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Both", KEY_ALL_ACCESS | KEY_WOW64_64KEY, k), ERROR_SUCCESS);
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Both", KEY_ALL_ACCESS | KEY_WOW64_32KEY, k), ERROR_SUCCESS);
  // Only the 64-bit copy of Both is deleted.
  EXPECT_EQ(RegDeleteKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Both", KEY_WOW64_64KEY, 0), ERROR_SUCCESS);
  EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Both", KEY_WOW64_64KEY));
  EXPECT_TRUE(Exists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Both", KEY_WOW64_32KEY));
  // An empty subkey names the predefined root itself, which cannot be deleted.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u""), ERROR_ACCESS_DENIED);  // the root stays
}

// ---- a key with its values in one save -------------------------------------------------------

std::vector<RegValueData> EntryValues(const String& name) {
  // Two strings with their zeros and a dword of 1, little-endian.
  return {{u"DisplayName", REG_SZ, reg::BytesFromUtf16(name + u'\0')},
          {u"UninstallString", REG_SZ, reg::BytesFromUtf16(String(u"C:\\App\\uninst.exe") + u'\0')},
          {u"NoModify", REG_DWORD, std::string("\1\0\0\0", 4)}};
}

TEST(Registry, AKeyIsMadeWithAllItsValuesInTheViewAsked) {
  TempMachine m;
  const String entry = String(kUninstall) + u"\\App";
  ASSERT_EQ(RegCreateKeyWithValues(HKEY_LOCAL_MACHINE, entry.c_str(), KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                                   EntryValues(u"App 1.0")),
            ERROR_SUCCESS);
  // Made only in the 32-bit view it was asked for.
  EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, entry, KEY_WOW64_64KEY));
  RegKey k;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, entry, KEY_ALL_ACCESS | KEY_WOW64_32KEY, k), ERROR_SUCCESS);
  EXPECT_EQ(GetString(k.get(), u"DisplayName"), u"App 1.0");
  EXPECT_EQ(GetString(k.get(), u"UninstallString"), u"C:\\App\\uninst.exe");
  // Again over the key: its values are replaced, the others it has stay.
  SetString(k.get(), u"Kept", u"kept");
  // The handle opened before the second call sees the replaced values. Values not in the list,
  // such as Kept, are left alone.
  ASSERT_EQ(RegCreateKeyWithValues(HKEY_LOCAL_MACHINE, entry.c_str(), KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                                   EntryValues(u"App 2.0")),
            ERROR_SUCCESS);
  EXPECT_EQ(GetString(k.get(), u"DisplayName"), u"App 2.0");
  EXPECT_EQ(GetString(k.get(), u"Kept"), u"kept");
  // size gives the buffer room, 4 bytes.
  DWORD type = 0, number = 0, size = sizeof number;
  EXPECT_EQ(RegQueryValueExW(k.get(), u"NoModify", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(number, 1u);
  // Refused like RegCreateKeyExW: without the right, or with a name a key cannot have.
  m.Machine()->SetSetting("Token", "Admin", "0");
  EXPECT_EQ(RegCreateKeyWithValues(HKEY_LOCAL_MACHINE, (String(kUninstall) + u"\\Other").c_str(), KEY_ALL_ACCESS,
                                   EntryValues(u"Other")),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyWithValues(HKEY_CURRENT_USER, u"Software\\Bad\nName", KEY_ALL_ACCESS, EntryValues(u"x")),
            ERROR_INVALID_PARAMETER);
  // The refused call left no key behind.
  EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, String(kUninstall) + u"\\Other", 0));
}

// Runs registry writes in a process of its own (a file-size limit holds for the whole process) and
// gives back the statuses they returned, with how that process ended.
struct ChildWrites {
  // Preset to ERROR_BADDB for every slot, so a child that dies before reporting leaves those
  // values here.
  std::vector<LSTATUS> statuses;
  int exit = 0;
};

// Forks. The child runs writes, sends the statuses as raw bytes through a pipe, and leaves with
// _exit, which skips atexit handlers and static destructors in the copied process. It exits 0 only
// if it produced count statuses and wrote them all. The parent reads one block and then reaps the
// child into exit.
ChildWrites InAProcessOfItsOwn(size_t count, const std::function<std::vector<LSTATUS>()>& writes) {
  ChildWrites child{std::vector<LSTATUS>(count, ERROR_BADDB)};
  int result[2];
  EXPECT_EQ(pipe(result), 0);
  const pid_t pid = fork();
  EXPECT_GE(pid, 0);
  if (pid == 0) {
    const std::vector<LSTATUS> s = writes();
    const ssize_t size = static_cast<ssize_t>(s.size() * sizeof(LSTATUS));
    _exit(s.size() == count && write(result[1], s.data(), size) == size ? 0 : 1);
  }
  // The parent's copy of the write end must close, or read would wait forever for a child that
  // ended without writing.
  close(result[1]);
  const ssize_t size = static_cast<ssize_t>(count * sizeof(LSTATUS));
  // Expects the whole block in one read: at most a few bytes here.
  EXPECT_EQ(read(result[0], child.statuses.data(), size), size);
  close(result[0]);
  // exit receives the raw wait status, to be read with WIFEXITED and related macros.
  waitpid(pid, &child.exit, 0);
  return child;
}

// The hive has room for the key's line and a value or two (the file-size limit), not for all
// of them: nothing is made, where a key saved before its values would have stayed half made.
TEST(Registry, AKeyWhoseValuesTheHiveHasNoRoomForIsNotMade) {
  TempMachine m;
  RegKey software;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software", KEY_ALL_ACCESS, software), ERROR_SUCCESS);
  const auto hive = m.Root() / "registry" / "HKCU.txt";
  const std::string before = testsupport::HostFileBytes(hive);
  const ChildWrites child = InAProcessOfItsOwn(2, [&] {
    struct rlimit limit = {};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered; the hard limit stays as read.
    limit.rlim_cur = before.size() + 120;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::vector<LSTATUS> s = {
        RegCreateKeyWithValues(HKEY_CURRENT_USER, u"Software\\Vendor\\App", KEY_ALL_ACCESS, EntryValues(u"App")),
        ERROR_SUCCESS};
    const std::string unchanged = testsupport::HostFileBytes(hive);
    // The key alone fits.
    RegKey alone;
    s[1] =
        unchanged == before ? Create(HKEY_CURRENT_USER, u"Software\\Vendor\\App", KEY_ALL_ACCESS, alone) : ERROR_BADDB;
    return s;
  });
  const std::vector<LSTATUS>& status = child.statuses;
  // The child must reach its _exit rather than be ended by a signal.
  EXPECT_TRUE(WIFEXITED(child.exit));
  EXPECT_EQ(status[0], ERROR_FILE_TOO_LARGE);
  // The key alone fits in the room left.
  EXPECT_EQ(status[1], ERROR_SUCCESS) << "the key alone has room";
}

TEST(Registry, BadHandlesAndArguments) {
  TempMachine m;
  RegKey k;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\X", KEY_ALL_ACCESS, k), ERROR_SUCCESS);
  // release gives up the RegKey's handle, so the closes below are done by hand.
  HKEY raw = k.release();
  EXPECT_EQ(RegCloseKey(raw), ERROR_SUCCESS);
  // A handle already closed is rejected by close and by every other call.
  EXPECT_EQ(RegCloseKey(raw), ERROR_INVALID_HANDLE);
  String s;
  EXPECT_EQ(RegQueryString(raw, u"v", s), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Missing", KEY_READ, k), ERROR_FILE_NOT_FOUND);
  // A failed open leaves k empty.
  EXPECT_FALSE(k);
  // A newline in a name is refused.
  EXPECT_EQ(Create(HKEY_CURRENT_USER, u"Software\\Bad\nName", KEY_ALL_ACCESS, k), ERROR_INVALID_PARAMETER);
}

TEST(Registry, AHiveThatCannotBeReadIsNeverWrittenOver) {
  TempMachine m;
  // The value type "nonsense" makes the hive unreadable.
  const std::string bad = "; broken by hand\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\"v\"=nonsense\n";
  {
    std::ofstream out(m.Root() / "registry" / "HKLM.txt", std::ios::binary);
    out << bad;
  }
  RegKey k;
  // Both reads and writes of the broken hive fail with ERROR_BADDB.
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE", KEY_READ, k), ERROR_BADDB);
  EXPECT_EQ(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\New", KEY_ALL_ACCESS, k), ERROR_BADDB);
  std::string file = testsupport::HostFileBytes(m.Root() / "registry" / "HKLM.txt");
  // The file is byte-identical to what was written.
  EXPECT_EQ(file, bad);
  // The other hive is not affected.
  EXPECT_EQ(Create(HKEY_CURRENT_USER, u"Software\\New", KEY_ALL_ACCESS, k), ERROR_SUCCESS);
}

// Two processes write values into one key at the same time while this one reads: nothing is
// lost and every read sees a whole hive.
TEST(Registry, TwoWriterProcessesLoseNothing) {
  TempMachine m;
  RegKey k;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared", KEY_ALL_ACCESS, k), ERROR_SUCCESS);
  constexpr int kPerWriter = 40;
  std::vector<pid_t> children;
  for (int w = 0; w < 2; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      for (int i = 0; i < kPerWriter; ++i) {
        RegKey key;
        String name = u"w" + rtl::IntToStr(w) + u"_" + rtl::IntToStr(i);
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, (u"SOFTWARE\\Shared\\" + name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, key.put(), nullptr) != ERROR_SUCCESS) {
          ++failures;
          continue;
        }
        DWORD v = static_cast<DWORD>(i);
        if (RegSetValueExW(key.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) !=
            ERROR_SUCCESS) {
          ++failures;
        }
      }
      // Exit status 1 if any create or set failed.
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  size_t lastCount = 0;
  int readErrors = 0;
  for (;;) {
    RegKey shared;
    if (Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared", KEY_READ, shared) != ERROR_SUCCESS) ++readErrors;
    size_t count = Subkeys(shared.get()).size();
    // The count may only grow: a read never sees an older hive after a newer one.
    EXPECT_GE(count, lastCount);
    lastCount = count;
    if (count == 2 * kPerWriter) break;
    int status = 0;
    bool allDone = true;
    // && stops polling at the first child still running, so later children are checked only in a
    // later pass.
    for (pid_t pid : children) allDone = allDone && waitpid(pid, &status, WNOHANG) == pid;
    if (allDone) break;
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  EXPECT_EQ(readErrors, 0);
  RegKey shared;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared", KEY_READ, shared), ERROR_SUCCESS);
  auto names = Subkeys(shared.get());
  // 2 writers × 40 = 80 keys.
  ASSERT_EQ(names.size(), 2u * kPerWriter);
  for (const auto& name : names) {
    RegKey sub;
    ASSERT_EQ(Open(shared.get(), name, KEY_READ, sub), ERROR_SUCCESS);
    // Each subkey must hold the DWORD named after it.
    DWORD type = 0, v = 0, size = 4;
    EXPECT_EQ(RegQueryValueExW(sub.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&v), &size),
              ERROR_SUCCESS);
  }
}

// ---- limits, faults and the hive's text ------------------------------------------------------

String Nested(size_t levels, const String& name = u"k") {
  String path;
  for (size_t i = 0; i < levels; ++i) path += (i ? u"\\" : u"") + name;
  return path;
}

TEST(Registry, KeyNamesAndDepthStayWithinWindowsLimits) {
  TempMachine m;
  RegKey k;
  // 255 units is the longest key name accepted; 256 is refused.
  EXPECT_EQ(Create(HKEY_CURRENT_USER, u"Software\\" + String(255, u'n'), KEY_ALL_ACCESS, k), ERROR_SUCCESS);
  EXPECT_EQ(Create(HKEY_CURRENT_USER, u"Software\\" + String(256, u'n'), KEY_ALL_ACCESS, k), ERROR_INVALID_PARAMETER);
  RegKey deep;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, Nested(511), KEY_ALL_ACCESS, deep), ERROR_SUCCESS);
  // Depth counts from the hive root: 511 levels plus "last" make 512, the deepest allowed.
  // "last\\beyond" would be 513.
  EXPECT_EQ(Create(deep.get(), u"last", KEY_ALL_ACCESS, k), ERROR_SUCCESS);  // level 512
  EXPECT_EQ(Create(deep.get(), u"last\\beyond", KEY_ALL_ACCESS, k), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Create(HKEY_CURRENT_USER, Nested(50000), KEY_ALL_ACCESS, k), ERROR_INVALID_PARAMETER);
  // The 32-bit view's keys lie one level deeper, below WOW6432Node.
  EXPECT_EQ(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\" + Nested(511), KEY_ALL_ACCESS | KEY_WOW64_64KEY, k),
            ERROR_SUCCESS);
  // The same path in the 32-bit view gains WOW6432Node, making 513 levels, and is refused.
  EXPECT_EQ(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\" + Nested(511), KEY_ALL_ACCESS | KEY_WOW64_32KEY, k),
            ERROR_INVALID_PARAMETER);
  // What was made reads back from the file.
  EXPECT_TRUE(Exists(HKEY_CURRENT_USER, Nested(511) + u"\\last", 0));
}

class HiveBeyondTheLimits : public ::testing::TestWithParam<std::string> {};

// A hive file with an over-long name or over-deep key is refused with ERROR_BADDB for both open
// and create, and is not rewritten.
TEST_P(HiveBeyondTheLimits, IsRefusedAsCorruptAndLeftAsItIs) {
  TempMachine m;
  const std::string text = "[HKEY_CURRENT_USER\\" + GetParam() + "]\n";
  const auto file = m.Root() / "registry" / "HKCU.txt";
  // The temporary stream is flushed and closed at the end of this statement, before the calls
  // below read the file.
  std::ofstream(file, std::ios::binary) << text;
  RegKey k;
  EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software", KEY_READ, k), ERROR_BADDB);
  EXPECT_EQ(Create(HKEY_CURRENT_USER, u"Software\\New", KEY_ALL_ACCESS, k), ERROR_BADDB);
  EXPECT_EQ(testsupport::HostFileBytes(file), text);
}

std::string NestedText(size_t levels) {
  return rtl::ToUtf8(Nested(levels));
}

// Parameters: a 256-unit name, 513 levels and 50000 levels.
INSTANTIATE_TEST_SUITE_P(Registry, HiveBeyondTheLimits,
                         ::testing::Values("Software\\" + std::string(256, 'n'), NestedText(513), NestedText(50000)));

// Runs `work` on a thread with a small stack, as deep recursion would overflow it.
void OnSmallStack(const std::function<void()>& work) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 256 KiB of stack.
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  // const_cast only because pthread_create takes a void*. The join below keeps work and the
  // objects it refers to alive for the whole run.
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// Builds 4000 nested keys directly with reg::Key, serialises them, parses the text back and frees
// the tree, all on the 256 KiB thread. The test passes only if each step finishes within that
// stack.
TEST(RegistryHive, AnyDepthIsWrittenAndFreedWithoutRecursion) {
  constexpr size_t kLevels = 4000;
  size_t lines = 0;
  std::string last;
  bool parsed = true;
  std::string error;
  OnSmallStack([&] {
    auto root = std::make_unique<reg::Key>(u"HKEY_CURRENT_USER");
    reg::Key* k = root.get();
    for (size_t i = 0; i < kLevels; ++i) k = k->AddSubkey(u"k");
    k->SetValue(u"v", REG_DWORD, std::string(4, '\0'));
    const std::string text = reg::Serialize(*root, u"HKEY_CURRENT_USER");
    // One '[' per key header, root included: 4000 + 1. The names and the dword value hold no '['.
    lines = static_cast<size_t>(std::count(text.begin(), text.end(), '['));
    last = text.substr(text.rfind('['));
    reg::Key again;
    // 4000 levels are beyond the parser's 512-level limit, so Parse refuses them, and the error
    // text names that limit.
    parsed = reg::Parse(text, u"HKEY_CURRENT_USER", again, error);  // deeper than Windows allows
    // Frees the chain inside the small-stack thread, so freeing is covered by the test too.
    root.reset();
  });
  EXPECT_EQ(lines, kLevels + 1);
  EXPECT_EQ(last, "[HKEY_CURRENT_USER\\" + NestedText(kLevels) + "]\n\"v\"=dword:00000000\n\n");
  EXPECT_FALSE(parsed);
  EXPECT_NE(error.find("512 levels"), std::string::npos) << error;
}

TEST(RegistryHive, ValuesAreFoundByNameAndKeepTheirOrderThroughRemovals) {
  reg::Key key;
  // "" is the value without a name.
  for (const char16_t* name : {u"First", u"second", u"Third", u"", u"Fifth"}) key.SetValue(name, REG_SZ, "x");
  // Removal matches without case. The value is then gone, so the second removal fails.
  EXPECT_TRUE(key.RemoveValue(u"SECOND"));
  EXPECT_FALSE(key.RemoveValue(u"second"));
  // The stored name stays "Third" in its original slot. Only the type and data change.
  key.SetValue(u"THIRD", REG_DWORD, "3333");  // replaces, keeping the name's case and place
  key.SetValue(u"Sixth", REG_SZ, "6");
  std::vector<String> names;
  for (const auto& v : key.Values()) names.push_back(v.name);
  // Removal closes the gap; additions go to the end.
  EXPECT_EQ(names, (std::vector<String>{u"First", u"Third", u"", u"Fifth", u"Sixth"}));
  for (const auto& name : names) {
    // Looked up by the lower-cased name, and found with the stored spelling.
    const reg::Value* v = key.FindValue(rtl::LowerCase(name));
    ASSERT_NE(v, nullptr) << rtl::ToUtf8(name);
    EXPECT_EQ(v->name, name);
  }
  EXPECT_EQ(key.FindValue(u"third")->data, "3333");
  EXPECT_EQ(key.FindValue(u"second"), nullptr);
}

// A write that the file system refuses fails with the Windows error and keeps the hive.
struct RefusedWrite {
  const char* name;
  // Runs inside the forked child, just before its write.
  std::function<void(const std::filesystem::path& hive)> prepare;  // in the writing process
  // The status the 4096-byte write must return.
  LSTATUS expected;
};

class RegistryWrites : public ::testing::TestWithParam<RefusedWrite> {};

// After prepare, the child writes a 4096-byte binary value. The write must fail with the expected
// status, the hive must stay byte-identical, and no file whose name starts with ".HKCU.txt." may
// be left in the registry directory.
TEST_P(RegistryWrites, ThatTheFileSystemRefusesKeepTheHive) {
  TempMachine m;
  RegKey k;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\Kept", KEY_ALL_ACCESS, k), ERROR_SUCCESS);
  const auto hive = m.Root() / "registry" / "HKCU.txt";
  const std::string before = testsupport::HostFileBytes(hive);
  // In a process of its own, as the file-size limit holds for the whole process.
  const ChildWrites child = InAProcessOfItsOwn(1, [&] {
    GetParam().prepare(hive);
    const std::string big(4096, 'x');
    return std::vector<LSTATUS>{RegSetValueExW(
        k.get(), u"Big", 0, REG_BINARY, reinterpret_cast<const BYTE*>(big.data()), static_cast<DWORD>(big.size()))};
  });
  // WTERMSIG only means something when the child was signalled; it is printed only on failure.
  EXPECT_TRUE(WIFEXITED(child.exit)) << "the writer was ended by signal " << WTERMSIG(child.exit);
  EXPECT_EQ(child.statuses[0], GetParam().expected);
  EXPECT_EQ(testsupport::HostFileBytes(hive), before);
  for (const auto& entry : std::filesystem::directory_iterator(hive.parent_path())) {
    // rfind at position 0 is npos unless the name starts with that prefix.
    EXPECT_EQ(entry.path().filename().string().rfind(".HKCU.txt.", 0), std::string::npos) << entry.path();
  }
}

// Each case's test name comes from its name field.
INSTANTIATE_TEST_SUITE_P(Registry, RegistryWrites,
                         ::testing::Values(RefusedWrite{"ReadOnlyFile",
                                                        [](const std::filesystem::path& hive) {
                                                          // With only the owner's read bit set, the hive
                                                          // cannot be written, and the write reports
                                                          // ERROR_ACCESS_DENIED.
                                                          std::filesystem::permissions(
                                                              hive, std::filesystem::perms::owner_read);
                                                        },
                                                        ERROR_ACCESS_DENIED},
                                           RefusedWrite{"FileSizeLimit",
                                                        [](const std::filesystem::path&) {
                                                          // Soft and hard limits of 1024 bytes, less than the
                                                          // 4096-byte value alone, so the write reports
                                                          // ERROR_FILE_TOO_LARGE.
                                                          struct rlimit limit = {1024, 1024};
                                                          setrlimit(RLIMIT_FSIZE, &limit);
                                                        },
                                                        ERROR_FILE_TOO_LARGE}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
