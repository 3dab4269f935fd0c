// Components and persistent objects kept in buffer keys, the storage's components read from a
// form's text, and the encryptor hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Filer.h"
#include "platform/rtl/TypInfo.h"
#include "storage/rsEncryptor.h"
#include "storage/rsUtils.h"
#include "tests/support/storage/IniTestSupport.h"

using namespace storagetest;

namespace {

// A persistent object with a property of every kind a property list can hold.
class TSample : public TPersistent {
  RTL_PUBLISHED
 public:
  int Count = 0;
  int Kind = 0;  // 0 kOne, 1 kTwo, 2 kThree
  int64_t Flags = 0;
  double Ratio = 0;
  String Title;
  TStringList Lines;
};

const rtl::TClassInfo& TSample::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TSample>("TSample", TPersistent::StaticClassInfo())
          .Ordinal("Count", &TSample::Count, 0)
          .Enum("Kind", &TSample::Kind, {"kOne", "kTwo", "kThree"}, 0)
          .Set(
              "Flags", [](TSample& s) { return s.Flags; }, [](TSample& s, int64_t v) { s.Flags = v; },
              {"fA", "fB", "fC"}, 0)
          .Float(
              "Ratio", [](TSample& s) { return s.Ratio; }, [](TSample& s, double v) { s.Ratio = v; })
          .String("Title", &TSample::Title)
          .Strings("Lines", [](TSample& s) { return &s.Lines; })
          .Build();
  return info;
}

// Writes a TrsIniData with every checked property changed from a fresh instance, saves the storage
// to bytes and loads them into a second storage. ReadComponent with nullptr creates a new instance
// of the stored class, and the caller owns it (here through made). With an existing instance it
// fills that one and returns it.
TEST(StorageComponents, AComponentWrittenSavedAndLoadedReadsBackPropertyByProperty) {
  IniStorage s;
  TrsIniData original;
  original.SetFileDir(TrsStreamFileDir::fdWindows);
  original.SetFileName(u"C:\\Other\\x.ini");
  original.SetUnicode(true);
  original.SetOptions({TrsStreamDataOption::doAutoCreateDir});
  original.SetCompactOptions({TrsIniCompactOption::coHexStr});
  original.Name = u"kept";
  original.Tag = -7;
  // With root section Parts the relative key Back-end is stored at Parts\Back-end, the full path
  // the loading storage asks for.
  s.storage.SetRootSection(u"Parts");
  s.storage.WriteComponent(u"Back-end", original);
  const std::string file = s.SaveBytes();

  IniStorage t;
  t.LoadBytes(file);
  // The component is kept as a binary buffer key, not as separate keys per property.
  EXPECT_EQ(t.storage.GetKeyType(u"Parts\\Back-end"), kvtBuffer);
  std::unique_ptr<TComponent> made(t.storage.ReadComponent(u"Parts\\Back-end", nullptr));
  auto* copy = dynamic_cast<TrsIniData*>(made.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name, u"kept");
  EXPECT_EQ(copy->Tag, -7);
  EXPECT_EQ(copy->FileDir(), TrsStreamFileDir::fdWindows);
  EXPECT_EQ(copy->FileName(), u"C:\\Other\\x.ini");
  EXPECT_TRUE(copy->Unicode());
  EXPECT_EQ(copy->Options(), TrsStreamDataOptions{TrsStreamDataOption::doAutoCreateDir});
  EXPECT_EQ(copy->CompactOptions(), TrsIniCompactOptions{TrsIniCompactOption::coHexStr});
  // And into an existing instance.
  TrsIniData into;
  EXPECT_EQ(t.storage.ReadComponent(u"Parts\\Back-end", &into), &into);
  EXPECT_EQ(into.FileName(), u"C:\\Other\\x.ini");
}

