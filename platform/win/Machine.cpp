#include "platform/win/Machine.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/rtl/SysUtils.h"
#include "platform/win/Resources.h"

namespace fs = std::filesystem;

namespace win {

// ---- machine.ini ------------------------------------------------------------------------

namespace {

// The C locale's letter case and blanks, inline: the settings are read at a program's start.
char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool IsSpaceAscii(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool SameAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string_view TrimmedAscii(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpaceAscii(s[b])) ++b;
  while (e > b && IsSpaceAscii(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string TrimAscii(const std::string& s) {
  return std::string(TrimmedAscii(s));
}

}  // namespace

MachineIni MachineIni::Parse(const std::string& text) {
  MachineIni ini;
  Section* current = nullptr;
  // Line by line without a stream: a program's first stream sets up the C++ locale's facets, which
  // reading the machine's settings at its start need not pay for. Each line is looked at where it
  // stands; only the names and values kept are copied.
  const std::string_view all(text);
  for (size_t start = 0, end; start < all.size(); start = end + 1) {
    end = std::min(all.find('\n', start), all.size());
    const std::string_view t = TrimmedAscii(all.substr(start, end - start));
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[' && t.back() == ']') {
      const std::string_view name = t.substr(1, t.size() - 2);
      current = ini.Find(name);
      if (!current) {
        ini.m_sections.push_back({std::string(name), {}});
        current = &ini.m_sections.back();
        current->keys.reserve(8);
      }
      continue;
    }
    size_t eq = t.find('=');
    if (eq == std::string_view::npos || !current) continue;
    const std::string_view key = TrimmedAscii(t.substr(0, eq));
    std::string_view value = TrimmedAscii(t.substr(eq + 1));
    // A value in double quotes keeps its blanks (Windows 98 SE's service text is " A ").
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    bool replaced = false;
    for (auto& kv : current->keys) {
      if (SameAscii(kv.first, key)) {
        kv.second = value;
        replaced = true;
      }
    }
    if (!replaced) current->keys.emplace_back(key, value);
  }
  return ini;
}

namespace {

// One "key=value" line, the value quoted where the file would not give it back as it is: blanks
// at its ends, quotes of its own, or a line that would read as a section ("[key=value]").
std::string KeyLine(const std::string& key, const std::string& v) {
  bool quote = !v.empty() && (TrimAscii(v) != v || (v.size() >= 2 && v.front() == '"' && v.back() == '"') ||
                              (!key.empty() && key.front() == '[' && v.back() == ']'));
  return key + '=' + (quote ? '"' + v + '"' : v) + '\n';
}

}  // namespace

std::string MachineIni::Serialize() const {
  std::string out;
  for (const auto& s : m_sections) {
    if (!out.empty()) out += '\n';
    out += '[' + s.name + "]\n";
    for (const auto& kv : s.keys) out += KeyLine(kv.first, kv.second);
  }
  return out;
}

std::string MachineIni::WithSetting(const std::string& text, const std::string& section, const std::string& key,
                                    const std::string& value) {
  // The lines as Parse reads them: a section header, or a key line of the section above it.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line + '\n');
  const std::string newLine = KeyLine(key, value);
  bool inSection = false, replaced = false;
  size_t insertAt = lines.size();  // after the last header or key line of the section
  bool sectionSeen = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string t = TrimAscii(lines[i]);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[' && t.back() == ']') {
      inSection = SameAscii(t.substr(1, t.size() - 2), section);
      if (inSection) {
        sectionSeen = true;
        insertAt = i + 1;
      }
      continue;
    }
    const size_t eq = t.find('=');
    if (!inSection || eq == std::string::npos) continue;
    insertAt = i + 1;
    if (SameAscii(TrimAscii(t.substr(0, eq)), key)) {
      lines[i] = newLine;
      replaced = true;
    }
  }
  if (!replaced) {
    if (sectionSeen) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine);
    } else {
      if (!lines.empty() && !TrimAscii(lines.back()).empty()) lines.push_back("\n");
      lines.push_back('[' + section + "]\n");
      lines.push_back(newLine);
    }
  }
  std::string out;
  for (const std::string& line : lines) out += line;
  return out;
}

MachineIni::Section* MachineIni::Find(std::string_view section) {
  for (auto& s : m_sections) {
    if (SameAscii(s.name, section)) return &s;
  }
  return nullptr;
}

const MachineIni::Section* MachineIni::Find(std::string_view section) const {
  return const_cast<MachineIni*>(this)->Find(section);
}

