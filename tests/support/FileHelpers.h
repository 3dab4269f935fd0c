// Test helpers for files on the machine: a program that holds a file open for writing, a folder
// that cannot be written, and text in the UTF-16 form with a byte-order mark.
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

// Makes a host folder one in which no new file can be made, while the object lives: its
// permissions for a user, its immutable attribute for root (whom permissions do not stop). Not
// Made() where neither can be had.
class UnwritableFolder {
 public:
  explicit UnwritableFolder(const std::filesystem::path& folder);
  ~UnwritableFolder();
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;
  bool Made() const { return m_made; }

 private:
  std::filesystem::path m_folder;
  bool m_made = false;
  bool m_immutable = false;
  unsigned m_mode = 0;  // the permissions it had
};

// Limits the size of the files that this process and the programs it starts write (as `ulimit -f`
// does), while the object lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(unsigned long long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  unsigned long long m_current = 0, m_max = 0;
};

// The bytes of a host file; a file that cannot be read fails the test and gives "".
std::string HostFileBytes(const std::filesystem::path& file);

// 8-bit text of a code page as UTF-16 little-endian bytes after a byte-order mark.
std::string Utf16LeWithBom(const std::string& bytes, int codePage = 1252);

}  // namespace testsupport
