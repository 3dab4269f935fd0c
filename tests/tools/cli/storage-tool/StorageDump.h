// The storage tool's text form of a store: one line per key, in store order, as
// section TAB key TAB type TAB value, with the value escaped so that a line stays one line.
#pragma once

#include <string>

class TrsStorage;

namespace storagetool {

// The name of a value type code ("string", "integer", ...).
std::string TypeName(int kvType);
// Backslash, tab, CR, LF and the other control characters escaped ("\\", "\t", "\r", "\n",
// "\xNN"); UTF-8 otherwise.
std::string EscapeValue(const std::u16string& text);
// Every key of the storage, the root's first, then each section's in the store's order.
std::string Dump(TrsStorage& storage);

}  // namespace storagetool
