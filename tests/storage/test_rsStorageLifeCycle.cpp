// The storage's life cycle: activation, Load, Merge, Save and ClearAll, their states and
// events, and the guard that keeps a failed load from being saved over the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/Files.h"
#include "storage/rsUtils.h"
#include "tests/support/storage/IniTestSupport.h"

using namespace storagetest;

namespace {

// Builds one letter per state that is set, always in the order C, L, M, S. An event raised while
// clearing during a load reads "CL", and an idle storage gives "".
std::string States(const TrsStorage& st) {
  std::string out;
  const auto states = st.CurrentStates();
  if (states.Contains(TrsStorageState::ssClearing)) out += "C";
  if (states.Contains(TrsStorageState::ssLoading)) out += "L";
  if (states.Contains(TrsStorageState::ssMerging)) out += "M";
  if (states.Contains(TrsStorageState::ssSaving)) out += "S";
  return out;
}

// Records the events of a storage and its back-end, each with the states at that moment.
struct EventLog {
  std::vector<std::string> lines;
  // Every handler appends its event name followed by the states at that moment, so one log shows
  // both the order of events and the states each ran under. The lambdas hold `st` and `this` by
  // reference, so the IniStorage and the log must outlive any event raised after Wire.
  void Wire(IniStorage& s) {
    TrsStorage& st = s.storage;
    auto note = [this, &st](std::string what) { lines.push_back(what + " " + States(st)); };
    st.SetOnKeyDeletion([note](TrsStorage*, const String& key) { note("delete " + rtl::ToUtf8(key)); });
    st.SetOnBeforeLoad([note](TObject*) { note("BeforeLoad"); });
    st.SetOnAfterLoad([note](TObject*) { note("AfterLoad"); });
    st.SetOnBeforeSave([note](TObject*) { note("BeforeSave"); });
    st.SetOnAfterSave([note](TObject*) { note("AfterSave"); });
    s.data.SetOnBeforeLoad([note](TObject*) { note("data.BeforeLoad"); });
    // The back-end's AfterLoad also records the root section, to show what the root is at that
    // moment.
    s.data.SetOnAfterLoad([note, &st](TObject*) { note("data.AfterLoad root=" + rtl::ToUtf8(st.RootSection())); });
    s.data.SetOnBeforeSave([note](TObject*) { note("data.BeforeSave"); });
    s.data.SetOnAfterSave([note, &st](TObject*) { note("data.AfterSave root=" + rtl::ToUtf8(st.RootSection())); });
  }
};

// Load must first delete each existing key while both clearing and loading are set ("CL"), then
// raise the storage's and the back-end's load events in nested order under L alone. It also resets
// the root section.
TEST(StorageLifeCycle, LoadClearsThenMergesInThisOrder) {
  IniStorage s;
  s.machine.WriteFile(IniStorage::kFile, Utf16Le(u"[S]\r\nK=1\r\n"));
  s.storage.SetRootSection(u"Old");
  s.storage.WriteInteger(u"A", 1);
  s.storage.WriteInteger(u"B", 2);
  EventLog log;
  log.Wire(s);
  s.storage.Load();
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "delete A CL",
                           "delete B CL",
                           "BeforeLoad L",
                           "data.BeforeLoad L",
                           "data.AfterLoad root= L",
                           "AfterLoad L",
                       }));
  // The root "Old" set before the load is gone: Load leaves the root empty.
  EXPECT_EQ(s.storage.RootSection(), u"");
  EXPECT_EQ(States(s.storage), "");

  // The log is cleared so that Merge's events are checked alone. Merge deletes no key, and its
  // events carry M in place of L.
  log.lines.clear();
  s.storage.Merge();
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"BeforeLoad M", "data.BeforeLoad M", "data.AfterLoad root= M", "AfterLoad M"}));
}

// The root "A\\B/" survives the save unchanged. SectionName gives its last segment, "B", and the
// file header drops the trailing separator, giving "[A\\B]".
TEST(StorageLifeCycle, SaveKeepsTheCurrentSection) {
  IniStorage s;
  s.storage.SetRootSection(u"A\\B/");
  s.storage.WriteInteger(u"K", 1);
  EventLog log;
  log.Wire(s);
  s.SaveBytes();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"BeforeSave S", "data.BeforeSave S", "data.AfterSave root=A\\B/ S",
                                                 "AfterSave S"}));
  EXPECT_EQ(s.storage.RootSection(), u"A\\B/");
  EXPECT_EQ(s.storage.SectionName(), u"B");
  EXPECT_EQ(s.FileBytes(), Utf16Le(u"[A\\B]\r\nK=1\r\n\r\n"));
}

