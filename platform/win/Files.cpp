#include "platform/win/Files.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/win/Machine.h"
#include "platform/win/Paths.h"

namespace fs = std::filesystem;

namespace win {
namespace {

DWORD ErrnoToError(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY: return ERROR_SHARING_VIOLATION;
    default: return ERROR_ACCESS_DENIED;
  }
}

}  // namespace

bool FileExists(std::u16string_view path) {
  auto host = HostPath(path);
  std::error_code ec;
  return host && fs::is_regular_file(*host, ec);
}

bool DirectoryExists(std::u16string_view path) {
  auto host = HostPath(path);
  std::error_code ec;
  return host && fs::is_directory(*host, ec);
}

DWORD GetFileAttributesW(std::u16string_view path) {
  auto host = HostPath(path);
  if (!host) return INVALID_FILE_ATTRIBUTES;
  std::error_code ec;
  auto st = fs::status(*host, ec);
  if (ec || st.type() == fs::file_type::not_found) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (fs::is_directory(st)) return FILE_ATTRIBUTE_DIRECTORY;
  DWORD attrs = FILE_ATTRIBUTE_ARCHIVE;
  if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) attrs |= FILE_ATTRIBUTE_READONLY;
  return attrs;
}

bool ReadWholeFile(std::u16string_view path, std::string& bytes) {
  auto host = HostPath(path);
  if (!host) return false;
  std::error_code ec;
  if (fs::is_directory(*host, ec)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  std::ifstream in(*host, std::ios::binary);
  if (!in) {
    SetLastError(ErrnoToError(errno));
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  bytes = ss.str();
  return true;
}

bool WriteWholeFile(std::u16string_view path, const std::string& bytes) {
  auto host = HostPath(path);
  if (!host) return false;
  if (!WriteFileAtomic(*host, bytes)) {
    SetLastError(ErrnoToError(errno));
    return false;
  }
  return true;
}

BOOL CreateDirectoryW(std::u16string_view path) {
  auto host = HostPath(path);
  if (!host) return FALSE;
  std::error_code ec;
  if (fs::exists(*host, ec)) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (!fs::create_directory(*host, ec)) {
    SetLastError(ec.value() == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToError(ec.value()));
    return FALSE;
  }
  return TRUE;
}

bool ForceDirectories(std::u16string_view path) {
  auto host = HostPath(path);
  if (!host) return false;
  std::error_code ec;
  fs::create_directories(*host, ec);
  if (ec) {
    SetLastError(ErrnoToError(ec.value()));
    return false;
  }
  return fs::is_directory(*host, ec);
}

BOOL DeleteFileW(std::u16string_view path) {
  auto host = HostPath(path);
  if (!host) return FALSE;
  std::error_code ec;
  if (fs::is_directory(*host, ec)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!fs::remove(*host, ec)) {
    SetLastError(ec ? ErrnoToError(ec.value()) : ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

String DecodeText(const std::string& bytes) {
  auto u = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 3 && u(0) == 0xEF && u(1) == 0xBB && u(2) == 0xBF) return rtl::FromUtf8(std::string_view(bytes).substr(3));
  if (bytes.size() >= 2 && ((u(0) == 0xFF && u(1) == 0xFE) || (u(0) == 0xFE && u(1) == 0xFF))) {
    bool le = u(0) == 0xFF;
    String out;
    out.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      out.push_back(le ? static_cast<char16_t>(u(i) | (u(i + 1) << 8)) : static_cast<char16_t>((u(i) << 8) | u(i + 1)));
    }
    return out;
  }
  return rtl::AnsiToString(bytes);
}

}  // namespace win
