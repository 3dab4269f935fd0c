/*
 * Turns a TrsStorage into text, one line per key. Escape keeps every field on one line. TypeName
 * names the value type. Dump walks the root section and then each listed section. For every key,
 * it points the storage's KeyWrapper at that key and takes the value as a string.
 */
#include "tests/tools/cli/storage-tool/StorageDump.h"

#include "platform/rtl/Strings.h"
#include "storage/rsStorage.h"

namespace storagetool {

std::string TypeName(int kvType) {
  static const char* const names[] = {"empty",    "string",  "buffer", "integer", "float",  "currency",
                                      "datetime", "boolean", "point",  "int64",   "pointer"};
  // A code outside the table gives "type" plus the number, such as "type12".
  return kvType >= 0 && kvType < static_cast<int>(std::size(names)) ? names[kvType] : "type" + std::to_string(kvType);
}

namespace {

std::string Escape(const std::u16string& text, bool backslash) {
  std::string out;
  size_t plain = 0;  // start of the run of characters taken as they are
  // Unescaped characters are converted to UTF-8 one whole run at a time, so a surrogate pair
  // inside a run stays together.
  auto flush = [&](size_t end) { out += rtl::ToUtf8(std::u16string_view(text).substr(plain, end - plain)); };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A backslash is escaped only for values; section and key names keep it as it is.
    if (!(c < 32 || c == 127 || (c == u'\\' && backslash))) continue;
    flush(i);
    plain = i + 1;
    if (c == u'\\') {
      out += "\\\\";
    } else if (c == u'\t') {
      out += "\\t";
    } else if (c == u'\r') {
      out += "\\r";
    } else if (c == u'\n') {
      out += "\\n";
    } else {
      static const char hex[] = "0123456789ABCDEF";
      out += "\\x";
      // Only codes below 32 and 127 reach this branch, so two hex digits suffice: 0x1B gives
      // "\x1B" and 127 gives "\x7F".
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  flush(text.size());
  return out;
}

}  // namespace

std::string EscapeValue(const std::u16string& text) {
  return Escape(text, true);
}

std::string Dump(TrsStorage& storage) {
  std::string out;
  // Index -1 stands for the root, whose id is 0, so the root's keys come first. GetSectionPath is
  // also called with -1 for it.
  for (int32_t index = -1; index < storage.GetSectionItemCount(); ++index) {
    const int32_t id = index < 0 ? 0 : storage.GetSectionItem(index)->Id;
    int32_t first = -1, end = -1;
    // A section for which GetKeyRange reports no range adds no lines.
    if (!storage.GetKeyRange(id, first, end)) continue;
    const std::string section = Escape(storage.GetSectionPath(index), false);
    for (int32_t k = first; k < end; ++k) {
      const TrsKeyItem& key = *storage.GetKeyItem(k);
      // The wrapper must be positioned on key k before AsString, because AsString reads the key
      // the wrapper points at.
      storage.KeyWrapper().SetIndex(k);
      out += section + "\t" + Escape(key.Name(), false) + "\t" + TypeName(key.Value.kvType) + "\t" +
             EscapeValue(storage.KeyWrapper().AsString()) + "\n";
    }
  }
  return out;
}

}  // namespace storagetool
