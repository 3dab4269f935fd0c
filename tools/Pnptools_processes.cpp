// Pnptools: processes through the tool-help snapshots, and ending them.
#include <mutex>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/win/Process.h"
#include "platform/win/ProcessRunner.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/Token.h"
#include "platform/win/ToolHelp.h"
#include "tools/Mydebugmsg.h"
#include "tools/Pnptools.h"

namespace {

// The debug privilege of the program's one token is switched on and off around each attempt:
// two attempts on different threads must not overlap, or one would switch it off under the other.
std::mutex g_debugPrivilegeLock;

// Runs an attempt to end a process with "SeDebugPrivilege" enabled around it on the NT platform.
// Without the privilege the attempt is not made.
template <class Attempt>
void withDebugPrivilege(Attempt attempt) {
  std::lock_guard lock(g_debugPrivilegeLock);
  win::OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  bool nt = win::GetVersionExA(&version) && version.dwPlatformId == win::VER_PLATFORM_WIN32_NT;
  win::HANDLE token = nullptr;
  win::TOKEN_PRIVILEGES privileges{};
  if (nt) {
    if (!win::OpenProcessToken(win::GetCurrentProcess(), win::TOKEN_ADJUST_PRIVILEGES | win::TOKEN_QUERY, &token))
      return;
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = win::SE_PRIVILEGE_ENABLED;
    if (!win::LookupPrivilegeValueA("", "SeDebugPrivilege", &privileges.Privileges[0].Luid) ||
        !win::AdjustTokenPrivileges(token, win::FALSE, &privileges, 0, nullptr, nullptr)) {
      win::CloseHandle(token);
      return;
    }
  }
  attempt();
  if (nt) {
    privileges.Privileges[0].Attributes = 0;
    win::AdjustTokenPrivileges(token, win::FALSE, &privileges, 0, nullptr, nullptr);
    win::CloseHandle(token);
  }
}

}  // namespace

void killProcessById(win::DWORD processId, win::DWORD exitCode) {
  withDebugPrivilege([&] {
    win::HANDLE process = win::OpenProcess(win::PROCESS_TERMINATE, win::FALSE, processId);
    if (process) {
      win::TerminateProcess(process, exitCode);
      win::CloseHandle(process);
    }
  });
}

void getProcessModules(TStringList* list, win::DWORD processId) {
  win::HANDLE snapshot = win::CreateToolhelp32Snapshot(win::TH32CS_SNAPMODULE, processId);
  if (snapshot == win::INVALID_HANDLE_VALUE) return;
  win::MODULEENTRY32 module{};
  module.dwSize = sizeof module;
  for (bool more = win::Module32First(snapshot, &module); more; more = win::Module32Next(snapshot, &module)) {
    list->Add(rtl::UpperCase(rtl::AnsiToString(module.szExePath)));
  }
  win::CloseHandle(snapshot);
}

void killProcessesUsingFiles(TStringList* files) {
  std::vector<String> entries;
  for (int i = 0; i < files->Count(); ++i) {
    String entry = rtl::UpperCase((*files)[i]);
    if (entry.empty()) continue;
    if (entry[0] != u'\\') entry.insert(entry.begin(), u'\\');
    entries.push_back(entry);
  }
  if (entries.empty()) return;

  win::HANDLE snapshot = win::CreateToolhelp32Snapshot(win::TH32CS_SNAPPROCESS, 0);
  if (snapshot == win::INVALID_HANDLE_VALUE) return;
  win::PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  // Each matching process is held by the handle taken when it matched, so that the process
  // ended later is the one that matched, even if its id has been given to another since.
  std::vector<win::HANDLE> killList;
  const win::DWORD self = win::GetCurrentProcessId();
  for (bool more = win::Process32First(snapshot, &entry); more; more = win::Process32Next(snapshot, &entry)) {
    // The program never ends itself, whatever its own modules are.
    if (entry.th32ProcessID == self) continue;
    win::HANDLE process = win::OpenProcess(win::PROCESS_TERMINATE, win::FALSE, entry.th32ProcessID);
    if (!process) continue;
    TStringList modules;
    getProcessModules(&modules, entry.th32ProcessID);
    bool matches = true;
    for (const String& wanted : entries) {
      bool found = false;
      for (int m = 0; m < modules.Count() && !found; ++m) found = modules[m].find(wanted) != String::npos;
      if (!found) {
        matches = false;
        break;
      }
    }
    if (!matches) {
      win::CloseHandle(process);
      continue;
    }
    killList.push_back(process);
    String name = rtl::AnsiToString(entry.szExeFile);
    myDebugMsgW(rtl::Format(u"******Kill Process %s ***************", {name}).c_str());
  }
  win::CloseHandle(snapshot);
  for (win::HANDLE process : killList) {
    withDebugPrivilege([&] { win::TerminateProcess(process, 0); });
    win::CloseHandle(process);
  }
}

void getProcessList(TStringList* list) {
  win::HANDLE snapshot = win::CreateToolhelp32Snapshot(win::TH32CS_SNAPPROCESS, 0);
  if (snapshot == win::INVALID_HANDLE_VALUE) return;
  win::PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (bool more = win::Process32First(snapshot, &entry); more; more = win::Process32Next(snapshot, &entry)) {
    // The id travels as the line's object, as the process viewer reads it back.
    list->AddObject(rtl::AnsiToString(entry.szExeFile),
                    reinterpret_cast<TObject*>(static_cast<uintptr_t>(entry.th32ProcessID)));
  }
  win::CloseHandle(snapshot);
}

void getProcessThreads(win::DWORD processId, TStringList* list) {
  win::HANDLE snapshot = win::CreateToolhelp32Snapshot(win::TH32CS_SNAPTHREAD, 0);
  if (snapshot == win::INVALID_HANDLE_VALUE) return;
  win::THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (bool more = win::Thread32First(snapshot, &entry); more; more = win::Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == processId) list->Add(rtl::Format(u"0x%08X", {entry.th32ThreadID}));
  }
  win::CloseHandle(snapshot);
}
