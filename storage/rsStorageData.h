// The storage's data back-ends: TrsStorageData serves the storages attached to it (events,
// progress), TrsStreamData adds one file, read a piece at a time and replaced whole through a
// small text buffer. The INI text itself is TrsIniData's (rsIniData).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"
#include "storage/EnumSet.h"
#include "storage/rsStorage.h"

using TrsStorageDataProgressEvent = std::function<void(TObject* Sender, int Percent)>;
// A handler may supply or take the stream's text itself; DoStandard says whether the file is
// still read (or written) as usual afterwards.
using TrsStreamEvent = std::function<void(TObject* Sender, TStream& Stream, bool& DoStandard)>;

class TrsStorageData : public TComponent, public LoadSaveEvents {
  RTL_PUBLISHED
 public:
  explicit TrsStorageData(TComponent* owner = nullptr);
  ~TrsStorageData() override;
  TrsStorageData(const TrsStorageData&) = delete;
  TrsStorageData& operator=(const TrsStorageData&) = delete;

  // Makes Storage the current storage, listing it when new; null leaves none current.
  void AttachStorage(TrsStorage* Storage);
  // Takes Storage off the list and clears its StorageData.
  void DetachStorage(TrsStorage* Storage);
  // The storage being served, or null.
  TrsStorage* Storage() const;
  int StorageCount() const { return static_cast<int>(FStorageList.size()); }

  // Fill the current storage from the medium / write it to the medium, with the events.
  void DoLoad();
  void DoSave();
  // Reports the progress percentage when it grew.
  void DoProgress();
  // The file that a load reads and a save writes; "" for a medium without a file.
  virtual String MediumName() const { return {}; }

  // Freed with Free (as an owner frees what it owns): the storages save first (ReleaseStorages).
  void BeforeDestruction() override;

  const TrsStorageDataProgressEvent& OnProgress() const { return FOnProgress; }
  void SetOnProgress(TrsStorageDataProgressEvent handler) { FOnProgress = std::move(handler); }

  int ProgressItemCount = 0;
  int ProgressItemCurrent = 0;

 protected:
  virtual void LoadData() {}
  virtual void SaveData() {}
  // Every attached storage that saves on close saves through this back-end, which is being freed,
  // before it lets go of it. Runs once, while the back-end is whole: from BeforeDestruction, and
  // from the destructor of a back-end class that writes (for a back-end deleted without Free).
  void ReleaseStorages();

 private:
  friend class TrsStorage;
  // Takes a storage that goes away, or turns to another back-end, off the list.
  void RemoveStorage(TrsStorage* Storage);

  std::vector<TrsStorage*> FStorageList;
  TrsStorageDataProgressEvent FOnProgress;
  int FCurrentStorageIdx = -1;
  int FPreviousPercent = -1;
  bool FReleased = false;
};

enum class TrsStreamFileDir { fdCustom, fdApplication, fdWindows, fdUserProfile };

enum class TrsStreamDataOption : uint8_t { doAutoName, doAutoCreateDir };
using TrsStreamDataOptions = EnumSet<TrsStreamDataOption>;

enum class TrsInternalFileLoad { iflNone, iflAlways, iflNoRealFile };

class TrsStreamData : public TrsStorageData {
  RTL_PUBLISHED
 public:
  explicit TrsStreamData(TComponent* owner = nullptr);

  TrsStreamFileDir FileDir() const { return FFileDir; }
  void SetFileDir(TrsStreamFileDir value) { FFileDir = value; }
  const String& FileName() const { return FFileName; }
  void SetFileName(const String& value) { FFileName = value; }
  TrsStreamDataOptions Options() const { return FOptions; }
  void SetOptions(TrsStreamDataOptions value) { FOptions = value; }
  bool Unicode() const { return FUnicode; }
  void SetUnicode(bool value) { FUnicode = value; }
  // The file that FileDir and FileName name (a Windows path on the machine).
  String FullFileName() const;
  String MediumName() const override { return FullFileName(); }

  // A copy of the data kept with the component, read instead of (or for want of) the file.
  TMemoryStream& InternalFile() { return FInternalFile; }
  const String& InternalFileName() const { return FInternalFileName; }
  void SetInternalFileName(const String& value) { FInternalFileName = value; }
  TrsInternalFileLoad InternalFileLoad() const { return FInternalFileLoad; }
  void SetInternalFileLoad(TrsInternalFileLoad value) { FInternalFileLoad = value; }

  // The text in memory: what a load handler supplies, what a save handler is given, and what a
  // save kept when its file could not take it.
  TMemoryStream& Stream() { return FStream; }

  const TrsStreamEvent& OnLoadFromStream() const { return FOnLoadFromStream; }
  void SetOnLoadFromStream(TrsStreamEvent handler) { FOnLoadFromStream = std::move(handler); }
  const TrsStreamEvent& OnSaveToStream() const { return FOnSaveToStream; }
  void SetOnSaveToStream(TrsStreamEvent handler) { FOnSaveToStream = std::move(handler); }

  // Parse Stream into / write the text of the current storage into Stream. The base class
  // only notes the stream as the current one; the text back-end does the work.
  virtual void LoadFromStream(TStream& Stream);
  virtual void SaveToStream(TStream& Stream);

  // Creates every folder of Path that is missing; reports nothing.
  static void CreateDirectoryPath(const String& Path);

  // The text buffer, writing into the current stream.
  static constexpr size_t BufferSize = 4096;
  void ResetBuffer() { BufferStart = 1; }
  void FlushBuffer();
  void WriteChar(char16_t C);
  void WriteWideString(std::u16string_view S);
  void WriteAnsiString(std::string_view S);
  void WriteFormatted(std::string_view Format, std::initializer_list<rtl::FormatArg> Args);
  void WriteLineBreak();

 protected:
  void LoadData() override;
  void SaveData() override;
  void WriteBytes(const void* data, size_t count);

  String FExtension;
  TStream* FCurStream = nullptr;

 private:
  TMemoryStream FInternalFile;
  String FFileName;
  TrsStreamDataOptions FOptions{TrsStreamDataOption::doAutoName};
  TrsStreamEvent FOnLoadFromStream, FOnSaveToStream;
  TMemoryStream FStream;
  TrsStreamFileDir FFileDir = TrsStreamFileDir::fdApplication;
  bool FUnicode = false;
  String FInternalFileName;
  TrsInternalFileLoad FInternalFileLoad = TrsInternalFileLoad::iflNone;
  char Buffer[BufferSize];
  size_t BufferStart = 1;
};
