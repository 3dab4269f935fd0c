// The configuration reader on any file image, and its round trip: what a load reads, a save
// writes so that the next load reads the same store, and the same text in each of the encodings
// the reader knows (UTF-16 LE and BE with and without a mark, UTF-8 with a mark) reads the same.
#include <algorithm>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Files.h"
#include "storage/rsIniData.h"
#include "storage/rsStorage.h"
#include "tests/tools/cli/storage-tool/StorageDump.h"

namespace {

constexpr char16_t kFile[] = u"C:\\Cfg\\Vornel.vnx";
// Saves after the first in which the file must stop changing.
constexpr int kSettlingSaves = 32;

// A storage with an INI back-end on one file, wired as the program wires them.
struct IniStore {
  TrsStorage storage;
  TrsIniData data;
  IniStore() {
    data.SetFileDir(TrsStreamFileDir::fdCustom);
    data.SetOptions({});
    data.SetUnicode(true);
    data.SetFileName(kFile);
    storage.SetOptions({});
    storage.SetStorageData(&data);
  }
  ~IniStore() { storage.SetStorageData(nullptr); }
};

// The store's keys as sorted dump lines: the same store gives the same text whatever order its
// sections were made in (the dump lists subsections of different sections in the order they were
// made, which a saved file may change).
std::string StoreText(TrsStorage& storage) {
  std::vector<std::string> lines;
  std::istringstream in(storagetool::Dump(storage));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const auto& line : lines) text += line + '\n';
  return text;
}

void WriteFile(const std::string& bytes) {
  if (!win::WriteWholeFile(kFile, bytes)) fuzz::Fail("the configuration file can be written");
}

std::string ReadFile() {
  std::string bytes;
  if (!win::ReadWholeFile(kFile, bytes)) fuzz::Fail("the saved configuration file can be read");
  return bytes;
}

std::string Utf16(std::u16string_view text, bool little, bool mark) {
  std::string out;
  if (mark) out = little ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t c : text) {
    const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    out += little ? lo : hi;
    out += little ? hi : lo;
  }
  return out;
}

// Loads bytes into a fresh store and gives its dump; the load must not fail.
std::string LoadedDump(const std::string& bytes, const char* encoding, const std::string& expected) {
  WriteFile(bytes);
  IniStore store;
  try {
    store.storage.Load();
  } catch (const std::exception& e) {
    fuzz::Fail("a saved configuration loads again", std::string(encoding) + ": " + e.what());
  }
  std::string dump = StoreText(store.storage);
  if (dump != expected) {
    fuzz::Fail("the store read back equals the store saved",
               std::string(encoding) + "\n--- saved:\n" + expected + "--- read back:\n" + dump);
  }
  return dump;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Machine();
  static const bool folder = win::ForceDirectories(u"C:\\Cfg");
  (void)folder;
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::string dump, saved;
  {
    WriteFile(input);
    IniStore store;
    try {
      store.storage.Load();
    } catch (const rtl::EConvertError&) {
      return 0;  // a value that does not convert ends the load: that must only not crash
    } catch (const std::exception& e) {
      // No other line stops a load, an odd key name included.
      fuzz::Fail("a file fails to load only for a value that does not convert",
                 "input: " + fuzz::Printable(input) + "\n" + e.what());
    }
    dump = StoreText(store.storage);
    try {
      store.storage.Save();
    } catch (const std::exception& e) {
      fuzz::Fail("a loaded store saves", e.what());
    }
    saved = ReadFile();
  }

  // The saved file reads back to the same store, and saving again settles on one file.
  {
    WriteFile(saved);
    IniStore store;
    store.storage.Load();
    const std::string again = StoreText(store.storage);
    if (again != dump) {
      fuzz::Fail("the store read back equals the store saved",
                 "input: " + fuzz::Printable(input) + "\n--- loaded:\n" + dump + "--- read back:\n" + again);
    }
    store.storage.Save();
  }
  // Sections are saved in the order they were made, which a save may change (a key name with
  // backslashes makes its subsection where it stands, and a save can move a nested subsection one
  // place); so the file settles within a few saves, each reading back the same store.
  for (int saves = 0;; ++saves) {
    const std::string resaved = ReadFile();
    if (resaved == saved) break;
    FUZZ_CHECK(saves < kSettlingSaves, "input: " + fuzz::Printable(input));
    saved = resaved;
    WriteFile(saved);
    IniStore next;
    next.storage.Load();
    FUZZ_CHECK(StoreText(next.storage) == dump, "input: " + fuzz::Printable(input));
    next.storage.Save();
  }

  // The saved text in the reader's other encodings.
  FUZZ_CHECK(saved.size() >= 2 && saved[0] == '\xFF' && saved[1] == '\xFE', fuzz::Printable(saved));
  String text(saved.size() / 2 - 1, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(saved[2 + 2 * i]) |
                                    (static_cast<unsigned char>(saved[3 + 2 * i]) << 8));
  }
  LoadedDump(Utf16(text, false, true), "UTF-16 BE with a mark", dump);
  if (!text.empty() && text[0] >= 1 && text[0] < 0x80) {
    LoadedDump(Utf16(text, true, false), "UTF-16 LE without a mark", dump);
    LoadedDump(Utf16(text, false, false), "UTF-16 BE without a mark", dump);
  }
  const std::string utf8 = rtl::ToUtf8(text);
  if (rtl::FromUtf8(utf8) == text) LoadedDump("\xEF\xBB\xBF" + utf8, "UTF-8 with a mark", dump);
  return 0;
}