// The values are chosen to go past narrow encodings: 100000 does not fit 16 bits, the ratio is a
// negative fraction, the title has non-ASCII characters and the list holds an empty line.
TEST(StorageComponents, APersistentObjectWrittenSavedAndLoadedReadsBackPropertyByProperty) {
  IniStorage s;
  TSample original;
  original.Count = 100000;
  original.Kind = 2;
  original.Flags = 5;
  original.Ratio = -2.5;
  original.Title = u"caf\u00e9 \u4e2d";
  original.Lines.Add(u"one");
  original.Lines.Add(u"");
  s.storage.WritePersistent(u"Sample", original);
  const std::string file = s.SaveBytes();

  IniStorage t;
  t.LoadBytes(file);
  TSample copy;
  EXPECT_TRUE(t.storage.ReadPersistent(u"Sample", copy));
  EXPECT_EQ(copy.Count, 100000);
  EXPECT_EQ(copy.Kind, 2);
  EXPECT_EQ(copy.Flags, 5);
  EXPECT_EQ(copy.Ratio, -2.5);
  EXPECT_EQ(copy.Title, original.Title);
  // Each line ends with CRLF, so the lines "one" and "" give "one\r\n\r\n" and the empty second
  // line survives as the second CRLF.
  EXPECT_EQ(copy.Lines.Text(), u"one\r\n\r\n");
}

// On an absent key ReadComponent gives nullptr and ReadPersistent gives false, leaving the
// object's values as they were. Neither read adds the key.
TEST(StorageComponents, MissingKeysGiveTheDefaultsAndCreateNothing) {
  IniStorage s;
  TSample sample;
  sample.Count = 3;
  EXPECT_EQ(s.storage.ReadComponent(u"None", nullptr), nullptr);
  EXPECT_FALSE(s.storage.ReadPersistent(u"None", sample));
  EXPECT_EQ(sample.Count, 3);
  EXPECT_FALSE(s.storage.KeyExist(u"None"));
}

// The empty buffer key exists, so ReadPersistent reports true. With zero bytes nothing is streamed
// in, so Count keeps 3.
TEST(StorageComponents, AnEmptyBufferLeavesAPersistentObjectAsItWas) {
  IniStorage s;
  s.storage.WriteBuffer(u"Empty", nullptr, 0);
  TSample sample;
  sample.Count = 3;
  EXPECT_TRUE(s.storage.ReadPersistent(u"Empty", sample));
  EXPECT_EQ(sample.Count, 3);
}

// One table row: name becomes the test's name through the generator passed to
// INSTANTIATE_TEST_SUITE_P, and write puts a value of some non-buffer type at key K.
struct NotABuffer {
  const char* name;
  std::function<void(TrsStorage&)> write;
};

class KeysOfAnotherType : public ::testing::TestWithParam<NotABuffer> {};

