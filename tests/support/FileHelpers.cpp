/*
 * Test helpers that change host file conditions for an object's lifetime and undo them in its
 * destructor. FileSizeLimit lowers the soft RLIMIT_FSIZE and restores both old limits.
 * UnwritableFolder blocks writes to a folder, and HeldForWriting holds a write lock on a file.
 * HostFileBytes reads a file as a gtest expectation, and Utf16LeWithBom re-encodes code-page
 * bytes.
 */
#include "tests/support/FileHelpers.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/rtl/Strings.h"
#include "platform/win/Machine.h"

namespace testsupport {

FileSizeLimit::FileSizeLimit(unsigned long long bytes) {
  struct rlimit old = {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  m_current = old.rlim_cur;
  m_max = old.rlim_max;
  // The hard limit is kept, so the destructor can raise the soft limit back.
  struct rlimit limited = {static_cast<rlim_t>(bytes), old.rlim_max};
  ::setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit() {
  struct rlimit old = {static_cast<rlim_t>(m_current), static_cast<rlim_t>(m_max)};
  ::setrlimit(RLIMIT_FSIZE, &old);
}

std::string HostFileBytes(const std::filesystem::path& file) {
  std::string bytes;
  EXPECT_TRUE(win::ReadHostFile(file, bytes)) << file;
  return bytes;
}

namespace {

// Sets or clears the immutable attribute of a folder; false when the file system or the
// process's rights do not allow it.
bool SetImmutable(const std::filesystem::path& folder, bool on) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

UnwritableFolder::UnwritableFolder(const std::filesystem::path& folder) : m_folder(folder) {
  // Root bypasses permission bits, so the immutable flag is used instead.
  if (::geteuid() == 0) {
    m_made = m_immutable = SetImmutable(folder, true);
  } else {
    struct stat st = {};
    // Masking with 0555 clears every write bit and keeps read and search.
    m_made = ::stat(folder.c_str(), &st) == 0 && ::chmod(folder.c_str(), st.st_mode & 0555) == 0;
    m_mode = st.st_mode & 07777;
  }
}

UnwritableFolder::~UnwritableFolder() {
  if (m_immutable) {
    SetImmutable(m_folder, false);
  } else if (m_made) {
    ::chmod(m_folder.c_str(), m_mode);
  }
}

HeldForWriting::HeldForWriting(const std::filesystem::path& host) : m_fd(::open(host.c_str(), O_RDWR | O_CLOEXEC)) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // An open-file-description lock with l_len 0 covers the whole file and is released when the
  // descriptor closes.
  m_held = m_fd >= 0 && ::fcntl(m_fd, F_OFD_SETLK, &lock) == 0;
}

HeldForWriting::~HeldForWriting() {
  if (m_fd >= 0) ::close(m_fd);
}

std::string Utf16LeWithBom(const std::string& bytes, int codePage) {
  // The FF FE mark, then each code unit low byte first.
  std::string out = "\xFF\xFE";
  for (char16_t c : rtl::CodePageToString(bytes, codePage)) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

}  // namespace testsupport
