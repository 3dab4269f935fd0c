// Shell folders of the simulated machine (machine.ini [Folders]). A folder the machine does not
// name makes its query fail, so that callers' failure paths can be run.
#pragma once

#include <optional>
#include <string>

#include "platform/win/Messages.h"
#include "platform/win/Types.h"

namespace win {

using HRESULT = int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND): the folder does not exist on this machine.
constexpr HRESULT E_FOLDER_NOT_FOUND = static_cast<HRESULT>(0x80070002u);
inline bool SUCCEEDED(HRESULT hr) {
  return hr >= 0;
}
inline bool FAILED(HRESULT hr) {
  return hr < 0;
}

constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_WINDOWS = 0x0024;
constexpr int CSIDL_SYSTEM = 0x0025;
constexpr int CSIDL_PROGRAM_FILES = 0x0026;
constexpr int CSIDL_PROGRAM_FILESX86 = 0x002A;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;

// The machine.ini [Folders] value of a key when it names a folder of the machine: a full path
// from a drive letter ("C:\Windows") on a drive of the machine. Any other value (a relative path,
// one from the current drive's root, a network path, the host's Z:) is said once (Notices.h)
// and counts as missing, so that no program writes outside the machine through it. None when the
// key is missing or empty, or the machine cannot be had.
std::optional<String> MachineFolderSetting(const std::string& key);

// The folder's path into a buffer of MAX_PATH characters; S_OK, or a failure (negative) when
// the machine names no such folder (E_FOLDER_NOT_FOUND) or the id is unknown (E_INVALIDARG).
// CSIDL_FLAG_CREATE creates the folder when it is missing.
HRESULT SHGetFolderPathA(HWND owner, int csidl, HANDLE token, DWORD flags, char* path);
HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, char16_t* path);

// An item id list: here it holds the folder's path.
struct ITEMIDLIST;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;

// The folder as an id list, freed with ILFree (or CoTaskMemFree); same failures as above.
HRESULT SHGetSpecialFolderLocation(HWND owner, int csidl, PIDLIST_ABSOLUTE* pidl);
// The path of an id list into a buffer of MAX_PATH characters.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, char16_t* path);
void ILFree(PIDLIST_ABSOLUTE pidl);
// Frees memory the shell allocated for the caller: here only id lists.
void CoTaskMemFree(void* memory);

}  // namespace win
