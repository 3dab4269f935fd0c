/*
 * Simulates the process's access token. One process-wide ProcessToken holds the privilege list,
 * which Load reads from [Token] on first use, again when the machine's root changes, and again
 * after ResetProcessToken. Its mutex guards every read and change. OpenProcessToken loads the list
 * and hands out TokenObject handles that carry only the access asked for, so all handles share one
 * list. AdjustTokenPrivileges and GetTokenInformation use that list without loading it, and the
 * lookups map names to identifiers through kPrivilegeNames.
 */
#include "platform/win/Token.h"

#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/rtl/Strings.h"
#include "platform/win/Failures.h"
#include "platform/win/Machine.h"
#include "platform/win/Notices.h"

namespace win {
namespace {

// The local system's privileges, by identifier (LowPart; HighPart is 0).
constexpr const char* kPrivilegeNames[] = {
    nullptr,
    nullptr,
    "SeCreateTokenPrivilege",         // 2
    "SeAssignPrimaryTokenPrivilege",  // 3
    "SeLockMemoryPrivilege",
    "SeIncreaseQuotaPrivilege",
    "SeMachineAccountPrivilege",
    "SeTcbPrivilege",
    "SeSecurityPrivilege",
    "SeTakeOwnershipPrivilege",
    "SeLoadDriverPrivilege",  // 10
    "SeSystemProfilePrivilege",
    "SeSystemtimePrivilege",
    "SeProfileSingleProcessPrivilege",
    "SeIncreaseBasePriorityPrivilege",
    "SeCreatePagefilePrivilege",
    "SeCreatePermanentPrivilege",
    "SeBackupPrivilege",
    "SeRestorePrivilege",
    "SeShutdownPrivilege",  // 19
    "SeDebugPrivilege",     // 20
    "SeAuditPrivilege",
    "SeSystemEnvironmentPrivilege",
    "SeChangeNotifyPrivilege",
    "SeRemoteShutdownPrivilege",
    "SeUndockPrivilege",
    "SeSyncAgentPrivilege",
    "SeEnableDelegationPrivilege",
    "SeManageVolumePrivilege",
    "SeImpersonatePrivilege",
    "SeCreateGlobalPrivilege",
    "SeTrustedCredManAccessPrivilege",
    "SeRelabelPrivilege",
    "SeIncreaseWorkingSetPrivilege",
    "SeTimeZonePrivilege",
    "SeCreateSymbolicLinkPrivilege",  // 35
};
// The array's length, 36: identifiers 0 to 35, of which 0 and 1 name nothing.
constexpr DWORD kPrivilegeCount = sizeof kPrivilegeNames / sizeof kPrivilegeNames[0];

// The value -1 that GetCurrentProcess returns; OpenProcessToken accepts no other process handle.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

std::optional<DWORD> PrivilegeByName(std::u16string_view name) {
  for (DWORD id = 0; id < kPrivilegeCount; ++id) {
    // The match ignores case, so "seshutdownprivilege" finds 19. Empty slots are skipped, so no
    // name maps to 0 or 1.
    if (kPrivilegeNames[id] && rtl::SameText(name, rtl::S(kPrivilegeNames[id]))) return id;
  }
  return std::nullopt;
}

bool LocalSystem(const char16_t* systemName) {
  // A null or empty name means this machine; the lookups refuse anything else as a network path.
  return systemName == nullptr || *systemName == u'\0';
}

// This process's token: privilege identifier -> attributes, loaded from the machine on first use.
struct ProcessToken {
  std::mutex lock;
  bool loaded = false;
  std::filesystem::path machine;
  // Kept in identifier order because Load adds entries by ascending id and AdjustTokenPrivileges
  // only rewrites or erases them. A privilege set to absent has no entry.
  std::vector<std::pair<DWORD, DWORD>> privileges;  // in identifier order

