#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "model/Setupinidata.h"
#include "platform/win/Files.h"
#include "storage/rsIniData.h"
#include "storage/rsStorage.h"
#include "tests/support/TempMachine.h"

using testsupport::TempMachine;

namespace {

std::string ReadFixture(const char* name) {
  std::ifstream in(std::string(VORNEL_MODEL_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Utf16LeWithMark(const String& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// The configuration file a default model writes, with one step per list: the sections and the
// exact key names as the storage saves them (sorted), compared byte for byte.
TEST(ConfigurationFile, DefaultModelWritesTheGoldenFile) {
  TempMachine machine;
  TrsStorage storage;
  TrsIniData data;
  // Wired as the main window wires them.
  data.SetFileDir(TrsStreamFileDir::fdCustom);
  data.SetOptions({});
  data.SetUnicode(true);
  data.SetFileName(u"C:\\Cfg\\Vornel.vnx");
  ASSERT_TRUE(win::ForceDirectories(u"C:\\Cfg"));
  storage.SetOptions({});
  storage.SetStorageData(&data);
  storage.SetRootSection(u"InstallData");
  storage.WriteInteger(u"MaxStepCount", 1);

  SetupIniData model(&storage);
  model.writeIniFile(&storage);
  storage.Save();

  std::string written;
  ASSERT_TRUE(win::ReadWholeFile(u"C:\\Cfg\\Vornel.vnx", written));
  std::string golden = ReadFixture("one-step-defaults.utf8.ini");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(written, Utf16LeWithMark(rtl::FromUtf8(golden)));

  // Read back, the model is the same.
  TrsStorage again;
  again.SetOptions({});
  again.SetStorageData(&data);
  again.Load();
  SetupIniData reread(&again);
  EXPECT_TRUE(reread == model);
  storage.SetStorageData(nullptr);
  again.SetStorageData(nullptr);
}

}  // namespace
