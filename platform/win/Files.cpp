#include "platform/win/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/win/Machine.h"
#include "platform/win/Paths.h"

namespace fs = std::filesystem;

namespace win {
bool FileExists(std::u16string_view path) {
  // A path written as it stands on the drive takes one look-up (HostPath would give it too).
  if (auto direct = HostPathAsWritten(path)) {
    struct stat st = {};
    if (::stat(direct->c_str(), &st) == 0) return S_ISREG(st.st_mode);
  }
  auto host = HostPath(path);
  std::error_code ec;
  return host && fs::is_regular_file(*host, ec);
}

bool DirectoryExists(std::u16string_view path) {
  auto host = HostPath(path);
  std::error_code ec;
  return host && fs::is_directory(*host, ec);
}

// ---- attributes kept by the machine ---------------------------------------------------------
//
// attributes.txt in the machine folder: one line per file or folder, the kept attribute letters
// (R read-only, H hidden, S system, A archive; "-" for none), a tab, and the full Windows path.
// Windows names cannot hold a tab, so the line needs no quoting.

namespace {

constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

struct AttributeLetter {
  char letter;
  DWORD bit;
};
constexpr AttributeLetter kLetters[] = {{'R', FILE_ATTRIBUTE_READONLY},
                                        {'H', FILE_ATTRIBUTE_HIDDEN},
                                        {'S', FILE_ATTRIBUTE_SYSTEM},
                                        {'A', FILE_ATTRIBUTE_ARCHIVE}};

using AttributeMap = std::unordered_map<String, DWORD>;        // upper-cased full path -> kept bits
using AttributeLines = std::vector<std::pair<String, DWORD>>;  // full path -> kept bits, file order

AttributeLines ParseAttributeLines(const std::string& text) {
  AttributeLines lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t tab = line.find('\t');
    if (tab == std::string::npos || tab + 1 >= line.size()) continue;
    DWORD bits = 0;
    for (char c : line.substr(0, tab)) {
      for (const auto& l : kLetters) {
        if (c == l.letter) bits |= l.bit;
      }
    }
    lines.emplace_back(rtl::FromUtf8(line.substr(tab + 1)), bits);
  }
  return lines;
}

std::string SerializeAttributeLines(const AttributeLines& lines) {
  std::string out;
  for (const auto& [path, bits] : lines) {
    std::string letters;
    for (const auto& l : kLetters) {
      if (bits & l.bit) letters += l.letter;
    }
    out += (letters.empty() ? std::string("-") : letters) + '\t' + rtl::ToUtf8(path) + '\n';
  }
  return out;
}

// The parsed store of the current machine, re-read when the file changes (another program of
// the machine may have set attributes).
class AttributeStore {
 public:
  // The kept map of the machine; nullptr when it keeps nothing.
  std::shared_ptr<const AttributeMap> Load(const Machine& machine) {
    fs::path file = machine.Root() / "attributes.txt";
    struct stat st = {};
    const bool present = ::stat(file.c_str(), &st) == 0;
    // The store is replaced by a rename, so a new version is a new file as well.
    const Version version{st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size};
    std::lock_guard lock(m_lock);
    if (m_loaded && m_root == machine.Root() && m_present == present && m_version == version) return m_map;
    m_loaded = true;
    m_root = machine.Root();
    m_present = present;
    m_version = version;
    m_map.reset();
    std::string text;
    if (present && ReadHostFile(file, text)) {
      auto map = std::make_shared<AttributeMap>();
      // The first line of a path holds.
      for (auto& [path, bits] : ParseAttributeLines(text)) map->emplace(rtl::UpperCase(path), bits);
      if (!map->empty()) m_map = std::move(map);
    }
    return m_map;
  }

  void Forget() {
    std::lock_guard lock(m_lock);
    m_loaded = false;
    m_map.reset();
  }

 private:
  std::mutex m_lock;
  bool m_loaded = false;
  fs::path m_root;
  struct Version {
    ino_t inode;
    time_t seconds;
    long nanoseconds;
    off_t size;
    bool operator==(const Version&) const = default;
  };
  bool m_present = false;
  Version m_version{};
  std::shared_ptr<const AttributeMap> m_map;
};

AttributeStore& Store() {
  static AttributeStore store;
  return store;
}

// The attributes of an entry of a known kind, given its upper-cased full path (looked up only
// when the machine keeps attributes at all).
template <class UpperPath>
DWORD ComposeAttributes(bool directory, bool link, const AttributeMap* kept, const UpperPath& upperPath) {
  DWORD bits = directory ? 0 : FILE_ATTRIBUTE_ARCHIVE;
  if (kept) {
    auto it = kept->find(upperPath());
    if (it != kept->end()) bits = it->second;
  }
  if (directory) bits |= FILE_ATTRIBUTE_DIRECTORY;
  if (link) bits |= FILE_ATTRIBUTE_REPARSE_POINT;
  return bits == 0 ? FILE_ATTRIBUTE_NORMAL : bits;
}

}  // namespace

