// Files on the simulated machine's drives: existence, attributes, whole-file reads and
// atomic writes, folders, and the decoding of text files by their byte-order mark.
#pragma once

#include <string>

#include "platform/rtl/Strings.h"
#include "platform/win/Types.h"

namespace win {

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

bool FileExists(std::u16string_view path);       // a file, not a folder
bool DirectoryExists(std::u16string_view path);  // a folder
DWORD GetFileAttributesW(std::u16string_view path);

// Reads a whole file; false with the last error set when it cannot be read.
bool ReadWholeFile(std::u16string_view path, std::string& bytes);
// Replaces a file atomically (temporary file in the same folder, flushed, renamed).
bool WriteWholeFile(std::u16string_view path, const std::string& bytes);

BOOL CreateDirectoryW(std::u16string_view path);
// Creates a folder and its missing parents.
bool ForceDirectories(std::u16string_view path);
BOOL DeleteFileW(std::u16string_view path);

// Text of a file's bytes: UTF-8 or UTF-16 (LE/BE) by byte-order mark, else the ANSI code page.
String DecodeText(const std::string& bytes);

}  // namespace win
