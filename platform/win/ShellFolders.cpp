#include "platform/win/ShellFolders.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <optional>

#include "platform/win/Files.h"
#include "platform/win/Machine.h"
#include "platform/win/Notices.h"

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
  std::optional<String> value;
  if (csidl == CSIDL_SYSTEM) {
    value = MachineFolderSetting("Windows");
    if (value) *value += u"\\System32";
  } else if (const char* key = FolderKey(csidl)) {
    value = MachineFolderSetting(key);
  } else {
    return E_INVALIDARG;
  }
  if (!value) return E_FOLDER_NOT_FOUND;
  path = std::move(*value);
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

std::optional<String> MachineFolderSetting(const std::string& key) {
  std::shared_ptr<Machine> machine;
  std::optional<std::string> value;
  try {
    machine = Machine::Current();
    value = machine->SettingsSnapshot()->Get("Folders", key);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!value || value->empty()) return std::nullopt;
  const std::string& v = *value;
  // A drive letter, a colon and a separator; a drive that the machine does not have is a folder
  // that is not there, but Z: without a drive_z folder is the host's root.
  const bool full =
      v.size() >= 3 && std::isalpha(static_cast<unsigned char>(v[0])) && v[1] == ':' && (v[2] == '\\' || v[2] == '/');
  if (!full) {
    SayMachineSetting("Folders", key, v, "is no full path from a drive letter; the folder counts as missing");
    return std::nullopt;
  }
  if (machine->DriveRoot(static_cast<char16_t>(v[0])) == std::filesystem::path("/")) {
    SayMachineSetting("Folders", key, v,
                      "names a folder of the host, outside the machine; the folder counts as missing");
    return std::nullopt;
  }
  return rtl::FromUtf8(v);
}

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