// Root S makes the relative key K resolve to \S\K, the path both messages quote. Each reader must
// raise TrsException naming the type it wanted, persistent or component.
TEST_P(KeysOfAnotherType, RaiseTheStorageErrorAndReadNoBytes) {
  IniStorage s;
  s.storage.SetRootSection(u"S");
  GetParam().write(s.storage);
  TSample sample;
  try {
    s.storage.ReadPersistent(u"K", sample);
    FAIL() << "no error";
  } catch (const TrsException& e) {
    EXPECT_EQ(e.Message(), u"TrsStorage get key value error: Can't read value of key \"\\S\\K\" as persistent type.");
  }
  try {
    s.storage.ReadComponent(u"K", nullptr);
    FAIL() << "no error";
  } catch (const TrsException& e) {
    EXPECT_EQ(e.Message(), u"TrsStorage get key value error: Can't read value of key \"\\S\\K\" as component type.");
  }
  // Count still at its initial 0 shows that no bytes reached the object before the type check
  // raised.
  EXPECT_EQ(sample.Count, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, KeysOfAnotherType,
                         ::testing::Values(
                             // A string holding a whole component stream is still a string, not the stream.
                             NotABuffer{"String", [](TrsStorage& st) { st.WriteString(u"K", u"TPF0"); }},
                             NotABuffer{"Integer", [](TrsStorage& st) { st.WriteInteger(u"K", 0x30465054); }},
                             NotABuffer{"Int64", [](TrsStorage& st) { st.WriteInt64(u"K", 0); }},
                             NotABuffer{"Float", [](TrsStorage& st) { st.WriteFloat(u"K", 1.5); }},
                             NotABuffer{"Boolean", [](TrsStorage& st) { st.WriteBoolean(u"K", true); }},
                             NotABuffer{"Point",
                                        [](TrsStorage& st) {
                                          st.WritePoint(u"K", TPoint{1, 2});
                                        }},
                             NotABuffer{"Empty",
                                        [](TrsStorage& st) {
                                          // The key is written and then retyped to kvtEmpty, so
                                          // this row covers an existing key of empty type rather
                                          // than a missing key.
                                          st.WriteInteger(u"K", 1);
                                          st.SetKeyType(u"K", kvtEmpty);
                                        }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stores a real persistent stream, then rewrites every proper prefix of it under Cut. Each prefix
// must raise EStreamError, and the fresh sample must keep its default Count and Title.
TEST(StorageComponents, ACorruptedStreamRaisesTheStreamErrorAndLeavesTheObject) {
  IniStorage s;
  TSample original;
  original.Count = 5;
  original.Title = u"title";
  s.storage.WritePersistent(u"Sample", original);
  // ReadBuffer with nullptr and size 0 returns the buffer's length, which sizes the string before
  // the second call copies the bytes in.
  std::string bytes(static_cast<size_t>(s.storage.ReadBuffer(u"Sample", nullptr, 0)), '\0');
  s.storage.ReadBuffer(u"Sample", bytes.data(), static_cast<int32_t>(bytes.size()));
  // For a buffer of N bytes the cuts run 1 to N-1. A cut of 0 would be the empty buffer, which the
  // test above shows succeeds without change, and a cut of N is the whole stream.
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    s.storage.WriteBuffer(u"Cut", bytes.data(), static_cast<int32_t>(cut));
    TSample sample;
    EXPECT_THROW(s.storage.ReadPersistent(u"Cut", sample), rtl::EStreamError) << cut;
    EXPECT_EQ(sample.Count, 0) << cut;
    EXPECT_EQ(sample.Title, u"") << cut;
  }
}

// ---- the storage's components in a form's text -------------------------------------------------

constexpr const char* kWired = R"(object Holder: THolder
  object rsStorage1: TrsStorage
    Active = True
    Encryptor = rsAesEncryptor1
    Options = []
    StorageData = rsIniData1
  end
  object rsIniData1: TrsIniData
    FileDir = fdCustom
    FileName = 'C:\Cfg\Vornel.vnx'
    Options = []
    Unicode = True
  end
  object rsAesEncryptor1: TrsAesEncryptor
  end
end
)";

// RegisterStorageClasses must run before the text is read, so that the class names in it can be
// created. The form sets Active = True before StorageData, so loading has to wait until the
// back-end and its file name are read. Reading S\K as 1 shows that the file at the back-end's path
// was loaded.
TEST(StorageComponents, AStorageReadActiveFromAFormLoadsOnceAfterItsBackEndsFileNameIsRead) {
  RegisterStorageClasses();
  testsupport::TempMachine machine;
  machine.WriteFile(IniStorage::kFile, Utf16Le(u"[S]\r\nK=1\r\n"));
  TComponent holder(nullptr);
  // Encryptor and StorageData name objects that come later in the text. The checks below show that
  // these references are resolved after the whole tree is read.
  rtl::ReadComponentTree(rtl::ParseObjectText(kWired), holder);
  auto* storage = dynamic_cast<TrsStorage*>(holder.FindComponent(u"rsStorage1"));
  auto* data = dynamic_cast<TrsIniData*>(holder.FindComponent(u"rsIniData1"));
  auto* encryptor = dynamic_cast<TrsAesEncryptor*>(holder.FindComponent(u"rsAesEncryptor1"));
  ASSERT_TRUE(storage && data && encryptor);
  EXPECT_TRUE(storage->Active());
  EXPECT_EQ(storage->StorageData(), data);
  EXPECT_EQ(storage->Encryptor(), encryptor);
  EXPECT_TRUE(storage->Options().Empty());
  EXPECT_EQ(storage->ReadInteger(u"S\\K", 0), 1);
  // The holder takes the class name of the text's top object.
  EXPECT_EQ(holder.ClassName(), "THolder");
}

// RootSection is set first, since the form text has none. The streamed property names must then
// follow the published order, not the order of the form text.
TEST(StorageComponents, AWrittenStorageListsItsPropertiesInTheirPublishedOrder) {
  RegisterStorageClasses();
  testsupport::TempMachine machine;
  TComponent holder(nullptr);
  rtl::ReadComponentTree(rtl::ParseObjectText(kWired), holder);
  auto* storage = dynamic_cast<TrsStorage*>(holder.FindComponent(u"rsStorage1"));
  ASSERT_NE(storage, nullptr);
  storage->SetRootSection(u"S");
  TMemoryStream stream;
  rtl::WriteComponent(stream, *storage);
  std::vector<std::string> names;
  for (const auto& property : rtl::ReadObjectBinary(stream.Bytes()).Properties) names.push_back(property.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Active", "Encryptor", "StorageData", "RootSection", "Options"}));
}

// Records its passes with what the store held at that moment.
class TRecordingEncryptor : public TrsEncryptor {
 public:
  using TrsEncryptor::TrsEncryptor;
  // One entry per pass: "load" or "save" followed by the string at S\K at that moment, or "-" when
  // the key is missing.
  std::vector<std::string> passes;

 protected:
  void DoLoadPass(TrsStorage& storage) override {
    passes.push_back("load " + rtl::ToUtf8(storage.ReadString(u"S\\K", u"-")));
  }
  void DoSavePass(TrsStorage& storage) override {
    passes.push_back("save " + rtl::ToUtf8(storage.ReadString(u"S\\K", u"-")));
  }
};

// Load gives "load 1". Saving after writing 2 gives "save 2" and then "load 2", so a save runs a
// pass before writing and another after. Merge adds another "load 2". Once Active is false, Load
// adds no pass, so the count stays at 4.
TEST(StorageComponents, TheEncryptorRunsAfterEachLoadAndAroundEachSave) {
  IniStorage s;
  s.machine.WriteFile(IniStorage::kFile, Utf16Le(u"[S]\r\nK=1\r\n"));
  TRecordingEncryptor encryptor;
  s.storage.SetEncryptor(&encryptor);
  s.storage.Load();
  s.storage.WriteInteger(u"S\\K", 2);
  s.SaveBytes();
  s.storage.Merge();
  EXPECT_EQ(encryptor.passes, (std::vector<std::string>{"load 1", "save 2", "load 2", "load 2"}));
  // The encryptor reports the storage it was attached to.
  EXPECT_EQ(encryptor.Storage(), &s.storage);

  encryptor.Active = false;
  s.storage.Load();
  EXPECT_EQ(encryptor.passes.size(), 4u);
}

// With no key set, the loaded values read as plain text and the saved bytes equal the original
// file byte for byte, trailing blank line included.
TEST(StorageComponents, TheProgramsEncryptorWithoutAKeyChangesNothing) {
  IniStorage s;
  const std::string file = Utf16Le(u"[S]\r\nA=\"text\"\r\nB=12\r\n\r\n");
  s.machine.WriteFile(IniStorage::kFile, file);
  TrsAesEncryptor encryptor;
  s.storage.SetEncryptor(&encryptor);
  s.storage.Load();
  EXPECT_EQ(s.storage.ReadString(u"S\\A", u""), u"text");
  EXPECT_EQ(s.SaveBytes(), file);
}

// The link is cleared from both sides. Destroying the encryptor clears the storage's pointer, and
// destroying the storage clears the encryptor's Storage().
TEST(StorageComponents, AStorageForgetsAnEncryptorThatGoes) {
  IniStorage s;
  auto encryptor = std::make_unique<TRecordingEncryptor>();
  s.storage.SetEncryptor(encryptor.get());
  encryptor.reset();
  EXPECT_EQ(s.storage.Encryptor(), nullptr);
  s.storage.Load();  // no pass on a freed encryptor

  TRecordingEncryptor kept;
  {
    TrsStorage gone;
    gone.SetEncryptor(&kept);
    EXPECT_EQ(kept.Storage(), &gone);
  }
  EXPECT_EQ(kept.Storage(), nullptr);
}

}  // namespace
