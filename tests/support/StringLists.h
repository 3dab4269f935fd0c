// Test helper for string lists: their lines as a vector, for comparing in one assertion.
#pragma once

#include <vector>

#include "platform/rtl/Classes.h"

namespace testsupport {

inline std::vector<String> Lines(const TStringList& list) {
  std::vector<String> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

}  // namespace testsupport
