// The file back-end: where the file is, how it is read and replaced, progress and handlers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>

#include "platform/rtl/SysUtils.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"
#include "tests/support/storage/IniTestSupport.h"

using namespace storagetest;
namespace fs = std::filesystem;

namespace {

// fdCustom keeps the name as given and adds .ini only when the extension is missing. fdApplication
// puts the name under the program's folder: with doAutoName and an empty name, a program at
// X\app.exe gives X\app.ini, and a name with its own drive keeps only its file name. fdWindows and
// fdUserProfile put the name under the folders the test machine sets up.
TEST(StreamData, FullFileName) {
  testsupport::TempMachine machine;
  const String exe = win::GetModuleFileNameSelf();
  const String exeDir = rtl::ExtractFilePath(exe);
  const String exeBase = rtl::ChangeFileExt(rtl::ExtractFileName(exe), u"");
  struct Case {
    const char* name;
    TrsStreamFileDir dir;
    TrsStreamDataOptions options;
    String fileName;
    String expected;
  } cases[] = {
      {"custom full path", TrsStreamFileDir::fdCustom, {}, u"D:\\Media\\Vornel.vnx", u"D:\\Media\\Vornel.vnx"},
      {"custom bare name", TrsStreamFileDir::fdCustom, {}, u"Vornel.ini", u"Vornel.ini"},
      {"custom without extension", TrsStreamFileDir::fdCustom, {}, u"C:\\x\\Vornel", u"C:\\x\\Vornel.ini"},
      {"application, automatic name",
       TrsStreamFileDir::fdApplication,
       {TrsStreamDataOption::doAutoName},
       u"",
       exeDir + exeBase + u".ini"},
      {"application, relative folder", TrsStreamFileDir::fdApplication, {}, u"conf\\a.cfg", exeDir + u"conf\\a.cfg"},
      {"application, a drive keeps its own folder out",
       TrsStreamFileDir::fdApplication,
       {},
       u"C:\\x\\a.cfg",
       exeDir + u"a.cfg"},
      {"windows folder", TrsStreamFileDir::fdWindows, {}, u"a.ini", u"C:\\Windows\\a.ini"},
      {"user profile",
       TrsStreamFileDir::fdUserProfile,
       {},
       u"Maker\\a.ini",
       u"C:\\Users\\User\\AppData\\Roaming\\Maker\\a.ini"},
  };
  // SCOPED_TRACE names the failing case. Each case starts from a fresh TrsIniData, so no setting
  // carries over from the previous row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TrsIniData data;
    data.SetFileDir(c.dir);
    data.SetOptions(c.options);
    data.SetFileName(c.fileName);
    EXPECT_EQ(data.FullFileName(), c.expected);
  }
}

// With the AppData setting emptied, the profile folder adds nothing and the name stays relative.
TEST(StreamData, UserProfileWithoutTheFolderIsRelative) {
  testsupport::TempMachine machine;
  machine.Machine()->SetSetting("Folders", "AppData", "");
  TrsIniData data;
  data.SetFileDir(TrsStreamFileDir::fdUserProfile);
  data.SetOptions({});
  data.SetFileName(u"a.ini");
  EXPECT_EQ(data.FullFileName(), u"a.ini");
}

// Progress goes 0 and then 100*i/3 after each of the three keys, in integer division: 33, 66 and
// then 100. Save and load report the same steps. With no keys there is no callback at all, not
// even 0.
TEST(StreamData, ProgressOverThreeKeys) {
  IniStorage s;
  s.storage.SetRootSection(u"S");
  for (auto k : {u"A", u"B", u"C"}) s.storage.WriteInteger(k, 1);
  std::vector<int> percents;
  s.data.SetOnProgress([&](TObject* sender, int percent) {
    EXPECT_EQ(sender, &s.data);
    percents.push_back(percent);
  });
  s.SaveBytes();
  EXPECT_EQ(percents, (std::vector<int>{0, 33, 66, 100}));
  percents.clear();
  s.storage.Load();
  EXPECT_EQ(percents, (std::vector<int>{0, 33, 66, 100}));
  // Nothing to count: no progress at all.
  percents.clear();
  s.storage.ClearAll();
  s.SaveBytes();
  EXPECT_TRUE(percents.empty());
}

