// How the configuration file itself is found and read: opening it is the look whether it is
// there, a file that one piece holds is read at once, and larger ones a piece at a time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/storage/IniTestSupport.h"

using namespace storagetest;

namespace {

TEST(IniFileReading, WhatIsNoFileLoadsNothingOrTheInternalCopyAndAFileBeingWrittenIsRefused) {
  const std::string internal = Utf16Le(u"[Internal]\r\nK=1\r\n");
  for (const char* place : {"nothing", "folder"}) {
    SCOPED_TRACE(place);
    IniStorage s;
    if (std::string(place) == "folder") std::filesystem::create_directories(s.machine.Host(IniStorage::kFile));
    s.storage.WriteInteger(u"Old", 1);
    s.storage.Load();
    EXPECT_EQ(Dump(s.storage), "");
    s.data.InternalFile().Write(internal.data(), internal.size());
    s.data.SetInternalFileLoad(TrsInternalFileLoad::iflNoRealFile);
    s.storage.Load();
    EXPECT_EQ(Dump(s.storage), "Internal\tK\tinteger\t1\n");
  }
  IniStorage s;
  s.machine.WriteFile(IniStorage::kFile, Utf16Le(u"[File]\r\nK=1\r\n"));
  testsupport::HeldForWriting writer(s.machine.Host(IniStorage::kFile));
  ASSERT_TRUE(writer.Held());
  s.data.SetInternalFileLoad(TrsInternalFileLoad::iflNoRealFile);
  EXPECT_THROW(s.storage.Load(), rtl::EFOpenError);
}

// Files just below, at and above the size of one piece, in every encoding, read as the same
// text handed over in memory does.
TEST(IniFileReading, FilesAroundThePieceSizeReadAsTheirTextInMemory) {
  constexpr size_t kPiece = 64 * 1024;
  for (const char* encoding : {"ansi", "utf8", "utf16le", "utf16be"}) {
    for (const long delta : {-3L, -1L, 0L, 1L, 2L, 5000L}) {
      SCOPED_TRACE(std::string(encoding) + " " + std::to_string(delta));
      const std::string kind = encoding;
      auto bytesOf = [&](const String& text) {
        return kind == "ansi"      ? Ansi(text)
               : kind == "utf8"    ? Utf8WithMark(text)
               : kind == "utf16le" ? Utf16Le(text)
                                   : Utf16Be(text);
      };
      const size_t unit = kind == "ansi" || kind == "utf8" ? 1 : 2;
      // Keys up to well below the size wanted (a UTF-8 character may take two bytes), then a
      // comment line that fills up to it, then one last key.
      String text = u"[S\u00E9]\r\n";
      for (int k = 0; text.size() * 2 < kPiece - 400; ++k) text += u"K" + rtl::IntToStr(k) + u"=caf\u00E9 value\r\n";
      const String last = u"Last=\u00E9nd\r\n";
      const size_t have = bytesOf(text + last).size();
      const size_t fill = (kPiece + static_cast<size_t>(delta) - have) / unit;  // units, with ";" and CR LF
      ASSERT_GE(fill, 3u);
      text += u";" + String(fill - 3, u'x') + u"\r\n" + last;
      const std::string bytes = bytesOf(text);
      IniStorage s;
      s.data.SetOnLoadFromStream([&](TObject*, TStream& stream, bool&) { stream.Write(bytes.data(), bytes.size()); });
      s.storage.Load();
      const std::string inMemory = Dump(s.storage);
      s.data.SetOnLoadFromStream(nullptr);
      s.LoadBytes(bytes);
      EXPECT_EQ(Dump(s.storage), inMemory);
      EXPECT_NE(inMemory.find("Last\tstring\t\xC3\xA9nd"), std::string::npos);
    }
  }
}

TEST(IniFileReading, TheFullNameOfACustomFile) {
  struct Case {
    const char16_t* name;
    const char16_t* full;
  } cases[] = {
      {u"C:\\Cfg\\Vornel.vnx", u"C:\\Cfg\\Vornel.vnx"}, {u"Vornel.vnx", u"Vornel.vnx"},
      {u"C:\\Cfg\\Vornel", u"C:\\Cfg\\Vornel.ini"},      // no extension: the back-end's
      {u"C:\\Cfg.d\\Vornel", u"C:\\Cfg.d\\Vornel.ini"},  // a dot of the folder is none
      {u"C:\\Cfg\\Vornel.", u"C:\\Cfg\\Vornel."},       {u"C:Vornel.vnx", u"C:\\Vornel.vnx"},
      {u"C:/Cfg/Vornel.vnx", u"C:/Cfg/\\Vornel.vnx"},  // as it always came out
  };
  for (const Case& c : cases) {
    IniStorage s;
    s.data.SetFileName(c.name);
    EXPECT_EQ(s.data.FullFileName(), c.full) << rtl::ToUtf8(c.name);
  }
}

}  // namespace
