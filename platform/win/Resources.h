// Libraries and their string resources. A library on this machine is a file; its string table
// is text after the first line "WINSIM STRINGTABLE": one "ID=text" line per string (UTF-8).
// A file without that line loads as a library without strings.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Strings.h"
#include "platform/win/Types.h"

namespace win {

// Loads the library at a Windows path (a bare name is looked for in the Windows folder's
// System32). Each load of a library already loaded counts one more reference and gives the
// same handle. nullptr with ERROR_MOD_NOT_FOUND when there is no such file.
HMODULE LoadLibraryW(std::u16string_view fileName);
HMODULE LoadLibraryA(std::string_view fileName);
// Drops one reference; the library is unloaded when none is left.
BOOL FreeLibrary(HMODULE module);

// Copies string resource id into buffer (at most bufferMax - 1 characters and a terminating
// zero) and returns the number of characters copied; 0 when the library has no such string
// (ERROR_RESOURCE_NAME_NOT_FOUND) or the handle is no loaded library (ERROR_INVALID_HANDLE).
int LoadStringW(HINSTANCE instance, UINT id, char16_t* buffer, int bufferMax);

// How many references the library at a Windows path holds in this process (0: not loaded).
int LibraryReferenceCount(std::u16string_view fileName);

// The bytes of a library file holding these strings.
std::string MakeStringTableLibrary(const std::vector<std::pair<UINT, String>>& strings);

// Writes the system libraries whose strings programs read into a new machine's System32
// folder (a host folder): newdev.dll with the found-new-hardware wizard's title as string 2040.
// False (errno kept) when a file cannot be written.
bool WriteSystemLibraries(const std::filesystem::path& system32);

}  // namespace win