DWORD GetFileAttributesW(std::u16string_view path) {
  auto full = GetFullPathName(path);
  if (!full) return INVALID_FILE_ATTRIBUTES;
  auto host = HostPath(*full);
  if (!host) return INVALID_FILE_ATTRIBUTES;
  std::error_code ec;
  auto linkStatus = fs::symlink_status(*host, ec);
  if (ec || linkStatus.type() == fs::file_type::not_found) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  bool link = fs::is_symlink(linkStatus);
  bool directory = fs::is_directory(link ? fs::status(*host, ec) : linkStatus);
  auto kept = Store().Load(*Machine::Current());
  return ComposeAttributes(directory, link, kept.get(), [&] { return rtl::UpperCase(*full); });
}

BOOL SetFileAttributesW(std::u16string_view path, DWORD attributes) {
  auto full = GetFullPathName(path);
  if (!full) return FALSE;
  auto host = HostPath(*full);
  if (!host) return FALSE;
  std::error_code ec;
  if (fs::symlink_status(*host, ec).type() == fs::file_type::not_found || ec) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // The kept table has one path per line.
  if (!IsTableField(rtl::ToUtf8(*full))) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  auto machine = Machine::Current();
  const fs::path file = machine->Root() / "attributes.txt";
  const String key = rtl::UpperCase(*full);
  MachineLock lock(*machine, "attributes");
  std::string text;
  if (!lock.Held() || !ReadHostFileIfExists(file, text)) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  AttributeLines lines = ParseAttributeLines(text);
  std::erase_if(lines, [&](const auto& line) { return rtl::UpperCase(line.first) == key; });
  lines.emplace_back(*full, attributes & kKeptAttributes);
  if (!WriteFileAtomic(file, SerializeAttributeLines(lines))) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  Store().Forget();
  return TRUE;
}

// ---- directory search -------------------------------------------------------------------

