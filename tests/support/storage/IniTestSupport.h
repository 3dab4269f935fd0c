// Helpers of the storage tests: a storage wired to an INI back-end on a temporary machine,
// file images in each encoding, and a dump of the store as text.
#pragma once

#include <string>

#include "platform/rtl/Strings.h"
#include "storage/rsIniData.h"
#include "storage/rsStorage.h"
#include "tests/support/TempMachine.h"

namespace storagetest {

// Byte images of a text: UTF-16 with a little- or big-endian mark, UTF-8 with a mark, ANSI.
std::string Utf16Le(std::u16string_view text, bool mark = true);
std::string Utf16Be(std::u16string_view text);
std::string Utf8WithMark(std::u16string_view text);
std::string Ansi(std::u16string_view text);

// A file of tests/storage/fixtures as it stands, and its text with CR LF line ends.
std::string ReadFixture(const char* name);
String FixtureText(const char* name);

// Every key in store order, one line each: section TAB key TAB type TAB value.
std::string Dump(TrsStorage& storage);

// A storage with an INI back-end on its own machine, as the program wires them: FileDir
// fdCustom, Options empty, Unicode, the file C:\Cfg\Vornel.vnx.
struct IniStorage {
  testsupport::TempMachine machine;
  TrsStorage storage;
  TrsIniData data;
  static constexpr const char* kFile = "C:\\Cfg\\Vornel.vnx";

  IniStorage();
  ~IniStorage();
  // Writes the file's bytes, then loads it.
  void LoadBytes(const std::string& bytes);
  // Saves, then gives the file's bytes.
  std::string SaveBytes();
  // The bytes of the file, or of another file of the machine.
  std::string FileBytes(const char* winPath = kFile) const;
};

}  // namespace storagetest
