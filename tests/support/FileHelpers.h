// Test helpers for files on the machine: a program that holds a file open for writing, and
// text in the UTF-16 form with a byte-order mark.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// Holds a host file open for writing, as another program of the machine that is writing it
// (a write lock on the open file), while the object lives.
class HeldForWriting {
 public:
  explicit HeldForWriting(const std::filesystem::path& host);
  ~HeldForWriting();
  HeldForWriting(const HeldForWriting&) = delete;
  HeldForWriting& operator=(const HeldForWriting&) = delete;
  bool Held() const { return m_held; }

 private:
  int m_fd;
  bool m_held = false;
};

// The bytes of a host file; a file that cannot be read fails the test and gives "".
std::string HostFileBytes(const std::filesystem::path& file);

// 8-bit text of a code page as UTF-16 little-endian bytes after a byte-order mark.
std::string Utf16LeWithBom(const std::string& bytes, int codePage = 1252);

}  // namespace testsupport
