#include "tests/support/FileHelpers.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/rtl/Strings.h"
#include "platform/win/Machine.h"

namespace testsupport {

std::string HostFileBytes(const std::filesystem::path& file) {
  std::string bytes;
  EXPECT_TRUE(win::ReadHostFile(file, bytes)) << file;
  return bytes;
}

HeldForWriting::HeldForWriting(const std::filesystem::path& host) : m_fd(::open(host.c_str(), O_RDWR | O_CLOEXEC)) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  m_held = m_fd >= 0 && ::fcntl(m_fd, F_OFD_SETLK, &lock) == 0;
}

HeldForWriting::~HeldForWriting() {
  if (m_fd >= 0) ::close(m_fd);
}

std::string Utf16LeWithBom(const std::string& bytes, int codePage) {
  std::string out = "\xFF\xFE";
  for (char16_t c : rtl::CodePageToString(bytes, codePage)) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

}  // namespace testsupport
