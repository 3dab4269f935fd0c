/*
 * Splits a text at a one-byte delimiter, which is widened as an unsigned byte.
 */
#include "tools/Stringtools.h"

int splitString(String text, TStringList* list, char delimiter) {
  list->Clear();
  const char16_t delim = static_cast<unsigned char>(delimiter);
  // The appended delimiter closes the last part. For example, "a,,b" scans as "a,,b,", giving "a"
  // at 1, nothing at 2 and "b" at 4.
  text += charToString(delimiter);
  int previous = -1;
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    if (text[static_cast<size_t>(i)] != delim) continue;
    int length = i - previous - 1;
    if (length > 0)
      list->Add(
          rtl::Trim(std::u16string_view(text).substr(static_cast<size_t>(previous + 1), static_cast<size_t>(length))));
    previous = i;
  }
  return list->Count();
}

String charToString(char c) {
  return String(1, static_cast<char16_t>(static_cast<unsigned char>(c)));
}