// The first load handler writes its own text and leaves doStandard false, so only that text is
// parsed and the file is skipped. The second sets doStandard and writes nothing, so the file is
// read.
TEST(StreamData, HandlersSupplyAndTakeTheText) {
  IniStorage s;
  s.machine.WriteFile(IniStorage::kFile, Utf16Le(u"[File]\r\nK=1\r\n"));
  s.data.SetOnLoadFromStream([](TObject*, TStream& stream, bool& doStandard) {
    const std::string text = Utf16Le(u"[Handler]\r\nK=2\r\n");
    stream.Write(text.data(), text.size());
  });
  s.storage.Load();
  EXPECT_EQ(Dump(s.storage), "Handler\tK\tinteger\t2\n");
  // With DoStandard set the file is read after the handler.
  s.data.SetOnLoadFromStream([](TObject*, TStream&, bool& doStandard) { doStandard = true; });
  s.storage.Load();
  EXPECT_EQ(Dump(s.storage), "File\tK\tinteger\t1\n");

  std::string taken;
  // Since this handler leaves doStandard untouched, the save goes only to the handler, and the
  // file keeps its old bytes. New has no root section, so it lands in the "[]" section, which is
  // written first.
  s.data.SetOnSaveToStream([&](TObject*, TStream& stream, bool&) {
    taken.resize(static_cast<size_t>(stream.Size()));
    stream.Read(taken.data(), taken.size());
  });
  s.storage.WriteInteger(u"New", 3);
  s.storage.Save();
  EXPECT_EQ(taken, Utf16Le(u"[]\r\nNew=3\r\n\r\n[File]\r\nK=1\r\n\r\n"));
  EXPECT_EQ(s.FileBytes(), Utf16Le(u"[File]\r\nK=1\r\n"));  // the file was not written
}

// With iflNoRealFile the internal copy is loaded only while the file is missing; once the file
// exists it wins. With iflAlways the internal copy is loaded even though the file exists.
TEST(StreamData, InternalCopy) {
  IniStorage s;
  const std::string internal = Utf16Le(u"[Internal]\r\nK=1\r\n");
  s.data.InternalFile().Write(internal.data(), internal.size());
  s.data.SetInternalFileLoad(TrsInternalFileLoad::iflNoRealFile);
  s.storage.Load();
  EXPECT_EQ(Dump(s.storage), "Internal\tK\tinteger\t1\n");
  s.machine.WriteFile(IniStorage::kFile, Utf16Le(u"[File]\r\nK=1\r\n"));
  s.storage.Load();
  EXPECT_EQ(Dump(s.storage), "File\tK\tinteger\t1\n");
  s.data.SetInternalFileLoad(TrsInternalFileLoad::iflAlways);
  s.storage.Load();
  EXPECT_EQ(Dump(s.storage), "Internal\tK\tinteger\t1\n");
}

// Loading with no file drops the keys written before, so the read falls back to its default of 42.
TEST(StreamData, MissingFileLoadsNothing) {
  IniStorage s;
  s.storage.SetRootSection(u"S");
  s.storage.WriteInteger(u"K", 1);
  s.storage.Load();
  EXPECT_EQ(Dump(s.storage), "");
  EXPECT_EQ(s.storage.ReadInteger(u"K", 42), 42);
}

// An open file description lock held by this test's own descriptor blocks the storage's open.
// EFOpenError's message must begin with the quoted path (rfind at 0 returning 0 tests the prefix).
// Because the load failed, Save must raise and leave the file as it was.
TEST(StreamData, AFileBeingWrittenCannotBeLoaded) {
  IniStorage s;
  s.machine.WriteFile(IniStorage::kFile, Utf16Le(u"[S]\r\nK=1\r\n"));
  // Another program of the machine writes the file: it holds a write lock on it.
  const int fd = ::open(s.machine.Host(IniStorage::kFile).c_str(), O_RDWR | O_CLOEXEC);
  // A zeroed flock with l_len 0 locks from offset 0 to the end of the file.
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
  try {
    s.storage.Load();
    ADD_FAILURE() << "loaded";
  } catch (const rtl::EFOpenError& e) {
    EXPECT_EQ(e.Message().rfind(u"Cannot open file \"C:\\Cfg\\Vornel.vnx\". ", 0), 0u) << rtl::ToUtf8(e.Message());
  }
  ::close(fd);
  // Nothing was read, so nothing may be saved over the file.
  EXPECT_THROW(s.storage.Save(), TrsException);
  EXPECT_EQ(s.FileBytes(), Utf16Le(u"[S]\r\nK=1\r\n"));
}

// Without doAutoCreateDir, saving into the missing folders New and Deeper raises EFCreateError.
// With it, the whole chain is created and the file written.
TEST(StreamData, SaveCreatesTheFolderChainWhenAsked) {
  IniStorage s;
  s.storage.WriteInteger(u"K", 1);
  s.data.SetFileName(u"C:\\New\\Deeper\\Vornel.vnx");
  EXPECT_THROW(s.storage.Save(), rtl::EFCreateError);
  s.data.SetOptions({TrsStreamDataOption::doAutoCreateDir});
  s.storage.Save();
  EXPECT_TRUE(win::FileExists(u"C:\\New\\Deeper\\Vornel.vnx"));
}