namespace {

// A pattern after the Windows translation of "*", "?" and ".": characters are upper-cased
// code units, the wildcards negative tokens.
enum PatternToken : int {
  kStar = -1,     // any run of characters
  kDosStar = -2,  // "*" before a dot: any run that does not take the name's last dot
  kDosQm = -3,    // "?": one character, or none at a dot or at the end of the name
  kDosDot = -4,   // "." before a wildcard or at the end: a dot, or nothing at the end
};

std::vector<int> TranslatePattern(std::u16string_view pattern) {
  String upper = rtl::UpperCase(pattern);
  std::vector<int> out;
  out.reserve(upper.size());
  for (size_t i = 0; i < upper.size(); ++i) {
    char16_t c = upper[i];
    char16_t next = i + 1 < upper.size() ? upper[i + 1] : u'\0';
    if (c == u'*') {
      out.push_back(next == u'.' ? kDosStar : kStar);
    } else if (c == u'?') {
      out.push_back(kDosQm);
    } else if (c == u'.' && (next == u'*' || next == u'?' || next == u'\0')) {
      out.push_back(kDosDot);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Matches an upper-cased name against a translated pattern by a table of suffix matches, so
// that no pattern can make it slow.
bool MatchTranslated(std::u16string_view name, const std::vector<int>& pat) {
  const size_t n = name.size();
  const size_t lastDot = name.rfind(u'.');
  // next[j]: the rest of the pattern after this token matches name[j..]; row[j]: from this token.
  // Names of up to 255 characters, which is all Windows allows, need no allocation.
  std::array<char, 512> small;
  std::vector<char> large;
  char* next = small.data();
  char* row = small.data() + 256;
  if (n + 1 > 256) {
    large.resize(2 * (n + 1));
    next = large.data();
    row = large.data() + n + 1;
  }
  std::fill(next, next + n + 1, 0);
  next[n] = 1;
  for (size_t i = pat.size(); i-- > 0;) {
    const int p = pat[i];
    for (size_t j = n + 1; j-- > 0;) {
      const bool atEnd = j == n;
      bool r;
      switch (p) {
        case kStar: r = next[j] || (!atEnd && row[j + 1]); break;
        case kDosStar: r = next[j] || (!atEnd && j != lastDot && row[j + 1]); break;
        case kDosQm: r = (atEnd || name[j] == u'.') ? next[j] : next[j + 1]; break;
        case kDosDot: r = atEnd ? next[j] : (name[j] == u'.' && next[j + 1]); break;
        default: r = !atEnd && name[j] == p && next[j + 1]; break;
      }
      row[j] = r;
    }
    std::swap(next, row);
  }
  return next[0];
}

struct FindState {
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};

std::mutex g_findLock;
std::unordered_set<FindState*> g_findHandles;

FindState* LookUpFind(HANDLE handle) {
  std::lock_guard lock(g_findLock);
  auto it = g_findHandles.find(static_cast<FindState*>(handle));
  return it == g_findHandles.end() ? nullptr : *it;
}

int OpenFolder(const char* host) {
  return ::open(host, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

FilePattern::FilePattern(std::u16string_view pattern) : m_tokens(TranslatePattern(pattern)) {
  if (m_tokens.empty() || (m_tokens[0] != kStar && m_tokens[0] != kDosStar)) return;
  for (size_t i = 1; i < m_tokens.size(); ++i) {
    if (m_tokens[i] < 0) return;
    m_ending += static_cast<char16_t>(m_tokens[i]);
  }
  m_starAndEnding = true;
}

bool FilePattern::MatchesUpper(std::u16string_view upperName) const {
  // A "*" before a dot cannot take the name's last dot; when the rest is characters only, the
  // rest begins with that dot, so the "*" never reaches it: the name just ends with the rest.
  if (m_starAndEnding) return upperName.ends_with(m_ending);
  return MatchTranslated(upperName, m_tokens);
}

bool MatchesFilePattern(std::u16string_view name, std::u16string_view pattern) {
  return FilePattern(pattern).MatchesUpper(rtl::UpperCase(name));
}

FolderListing::FolderListing(std::u16string_view path) {
  auto full = GetFullPathName(path);
  if (!full) return;
  m_kept = Store().Load(*Machine::Current());
  Open(*full);
}

FolderListing::FolderListing(const FolderListing& parent, const String& name) : m_kept(parent.m_kept) {
  if (!parent.Opened()) return;
  String path = parent.m_path;
  if (path.back() != u'\\') path += u'\\';
  path += name;
  if (name.find(u'\\') == String::npos && name != u"." && name != u"..") {
    m_fd = ::openat(parent.m_fd, rtl::ToUtf8(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd >= 0) {
      m_path = std::move(path);
      return;
    }
  }
  // A name that is no single component of a Windows path (a host name holding a backslash), or
  // that does not stand on the drive as listed (not UTF-8 there): found by its path, as
  // FindFirstFileW finds it.
  if (auto full = GetFullPathName(path)) Open(*full);
}

FolderListing::~FolderListing() {
  if (m_fd >= 0) ::close(m_fd);
}

// The folder as written first, else looked up without regard to case.
void FolderListing::Open(const String& path) {
  m_path = path;
  auto direct = HostPathAsWritten(path);
  if (!direct) return;
  m_fd = OpenFolder(direct->c_str());
  if (m_fd >= 0) return;
  auto host = HostPath(path);
  if (!host) return;
  m_fd = OpenFolder(host->c_str());
  if (m_fd < 0) SetLastError(ERROR_PATH_NOT_FOUND);
}

std::vector<FolderEntry> FolderListing::ReadEntries() {
  std::vector<FolderEntry> entries;
  if (m_fd < 0) return entries;
  String prefix;  // the upper-cased folder path, for the kept attributes
  if (m_kept) {
    prefix = rtl::UpperCase(m_path);
    if (prefix.back() != u'\\') prefix += u'\\';
  }
  alignas(dirent64) char buffer[16384];
  for (;;) {
    const ssize_t length = ::getdents64(m_fd, buffer, sizeof buffer);
    if (length <= 0) break;
    for (ssize_t pos = 0; pos < length;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + pos);
      pos += entry->d_reclen;
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      // The entry's kind from the listing where the file system gives it, else from a look-up.
      bool link = entry->d_type == DT_LNK;
      bool directory = entry->d_type == DT_DIR;
      if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
        struct stat st = {};
        if (entry->d_type == DT_UNKNOWN && ::fstatat(m_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
          link = S_ISLNK(st.st_mode);
          directory = S_ISDIR(st.st_mode);
        }
        if (link) directory = ::fstatat(m_fd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
      }
      FolderEntry& added = entries.emplace_back();
      added.name = rtl::FromUtf8(entry->d_name);
      added.upperName = rtl::UpperCase(added.name);
      added.attributes = ComposeAttributes(directory, link, m_kept.get(), [&] { return prefix + added.upperName; });
    }
  }
  // NTFS lists a folder in the order of its upper-cased names.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const FolderEntry& a, const FolderEntry& b) { return a.upperName < b.upperName; });
  return entries;
}

HANDLE FindFirstFileW(std::u16string_view fileName, WIN32_FIND_DATAW* findData) {
  // The folder is everything up to the last separator (or the drive of "C:*.inf").
  size_t cut = fileName.find_last_of(u"\\/");
  size_t patternStart = cut == std::u16string_view::npos ? 0 : cut + 1;
  if (cut == std::u16string_view::npos && fileName.size() >= 2 && fileName[1] == u':') patternStart = 2;
  std::u16string_view pattern = fileName.substr(patternStart);
  if (pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  FolderListing folder(patternStart == 0 ? std::u16string_view(u".") : fileName.substr(0, patternStart));
  if (!folder.Opened()) return INVALID_HANDLE_VALUE;

  const FilePattern pat(pattern);
  auto state = std::make_unique<FindState>();
  if (folder.Path().size() > 3) {  // a drive's root has no "." and ".."
    for (const char16_t* dots : {u".", u".."}) {
      if (pat.MatchesUpper(dots)) state->entries.push_back({FILE_ATTRIBUTE_DIRECTORY, dots});
    }
  }
  for (auto& entry : folder.ReadEntries()) {
    if (pat.MatchesUpper(entry.upperName)) state->entries.push_back({entry.attributes, std::move(entry.name)});
  }
  if (state->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *findData = state->entries[0];
  state->next = 1;
  std::lock_guard lock(g_findLock);
  g_findHandles.insert(state.get());
  return state.release();
}

BOOL FindNextFileW(HANDLE findFile, WIN32_FIND_DATAW* findData) {
  FindState* state = LookUpFind(findFile);
  if (!state) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (state->next >= state->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *findData = state->entries[state->next++];
  return TRUE;
}

BOOL FindClose(HANDLE findFile) {
  std::unique_ptr<FindState> state;
  std::lock_guard lock(g_findLock);
  auto it = g_findHandles.find(static_cast<FindState*>(findFile));
  if (it == g_findHandles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  state.reset(*it);
  g_findHandles.erase(it);
  return TRUE;
}

// ---- whole files ------------------------------------------------------------------------

namespace {

// A program of the machine that holds a file open for writing holds a write lock on it (an
// open-file-description lock, so that it conflicts within one process too).
bool HeldOpenForWriting(int fd) {
  struct flock probe = {};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

bool ReadWhole(std::u16string_view path, std::string& bytes, bool denyWrite) {
  // A path written as it stands on the drive opens at once (HostPath would give it too).
  auto direct = HostPathAsWritten(path);
  if (!direct) return false;
  int fd = ::open(direct->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    auto host = HostPath(path);
    if (!host) return false;
    fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st = {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  if (denyWrite && HeldOpenForWriting(fd)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return false;
  }
  if (!ReadOpenFile(fd, bytes)) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  return true;
}

}  // namespace

bool ReadWholeFile(std::u16string_view path, std::string& bytes) {
  return ReadWhole(path, bytes, false);
}

bool ReadWholeFileDenyWrite(std::u16string_view path, std::string& bytes) {
  return ReadWhole(path, bytes, true);
}

FileReadStream::~FileReadStream() {
  if (m_fd >= 0) ::close(m_fd);
}

bool FileReadStream::OpenDenyWrite(std::u16string_view path, bool* missing) {
  if (missing) *missing = false;
  auto noFile = [&](DWORD error) {
    if (missing) *missing = true;
    SetLastError(error);
    return false;
  };
  // A path written as it stands on the drive opens at once (HostPath would give it too). Opened
  // without waiting, so that a device or a pipe that no one writes to cannot hold the caller up.
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  auto direct = HostPathAsWritten(path);
  if (!direct) return noFile(ERROR_PATH_NOT_FOUND);
  int fd = ::open(direct->c_str(), kFlags);
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
    auto host = HostPath(path);
    if (!host) return noFile(ERROR_PATH_NOT_FOUND);
    fd = ::open(host->c_str(), kFlags);
  }
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return noFile(ErrorFromErrno(error));
    SetLastError(ErrorFromErrno(error));
    return false;
  }
  struct stat st = {};
  DWORD error = ERROR_SUCCESS;
  bool notAFile = false;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = ERROR_ACCESS_DENIED;
    notAFile = true;
  } else if (HeldOpenForWriting(fd)) {
    error = ERROR_SHARING_VIOLATION;
  }
  if (error != ERROR_SUCCESS) {
    ::close(fd);
    return notAFile ? noFile(error) : (SetLastError(error), false);
  }
  if (m_fd >= 0) ::close(m_fd);
  m_fd = fd;
  m_size = static_cast<int64_t>(st.st_size);
  m_position = 0;
  return true;
}

size_t FileReadStream::Read(void* buffer, size_t count) {
  size_t done = 0;
  while (m_fd >= 0 && done < count) {
    const ssize_t n = ::read(m_fd, static_cast<char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw rtl::EReadError(u"Stream read error");
    if (n == 0) break;
    done += static_cast<size_t>(n);
    // The end of the file as it was opened: no further call to learn that nothing follows.
    if (m_position + static_cast<int64_t>(done) == m_size) break;
  }
  m_position += static_cast<int64_t>(done);
  return done;
}

size_t FileReadStream::Write(const void*, size_t) {
  throw rtl::EWriteError(u"Stream write error");
}

int64_t FileReadStream::Seek(int64_t offset, rtl::TSeekOrigin origin) {
  if (m_fd < 0) return 0;
  const int64_t base = origin == rtl::TSeekOrigin::soBeginning ? 0
                       : origin == rtl::TSeekOrigin::soCurrent ? m_position
                                                               : m_size;
  int64_t position = base + offset;
  if (position < 0) position = 0;  // clamped at the start
  if (position == m_position) return position;
  const off_t moved = ::lseek(m_fd, static_cast<off_t>(position), SEEK_SET);
  if (moved < 0) throw rtl::EReadError(u"Stream read error");
  m_position = static_cast<int64_t>(moved);
  return m_position;
}

int64_t FileReadStream::Size() const {
  return m_fd >= 0 ? m_size : 0;
}

void FileReadStream::SetSize(int64_t) {
  throw rtl::EWriteError(u"Stream write error");
}

bool WriteWholeFile(std::u16string_view path, const std::string& bytes) {
  FileReplaceStream file;
  if (!file.Open(path)) return false;
  file.Write(bytes.data(), bytes.size());
  return file.Commit();
}

void RemoveDeadTemporariesInFolder(std::u16string_view folder) {
  if (auto host = HostPath(folder)) RemoveDeadTemporariesOfFolder(*host);
}

namespace {
// Writes reach the file in pieces of this size (or larger when written so).
constexpr size_t kReplaceBufferSize = size_t{256} << 10;
}  // namespace

FileReplaceStream::FileReplaceStream() = default;
FileReplaceStream::~FileReplaceStream() = default;

bool FileReplaceStream::Open(std::u16string_view path) {
  auto host = HostPath(path);
  if (!host) return false;
  // Windows refuses to replace a file that carries the read-only attribute.
  DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  auto writer = std::make_unique<AtomicFileWriter>();
  if (!writer->Open(*host)) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  m_writer = std::move(writer);
  m_buffer.clear();
  m_size = 0;
  return true;
}

bool FileReplaceStream::Commit() {
  if (!m_writer) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  Flush();
  const bool ok = m_writer->Commit();
  if (!ok) SetLastError(ErrorFromErrno(errno));
  m_writer.reset();
  return ok;
}

void FileReplaceStream::Flush() {
  if (m_writer && !m_buffer.empty()) m_writer->Write(m_buffer.data(), m_buffer.size());
  m_buffer.clear();
}

size_t FileReplaceStream::Read(void*, size_t) {
  throw rtl::EReadError(u"Stream read error");
}

size_t FileReplaceStream::Write(const void* buffer, size_t count) {
  if (!m_writer) throw rtl::EWriteError(u"Stream write error");
  // A failed write is kept by the writer and fails the commit.
  if (m_buffer.size() + count > kReplaceBufferSize) Flush();
  if (count >= kReplaceBufferSize) {
    m_writer->Write(buffer, count);
  } else {
    m_buffer.append(static_cast<const char*>(buffer), count);
  }
  m_size += static_cast<int64_t>(count);
  return count;
}

int64_t FileReplaceStream::Seek(int64_t offset, rtl::TSeekOrigin origin) {
  const int64_t position = origin == rtl::TSeekOrigin::soBeginning ? offset : m_size + offset;
  if (position != m_size) throw rtl::EWriteError(u"Stream write error");
  return m_size;
}

void FileReplaceStream::SetSize(int64_t) {
  throw rtl::EWriteError(u"Stream write error");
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
    SetLastError(ec.value() == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(ec.value()));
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
    SetLastError(ErrorFromErrno(ec.value()));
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
    SetLastError(ec ? ErrorFromErrno(ec.value()) : ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

}  // namespace win
