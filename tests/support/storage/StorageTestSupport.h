// Helpers for the storage tests: fixed regional settings and a view of the store's order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "storage/rsStorage.h"

namespace storagetest {

// Every storage test runs with known regional settings (never the host's or a machine's).
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::SetFormatSettings(rtl::TFormatSettings{});
    rtl::SetAnsiCodePage(1252);
  }
  TrsStorage storage;
};

// The full paths of every section, in list order.
inline std::vector<std::string> SectionOrder(const TrsStorage& storage) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < storage.GetSectionItemCount(); ++i) out.push_back(rtl::ToUtf8(storage.GetSectionPath(i)));
  return out;
}

// "section:key" of every key, in list order.
inline std::vector<std::string> KeyOrder(const TrsStorage& storage) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < storage.GetKeyItemCount(); ++i) {
    const TrsKeyItem* key = storage.GetKeyItem(i);
    out.push_back(rtl::ToUtf8(storage.SectionPathOf(key->SectionId) + u":" + key->Name()));
  }
  return out;
}

using Strings = std::vector<std::string>;

}  // namespace storagetest