// A second SetActive(true) does not load again. Close with empty options deactivates without
// saving, and Close on an inactive storage does nothing even with soSaveOnClose. Open loads a
// second time, and the next Close saves once.
TEST(StorageLifeCycle, ActivationLoadsOnceAndCloseSavesOnlyWithTheOption) {
  IniStorage s;
  s.machine.WriteFile(IniStorage::kFile, Utf16Le(u"[S]\r\nK=1\r\n"));
  int loads = 0, saves = 0;
  s.storage.SetOnAfterLoad([&](TObject*) { ++loads; });
  s.storage.SetOnAfterSave([&](TObject*) { ++saves; });

  s.storage.SetActive(true);
  s.storage.SetActive(true);
  EXPECT_TRUE(s.storage.Active());
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(Dump(s.storage), "S\tK\tinteger\t1\n");

  s.storage.Close();  // Options empty, as the program has them
  EXPECT_FALSE(s.storage.Active());
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(Dump(s.storage), "S\tK\tinteger\t1\n");  // the data stay in memory

  s.storage.SetOptions({TrsStorageOption::soSaveOnClose});
  s.storage.Close();  // inactive: nothing
  EXPECT_EQ(saves, 0);
  s.storage.Open();
  s.storage.Close();
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(saves, 1);

  // Save does not depend on activity.
  s.storage.Save();
  EXPECT_EQ(saves, 2);
}

TEST(StorageLifeCycle, ActivationWhileLoadingWaitsForLoaded) {
  IniStorage s;
  s.machine.WriteFile(IniStorage::kFile, Utf16Le(u"[S]\r\nK=1\r\n"));
  int loads = 0;
  s.storage.SetOnAfterLoad([&](TObject*) { ++loads; });
  // While the loading flag is set, activation marks the storage Active but defers the load until
  // Loaded is called.
  s.storage.SetLoading(true);
  s.storage.SetActive(true);
  EXPECT_EQ(loads, 0);
  EXPECT_TRUE(s.storage.Active());
  s.storage.Loaded();
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(Dump(s.storage), "S\tK\tinteger\t1\n");
}

// With no back-end, Save and Load still raise all four events. Load still empties the in-memory
// keys, so K reads back as its default, 0.
TEST(StorageLifeCycle, WithoutABackEnd) {
  TrsStorage st;
  st.WriteInteger(u"K", 1);
  int events = 0;
  auto count = [&](TObject*) { ++events; };
  st.SetOnBeforeLoad(count);
  st.SetOnAfterLoad(count);
  st.SetOnBeforeSave(count);
  st.SetOnAfterSave(count);
  st.Save();
  EXPECT_EQ(st.ReadInteger(u"K", 0), 1);
  st.Load();
  EXPECT_EQ(st.ReadInteger(u"K", 0), 0);
  EXPECT_EQ(events, 4);
}

// The link is cleared from both sides: destroying the back-end nulls the storage's StorageData,
// and destroying a storage drops the back-end's count to 0 and its Storage to null.
TEST(StorageLifeCycle, BackEndAndStorageForgetEachOther) {
  testsupport::TempMachine machine;
  auto data = std::make_unique<TrsIniData>();
  TrsStorage st;
  st.SetStorageData(data.get());
  EXPECT_EQ(data->Storage(), &st);
  data.reset();
  EXPECT_EQ(st.StorageData(), nullptr);
  st.Save();  // nothing to write to, no error

  TrsIniData second;
  {
    TrsStorage gone;
    gone.SetStorageData(&second);
    EXPECT_EQ(second.StorageCount(), 1);
  }
  EXPECT_EQ(second.StorageCount(), 0);
  EXPECT_EQ(second.Storage(), nullptr);
}