// The message must begin with the quoted path. The serialized text, with K in the "[]" section,
// remains in the back-end's stream after the failure.
TEST(StreamData, AFileThatCannotBeCreatedRaises) {
  IniStorage s;
  s.storage.WriteInteger(u"K", 1);
  s.data.SetFileName(u"Q:\\Vornel.vnx");  // no drive Q:
  try {
    s.storage.Save();
    ADD_FAILURE() << "no error";
  } catch (const rtl::EFCreateError& e) {
    EXPECT_EQ(e.Message().rfind(u"Cannot create file \"Q:\\Vornel.vnx\". ", 0), 0u) << rtl::ToUtf8(e.Message());
  }
  // The text stays in the back-end's memory image.
  EXPECT_EQ(s.data.Stream().Bytes(), Utf16Le(u"[]\r\nK=1\r\n\r\n"));
}

// With the read-only attribute set, the save raises with the access-denied text, and the file
// keeps its loaded bytes.
TEST(StreamData, SavingOverAReadOnlyFileRaisesAccessDenied) {
  IniStorage s;
  s.machine.WriteFile(IniStorage::kFile, Utf16Le(u"[Good]\r\nK=1\r\n"));
  s.storage.Load();
  s.storage.WriteInteger(u"K", 2);
  ASSERT_TRUE(win::SetFileAttributesW(rtl::FromUtf8(IniStorage::kFile), win::FILE_ATTRIBUTE_READONLY));
  try {
    s.storage.Save();
    ADD_FAILURE() << "saved";
  } catch (const rtl::EFCreateError& e) {
    EXPECT_EQ(e.Message(), u"Cannot create file \"C:\\Cfg\\Vornel.vnx\". Access is denied");
  }
  EXPECT_EQ(s.FileBytes(), Utf16Le(u"[Good]\r\nK=1\r\n"));
}

// Two hundred UTF-16 lines of over forty characters each come to well over 16000 bytes, far past
// the 512-byte limit set below.
TEST(StreamData, AFailedWriteLeavesTheOldFileIntact) {
  IniStorage s;
  s.machine.WriteFile(IniStorage::kFile, Utf16Le(u"[Good]\r\nK=1\r\n"));
  s.storage.Load();
  s.storage.SetRootSection(u"Good");
  for (int i = 0; i < 200; ++i)
    s.storage.WriteString(u"Key" + rtl::IntToStr(i), u"a long enough value to pass the limit");

  // Files of this process may grow to 512 bytes only: the new text cannot be written.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default the process is terminated when it passes the file size limit. Ignoring SIGXFSZ
  // makes the write fail instead, so Save can raise.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = saved;
  limit.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  bool raised = false;
  try {
    s.storage.Save();
  } catch (const rtl::EFCreateError& e) {
    raised = true;
    EXPECT_EQ(
        e.Message(),
        u"Cannot create file \"C:\\Cfg\\Vornel.vnx\". The file size exceeds the limit allowed and cannot be saved");
  }
  // The limit and the handler are restored before the checks, so the second Save below and later
  // tests can write files of any size.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_TRUE(raised);
  EXPECT_EQ(s.FileBytes(), Utf16Le(u"[Good]\r\nK=1\r\n"));
  // No temporary file is left beside it.
  const fs::path folder = s.machine.Host("C:\\Cfg");
  // The folder must hold only the original file, so no partly written temporary file is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  // The text that could not be written stays in the memory image: the text a save then writes.
  const std::string kept = s.data.Stream().Bytes();
  s.storage.Save();
  EXPECT_EQ(kept, s.FileBytes());
}

// With 20000 keys, progress reaches 90 after key 18000 (18000*100/20000). The handler's exception
// leaves Save unchanged as runtime_error, while the old file stays as it was and no other file
// appears beside it.
TEST(StreamData, ASaveStoppedPartWayLeavesTheOldFileAndNothingBesideIt) {
  IniStorage s;
  s.machine.WriteFile(IniStorage::kFile, Utf16Le(u"[Good]\r\nK=1\r\n"));
  s.storage.Load();
  s.storage.SetRootSection(u"Good");
  for (int i = 0; i < 20000; ++i) s.storage.WriteString(u"Key" + rtl::IntToStr(i), u"a value of some length");
  // The text goes into the new file as it is made: a handler stops the save after much of it.
  s.data.SetOnProgress([](TObject*, int percent) {
    if (percent == 90) throw std::runtime_error("stopped");
  });
  EXPECT_THROW(s.storage.Save(), std::runtime_error);
  EXPECT_EQ(s.FileBytes(), Utf16Le(u"[Good]\r\nK=1\r\n"));
  const fs::path folder = s.machine.Host("C:\\Cfg");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace
