#include "platform/win/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/win/Machine.h"
#include "platform/win/Types.h"

namespace fs = std::filesystem;

namespace win {
namespace {

bool IsSep(char16_t c) {
  return c == u'\\' || c == u'/';
}

bool IsDriveLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Splits "rest" into components and resolves "." and ".." against the given stack.
void AppendComponents(std::u16string_view rest, std::vector<String>& parts) {
  size_t i = 0;
  while (i <= rest.size()) {
    size_t j = i;
    while (j < rest.size() && !IsSep(rest[j])) ++j;
    std::u16string_view part = rest.substr(i, j - i);
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.emplace_back(part);
    }
    i = j + 1;
  }
}

// Whether a path is already in its full form: "X:\" and components joined by single "\",
// none of them empty, "." or "..". Most paths the program passes around are.
bool IsFullForm(std::u16string_view path) {
  if (path.size() < 3 || !IsDriveLetter(path[0]) || path[1] != u':' || path[2] != u'\\') return false;
  size_t start = 3;
  if (start == path.size()) return true;
  for (size_t i = start; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != u'\\') {
      if (path[i] == u'/' || path[i] == u'\0') return false;
      continue;
    }
    const std::u16string_view part = path.substr(start, i - start);
    if (part.empty() || part == u"." || part == u"..") return false;
    start = i + 1;
  }
  return true;
}

}  // namespace

std::optional<String> GetFullPathName(std::u16string_view path) {
  if (IsFullForm(path)) {
    String out(path);
    out[0] = rtl::UpCaseChar(out[0]);
    return out;
  }
  if (path.size() >= 2 && IsSep(path[0]) && IsSep(path[1])) {
    // "\\?\..." and "\\server\share" are not on this machine.
    SetLastError(path.size() >= 3 && (path[2] == u'?' || path[2] == u'.') ? ERROR_INVALID_NAME : ERROR_BAD_NETPATH);
    return std::nullopt;
  }
  if (path.find(u'\0') != std::u16string_view::npos) {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  char16_t drive;
  std::vector<String> parts;
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == u':') {
    drive = rtl::UpCaseChar(path[0]);
    std::u16string_view rest = path.substr(2);
    if (rest.empty() || !IsSep(rest[0])) {
      // "C:name" is relative to the current folder when that is on drive C, else to C:'s root.
      String cwd = GetCurrentDirectory();
      if (cwd.size() >= 2 && rtl::UpCaseChar(cwd[0]) == drive)
        AppendComponents(std::u16string_view(cwd).substr(2), parts);
    }
    AppendComponents(rest, parts);
  } else {
    String cwd = GetCurrentDirectory();
    if (cwd.size() < 2) {
      SetLastError(ERROR_INVALID_DRIVE);
      return std::nullopt;
    }
    drive = cwd[0];
    if (path.empty() || !IsSep(path[0])) AppendComponents(std::u16string_view(cwd).substr(2), parts);
    AppendComponents(path, parts);
  }
  String out;
  out += drive;
  out += u":\\";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += u'\\';
    out += parts[i];
  }
  // Windows drops trailing dots and blanks of the last component; keep names as given otherwise.
  return out;
}

namespace {
// The drive's folder and the components of a full path as written.
std::string AsWritten(const Machine& machine, std::u16string_view full) {
  const std::string& root = machine.RootPath();
  std::string host;
  host.reserve(root.size() + 8 + full.size());  // enough when the components are ASCII
  host = root;
  if (host.empty() || host.back() != '/') host += '/';
  host += "drive_";
  host += static_cast<char>('a' + (rtl::UpCaseChar(full[0]) - u'A'));
  if (full.size() > 3) {
    host += '/';
    // The backslashes are the separators: no component holds one, and UTF-8 makes none inside a
    // character. ASCII goes straight across, the rest through UTF-8.
    size_t i = 3;
    for (; i < full.size() && full[i] < 0x80; ++i) host += full[i] == u'\\' ? '/' : static_cast<char>(full[i]);
    if (i < full.size()) {
      const size_t start = host.size();
      host += rtl::ToUtf8(full.substr(i));
      std::replace(host.begin() + static_cast<std::ptrdiff_t>(start), host.end(), '\\', '/');
    }
  }
  return host;
}
}  // namespace

std::optional<std::string> HostPathAsWritten(std::u16string_view path) {
  // A path already in its full form (most are) is used as it stands.
  if (IsFullForm(path)) return AsWritten(*Machine::Current(), path);
  auto full = GetFullPathName(path);
  if (!full) return std::nullopt;
  return AsWritten(*Machine::Current(), *full);
}

std::optional<fs::path> HostPath(std::u16string_view path) {
  auto full = GetFullPathName(path);
  if (!full) return std::nullopt;
  auto machine = Machine::Current();
  if (full->size() > 3) {
    // Most paths are written as they stand on the drive: one look-up settles them.
    std::string direct = AsWritten(*machine, *full);
    struct stat st = {};
    if (::stat(direct.c_str(), &st) == 0) return fs::path(std::move(direct));
  }
  std::vector<String> parts;
  AppendComponents(std::u16string_view(*full).substr(3), parts);
  fs::path host = machine->DriveRoot((*full)[0]);
  if (host.empty()) {
    SetLastError(ERROR_INVALID_DRIVE);
    return std::nullopt;
  }
  bool exists = true;
  for (const auto& part : parts) {
    std::string utf8 = rtl::ToUtf8(part);
    if (exists) {
      std::error_code ec;
      fs::path exact = host / utf8;
      if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) {
        host = exact;
        continue;
      }
      // Find the entry without regard to case.
      bool found = false;
      if (fs::is_directory(host, ec)) {
        String upper = rtl::UpperCase(part);
        for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
          String name = rtl::FromUtf8(it->path().filename().string());
          if (name.size() == upper.size() && rtl::UpperCase(name) == upper) {
            host = it->path();
            found = true;
            break;
          }
        }
      }
      if (found) continue;
      exists = false;
    }
    host /= utf8;
  }
  return host;
}

String WindowsPath(const fs::path& hostIn) {
  std::error_code ec;
  fs::path host = fs::weakly_canonical(fs::absolute(hostIn, ec), ec);
  if (ec) host = fs::absolute(hostIn);
  auto machine = Machine::Current();
  fs::path root = fs::weakly_canonical(machine->Root(), ec);
  auto under = [](const fs::path& base, const fs::path& p, fs::path& rel) {
    auto b = base.begin(), pe = p.begin();
    for (; b != base.end(); ++b, ++pe) {
      if (b->empty()) continue;
      if (pe == p.end() || *b != *pe) return false;
    }
    rel.clear();
    for (; pe != p.end(); ++pe) rel /= *pe;
    return true;
  };
  auto toWin = [](char16_t drive, const fs::path& rel) {
    String out;
    out += drive;
    out += u":\\";
    bool first = true;
    for (const auto& part : rel) {
      if (part.empty() || part == "/") continue;
      if (!first) out += u'\\';
      out += rtl::FromUtf8(part.string());
      first = false;
    }
    return out;
  };
  fs::path rel;
  if (under(root, host, rel) && rel.begin() != rel.end()) {
    std::string first = rel.begin()->string();
    if (first.size() == 7 && first.rfind("drive_", 0) == 0) {
      char letter = first[6];
      if (letter >= 'a' && letter <= 'z') {
        fs::path inner;
        for (auto it = std::next(rel.begin()); it != rel.end(); ++it) inner /= *it;
        return toWin(static_cast<char16_t>(u'A' + (letter - 'a')), inner);
      }
    }
  }
  if (!machine->DriveRoot(u'Z').empty() && machine->DriveRoot(u'Z') == fs::path("/")) {
    fs::path r;
    for (auto it = host.begin(); it != host.end(); ++it) {
      if (*it == "/") continue;
      r /= *it;
    }
    return toWin(u'Z', r);
  }
  return {};
}

String GetCurrentDirectory() {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (ec) return u"C:\\";
  String w = WindowsPath(cwd);
  return w.empty() ? String(u"C:\\") : w;
}

bool SetCurrentDirectory(std::u16string_view path) {
  auto host = HostPath(path);
  if (!host) return false;
  std::error_code ec;
  if (!fs::is_directory(*host, ec)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  fs::current_path(*host, ec);
  if (ec) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

}  // namespace win
