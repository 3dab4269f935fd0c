/*
 * Implements the Reg* functions over two text hive files per machine, HKLM.txt and HKCU.txt in the
 * machine's registry folder. Reads go through LoadHive, which reuses a parsed tree for as long as
 * the file still holds the same bytes. Writes go through ChangeHive: under the machine's registry
 * lock it parses the current file afresh, lets a callback edit a private tree, writes the file
 * atomically and refreshes the cache. Opened keys are heap records in a locked map, keyed by their
 * own address. Resolve turns a root or handle plus a subkey into such a record (machine, hive,
 * stored path with views applied, view, rights) before every read or write.
 */
#include "platform/win/Registry.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "platform/win/Machine.h"
#include "platform/win/Notices.h"
#include "platform/win/RegistryHive.h"

namespace fs = std::filesystem;

namespace win {

namespace {

enum class HiveId { LocalMachine, CurrentUser };

// File names of the hives inside the machine's registry folder.
const char* HiveFile(HiveId hive) {
  return hive == HiveId::LocalMachine ? "HKLM.txt" : "HKCU.txt";
}
// Used both as the name of the parsed tree's root and as the head of the hive's text form.
String HiveRootName(HiveId hive) {
  return hive == HiveId::LocalMachine ? u"HKEY_LOCAL_MACHINE" : u"HKEY_CURRENT_USER";
}

// Only the two predefined roots map to a hive; callers take any other HKEY to be an opened key in
// g_handles.
bool RootHive(HKEY key, HiveId& hive) {
  if (key == HKEY_LOCAL_MACHINE) {
    hive = HiveId::LocalMachine;
    return true;
  }
  if (key == HKEY_CURRENT_USER) {
    hive = HiveId::CurrentUser;
    return true;
  }
  return false;
}

// ---- hives on disk ----------------------------------------------------------------------
//
// Writers replace a hive file by rename, so a reader always reads one whole version. Parsed
// hives are kept per file with the bytes they were read from: a read that finds the same bytes
// again uses the parsed hive without parsing.

struct Loaded {
  // Shared and const, so a reader keeps its version alive even after a writer replaces the cache
  // entry.
  std::shared_ptr<const reg::Key> root;  // nullptr when the file cannot be read or is not well formed
  LSTATUS status = ERROR_SUCCESS;
};

// A fresh entry made by operator[] has parsed false; bytes are the exact file content that loaded
// came from.
struct CacheEntry {
  bool parsed = false;
  std::string bytes;
  Loaded loaded;
};

// Guards g_cache, which is keyed by the hive file's full path, so hives of different machines
// never share an entry.
std::mutex g_cacheLock;
std::unordered_map<std::string, CacheEntry> g_cache;

// The error of a hive file that exists but cannot be read, or cannot be written.
LSTATUS ReadError(int e) {
  // Maps errno left by ReadHostFileIfExists: permission errors become ERROR_ACCESS_DENIED, every
  // other error ERROR_CANTREAD.
  return e == EACCES || e == EPERM ? ERROR_ACCESS_DENIED : ERROR_CANTREAD;
}
LSTATUS WriteError(int e) {
  // Only the three errors the header promises pass through; any other write failure becomes
  // ERROR_CANTWRITE.
  DWORD error = ErrorFromErrno(e);
  return error == ERROR_DISK_FULL || error == ERROR_FILE_TOO_LARGE || error == ERROR_ACCESS_DENIED ? error
                                                                                                   : ERROR_CANTWRITE;
}

// A parse failure leaves root null with ERROR_BADDB; the parser's error text is dropped.
Loaded ParseHive(const std::string& bytes, HiveId hive) {
  auto root = std::make_shared<reg::Key>(HiveRootName(hive));
  Loaded result;
  std::string error;
  if (reg::Parse(bytes, HiveRootName(hive), *root, error)) {
    result.root = std::move(root);
  } else {
    result.status = ERROR_BADDB;
  }
  return result;
}

// The hive as its file holds it now; no file yet is an empty hive.
Loaded LoadHive(const Machine& machine, HiveId hive) {
  fs::path file = machine.RegistryDir() / HiveFile(hive);
  std::string bytes;
  // The file is read outside the cache lock; only the comparison and the parse are serialized.
  if (!ReadHostFileIfExists(file, bytes)) return Loaded{nullptr, ReadError(errno)};
  std::lock_guard lock(g_cacheLock);
  auto& entry = g_cache[file.string()];
  // The whole content is compared, so a failed parse is cached too and the same malformed bytes
  // give ERROR_BADDB again without parsing.
  if (!entry.parsed || entry.bytes != bytes) {
    entry.parsed = true;
    entry.bytes = std::move(bytes);
    entry.loaded = ParseHive(entry.bytes, hive);
  }
  // Returns a copy that shares the tree with the cache entry.
  return entry.loaded;
}

// Changes a hive under the machine's registry lock: reads the current file, lets change()
// edit a private copy, writes the result atomically. A hive that cannot be read or parsed is
// never written over, and nothing is written without the lock.
LSTATUS ChangeHive(const Machine& machine, HiveId hive, const std::function<LSTATUS(reg::Key&)>& change) {
  // Held across read, edit and write, so two processes' changes cannot interleave and lose one
  // another.
  MachineLock lock(machine, "registry");
  if (!lock.Held()) return ErrorFromErrno(errno);
  fs::path file = machine.RegistryDir() / HiveFile(hive);
  std::string bytes;
  // The file is read again rather than taken from the cache, so the edit starts from the latest
  // version any process wrote under this lock.
  if (!ReadHostFileIfExists(file, bytes)) return ReadError(errno);
  // A private tree: cached trees are const and may be in use by readers.
  auto root = std::make_shared<reg::Key>(HiveRootName(hive));
  std::string error;
  if (!reg::Parse(bytes, HiveRootName(hive), *root, error)) return ERROR_BADDB;
  // An error from change() returns before anything is written; RegCreateKeyExW uses
  // ERROR_ALREADY_EXISTS this way to skip a write that would change nothing.
  LSTATUS status = change(*root);
  if (status != ERROR_SUCCESS) return status;
  std::string text = reg::HiveFileText(*root, HiveRootName(hive));
  std::error_code ec;
  // The error is ignored here; a folder that could not be made shows up as a failure of the write
  // that follows.
  fs::create_directories(file.parent_path(), ec);
  if (!WriteFileAtomic(file, text)) return WriteError(errno);
  std::lock_guard cacheLock(g_cacheLock);
  // The cached bytes equal the file's new content, so the next LoadHive finds the same bytes and
  // reuses this tree without parsing.
  g_cache[file.string()] = CacheEntry{true, std::move(text), Loaded{std::move(root), ERROR_SUCCESS}};
  return ERROR_SUCCESS;
}

// ---- open keys ----------------------------------------------------------------------------

struct OpenKey {
  // Shared, so the machine lives at least as long as any handle opened on it.
  std::shared_ptr<Machine> machine;
  HiveId hive = HiveId::LocalMachine;
  std::vector<String> path;  // where the key is stored, views already applied
  bool view64 = false;       // the view that keys opened from this one keep
  // The rights asked for at open time without the view flags; a root resolves with KEY_ALL_ACCESS.
  REGSAM access = 0;
};

// Guards g_handles, which owns every record that AddHandle made until RegCloseKey erases it.
std::mutex g_handleLock;
std::unordered_map<HKEY, std::unique_ptr<OpenKey>> g_handles;

bool LookupHandle(HKEY key, OpenKey& out) {
  std::lock_guard lock(g_handleLock);
  auto it = g_handles.find(key);
  if (it == g_handles.end()) return false;
  // Copies the record, so the caller works without the lock and is unaffected by a concurrent
  // RegCloseKey.
  out = *it->second;
  return true;
}

HKEY AddHandle(OpenKey key) {
  auto owned = std::make_unique<OpenKey>(std::move(key));
  // The handle is the record's address, which stays unique while the record is owned by the map.
  HKEY handle = reinterpret_cast<HKEY>(owned.get());
  std::lock_guard lock(g_handleLock);
  g_handles.emplace(handle, std::move(owned));
  return handle;
}

// Asking for any of these rights at open or create time needs MayWrite.
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

bool IsAdmin(const Machine& machine) {
  // The machine setting Token/Admin, "0" when absent; any other value than "0" or "1" is reported
  // and counts as "0".
  const std::string value = machine.Setting("Token", "Admin", "0");
  if (value != "0" && value != "1") SayMachineSetting("Token", "Admin", value, "is neither 0 nor 1; 0 is taken");
  return value == "1";
}

// HKEY_LOCAL_MACHINE is the administrators' to change; HKEY_CURRENT_USER the user's own.
bool MayWrite(const OpenKey& key) {
  return key.hive == HiveId::CurrentUser || IsAdmin(*key.machine);
}

// Both names go through reg::Fold, so case is ignored.
bool SameName(const String& a, std::u16string_view b) {
  return reg::Fold(a) == reg::Fold(b);
}

// Only the 32-bit view of HKLM on a 64-bit machine is moved: SOFTWARE\Vendor becomes
// SOFTWARE\WOW6432Node\Vendor. A path already under WOW6432Node is left alone, so a key opened
// from a redirected handle is not moved twice.
void Redirect(OpenKey& key) {
  if (key.hive != HiveId::LocalMachine || key.view64 || !key.machine->Is64Bit()) return;
  auto& p = key.path;
  if (p.empty() || !SameName(p[0], u"SOFTWARE")) return;
  if (p.size() >= 2 && SameName(p[1], u"WOW6432Node")) return;
  p.insert(p.begin() + 1, u"WOW6432Node");
}

// The key that hKey and lpSubKey name, in the view that sam asks for (else hKey's own view).
LSTATUS Resolve(HKEY hKey, LPCWSTR lpSubKey, REGSAM sam, OpenKey& out) {
  // From a root the view follows the process: the 64-bit view only for a 64-bit process on a
  // 64-bit machine.
  if (RootHive(hKey, out.hive)) {
    out.machine = Machine::Current();
    out.path.clear();
    out.view64 = out.machine->Is64Bit() && out.machine->ProcessBits() == 64;
    out.access = KEY_ALL_ACCESS;
  } else if (!LookupHandle(hKey, out)) {
    return ERROR_INVALID_HANDLE;
  }
  // When both flags are set, KEY_WOW64_32KEY wins because it is applied last.
  if (sam & KEY_WOW64_64KEY) out.view64 = true;
  if (sam & KEY_WOW64_32KEY) out.view64 = false;
  if (lpSubKey) {
    for (auto& name : reg::SplitPath(lpSubKey)) out.path.push_back(std::move(name));
  }
  // A 32-bit machine has a single view, so no flag can redirect there.
  if (!out.machine->Is64Bit()) out.view64 = false;
  Redirect(out);
  return ERROR_SUCCESS;
}

// Runs read() on the key of an open handle (or root) when the handle has the right.
LSTATUS ReadKey(HKEY hKey, REGSAM need, const std::function<LSTATUS(const reg::Key&)>& read) {
  OpenKey key;
  // No subkey and no flags: the handle's own path and view.
  if (LSTATUS s = Resolve(hKey, nullptr, 0, key); s != ERROR_SUCCESS) return s;
  // Every bit of need must be granted, not just one of them.
  if ((key.access & need) != need) return ERROR_ACCESS_DENIED;
  Loaded hive = LoadHive(*key.machine, key.hive);
  if (!hive.root) return hive.status;
  const reg::Key* found = reg::Find(*hive.root, key.path);
  // The key existed when the handle was opened but has been deleted since.
  if (!found) return ERROR_KEY_DELETED;
  return read(*found);
}

LSTATUS WriteKey(HKEY hKey, REGSAM need, const std::function<LSTATUS(reg::Key&)>& write) {
  OpenKey key;
  if (LSTATUS s = Resolve(hKey, nullptr, 0, key); s != ERROR_SUCCESS) return s;
  // Roots carry KEY_ALL_ACCESS, so for them MayWrite is the check that decides.
  if ((key.access & need) != need || !MayWrite(key)) return ERROR_ACCESS_DENIED;
  return ChangeHive(*key.machine, key.hive, [&](reg::Key& root) {
    reg::Key* found = reg::Find(root, key.path);
    // The path is looked up again in the fresh tree that ChangeHive parsed.
    return found ? write(*found) : static_cast<LSTATUS>(ERROR_KEY_DELETED);
  });
}

// A null name means the default value, stored under the empty name.
String NameOrDefault(LPCWSTR name) {
  return name ? String(name) : String();
}

// Makes the keys of key's path below what parent names (the view may move the path off the
// parent's: then from the root). Gives the stored names of the path and whether a key was made;
// nullptr when the key the new ones hang from is gone.
reg::Key* MakeKeyPath(reg::Key& root, const OpenKey& parent, const OpenKey& key, std::vector<String>& stored,
                      bool& made) {
  // The first parent.path.size() names of key.path always exist, because Resolve only appends and
  // Redirect only inserts. If they match the parent's path, creation starts below the parent;
  // otherwise the view moved the path and it starts at the root. Example: parent [SOFTWARE, Foo]
  // in the 64-bit view, subkey Bar asked in the 32-bit view: key.path is [SOFTWARE, WOW6432Node,
  // Foo, Bar], base [SOFTWARE, WOW6432Node] differs and is cleared.
  std::vector<String> base(key.path.begin(), key.path.begin() + static_cast<long>(parent.path.size()));
  for (size_t i = 0; i < base.size(); ++i) {
    if (!SameName(base[i], parent.path[i])) base.clear();
  }
  // Null when the parent key has been deleted since it was opened; callers report
  // ERROR_KEY_DELETED.
  reg::Key* k = reg::Find(root, base);
  if (!k) return nullptr;
  stored = base;
  made = false;
  for (size_t i = base.size(); i < key.path.size(); ++i) {
    bool created = false;
    // AddSubkey returns the existing key or a new one; the stored name comes from the key, so an
    // existing key keeps the case it was created in.
    k = k->AddSubkey(key.path[i], &created);
    made = made || created;
    stored.push_back(k->Name());
  }
  return k;
}

// The checks of RegCreateKeyExW: the names, the depth and the right to write.
LSTATUS CheckNewKey(HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired, OpenKey& parent, OpenKey& key) {
  // The parent's own path, view and rights, needed for the KEY_CREATE_SUB_KEY check and for
  // MakeKeyPath.
  if (LSTATUS s = Resolve(hKey, nullptr, 0, parent); s != ERROR_SUCCESS) return s;
  if (LSTATUS s = Resolve(hKey, lpSubKey, samDesired, key); s != ERROR_SUCCESS) return s;
  for (const auto& name : reg::SplitPath(lpSubKey)) {
    if (!reg::ValidKeyName(name)) return ERROR_INVALID_PARAMETER;
  }
  // The depth is counted after redirection, so an inserted WOW6432Node counts as a level.
  if (!reg::ValidKeyDepth(key.path.size())) return ERROR_INVALID_PARAMETER;
  if ((samDesired & kWriteRights) && !MayWrite(key)) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

LSTATUS DeleteKey(const OpenKey& key, bool tree) {
  // key.path is empty only for a root itself.
  if (key.path.empty()) return ERROR_ACCESS_DENIED;  // a root cannot go
  if (!MayWrite(key)) return ERROR_ACCESS_DENIED;
  return ChangeHive(*key.machine, key.hive, [&](reg::Key& root) -> LSTATUS {
    std::vector<String> parentPath(key.path.begin(), key.path.end() - 1);
    reg::Key* parent = reg::Find(root, parentPath);
    reg::Key* target = parent ? parent->Subkey(key.path.back()) : nullptr;
    if (!target) return ERROR_FILE_NOT_FOUND;
    // Without tree, a key with subkeys is refused as the header says.
    if (!tree && !target->Subkeys().empty()) return ERROR_ACCESS_DENIED;
    parent->RemoveSubkey(key.path.back());
    return ERROR_SUCCESS;
  });
}

}  // namespace

// ---- the Reg* functions -------------------------------------------------------------------

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  OpenKey key;
  if (LSTATUS s = Resolve(hKey, lpSubKey, samDesired, key); s != ERROR_SUCCESS) return s;
  Loaded hive = LoadHive(*key.machine, key.hive);
  if (!hive.root) return hive.status;
  const reg::Key* found = hive.root.get();
  std::vector<String> stored;
  // Each step is case-insensitive; stored collects the names as the hive spells them, so
  // "software\vendor" is kept as the key's own spelling.
  for (const auto& name : key.path) {
    found = found->Subkey(name);
    if (!found) return ERROR_FILE_NOT_FOUND;
    stored.push_back(found->Name());
  }
  // Checked after the walk, so a missing key gives ERROR_FILE_NOT_FOUND even to a caller that may
  // not write.
  if ((samDesired & kWriteRights) && !MayWrite(key)) return ERROR_ACCESS_DENIED;
  key.path = std::move(stored);
  // The view flags are dropped; the chosen view is kept in view64.
  key.access = samDesired & ~(KEY_WOW64_32KEY | KEY_WOW64_64KEY);
  *phkResult = AddHandle(std::move(key));
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                        const void* lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition) {
  // Unlike RegOpenKeyExW, a subkey is required.
  if (!phkResult || !lpSubKey) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  OpenKey parent, key;
  if (LSTATUS s = CheckNewKey(hKey, lpSubKey, samDesired, parent, key); s != ERROR_SUCCESS) return s;

  // The same walk as in RegOpenKeyExW; false as soon as a name is missing.
  auto findStored = [&](const reg::Key& root, std::vector<String>& stored) {
    const reg::Key* k = &root;
    for (const auto& name : key.path) {
      k = k->Subkey(name);
      if (!k) return false;
      stored.push_back(k->Name());
    }
    return true;
  };
  DWORD disposition = REG_OPENED_EXISTING_KEY;
  std::vector<String> stored;
  // An existing key is opened from the cached hive, without taking the registry lock.
  Loaded hive = LoadHive(*key.machine, key.hive);
  if (!hive.root) return hive.status;
  if (!findStored(*hive.root, stored)) {
    // Creating needs the parent's KEY_CREATE_SUB_KEY and the right to write the hive, even when
    // samDesired asks only for reading.
    if ((parent.access & KEY_CREATE_SUB_KEY) == 0 || !MayWrite(key)) return ERROR_ACCESS_DENIED;
    // MakeKeyPath reassigns stored, discarding the partial names of the failed walk.
    LSTATUS s = ChangeHive(*key.machine, key.hive, [&](reg::Key& root) -> LSTATUS {
      bool made = false;
      if (!MakeKeyPath(root, parent, key, stored, made)) return ERROR_KEY_DELETED;
      if (!made) return ERROR_ALREADY_EXISTS;  // another process made it meanwhile: nothing to write
      disposition = REG_CREATED_NEW_KEY;
      return ERROR_SUCCESS;
    });
    // The key now exists, so the call succeeds with the disposition left at
    // REG_OPENED_EXISTING_KEY.
    if (s == ERROR_ALREADY_EXISTS) s = ERROR_SUCCESS;
    if (s != ERROR_SUCCESS) return s;
  }
  if (lpdwDisposition) *lpdwDisposition = disposition;
  key.path = std::move(stored);
  key.access = samDesired & ~(KEY_WOW64_32KEY | KEY_WOW64_64KEY);
  *phkResult = AddHandle(std::move(key));
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyWithValues(HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired,
                               const std::vector<RegValueData>& values) {
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  OpenKey parent, key;
  // KEY_SET_VALUE is added so the write-right check applies even when samDesired names no write
  // right.
  if (LSTATUS s = CheckNewKey(hKey, lpSubKey, samDesired | KEY_SET_VALUE, parent, key); s != ERROR_SUCCESS) return s;
  if ((parent.access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
  // Keys and values go into one ChangeHive, so one atomic write holds all of them or none.
  return ChangeHive(*key.machine, key.hive, [&](reg::Key& root) -> LSTATUS {
    std::vector<String> stored;
    bool made = false;
    reg::Key* k = MakeKeyPath(root, parent, key, stored, made);
    if (!k) return ERROR_KEY_DELETED;
    for (const auto& v : values) k->SetValue(v.name, v.type, v.data);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPWSTR lpClass,
                      LPDWORD lpcchClass, void* lpftLastWriteTime) {
  if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
  return ReadKey(hKey, KEY_ENUMERATE_SUB_KEYS, [&](const reg::Key& key) -> LSTATUS {
    // Example: with 3 subkeys, index 3 gives ERROR_NO_MORE_ITEMS, ending the caller's loop.
    if (dwIndex >= key.Subkeys().size()) return ERROR_NO_MORE_ITEMS;
    auto it = key.Subkeys().begin();
    std::advance(it, dwIndex);
    const String& name = it->second->Name();
    // Room for the zero is needed: a 5-character name needs *lpcchName of at least 6; *lpcchName
    // is left as it was on ERROR_MORE_DATA.
    if (name.size() + 1 > *lpcchName) return ERROR_MORE_DATA;
    std::copy(name.begin(), name.end(), lpName);
    lpName[name.size()] = u'\0';
    *lpcchName = static_cast<DWORD>(name.size());
    // Keys have no class; an empty one is returned when a buffer is given.
    if (lpClass && lpcchClass && *lpcchClass > 0) {
      lpClass[0] = u'\0';
      *lpcchClass = 0;
    }
    // The last write time is not kept; 8 zero bytes are written.
    if (lpftLastWriteTime) std::memset(lpftLastWriteTime, 0, 8);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData) {
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  return ReadKey(hKey, KEY_QUERY_VALUE, [&](const reg::Key& key) -> LSTATUS {
    const reg::Value* v = key.FindValue(NameOrDefault(lpValueName));
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (lpType) *lpType = v->type;
    // Without lpcbData only the type is given.
    if (!lpcbData) return ERROR_SUCCESS;
    DWORD size = static_cast<DWORD>(v->data.size());
    // Example: a 10-byte value and *lpcbData of 8 give ERROR_MORE_DATA with *lpcbData set to 10;
    // with lpData null the size is given without copying.
    if (lpData && *lpcbData < size) {
      *lpcbData = size;
      return ERROR_MORE_DATA;
    }
    if (lpData) std::memcpy(lpData, v->data.data(), size);
    *lpcbData = size;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  if (!lpData && cbData > 0) return ERROR_INVALID_PARAMETER;
  // A null lpData with cbData 0 stores empty data.
  std::string data(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0);
  return WriteKey(hKey, KEY_SET_VALUE, [&](reg::Key& key) -> LSTATUS {
    key.SetValue(NameOrDefault(lpValueName), dwType, data);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  return WriteKey(hKey, KEY_SET_VALUE, [&](reg::Key& key) -> LSTATUS {
    return key.RemoveValue(NameOrDefault(lpValueName)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LSTATUS RegDeleteKeyExW(HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired, DWORD Reserved) {
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  OpenKey key;
  if (LSTATUS s = Resolve(hKey, lpSubKey, samDesired, key); s != ERROR_SUCCESS) return s;
  return DeleteKey(key, false);
}

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  return RegDeleteKeyExW(hKey, lpSubKey, 0, 0);
}

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
  OpenKey key;
  if (LSTATUS s = Resolve(hKey, lpSubKey, 0, key); s != ERROR_SUCCESS) return s;
  constexpr REGSAM need = DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;
  if ((key.access & need) != need) return ERROR_ACCESS_DENIED;
  // A null or empty subkey goes on to empty hKey instead of deleting it.
  if (lpSubKey && *lpSubKey) return DeleteKey(key, true);
  // No subkey: empty the key itself.
  if (!MayWrite(key)) return ERROR_ACCESS_DENIED;
  return ChangeHive(*key.machine, key.hive, [&](reg::Key& root) -> LSTATUS {
    reg::Key* found = reg::Find(root, key.path);
    if (!found) return ERROR_KEY_DELETED;
    // hKey itself stays, now without subkeys or values.
    found->Clear();
    return ERROR_SUCCESS;
  });
}

LSTATUS RegCloseKey(HKEY hKey) {
  HiveId hive;
  // The roots are never in the map; closing one succeeds and does nothing.
  if (RootHive(hKey, hive)) return ERROR_SUCCESS;
  std::lock_guard lock(g_handleLock);
  // A handle closed twice or never opened gives ERROR_INVALID_HANDLE.
  return g_handles.erase(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

void RegKey::reset(HKEY key) {
  // The result of closing the old key is ignored.
  if (m_key) RegCloseKey(m_key);
  m_key = key;
}

LSTATUS RegQueryString(HKEY hKey, LPCWSTR lpValueName, String& value) {
  // Cleared first, so every failure leaves value empty.
  value.clear();
  return ReadKey(hKey, KEY_QUERY_VALUE, [&](const reg::Key& key) -> LSTATUS {
    const reg::Value* v = key.FindValue(NameOrDefault(lpValueName));
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (v->type != REG_SZ && v->type != REG_EXPAND_SZ) return ERROR_UNSUPPORTED_TYPE;
    value = reg::Utf16FromBytes(v->data);
    // Stored strings end with their zero; text read from elsewhere may hold more after it.
    if (auto zero = value.find(u'\0'); zero != String::npos) value.resize(zero);
    return ERROR_SUCCESS;
  });
}

// ---- the registry as text -----------------------------------------------------------------

HKEY ParseRootPath(std::u16string_view fullPath, String& subKey) {
  size_t slash = fullPath.find(u'\\');
  // The root part is folded and compared with the upper-case forms, so "hklm\Software" gives
  // HKEY_LOCAL_MACHINE and "Software".
  String root = reg::Fold(fullPath.substr(0, slash));
  // Without a backslash the subkey is empty: the root itself.
  subKey = slash == std::u16string_view::npos ? String() : String(fullPath.substr(slash + 1));
  if (root == u"HKLM" || root == u"HKEY_LOCAL_MACHINE") return HKEY_LOCAL_MACHINE;
  if (root == u"HKCU" || root == u"HKEY_CURRENT_USER") return HKEY_CURRENT_USER;
  return nullptr;
}

String RegPhysicalPath(HKEY root, std::u16string_view subKey, RegView view) {
  REGSAM sam = view == RegView::View32 ? KEY_WOW64_32KEY : view == RegView::View64 ? KEY_WOW64_64KEY : 0;
  String sub(subKey);
  OpenKey key;
  // An unknown handle gives an empty string, as does the root itself.
  if (Resolve(root, sub.c_str(), sam, key) != ERROR_SUCCESS) return {};
  return reg::JoinPath(key.path);
}

LSTATUS RegExportText(HKEY root, std::u16string_view physicalPath, std::string& text) {
  text.clear();
  HiveId hive;
  // Only the two roots are accepted, not opened handles.
  if (!RootHive(root, hive)) return ERROR_INVALID_HANDLE;
  Loaded loaded = LoadHive(*Machine::Current(), hive);
  if (!loaded.root) return loaded.status;
  std::vector<String> path = reg::SplitPath(physicalPath);
  const reg::Key* key = reg::Find(*loaded.root, path);
  if (!key) return ERROR_FILE_NOT_FOUND;
  String full = HiveRootName(hive);
  // Rebuilds the head in the hive's own case; Find already succeeded along the same path, so every
  // Subkey here is found.
  const reg::Key* k = loaded.root.get();
  for (const auto& name : path) {
    k = k->Subkey(name);
    full += u'\\' + k->Name();
  }
  text = reg::Serialize(*key, full);
  return ERROR_SUCCESS;
}

bool RegTypeFromName(std::u16string_view name, DWORD& type) {
  static const std::pair<const char16_t*, DWORD> types[] = {
      {u"REG_SZ", REG_SZ},       {u"REG_EXPAND_SZ", REG_EXPAND_SZ}, {u"REG_BINARY", REG_BINARY},
      {u"REG_DWORD", REG_DWORD}, {u"REG_MULTI_SZ", REG_MULTI_SZ},   {u"REG_QWORD", REG_QWORD},
      {u"REG_NONE", REG_NONE},
  };
  for (const auto& [n, t] : types) {
    // The name is folded before the comparison, so "reg_dword" is found too.
    if (reg::Fold(name) == n) {
      type = t;
      return true;
    }
  }
  return false;
}

bool RegDataFromText(DWORD type, std::u16string_view text, std::string& bytes) {
  bytes.clear();
  switch (type) {
    case REG_SZ:
    // The terminating zero is appended, as RegQueryValueExW returns strings with it.
    case REG_EXPAND_SZ: bytes = reg::BytesFromUtf16(String(text) + u'\0'); return true;
    // The two characters backslash-zero separate the strings and empty pieces are dropped; a final
    // zero ends the list. "a\0b" gives a, 0, b, 0, 0; empty text gives one zero.
    case REG_MULTI_SZ: {
      String all;
      for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(u"\\0", start);
        if (end == std::u16string_view::npos) end = text.size();
        if (end > start) {
          all += text.substr(start, end - start);
          all += u'\0';
        }
        // Skips the separator; without one, end is text.size() and start passes it, ending the
        // loop.
        start = end + 2;
      }
      bytes = reg::BytesFromUtf16(all + u'\0');
      return true;
    }
    case REG_DWORD:
    case REG_QWORD: {
      int64_t v = 0;
      if (!rtl::TryStrToInt64(text, v)) return false;
      // REG_DWORD takes INT32_MIN to UINT32_MAX, so -1 and 4294967295 give the same bytes FF FF FF
      // FF.
      if (type == REG_DWORD && (v < INT32_MIN || v > UINT32_MAX)) return false;
      size_t size = type == REG_DWORD ? 4 : 8;
      auto u = static_cast<uint64_t>(v);
      // Little-endian: 0x12345678 gives 78 56 34 12.
      for (size_t i = 0; i < size; ++i, u >>= 8) bytes += static_cast<char>(u & 0xFF);
      return true;
    }
    case REG_BINARY:
    case REG_NONE: {
      std::string digits = rtl::ToUtf8(text);
      // Two hex digits per byte in either case: "0aFF" gives 0A FF; an odd count, or a pair that
      // is not two hex digits, fails.
      if (digits.size() % 2 != 0) return false;
      for (size_t i = 0; i < digits.size(); i += 2) {
        unsigned b = 0;
        auto [p, ec] = std::from_chars(digits.data() + i, digits.data() + i + 2, b, 16);
        if (ec != std::errc() || p != digits.data() + i + 2) return false;
        bytes += static_cast<char>(b);
      }
      return true;
    }
    // REG_MULTI_SZ, the numbers, REG_BINARY and REG_NONE aside, no type has a text form.
    default: return false;
  }
}

}  // namespace win