  // Loads the token when it has not been loaded for the current machine. Caller holds lock.
  void Load() {
    std::shared_ptr<Machine> current = Machine::Current();
    // A reload drops whatever AdjustTokenPrivileges changed. Machine::Current may throw, and every
    // caller here catches the exception.
    if (loaded && machine == current->Root()) return;
    const auto settings = current->SettingsSnapshot();
    const MachineIni& ini = *settings;
    privileges.clear();
    for (DWORD id = 0; id < kPrivilegeCount; ++id) {
      if (!kPrivilegeNames[id]) continue;
      const std::string value = ini.Get("Token", kPrivilegeNames[id], "absent");
      const std::string state = rtl::ToUtf8(rtl::LowerCase(rtl::FromUtf8(value)));
      if (state == "enabled") {
        privileges.emplace_back(id, SE_PRIVILEGE_ENABLED);
      } else if (state == "default") {
        // Letter case is ignored. default adds the by-default bit, which later adjustments keep,
        // and disabled or present gives an entry with no attributes that can be enabled later.
        privileges.emplace_back(id, SE_PRIVILEGE_ENABLED | SE_PRIVILEGE_ENABLED_BY_DEFAULT);
      } else if (state == "disabled" || state == "present") {
        privileges.emplace_back(id, 0);
      } else if (state != "absent") {
        SayMachineSetting("Token", kPrivilegeNames[id], value,
                          "is none of enabled, default, disabled and absent; absent is taken");
      }
    }
    machine = current->Root();
    loaded = true;
  }
};

ProcessToken& TheToken() {
  static ProcessToken token;
  return token;
}

class TokenObject : public KernelObject {
 public:
  explicit TokenObject(DWORD access) : access(access) {}
  const DWORD access;
};

// The token behind a handle with the access asked for; null with the last error set otherwise.
std::shared_ptr<TokenObject> TokenFor(HANDLE handle, DWORD access) {
  auto token = HandleObjectAs<TokenObject>(handle);
  if (!token) return nullptr;
  // Every bit asked for must have been granted: a handle opened with TOKEN_QUERY alone fails
  // TOKEN_ADJUST_PRIVILEGES with ERROR_ACCESS_DENIED.
  if ((token->access & access) != access) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return token;
}

// Writes the TOKEN_PRIVILEGES layout byte by byte: the count, then the entries from the Privileges
// offset. memcpy needs no alignment of the buffer, and callers first check that it holds
// SizeFor(entries.size()) bytes.
void WriteEntries(void* buffer, const std::vector<LUID_AND_ATTRIBUTES>& entries) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  DWORD count = static_cast<DWORD>(entries.size());
  std::memcpy(bytes, &count, sizeof count);
  if (!entries.empty()) {
    std::memcpy(bytes + offsetof(TOKEN_PRIVILEGES, Privileges), entries.data(),
                entries.size() * sizeof(LUID_AND_ATTRIBUTES));
  }
}

DWORD SizeFor(size_t count) {
  // The header up to Privileges plus one entry per privilege; with no privileges, only the header.
  return static_cast<DWORD>(offsetof(TOKEN_PRIVILEGES, Privileges) + count * sizeof(LUID_AND_ATTRIBUTES));
}

}  // namespace

HANDLE GetCurrentProcess() {
  return kCurrentProcess;
}

BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, HANDLE* token) {
  if (!token) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *token = nullptr;
  // *token was set to null above, so each failure from here on leaves it null.
  if (process != kCurrentProcess) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (FailureInjected("OpenProcessToken")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  try {
    ProcessToken& t = TheToken();
    std::lock_guard lock(t.lock);
    // Loading here makes sure the list exists for AdjustTokenPrivileges and GetTokenInformation,
    // which never load it themselves. desiredAccess is stored as given.
    t.Load();
  } catch (const std::exception&) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  *token = NewHandle(std::make_shared<TokenObject>(desiredAccess));
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL LookupPrivilegeValueW(const char16_t* systemName, const char16_t* name, LUID* luid) {
  if (!LocalSystem(systemName)) {
    SetLastError(ERROR_BAD_NETPATH);
    return FALSE;
  }
  if (!name || !luid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (FailureInjected("LookupPrivilegeValue")) {
    SetLastError(ERROR_NO_SUCH_PRIVILEGE);
    return FALSE;
  }
  // The identifier becomes LowPart with HighPart 0, so "SeShutdownPrivilege" gives {19, 0}.
  auto id = PrivilegeByName(name);
  if (!id) {
    SetLastError(ERROR_NO_SUCH_PRIVILEGE);
    return FALSE;
  }
  *luid = LUID{*id, 0};
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL LookupPrivilegeValueA(const char* systemName, const char* name, LUID* luid) {
  String system = systemName ? rtl::AnsiToString(systemName) : String();
  // A null system name has become an empty text, which counts as this machine. A null name is
  // passed on as null, so the wide call reports ERROR_INVALID_PARAMETER.
  if (!name) return LookupPrivilegeValueW(system.c_str(), nullptr, luid);
  String wide = rtl::AnsiToString(name);
  return LookupPrivilegeValueW(system.c_str(), wide.c_str(), luid);
}

BOOL LookupPrivilegeNameW(const char16_t* systemName, const LUID* luid, char16_t* name, DWORD* nameLength) {
  if (!LocalSystem(systemName)) {
    SetLastError(ERROR_BAD_NETPATH);
    return FALSE;
  }
  if (!luid || !nameLength) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A LUID not made from the table (HighPart set, LowPart past 35, or 0 or 1) names no privilege.
  if (FailureInjected("LookupPrivilegeName") || luid->HighPart != 0 || luid->LowPart >= kPrivilegeCount ||
      !kPrivilegeNames[luid->LowPart]) {
    SetLastError(ERROR_NO_SUCH_PRIVILEGE);
    return FALSE;
  }
  String text = rtl::S(kPrivilegeNames[luid->LowPart]);
  // On entry, *nameLength counts the buffer including its terminating zero; on success, it holds
  // the text length without it. The 19-character "SeShutdownPrivilege" fails with 19 and sets 20,
  // and succeeds with 20, setting 19.
  if (!name || *nameLength <= text.size()) {
    *nameLength = static_cast<DWORD>(text.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::copy(text.begin(), text.end(), name);
  name[text.size()] = u'\0';
  *nameLength = static_cast<DWORD>(text.size());
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAllPrivileges, const TOKEN_PRIVILEGES* newState,
                           DWORD bufferLength, TOKEN_PRIVILEGES* previousState, DWORD* returnLength) {
  if (!TokenFor(token, TOKEN_ADJUST_PRIVILEGES)) return FALSE;
  // newState may be null only when all privileges are disabled, and asking for the previous state
  // needs a place for its size.
  if ((!disableAllPrivileges && !newState) || (previousState && !returnLength)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (FailureInjected("AdjustTokenPrivileges")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  ProcessToken& t = TheToken();
  std::lock_guard lock(t.lock);

  // Work out the new state first: nothing changes when the previous state does not fit.
  auto updated = t.privileges;
  std::vector<LUID_AND_ATTRIBUTES> previous;
  bool allAssigned = true;
  // Only the ENABLED bit of the new attributes is used and the other bits are kept, so disabling a
  // default privilege leaves ENABLED_BY_DEFAULT. SE_PRIVILEGE_REMOVED erases the entry. An
  // unchanged entry is not recorded, and an identifier missing from the list clears allAssigned.
  auto apply = [&](DWORD id, DWORD attributes) {
    for (auto it = updated.begin(); it != updated.end(); ++it) {
      if (it->first != id) continue;
      DWORD before = it->second;
      if (attributes & SE_PRIVILEGE_REMOVED) {
        updated.erase(it);
      } else {
        it->second = (before & ~SE_PRIVILEGE_ENABLED) | (attributes & SE_PRIVILEGE_ENABLED);
        if (it->second == before) return;
      }
      previous.push_back({LUID{id, 0}, before});
      return;
    }
    allAssigned = false;
  };
  if (disableAllPrivileges) {
    // Walks the stored list while apply edits the copy; attributes 0 erase nothing, and each
    // enabled privilege is recorded. newState is not read.
    for (const auto& p : t.privileges) apply(p.first, 0);
  } else {
    const LUID_AND_ATTRIBUTES* entries = newState->Privileges;
    for (DWORD i = 0; i < newState->PrivilegeCount; ++i) {
      const LUID_AND_ATTRIBUTES& e = entries[i];
      if (e.Luid.HighPart != 0) {
        allAssigned = false;
        continue;
      }
      apply(e.Luid.LowPart, e.Attributes);
    }
  }
  if (previousState) {
    // A buffer that is too small fails here, before the commit below, so the token stays as it was
    // while *returnLength still reports the size.
    DWORD needed = SizeFor(previous.size());
    *returnLength = needed;
    if (bufferLength < needed) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    WriteEntries(previousState, previous);
  }
  t.privileges = std::move(updated);
  // Returns TRUE even when some privileges were not assigned; only the last error tells the two
  // cases apart.
  SetLastError(allAssigned ? ERROR_SUCCESS : ERROR_NOT_ALL_ASSIGNED);
  return TRUE;
}

BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, void* information, DWORD length,
                         DWORD* returnLength) {
  if (!TokenFor(token, TOKEN_QUERY)) return FALSE;
  if (!returnLength) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (infoClass != TokenPrivileges) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (FailureInjected("GetTokenInformation")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  ProcessToken& t = TheToken();
  std::lock_guard lock(t.lock);
  std::vector<LUID_AND_ATTRIBUTES> entries;
  for (const auto& p : t.privileges) entries.push_back({LUID{p.first, 0}, p.second});
  DWORD needed = SizeFor(entries.size());
  *returnLength = needed;
  // *returnLength is set first, so a call with no buffer learns the size: SizeFor(2) for a token
  // with two privileges.
  if (!information || length < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  WriteEntries(information, entries);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

bool ProcessPrivilegeEnabled(const char* name) {
  auto id = PrivilegeByName(rtl::S(name));
  if (!id) return false;
  try {
    ProcessToken& t = TheToken();
    std::lock_guard lock(t.lock);
    t.Load();
    for (const auto& p : t.privileges) {
      if (p.first == *id) return (p.second & SE_PRIVILEGE_ENABLED) != 0;
    }
  } catch (const std::exception&) {
  }
  // An unknown name, a token that cannot be loaded, or a privilege that is absent or disabled all
  // give false; Load runs here, so no earlier OpenProcessToken is needed.
  return false;
}

void ResetProcessToken() {
  ProcessToken& t = TheToken();
  std::lock_guard lock(t.lock);
  // The next Load reads [Token] again even for the same machine, which drops all adjustments.
  t.loaded = false;
  t.privileges.clear();
}

}  // namespace win
