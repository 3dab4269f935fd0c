// The registry of the simulated machine: HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER as text hives
// in <machine>/registry, the 32-bit and 64-bit views of 64-bit Windows (WOW6432Node), access
// rights from the machine's token, and the Reg* functions the program calls.
//
// Every change is made under the machine's registry lock and written atomically, so several
// processes can read and change the registry at the same time and a reader never sees half a hive.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Strings.h"
#include "platform/win/Types.h"

namespace win {

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;
using LPCWSTR = const char16_t*;
using LPWSTR = char16_t*;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002));

// Access rights.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM DELETE = 0x00010000;
constexpr REGSAM READ_CONTROL = 0x00020000;
constexpr REGSAM WRITE_DAC = 0x00040000;
constexpr REGSAM WRITE_OWNER = 0x00080000;
constexpr REGSAM KEY_READ = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
constexpr REGSAM KEY_WRITE = READ_CONTROL | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// RegCreateKeyExW options and dispositions.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Registry error codes (beside those of Types.h).
constexpr DWORD ERROR_BADDB = 1009;
constexpr DWORD ERROR_BADKEY = 1010;
constexpr DWORD ERROR_CANTREAD = 1012;
constexpr DWORD ERROR_CANTWRITE = 1013;
constexpr DWORD ERROR_KEY_DELETED = 1018;

// The functions return an error code (ERROR_SUCCESS on success) and do not set the last error,
// as on Windows. A hive file that cannot be read gives ERROR_CANTREAD (ERROR_ACCESS_DENIED
// without the right), one that is not well formed ERROR_BADDB; neither is ever written over. A
// write stopped by a full disk or the file-size limit gives ERROR_DISK_FULL or
// ERROR_FILE_TOO_LARGE. A key is found by its path of names separated by "\", without regard to case;
// names keep the case they were created in. The view flags choose the 32-bit or the 64-bit
// view on 64-bit Windows; without one a key opened from another keeps that key's view and a key
// opened from a root gets the process's view (a 32-bit process sees SOFTWARE\WOW6432Node).
LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// A key name has at most 255 characters and a key lies at most 512 levels below its root;
// ERROR_INVALID_PARAMETER beyond them.
LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                        const void* lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition);
// Subkeys are listed in the registry's order (by upper-cased name). lpcchName holds the buffer's
// size in characters and receives the name's length without the terminating zero.
LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPWSTR lpClass,
                      LPDWORD lpcchClass, void* lpftLastWriteTime);
// Reads a value: its type, and its bytes as stored (strings as UTF-16 with their terminating
// zero). Without a buffer the size is given; a buffer too small gives ERROR_MORE_DATA and the size.
LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData);
LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has some).
LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
// The same in the view that samDesired names.
LSTATUS RegDeleteKeyExW(HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired, DWORD Reserved);
// Deletes a key with everything below it; with no subkey, everything below hKey but hKey itself.
LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey);
LSTATUS RegCloseKey(HKEY hKey);

// Owns an open key and closes it when it goes.
class RegKey {
 public:
  RegKey() = default;
  explicit RegKey(HKEY key) : m_key(key) {}
  ~RegKey() { reset(); }
  RegKey(RegKey&& other) noexcept : m_key(other.release()) {}
  RegKey& operator=(RegKey&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  HKEY get() const { return m_key; }
  // For the out-parameter of RegOpenKeyExW / RegCreateKeyExW; closes what was held.
  PHKEY put() {
    reset();
    return &m_key;
  }
  HKEY release() {
    HKEY k = m_key;
    m_key = nullptr;
    return k;
  }
  void reset(HKEY key = nullptr);
  explicit operator bool() const { return m_key != nullptr; }

 private:
  HKEY m_key = nullptr;
};

// Reads a REG_SZ or REG_EXPAND_SZ value as text (without expanding it). ERROR_FILE_NOT_FOUND
// when it is missing, ERROR_UNSUPPORTED_TYPE for a value of another type.
constexpr DWORD ERROR_UNSUPPORTED_TYPE = 1630;
LSTATUS RegQueryString(HKEY hKey, LPCWSTR lpValueName, String& value);

// One value for RegCreateKeyWithValues: its bytes as RegSetValueExW takes them.
struct RegValueData {
  String name;  // "" is the key's default value
  DWORD type = REG_SZ;
  std::string data;
};
// Creates the key (with the keys above it) when it is missing and sets the values, all in one
// save of the hive: after a failure, or with the process killed at any moment, the key holds
// every value or is as it was (absent, if it was). The rights are those of RegCreateKeyExW
// followed by RegSetValueExW.
LSTATUS RegCreateKeyWithValues(HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired, const std::vector<RegValueData>& values);

// ---- for winsim and tests: the registry as text ----------------------------------------

enum class RegView { Default, View32, View64 };

// A key path as a person writes it: "HKLM\..." or "HKEY_LOCAL_MACHINE\..." (HKCU likewise).
// Returns the root and sets the path below it; nullptr when the root is not known.
HKEY ParseRootPath(std::u16string_view fullPath, String& subKey);
// The path below the root where a key of the given view is stored ("SOFTWARE\X" in the 32-bit
// view of a 64-bit machine is "SOFTWARE\WOW6432Node\X").
String RegPhysicalPath(HKEY root, std::u16string_view subKey, RegView view);
// The key and everything below it in the hive's text form, headed by full paths. Empty with an
// error code when the key does not exist or the hive cannot be read.
LSTATUS RegExportText(HKEY root, std::u16string_view physicalPath, std::string& text);
// Data of the text form of a value of the given type, as "winsim reg add" takes it: text for the
// string types (REG_MULTI_SZ with "\0" between the strings), a decimal or 0x number for REG_DWORD
// and REG_QWORD, hex digits for REG_BINARY. false for data that does not fit the type.
bool RegDataFromText(DWORD type, std::u16string_view text, std::string& bytes);
// REG_SZ, REG_DWORD, ... by name; false when unknown.
bool RegTypeFromName(std::u16string_view name, DWORD& type);

}  // namespace win
