// The reference side of the storage benchmarks: a storage's content as SimpleIni keeps it.
// For the benchmarks built with SimpleIni only.
#pragma once

#include <SimpleIni.h>

#include <filesystem>
#include <string>

#include "platform/rtl/Strings.h"
#include "storage/rsStorage.h"

namespace bench {

// The storage's content saved by SimpleIni as UTF-8 with a byte-order mark: each section under
// its path, each value as the storage's text of it (a string in double quotes, as the
// configuration file has it).
inline void SaveAsSimpleIni(TrsStorage& st, const std::filesystem::path& hostFile) {
  CSimpleIniA ini(true, false, false);
  for (int32_t index = -1; index < st.GetSectionItemCount(); ++index) {
    const int32_t id = index < 0 ? 0 : st.GetSectionItem(index)->Id;
    int32_t first, end;
    if (!st.GetKeyRange(id, first, end)) continue;
    const std::string section = rtl::ToUtf8(st.GetSectionPath(index));
    for (int32_t k = first; k < end; ++k) {
      const TrsKeyItem& item = *st.GetKeyItem(k);
      st.KeyWrapper().SetIndex(k);
      std::string value = rtl::ToUtf8(st.KeyWrapper().AsString());
      if (item.Value.kvType == kvtString && !value.empty()) value = "\"" + value + "\"";
      ini.SetValue(section.c_str(), rtl::ToUtf8(item.Name()).c_str(), value.c_str());
    }
  }
  ini.SaveFile(hostFile.c_str(), true);
}

}  // namespace bench
