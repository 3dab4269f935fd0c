// Files on the simulated machine's drives: existence, attributes, directory search, whole-file
// reads and atomic writes, folders, and the decoding of text files by their byte-order mark.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include "platform/win/Types.h"

namespace win {

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

bool FileExists(std::u16string_view path);       // a file, not a folder (links followed)
bool DirectoryExists(std::u16string_view path);  // a folder

// Attributes: the directory bit comes from the file system, the reparse-point bit marks a
// symbolic link; read-only, hidden, system and archive are kept by the machine
// (attributes.txt in the machine folder). A file the machine keeps nothing for is an archive
// file; one whose kept set is empty reports FILE_ATTRIBUTE_NORMAL.
DWORD GetFileAttributesW(std::u16string_view path);
// Keeps the read-only, hidden, system and archive bits of an existing file or folder.
BOOL SetFileAttributesW(std::u16string_view path, DWORD attributes);

// ---- directory search -------------------------------------------------------------------

// One entry of a directory search. Names are not cut to MAX_PATH.
struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes = 0;
  String cFileName;
};

// Lists the entries of a folder whose names match a pattern ("C:\dir\*.inf"): "*" and "?"
// as Windows has them ("*.*" also matches names without a dot), letter case ignored, "." and
// ".." in every folder but a drive's root, entries ordered by their upper-cased names.
// INVALID_HANDLE_VALUE with ERROR_PATH_NOT_FOUND (no such folder) or ERROR_FILE_NOT_FOUND
// (no match).
HANDLE FindFirstFileW(std::u16string_view fileName, WIN32_FIND_DATAW* findData);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileW(HANDLE findFile, WIN32_FIND_DATAW* findData);
BOOL FindClose(HANDLE findFile);

// Whether a file name matches a pattern by the rules of FindFirstFileW.
bool MatchesFilePattern(std::u16string_view name, std::u16string_view pattern);

// A pattern of FindFirstFileW translated once, for matching many names.
class FilePattern {
 public:
  explicit FilePattern(std::u16string_view pattern);
  // Whether a name, given upper-cased, matches.
  bool MatchesUpper(std::u16string_view upperName) const;

 private:
  std::vector<int> m_tokens;     // upper-cased characters, the wildcards as negative tokens
  bool m_starAndEnding = false;  // "*" and then characters only, such as "*.inf"
  String m_ending;
};

// ---- folders read whole -----------------------------------------------------------------

// One entry of a folder, as FindFirstFileW gives it, with its upper-cased name (the listing's
// order and what patterns match).
struct FolderEntry {
  String name;
  String upperName;
  DWORD attributes = 0;
};

// A folder opened to read all its entries at once, and its subfolders opened from it by name,
// so that a walk over a tree finds each folder's host path once and reads each folder once.
// What the machine keeps of attributes is looked at when the top folder is opened and holds for
// the folders opened from it. FindFirstFileW reads its folder through this, so both list the
// same entries in the same order.
class FolderListing {
 public:
  // The folder at a Windows path, found as FindFirstFileW finds it; not Opened() when there is
  // none (last error set).
  explicit FolderListing(std::u16string_view path);
  // A subfolder of an opened folder, by the name it listed.
  FolderListing(const FolderListing& parent, const String& name);
  ~FolderListing();
  FolderListing(const FolderListing&) = delete;
  FolderListing& operator=(const FolderListing&) = delete;

  bool Opened() const { return m_fd >= 0; }
  // The folder's full Windows path.
  const String& Path() const { return m_path; }
  // Every entry but "." and "..", ordered by upper-cased name (as NTFS lists them); a failing
  // read ends the list. Read once.
  std::vector<FolderEntry> ReadEntries();

 private:
  using KeptAttributes = std::unordered_map<String, DWORD>;  // upper-cased full path -> kept bits
  void Open(const String& path);

  int m_fd = -1;
  String m_path;
  std::shared_ptr<const KeptAttributes> m_kept;
};

// ---- whole files ------------------------------------------------------------------------

// Reads a whole file; false with the last error set when it cannot be read.
bool ReadWholeFile(std::u16string_view path, std::string& bytes);
// The same, opened with write sharing denied: fails with ERROR_SHARING_VIOLATION while another
// program holds the file open for writing (on this machine: holds a write lock on it).
bool ReadWholeFileDenyWrite(std::u16string_view path, std::string& bytes);
// A file opened for reading and read as a stream, a piece at a time, so that a large file need
// not be held whole. OpenDenyWrite fails (false, the last error set) as ReadWholeFileDenyWrite
// does; it also sets `missing` (when given) when the path names no file that FileExists would
// see (nothing, a folder, a device), so that a caller needs no look of its own first. The size is
// taken when the file is opened, and the stream keeps its position itself: only reads, and moves
// to another place, reach the system. A read that fails raises rtl::EReadError. The stream is
// read-only: writing raises rtl::EWriteError.
class FileReadStream : public rtl::TStream {
 public:
  FileReadStream() = default;
  ~FileReadStream() override;
  FileReadStream(const FileReadStream&) = delete;
  FileReadStream& operator=(const FileReadStream&) = delete;

  bool OpenDenyWrite(std::u16string_view path, bool* missing = nullptr);
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, rtl::TSeekOrigin origin) override;
  int64_t Size() const override;
  void SetSize(int64_t size) override;

 private:
  int m_fd = -1;
  int64_t m_size = 0;
  int64_t m_position = 0;
};
// Replaces a file atomically (temporary file in the same folder, flushed, renamed). Fails with
// ERROR_ACCESS_DENIED for a read-only file, ERROR_DISK_FULL and ERROR_FILE_TOO_LARGE when the
// disk or the file-size limit stops it; the old file then stays as it was.
bool WriteWholeFile(std::u16string_view path, const std::string& bytes);

class AtomicFileWriter;
// The same replacement written as a stream, so that a large file need not be held whole: Open
// fails (false, the last error set) as WriteWholeFile does for a file it cannot replace; writes
// append through a buffer; Commit puts the new file in the old one's place, or fails (false, the
// last error set) with the error of the first write that failed. Until Commit succeeds the old
// file stays as it was, and a stream dropped before then leaves nothing behind. The stream only
// appends: reading raises rtl::EReadError, resizing or moving the position elsewhere
// rtl::EWriteError.
class FileReplaceStream : public rtl::TStream {
 public:
  FileReplaceStream();
  ~FileReplaceStream() override;
  FileReplaceStream(const FileReplaceStream&) = delete;
  FileReplaceStream& operator=(const FileReplaceStream&) = delete;

  bool Open(std::u16string_view path);
  bool Commit();
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, rtl::TSeekOrigin origin) override;
  int64_t Size() const override { return m_size; }
  void SetSize(int64_t size) override;

 private:
  void Flush();

  std::unique_ptr<AtomicFileWriter> m_writer;
  std::string m_buffer;  // bytes not yet handed to the file
  int64_t m_size = 0;    // bytes written so far
};

// Removes from a folder the temporary files that atomic writes of its files left there when they
// were killed before their rename; a temporary file whose writer still runs stays.
void RemoveDeadTemporariesInFolder(std::u16string_view folder);

BOOL CreateDirectoryW(std::u16string_view path);
// Creates a folder and its missing parents.
bool ForceDirectories(std::u16string_view path);
BOOL DeleteFileW(std::u16string_view path);

}  // namespace win