TEST(StorageLifeCycle, AFailedLoadIsNeverSavedOverTheFile) {
  IniStorage s;
  // A converts but B's "int64:x" does not, so Load throws part way through the file.
  const std::string good = Utf16Le(u"[S]\r\nA=1\r\nB=int64:x\r\nC=3\r\n");
  s.machine.WriteFile(IniStorage::kFile, good);
  EXPECT_THROW(s.storage.Load(), rtl::EConvertError);
  s.storage.SetRootSection(u"S");
  s.storage.WriteInteger(u"A", 2);
  // After the failed load, Save must throw a TrsException whose message mentions the load, and the
  // good file must stay byte for byte as it was.
  try {
    s.storage.Save();
    ADD_FAILURE() << "saved";
  } catch (const TrsException& e) {
    EXPECT_NE(e.Message().find(u"load"), String::npos) << rtl::ToUtf8(e.Message());
  }
  EXPECT_EQ(s.FileBytes(), good);

  // A load that succeeds lifts the guard.
  s.machine.WriteFile(IniStorage::kFile, Utf16Le(u"[S]\r\nA=1\r\n"));
  // A successful load of a readable file clears the refusal, so the following Save writes the file
  // again.
  s.storage.Load();
  s.storage.Save();
  EXPECT_EQ(s.FileBytes(), Utf16Le(u"[S]\r\nA=1\r\n\r\n"));
}

// The refusal holds for the file whose load failed, and for no other.
const char16_t kBadText[] = u"[S]\r\nA=1\r\nB=int64:x\r\n";
const char* const kOther = "C:\\Cfg\\Other.vnx";

// ClearAll forgets the failed load. The leading backslash in "\\New" puts the key in the root
// section, which is saved as "[]".
TEST(StorageLifeCycle, ClearAllLiftsTheRefusal) {
  IniStorage s;
  s.machine.WriteFile(IniStorage::kFile, Utf16Le(kBadText));
  EXPECT_THROW(s.storage.Load(), rtl::EConvertError);
  s.storage.ClearAll();
  s.storage.WriteInteger(u"\\New", 1);
  EXPECT_EQ(s.SaveBytes(), Utf16Le(u"[]\r\nNew=1\r\n\r\n"));
}

TEST(StorageLifeCycle, AnotherFileIsSavedWhileTheFailedOneStaysRefused) {
  IniStorage s;
  s.machine.WriteFile(IniStorage::kFile, Utf16Le(kBadText));
  EXPECT_THROW(s.storage.Load(), rtl::EConvertError);
  EXPECT_TRUE(s.storage.LoadFailed());
  s.data.SetFileName(rtl::FromUtf8(kOther));
  // The refusal is tied to the file name: once the back-end points at kOther, LoadFailed is false
  // and the keys read before the failure (A=1) are saved there.
  EXPECT_FALSE(s.storage.LoadFailed());
  s.storage.Save();
  EXPECT_EQ(s.FileBytes(kOther), Utf16Le(u"[S]\r\nA=1\r\n\r\n"));
  s.data.SetFileName(u"c:\\cfg\\VORNEL.vnx");  // the same file, written otherwise
  // A name that differs from the failed one only in letter case still counts as the refused file,
  // and the error message names it.
  EXPECT_TRUE(s.storage.LoadFailed());
  try {
    s.storage.Save();
    ADD_FAILURE() << "saved";
  } catch (const TrsException& e) {
    EXPECT_NE(e.Message().find(u"VORNEL.vnx"), String::npos) << rtl::ToUtf8(e.Message());
  }
  EXPECT_EQ(s.FileBytes(), Utf16Le(kBadText));
}

// A failed Merge refuses only the file being merged. The first file still saves, holding its own
// Z=9 plus the A=1 read from the merged file before the failure. Saving to kOther throws and
// leaves kOther untouched.
TEST(StorageLifeCycle, AFailedMergeIntoALoadedStoreRefusesOnlyTheMergedFile) {
  IniStorage s;
  s.LoadBytes(Utf16Le(u"[S]\r\nZ=9\r\n"));
  s.machine.WriteFile(kOther, Utf16Le(kBadText));
  s.data.SetFileName(rtl::FromUtf8(kOther));
  EXPECT_THROW(s.storage.Merge(), rtl::EConvertError);
  s.data.SetFileName(rtl::FromUtf8(IniStorage::kFile));
  EXPECT_EQ(s.SaveBytes(), Utf16Le(u"[S]\r\nA=1\r\nZ=9\r\n\r\n"));
  // Part of the merged file must not replace the whole of it.
  s.data.SetFileName(rtl::FromUtf8(kOther));
  EXPECT_THROW(s.storage.Save(), TrsException);
  EXPECT_EQ(s.FileBytes(kOther), Utf16Le(kBadText));
  // A Merge that fails into a store that holds nothing else refuses that file too.
  IniStorage fresh;
  fresh.machine.WriteFile(IniStorage::kFile, Utf16Le(kBadText));
  // The same refusal applies when the store was empty before the Merge.
  EXPECT_THROW(fresh.storage.Merge(), rtl::EConvertError);
  EXPECT_THROW(fresh.storage.Save(), TrsException);
}

