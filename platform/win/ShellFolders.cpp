#include "platform/win/ShellFolders.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "platform/win/Files.h"
#include "platform/win/Machine.h"

namespace win {

struct ITEMIDLIST {
  String path;
};

namespace {

// The machine.ini [Folders] key of a folder id; null for ids the machine does not know.
const char* FolderKey(int csidl) {
  switch (csidl) {
    case CSIDL_APPDATA: return "AppData";
    case CSIDL_LOCAL_APPDATA: return "LocalAppData";
    case CSIDL_COMMON_APPDATA: return "CommonAppData";
    case CSIDL_WINDOWS: return "Windows";
    // The program runs as a 32-bit process: on 64-bit Windows its Program Files folder is the
    // 32-bit one, which the machine keeps as ProgramFiles.
    case CSIDL_PROGRAM_FILES:
    case CSIDL_PROGRAM_FILESX86: return "ProgramFiles";
    default: return nullptr;
  }
}

HRESULT FolderPath(int csidl, String& path) {
  const bool create = (csidl & CSIDL_FLAG_CREATE) != 0;
  csidl &= ~CSIDL_FLAG_CREATE;
  try {
    auto machine = Machine::Current();
    MachineIni ini = machine->Settings();
    std::optional<std::string> value;
    if (csidl == CSIDL_SYSTEM) {
      value = ini.Get("Folders", "Windows");
      if (value && !value->empty()) *value += "\\System32";
    } else if (const char* key = FolderKey(csidl)) {
      value = ini.Get("Folders", key);
    } else {
      return E_INVALIDARG;
    }
    if (!value || value->empty()) return E_FOLDER_NOT_FOUND;
    path = rtl::FromUtf8(*value);
  } catch (const std::exception&) {
    return E_FAIL;
  }
  if (create) ForceDirectories(path);
  return S_OK;
}

template <class Char>
HRESULT CopyPath(const std::basic_string<Char>& text, Char* out) {
  if (text.size() >= MAX_PATH) return E_FAIL;
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = Char();
  return S_OK;
}

}  // namespace

HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, char16_t* path) {
  if (!path) return E_INVALIDARG;
  path[0] = u'\0';
  String folder;
  HRESULT hr = FolderPath(csidl, folder);
  if (FAILED(hr)) return hr;
  return CopyPath(folder, path);
}

HRESULT SHGetFolderPathA(HWND owner, int csidl, HANDLE token, DWORD flags, char* path) {
  if (!path) return E_INVALIDARG;
  path[0] = '\0';
  String folder;
  HRESULT hr = FolderPath(csidl, folder);
  if (FAILED(hr)) return hr;
  return CopyPath(rtl::StringToAnsi(folder), path);
}

HRESULT SHGetSpecialFolderLocation(HWND owner, int csidl, PIDLIST_ABSOLUTE* pidl) {
  if (!pidl) return E_INVALIDARG;
  *pidl = nullptr;
  String folder;
  HRESULT hr = FolderPath(csidl & ~CSIDL_FLAG_CREATE, folder);
  if (FAILED(hr)) return hr;
  *pidl = new ITEMIDLIST{std::move(folder)};
  return S_OK;
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, char16_t* path) {
  if (!pidl || !path) return FALSE;
  path[0] = u'\0';
  return SUCCEEDED(CopyPath(pidl->path, path)) ? TRUE : FALSE;
}

void ILFree(PIDLIST_ABSOLUTE pidl) {
  delete pidl;
}

void CoTaskMemFree(void* memory) {
  delete static_cast<ITEMIDLIST*>(memory);
}

}  // namespace win
