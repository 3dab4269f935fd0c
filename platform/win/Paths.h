// Windows paths on the simulated machine: "X:\a\b" is <machine>/drive_x/a/b, found without
// regard to letter case; Z: is the host's root unless the machine has a drive_z folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/rtl/Strings.h"

namespace win {

// The full Windows form of a path: drive letter upper-cased, "/" turned into "\", "." and
// ".." resolved (".." never leaves the drive), a relative path taken from the current folder.
// Refuses "\\?\" and network paths, and names without a drive it cannot resolve (nullopt,
// last error set).
std::optional<String> GetFullPathName(std::u16string_view path);

// The host file that a Windows path names. Each existing component is matched without regard
// to case; components that do not exist yet keep the case given. nullopt (with last error
// ERROR_INVALID_NAME, ERROR_BAD_NETPATH or ERROR_INVALID_DRIVE) for refused paths.
std::optional<std::filesystem::path> HostPath(std::u16string_view path);

// The host file a Windows path names when every component stands on its drive as written,
// found without any look-up: where HostPath finds that file, it gives this path. nullopt for
// refused paths, as HostPath. A plain string, made for one system call.
std::optional<std::string> HostPathAsWritten(std::u16string_view path);

// The Windows path of a host file: on a machine drive, or under Z: (the host root). Empty when
// the host file is on no drive of the machine.
String WindowsPath(const std::filesystem::path& host);

// The process's current folder, as a Windows path (the host's current folder mapped).
String GetCurrentDirectory();
bool SetCurrentDirectory(std::u16string_view path);

}  // namespace win
