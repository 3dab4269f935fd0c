/*
 * Provides inputs and readers for the storage tests: fixture files, byte images of text in several
 * encodings, and IniStorage. IniStorage joins a TrsStorage to a TrsIniData whose file lives on a
 * TempMachine. LoadBytes writes the file and then loads it. SaveBytes saves and then reads the
 * file back.
 */
#include "tests/support/storage/IniTestSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/win/Files.h"
#include "tests/tools/cli/storage-tool/StorageDump.h"

namespace storagetest {

std::string ReadFixture(const char* name) {
  // The fixture is read in binary mode so that its bytes, line ends included, are kept as stored.
  std::ifstream in(std::string(VORNEL_STORAGE_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

String FixtureText(const char* name) {
  String text;
  for (char16_t c : rtl::FromUtf8(ReadFixture(name))) {
    // A CR is put before every LF: "a\nb" becomes "a\r\nb". A fixture that already has CR LF would
    // get CR CR LF.
    if (c == u'\n') text += u'\r';
    text += c;
  }
  return text;
}

std::string Utf16Le(std::u16string_view text, bool mark) {
  std::string out = mark ? "\xFF\xFE" : "";
  for (char16_t c : text) {
    // Low byte first: U+00E9 becomes E9 00.
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

std::string Utf16Be(std::u16string_view text) {
  std::string out = "\xFE\xFF";
  for (char16_t c : text) {
    // High byte first, after the FE FF mark: U+00E9 becomes 00 E9.
    out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
  }
  return out;
}

std::string Utf8WithMark(std::u16string_view text) {
  return "\xEF\xBB\xBF" + rtl::ToUtf8(text);
}

std::string Ansi(std::u16string_view text) {
  return rtl::StringToAnsi(text);
}

std::string Dump(TrsStorage& storage) {
  return storagetool::Dump(storage);
}

IniStorage::IniStorage() {
  // The back-end is configured before the storage is attached. C:\Cfg is created so that a save
  // can write its file.
  data.SetFileDir(TrsStreamFileDir::fdCustom);
  data.SetOptions({});
  data.SetUnicode(true);
  data.SetFileName(rtl::FromUtf8(kFile));
  win::ForceDirectories(u"C:\\Cfg");
  storage.SetOptions({});
  storage.SetStorageData(&data);
}

IniStorage::~IniStorage() {
  // Members are destroyed in reverse order, so data goes before storage. Detaching here keeps
  // storage from holding a pointer to a destroyed back-end.
  storage.SetStorageData(nullptr);
}

void IniStorage::LoadBytes(const std::string& bytes) {
  machine.WriteFile(kFile, bytes);
  storage.Load();
}

std::string IniStorage::SaveBytes() {
  storage.Save();
  return FileBytes();
}

// machine.Host maps the Windows path to the host file behind it.
std::string IniStorage::FileBytes(const char* winPath) const {
  std::ifstream in(machine.Host(winPath), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace storagetest
