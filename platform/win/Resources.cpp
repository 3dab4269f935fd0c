/*
 * Loads library files as string tables and hands out each Library object's address as its HMODULE.
 * LoadLibraryW resolves a name to a canonical host path, reads and parses the file only on its
 * first load and counts references; FreeLibrary and LoadStringW find a library by comparing
 * handles against g_libraries, and FreeLibrary erases the entry when its count reaches zero.
 * g_libraries is guarded by g_lock in every call. MakeStringTableLibrary writes the format
 * ParseStringTable reads.
 */
#include "platform/win/Resources.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/win/Machine.h"
#include "platform/win/Paths.h"
#include "platform/win/ShellFolders.h"

namespace fs = std::filesystem;

namespace win {

namespace {

constexpr std::string_view kStringTableMark = "WINSIM STRINGTABLE";

struct Library {
  int references = 0;
  std::map<UINT, String> strings;
};

std::mutex g_lock;
// Keyed by the host file, so that two spellings of one path share a library.
std::map<std::string, std::unique_ptr<Library>> g_libraries;

std::map<UINT, String> ParseStringTable(const std::string& bytes) {
  std::map<UINT, String> strings;
  std::istringstream in(bytes);
  std::string line;
  if (!std::getline(in, line)) return strings;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Without the mark as the whole first line, trailing CR dropped, the table is empty.
  if (line != kStringTableMark) return strings;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t eq = line.find('=');
    // Lines without '=' or with nothing before it are skipped; the text after the first '=' is the
    // string and may itself hold '='.
    if (eq == std::string::npos || eq == 0) continue;
    UINT id = 0;
    auto [end, ec] = std::from_chars(line.data(), line.data() + eq, id);
    // Ids that are not plain decimal numbers are skipped, and emplace keeps the first of duplicate
    // ids.
    if (ec != std::errc() || end != line.data() + eq) continue;
    strings.emplace(id, rtl::FromUtf8(std::string_view(line).substr(eq + 1)));
  }
  return strings;
}

// The host file of a library name: a path as given, a bare name in System32.
std::optional<fs::path> LibraryFile(std::u16string_view fileName) {
  String name(fileName);
  // No separator or drive colon makes it a bare name.
  if (name.find_first_of(u"\\/:") == String::npos) {
    const std::optional<String> windows = MachineFolderSetting("Windows");
    if (!windows) return std::nullopt;
    name = *windows + u"\\System32\\" + name;
  }
  auto host = HostPath(name);
  std::error_code ec;
  if (!host || !fs::is_regular_file(*host, ec)) return std::nullopt;
  // Canonical form so that two spellings of one file get the same map key.
  return fs::weakly_canonical(*host, ec);
}

// Linear search by address; callers must hold g_lock.
Library* FindLibrary(HMODULE module) {
  for (auto& [key, library] : g_libraries) {
    if (library.get() == module) return library.get();
  }
  return nullptr;
}

}  // namespace

HMODULE LoadLibraryW(std::u16string_view fileName) {
  auto file = LibraryFile(fileName);
  if (!file) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::lock_guard lock(g_lock);
  // operator[] inserts an empty slot, which is erased again if the read fails so no null entry
  // stays.
  auto& slot = g_libraries[file->string()];
  if (!slot) {
    std::string bytes;
    if (!ReadHostFile(*file, bytes)) {
      g_libraries.erase(file->string());
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    slot = std::make_unique<Library>();
    slot->strings = ParseStringTable(bytes);
  }
  ++slot->references;
  SetLastError(ERROR_SUCCESS);
  return slot.get();
}

HMODULE LoadLibraryA(std::string_view fileName) {
  return LoadLibraryW(rtl::AnsiToString(fileName));
}

BOOL FreeLibrary(HMODULE module) {
  std::lock_guard lock(g_lock);
  for (auto it = g_libraries.begin(); it != g_libraries.end(); ++it) {
    if (it->second.get() != module) continue;
    // Erasing destroys the library, after which the handle no longer matches any entry.
    if (--it->second->references == 0) g_libraries.erase(it);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

int LoadStringW(HINSTANCE instance, UINT id, char16_t* buffer, int bufferMax) {
  std::lock_guard lock(g_lock);
  Library* library = FindLibrary(instance);
  if (!library) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Checked before the lookup, so buffer[0] is written only when there is room.
  if (!buffer || bufferMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto it = library->strings.find(id);
  if (it == library->strings.end()) {
    buffer[0] = 0;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  // Truncates to fit the terminator: bufferMax 5 and a 10-character string copy 4 characters.
  size_t count = std::min(it->second.size(), static_cast<size_t>(bufferMax - 1));
  std::copy_n(it->second.data(), count, buffer);
  buffer[count] = 0;
  SetLastError(ERROR_SUCCESS);
  return static_cast<int>(count);
}

int LibraryReferenceCount(std::u16string_view fileName) {
  auto file = LibraryFile(fileName);
  if (!file) return 0;
  std::lock_guard lock(g_lock);
  auto it = g_libraries.find(file->string());
  return it == g_libraries.end() ? 0 : it->second->references;
}

std::string MakeStringTableLibrary(const std::vector<std::pair<UINT, String>>& strings) {
  std::string bytes(kStringTableMark);
  bytes += '\n';
  // Ids are written in decimal, in the order given.
  for (const auto& [id, text] : strings) bytes += std::to_string(id) + '=' + rtl::ToUtf8(text) + '\n';
  return bytes;
}

bool WriteSystemLibraries(const fs::path& system32) {
  return WriteFileAtomic(system32 / "newdev.dll", MakeStringTableLibrary({{2040, u"Found New Hardware Wizard"}}));
}

}  // namespace win