// A storage whose back-end is freed first: an owner frees what it owns last first, so a back-end
// made after its storage goes before it; a back-end may also be freed alone, with Free or delete.
enum class Freeing { OwnerFreesBoth, BackEndFreed, BackEndDeleted };
struct FreedFirstCase {
  const char* name;
  Freeing freeing;
  // Set when the storage has soSaveOnClose.
  bool saveOnClose;
  bool active;
  // Whether one save is expected when the back-end goes first. The table expects a save only when
  // the storage is active and has soSaveOnClose, whichever way the back-end is freed.
  bool saves;
};

class ABackEndFreedBeforeItsStorage : public ::testing::TestWithParam<FreedFirstCase> {};

// The storage and the back-end share an owner. K=7 is written after activation, so a save is the
// only way it can reach the file, and the file is checked to be empty when no save is expected.
TEST_P(ABackEndFreedBeforeItsStorage, SavesWhenClosingWouldHaveSaved) {
  const FreedFirstCase& c = GetParam();
  testsupport::TempMachine machine;
  win::ForceDirectories(u"C:\\Cfg");
  auto* owner = new TComponent(nullptr);
  auto* storage = new TrsStorage(owner);
  auto* data = new TrsIniData(owner);
  data->SetFileDir(TrsStreamFileDir::fdCustom);
  data->SetOptions({});
  data->SetUnicode(true);
  data->SetFileName(rtl::FromUtf8(IniStorage::kFile));
  storage->SetStorageData(data);
  storage->SetOptions(c.saveOnClose ? TrsStorageOptions{TrsStorageOption::soSaveOnClose} : TrsStorageOptions{});
  storage->SetActive(c.active);
  storage->WriteInteger(u"S\\K", 7);
  int saves = 0;
  storage->SetOnAfterSave([&](TObject*) { ++saves; });

  switch (c.freeing) {
    case Freeing::OwnerFreesBoth: owner->Free(); break;
    case Freeing::BackEndFreed: data->Free(); break;
    case Freeing::BackEndDeleted: delete data; break;
  }
  EXPECT_EQ(saves, c.saves ? 1 : 0);
  std::string file;
  win::ReadWholeFile(u"C:\\Cfg\\Vornel.vnx", file);
  EXPECT_EQ(file, c.saves ? Utf16Le(u"[S]\r\nK=7\r\n\r\n") : "");
  if (c.freeing != Freeing::OwnerFreesBoth) {
    // The storage that stays has let go of the back-end and is as active as it was.
    EXPECT_EQ(storage->StorageData(), nullptr);
    EXPECT_EQ(storage->Active(), c.active);
    // The handler is removed before the owner frees the remaining storage, so nothing more can be
    // counted into `saves` after it has been checked.
    storage->SetOnAfterSave(nullptr);
    owner->Free();
  }
}

// Each case is named after its `name` field, so a failing row is reported by name.
INSTANTIATE_TEST_SUITE_P(
    Table, ABackEndFreedBeforeItsStorage,
    ::testing::Values(FreedFirstCase{"OwnerFreesBoth", Freeing::OwnerFreesBoth, true, true, true},
                      FreedFirstCase{"Freed", Freeing::BackEndFreed, true, true, true},
                      FreedFirstCase{"Deleted", Freeing::BackEndDeleted, true, true, true},
                      FreedFirstCase{"OwnerWithoutTheOption", Freeing::OwnerFreesBoth, false, true, false},
                      FreedFirstCase{"OwnerOfAnInactiveStorage", Freeing::OwnerFreesBoth, true, false, false},
                      FreedFirstCase{"FreedWithoutTheOption", Freeing::BackEndFreed, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