std::optional<std::string> MachineIni::Get(const std::string& section, const std::string& key) const {
  const Section* s = Find(section);
  if (!s) return std::nullopt;
  for (const auto& kv : s->keys) {
    if (SameAscii(kv.first, key)) return kv.second;
  }
  return std::nullopt;
}

std::string MachineIni::Get(const std::string& section, const std::string& key, const std::string& def) const {
  auto v = Get(section, key);
  return v ? *v : def;
}

long long MachineIni::GetInt(const std::string& section, const std::string& key, long long def) const {
  auto v = Get(section, key);
  if (!v || v->empty()) return def;
  char* end = nullptr;
  errno = 0;
  long long n = std::strtoll(v->c_str(), &end, 0);
  if (errno != 0 || end == v->c_str() || *end != '\0') return def;
  return n;
}

void MachineIni::Set(const std::string& section, const std::string& key, const std::string& value) {
  Section* s = Find(section);
  if (!s) {
    m_sections.push_back({section, {}});
    s = &m_sections.back();
  }
  for (auto& kv : s->keys) {
    if (SameAscii(kv.first, key)) {
      kv.second = value;
      return;
    }
  }
  s->keys.emplace_back(key, value);
}

void MachineIni::Remove(const std::string& section, const std::string& key) {
  Section* s = Find(section);
  if (!s) return;
  s->keys.erase(
      std::remove_if(s->keys.begin(), s->keys.end(), [&](const auto& kv) { return SameAscii(kv.first, key); }),
      s->keys.end());
}

// ---- versions ---------------------------------------------------------------------------

VersionValues VersionForOsCode(int osCode) {
  VersionValues v;
  switch (osCode) {
    case 3510000: return {2, 3, 51, 1057, "Service Pack 5", false};
    case 4000000: return {1, 4, 0, 950, "", false};
    case 4100000: return {1, 4, 10, 1998, "", false};
    case 4110000: return {1, 4, 10, 2222, " A ", false};
    case 4900000: return {1, 4, 90, 3000, "", false};
    case 5000032: return {2, 5, 0, 2195, "Service Pack 4", false};
    case 5100032: return {2, 5, 1, 2600, "Service Pack 3", false};
    case 5200064: return {2, 5, 2, 3790, "Service Pack 2", true};
    case 100000000: return {2, 10, 0, 19045, "", true};
    default: break;
  }
  v.platformId = 2;
  v.major = static_cast<uint32_t>(osCode / 1000000);
  v.minor = static_cast<uint32_t>((osCode / 100000) % 10);
  v.is64 = osCode % 100 == 64;
  switch (v.major * 10 + v.minor) {
    case 60:
      v.build = 6002;
      v.csdVersion = "Service Pack 2";
      break;
    case 61:
      v.build = 7601;
      v.csdVersion = "Service Pack 1";
      break;
    case 62: v.build = 9200; break;
    case 63: v.build = 9600; break;
    default: v.build = 0; break;
  }
  return v;
}

// ---- whole files, atomic writes and locks ------------------------------------------------

bool ReadOpenFile(int fd, std::string& bytes) {
  struct stat st = {};
  // Read straight into the result, sized by the file; a file that grows meanwhile is read on.
  std::string out(::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096, '\0');
  size_t used = 0;
  for (;;) {
    if (used == out.size()) out.resize(out.size() * 2);
    ssize_t n = ::read(fd, out.data() + used, out.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  out.resize(used);
  bytes = std::move(out);
  return true;
}

bool ReadHostFile(const fs::path& path, std::string& bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ReadOpenFile(fd, bytes);
  int saved = errno;
  ::close(fd);
  errno = saved;
  return ok;
}

bool ReadHostFileIfExists(const fs::path& path, std::string& bytes) {
  bytes.clear();
  if (ReadHostFile(path, bytes)) return true;
  return errno == ENOENT;
}

// Windows has no signal for a file beyond the size limit: the write fails (EFBIG) instead of
// ending the program, unless the program chose a handler of its own.
void FailWritesBeyondTheSizeLimit() {
  struct sigaction current = {};
  if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGXFSZ, SIG_IGN);
}

namespace {

// Every program of the machine links this file, so its programs (the program, winsim, the
// stand-ins, a program that a shell started) fail such writes from their start, before main.
[[maybe_unused]] const bool g_writesFailBeyondTheSizeLimit = (FailWritesBeyondTheSizeLimit(), true);

constexpr size_t kTempSuffixLength = 6;  // mkstemp's XXXXXX

// Whether a name is one that an atomic write gives its temporary file: ".NAME." and the suffix
// that mkostemp makes, of letters and digits.
bool IsTemporaryName(std::string_view name) {
  if (name.size() < 3 + kTempSuffixLength || name[0] != '.' || name[name.size() - kTempSuffixLength - 1] != '.') {
    return false;
  }
  return std::all_of(name.end() - kTempSuffixLength, name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes the temporary files of earlier writes that nobody writes any more: those of the file
// whose prefix is given, or of any file of the folder when the prefix is empty. A writer holds a
// lock on its temporary file from its making to its rename, and the lock goes with the writer's
// process, so a file that can be locked is a dead writer's.
void RemoveDeadTemporariesIn(const fs::path& dir, const std::string& prefix) {
  DIR* folder = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!folder) return;
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(folder)) {
    std::string_view name = entry->d_name;
    if (prefix.empty() ? IsTemporaryName(name)
                       : name.size() == prefix.size() + kTempSuffixLength && name.substr(0, prefix.size()) == prefix) {
      candidates.emplace_back(name);
    }
  }
  ::closedir(folder);
  for (const auto& name : candidates) {
    fs::path file = dir / name;
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held = {}, named = {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::lstat(file.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      ::unlink(file.c_str());
    }
    ::close(fd);
  }
}

}  // namespace

std::string AtomicTempPrefix(const fs::path& path) {
  return "." + path.filename().string() + ".";
}

void RemoveDeadTemporaries(const fs::path& path) {
  RemoveDeadTemporariesIn(path.parent_path(), AtomicTempPrefix(path));
}

void RemoveDeadTemporariesOfFolder(const fs::path& dir) {
  RemoveDeadTemporariesIn(dir, {});
}

AtomicFileWriter::~AtomicFileWriter() {
  Discard();
}

bool AtomicFileWriter::Open(const fs::path& path, unsigned mode, bool flush) {
  Discard();
  m_mode = mode;
  m_flush = flush;
  struct stat target = {};
  if (::stat(path.c_str(), &target) == 0 && (target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    errno = EACCES;
    return false;
  }
  FailWritesBeyondTheSizeLimit();
  RemoveDeadTemporaries(path);
  const std::string tmpl = (path.parent_path() / AtomicTempPrefix(path)).string() + std::string(kTempSuffixLength, 'X');
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string name = tmpl;
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    ::flock(fd, LOCK_EX);
    // A cleaner that took the file for a dead writer's before it was locked has removed it.
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
      ::close(fd);
      continue;
    }
    m_path = path;
    m_temporary = std::move(name);
    m_fd = fd;
    m_failed = 0;
    return true;
  }
  errno = EAGAIN;
  return false;
}

bool AtomicFileWriter::Write(const void* data, size_t count) {
  if (m_fd < 0 || m_failed != 0) return false;
  const char* p = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t n = ::write(m_fd, p, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      m_failed = errno;
      return false;
    }
    p += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool AtomicFileWriter::Commit() {
  if (m_fd < 0) {
    errno = EBADF;
    return false;
  }
  bool ok = m_failed == 0 && (!m_flush || ::fsync(m_fd) == 0) && ::fchmod(m_fd, static_cast<mode_t>(m_mode)) == 0 &&
            ::rename(m_temporary.c_str(), m_path.c_str()) == 0;
  const int saved = m_failed != 0 ? m_failed : errno;
  if (ok) {
    ::close(m_fd);  // after the rename: until then the lock marks the file as being written
    m_fd = -1;
  } else {
    Discard();
  }
  errno = saved;
  return ok;
}

void AtomicFileWriter::Discard() {
  if (m_fd < 0) return;
  const int saved = errno;
  ::unlink(m_temporary.c_str());
  ::close(m_fd);
  m_fd = -1;
  errno = saved;
}

bool WriteFileAtomic(const fs::path& path, const std::string& bytes) {
  AtomicFileWriter writer;
  return writer.Open(path) && writer.Write(bytes.data(), bytes.size()) && writer.Commit();
}

MachineLock::MachineLock(const Machine& machine, const char* name) {
  fs::path lockFile = machine.Root() / (std::string(".") + name + ".lock");
  m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (m_fd < 0) return;
  while (::flock(m_fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    int saved = errno;
    ::close(m_fd);
    m_fd = -1;
    errno = saved;
    return;
  }
}

MachineLock::~MachineLock() {
  if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
}

bool IsTableField(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

JournalFile::JournalFile(const Machine& machine, const std::string& name) {
  std::error_code ec;
  fs::create_directories(machine.JournalDir(), ec);
  fs::path file = machine.JournalDir() / (name + ".log");
  FailWritesBeyondTheSizeLimit();
  m_fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

JournalFile::~JournalFile() {
  if (m_fd >= 0) ::close(m_fd);
}

namespace {

// Why a write that reached the offset had no room for more: the file-size limit, else a full disk.
int NoRoomError(off_t end) {
  struct rlimit limit = {};
  const bool atLimit = ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
                       static_cast<rlim_t>(end) >= limit.rlim_cur;
  return atLimit ? EFBIG : ENOSPC;
}

}  // namespace

bool JournalFile::Append(std::string line) const {
  if (m_fd < 0) {
    errno = EBADF;
    return false;
  }
  line += '\n';
  ssize_t n;
  do {
    n = ::write(m_fd, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(line.size())) return true;
  if (n < 0) return false;
  // Cut short: the file had room for only part of the line (the size limit or a full disk). A
  // second write would put the rest after another writer's line, so the part is taken back,
  // unless another writer has appended after it meanwhile (then it cannot be told apart).
  const off_t end = ::lseek(m_fd, 0, SEEK_CUR);
  struct stat st = {};
  if (end >= n && ::fstat(m_fd, &st) == 0 && st.st_size == end) {
    int rc;
    do {
      rc = ::ftruncate(m_fd, end - n);
    } while (rc != 0 && errno == EINTR);
  }
  errno = NoRoomError(end);
  return false;
}

bool AppendJournal(const Machine& machine, const std::string& name, const std::string& line) {
  return JournalFile(machine, name).Append(line);
}

// ---- the machine ------------------------------------------------------------------------

NoMachineError::NoMachineError(const fs::path& folder)
    : rtl::Exception(rtl::FromUtf8(Machine::HoldsIncompleteMachine(folder)
                                       ? folder.string() + " holds an incomplete machine; winsim init " +
                                             folder.string() + " completes it"
                                       : "no machine in " + folder.string() + " (make one with winsim init)")) {}

Machine::Machine(fs::path root) : m_rootText(root.native()), m_settingsFile(m_rootText + "/machine.ini") {
  std::call_once(m_rootMade, [&] { m_root.emplace(std::move(root)); });
}

Machine::Machine(RootText root) : m_rootText(std::move(root.text)), m_settingsFile(m_rootText + "/machine.ini") {}

const fs::path& Machine::Root() const {
  std::call_once(m_rootMade, [this] { m_root.emplace(m_rootText); });
  return *m_root;
}

namespace {
std::mutex g_currentLock;
std::shared_ptr<Machine> g_current;
}  // namespace

fs::path Machine::DefaultRoot() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  fs::path base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home && *home ? home : "/tmp") / ".local" / "share";
  }
  return base / "winsim" / "default";
}

std::shared_ptr<Machine> Machine::Current() {
  std::lock_guard lock(g_currentLock);
  if (g_current) return g_current;
  const char* env = std::getenv("WINSIM_MACHINE");
  // The folder that WINSIM_MACHINE names is looked at with one system call and its path as
  // written: a program pays for this at its first file or setting.
  if (env && *env && env[0] == '/') {
    struct stat st = {};
    if (::stat((std::string(env) + "/machine.ini").c_str(), &st) != 0) throw NoMachineError(env);
    g_current = std::make_shared<Machine>(RootText{env});
    return g_current;
  }
  fs::path root = (env && *env) ? fs::path(env) : DefaultRoot();
  std::error_code ec;
  if (!fs::exists(root / "machine.ini", ec)) {
    if (env && *env) throw NoMachineError(root);
    std::string error = Create(root, MachineSpec{});
    if (!error.empty()) throw rtl::Exception(rtl::FromUtf8("Cannot create the machine: " + error));
  }
  g_current = std::make_shared<Machine>(fs::absolute(root));
  if (!env || !*env) setenv("WINSIM_MACHINE", g_current->Root().c_str(), 1);
  return g_current;
}

bool Machine::HoldsIncompleteMachine(const fs::path& folder) {
  std::error_code ec;
  return !fs::exists(folder / "machine.ini", ec) &&
         (fs::exists(folder / "drive_c", ec) || fs::exists(folder / "registry", ec));
}

bool Machine::OpenCurrentOrSay(const char* who) {
  try {
    Current();
    return true;
  } catch (const rtl::Exception& e) {
    std::string line = (who ? std::string(who) + ": " : std::string()) + e.what() + "\n";
    std::fputs(line.c_str(), stderr);
    return false;
  }
}

void Machine::SetCurrent(const fs::path& root) {
  std::lock_guard lock(g_currentLock);
  if (root.empty()) {
    g_current.reset();
    return;
  }
  g_current = std::make_shared<Machine>(fs::absolute(root));
  setenv("WINSIM_MACHINE", g_current->Root().c_str(), 1);
}

fs::path Machine::DriveRoot(char16_t letter) const {
  char16_t up = rtl::UpCaseChar(letter);
  if (up < u'A' || up > u'Z') return {};
  char lower = static_cast<char>('a' + (up - u'A'));
  fs::path drive = Root() / (std::string("drive_") + lower);
  std::error_code ec;
  if (fs::is_directory(drive, ec)) return drive;
  if (up == u'Z') return fs::path("/");
  return {};
}

std::shared_ptr<const MachineIni> Machine::SettingsSnapshot() const {
  // One look at the file tells whether it changed since it was read: a replaced file has another
  // inode, a rewritten one another time or size.
  struct stat st = {};
  const bool found = ::stat(m_settingsFile.c_str(), &st) == 0;
  std::lock_guard lock(m_lock);
  if (!m_cache || !found || st.st_ino != m_cacheInode || st.st_size != m_cacheSize ||
      st.st_mtim.tv_sec != m_cacheTime.tv_sec || st.st_mtim.tv_nsec != m_cacheTime.tv_nsec) {
    std::string text;
    if (const int fd = ::open(m_settingsFile.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
      ReadOpenFile(fd, text);
      ::close(fd);
    }
    m_cache = std::make_shared<const MachineIni>(MachineIni::Parse(text));
    m_cacheInode = found ? st.st_ino : 0;
    m_cacheSize = found ? st.st_size : -1;
    m_cacheTime = found ? st.st_mtim : timespec{};
  }
  return m_cache;
}

MachineIni Machine::Settings() const {
  return *SettingsSnapshot();
}

std::string Machine::Setting(const std::string& section, const std::string& key, const std::string& def) const {
  return SettingsSnapshot()->Get(section, key, def);
}

long long Machine::SettingInt(const std::string& section, const std::string& key, long long def) const {
  return SettingsSnapshot()->GetInt(section, key, def);
}

bool Machine::SetSetting(const std::string& section, const std::string& key, const std::string& value) {
  // Only what the file can give back: one line per setting, names that end where they must.
  if (!IsTableField(section) || !IsTableField(key) || !IsTableField(value) || section.find(']') != std::string::npos ||
      key.find('=') != std::string::npos) {
    errno = EINVAL;
    return false;
  }
  MachineLock lock(*this, "machine");
  if (!lock.Held()) return false;
  std::string text;
  if (!ReadHostFileIfExists(m_settingsFile, text)) return false;
  // Only the setting's line changes: the comments a person reads there stay.
  bool written = WriteFileAtomic(m_settingsFile, MachineIni::WithSetting(text, section, key, value));
  int saved = errno;
  std::lock_guard guard(m_lock);
  m_cache.reset();
  errno = saved;
  return written;
}

bool Machine::Is64Bit() const {
  return SettingInt("System", "NativeArchitecture", 0) == 9;
}

int Machine::ProcessBits() const {
  return static_cast<int>(SettingInt("System", "ProcessBits", 32));
}

std::string Machine::Create(const fs::path& root, const MachineSpec& spec, const CreateOptions& options) {
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) return "cannot create " + root.string() + ": " + ec.message();
  VersionValues v = VersionForOsCode(spec.osCode);

  MachineIni ini;
  ini.Set("Version", "PlatformId", std::to_string(v.platformId));
  ini.Set("Version", "Major", std::to_string(v.major));
  ini.Set("Version", "Minor", std::to_string(v.minor));
  ini.Set("Version", "Build", std::to_string(v.build));
  ini.Set("Version", "CSDVersion", v.csdVersion);
  ini.Set("Version", "OsCode", std::to_string(spec.osCode));
  ini.Set("System", "NativeArchitecture", v.is64 ? "9" : "0");
  ini.Set("System", "ProcessBits", "32");
  // Windows 2000 and older have no GetNativeSystemInfo.
  bool hasNative = v.platformId == 2 && (v.major > 5 || (v.major == 5 && v.minor >= 1));
  ini.Set("System", "NativeSystemInfo", hasNative ? "1" : "0");
  ini.Set("Token", "Admin", spec.admin ? "1" : "0");
  ini.Set("Token", "SeLoadDriverPrivilege", spec.admin ? "enabled" : "absent");
  ini.Set("Token", "SeShutdownPrivilege", "disabled");
  ini.Set("Token", "SeDebugPrivilege", spec.admin ? "disabled" : "absent");

  const bool nt6 = v.platformId == 2 && v.major >= 6;
  const bool nineX = v.platformId == 1;
  std::string windows =
      nineX ? "C:\\WINDOWS" : (v.platformId == 2 && v.major == 5 && v.minor == 0 ? "C:\\WINNT" : "C:\\Windows");
  ini.Set("Folders", "Windows", windows);
  if (v.is64) {
    ini.Set("Folders", "ProgramFiles", "C:\\Program Files (x86)");
    ini.Set("Folders", "ProgramFiles64", "C:\\Program Files");
  } else {
    ini.Set("Folders", "ProgramFiles", "C:\\Program Files");
  }
  if (nt6) {
    ini.Set("Folders", "CommonAppData", "C:\\ProgramData");
    ini.Set("Folders", "AppData", "C:\\Users\\User\\AppData\\Roaming");
    ini.Set("Folders", "LocalAppData", "C:\\Users\\User\\AppData\\Local");
  } else {
    ini.Set("Folders", "CommonAppData", "C:\\Documents and Settings\\All Users\\Application Data");
    ini.Set("Folders", "AppData", "C:\\Documents and Settings\\User\\Application Data");
    ini.Set("Folders", "LocalAppData", "C:\\Documents and Settings\\User\\Local Settings\\Application Data");
  }
  ini.Set("Regional", "DecimalSeparator", ".");
  ini.Set("Regional", "ThousandSeparator", ",");
  ini.Set("Regional", "DateSeparator", "/");
  ini.Set("Regional", "TimeSeparator", ":");
  ini.Set("Regional", "ShortDateFormat", "M/d/yyyy");
  ini.Set("Regional", "LongTimeFormat", "h:mm:ss AMPM");
  ini.Set("CodePage", "ANSI", std::to_string(spec.codePage));

  // Everything but machine.ini first: the folder counts as a machine only once machine.ini is
  // there, so a machine made part-way (a kill, a full disk) is never taken for one, and a new
  // Create completes it.
  std::string error;
  auto folder = [&](const fs::path& path) {
    if (!error.empty()) return;
    fs::create_directories(path, ec);
    if (ec) error = "cannot create " + path.string() + ": " + ec.message();
  };
  auto file = [&](const fs::path& path, bool written) {
    if (error.empty() && !written) error = "cannot write " + path.string() + ": " + std::strerror(errno);
  };
  auto hostFolder = [&](const std::string& winPath) {
    // "C:\a\b" -> root/drive_c/a/b
    std::string rel = winPath.substr(3);
    std::replace(rel.begin(), rel.end(), '\\', '/');
    folder(root / "drive_c" / rel);
  };
  folder(root / "drive_c");
  hostFolder(windows + "\\System32");
  const fs::path system32 = root / "drive_c" / windows.substr(3) / "System32";
  if (error.empty()) file(system32 / "newdev.dll", WriteSystemLibraries(system32));
  hostFolder(windows + "\\Temp");
  for (const char* key : {"ProgramFiles", "ProgramFiles64", "CommonAppData", "AppData", "LocalAppData"}) {
    if (auto path = ini.Get("Folders", key)) hostFolder(*path);
  }
  // The driver store: DRVSTORE on 32-bit XP and later, FileRepository on 64-bit systems.
  if (v.platformId == 2 && (v.major > 5 || (v.major == 5 && v.minor >= 1))) {
    hostFolder(windows + (v.is64 ? "\\System32\\DriverStore\\FileRepository" : "\\System32\\DRVSTORE"));
  }
  folder(root / "registry");
  folder(root / "journal");
  for (const char* name : {"devices.txt", "windows.txt"}) {
    if (error.empty() && !fs::exists(root / name, ec)) file(root / name, WriteFileAtomic(root / name, ""));
  }
  if (error.empty() && options.fill) error = options.fill(ini);
  if (!error.empty()) return error;

  std::string text = ini.Serialize();
  if (!options.settingsTail.empty()) text += "\n" + options.settingsTail;
  if (!WriteFileAtomic(root / "machine.ini", text))
    return "cannot write machine.ini: " + std::string(std::strerror(errno));
  return {};
}

}  // namespace win
