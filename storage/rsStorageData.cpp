#include "storage/rsStorageData.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/rtl/SysUtils.h"
#include "platform/win/Files.h"
#include "platform/win/Process.h"
#include "platform/win/ShellFolders.h"
#include "platform/win/SystemInfo.h"
#include "storage/rsStorage.h"

// ---- TrsStorageData -----------------------------------------------------------------------

TrsStorageData::TrsStorageData(TComponent* owner) : TComponent(owner) {}

TrsStorageData::~TrsStorageData() {
  // Every attached storage forgets this back-end, the last first.
  while (!FStorageList.empty()) DetachStorage(FStorageList.back());
}

void TrsStorageData::BeforeDestruction() {
  ReleaseStorages();
  TComponent::BeforeDestruction();
}

void TrsStorageData::ReleaseStorages() {
  if (FReleased) return;
  FReleased = true;
  // A save may change the list (an event handler): each storage is looked for again.
  const std::vector<TrsStorage*> storages = FStorageList;
  for (auto it = storages.rbegin(); it != storages.rend(); ++it) {
    if (std::find(FStorageList.begin(), FStorageList.end(), *it) == FStorageList.end()) continue;
    if ((*it)->StorageData() == this) (*it)->StorageDataGoing();
  }
}

void TrsStorageData::AttachStorage(TrsStorage* Storage) {
  if (!Storage) {
    FCurrentStorageIdx = -1;
    return;
  }
  auto it = std::find(FStorageList.begin(), FStorageList.end(), Storage);
  if (it == FStorageList.end()) it = FStorageList.insert(FStorageList.end(), Storage);
  FCurrentStorageIdx = static_cast<int>(it - FStorageList.begin());
}

void TrsStorageData::DetachStorage(TrsStorage* Storage) {
  auto it = std::find(FStorageList.begin(), FStorageList.end(), Storage);
  if (it == FStorageList.end()) return;
  FStorageList.erase(it);
  FCurrentStorageIdx = -1;
  if (Storage->StorageData() == this) Storage->ForgetStorageData();
}

void TrsStorageData::RemoveStorage(TrsStorage* Storage) {
  auto it = std::find(FStorageList.begin(), FStorageList.end(), Storage);
  if (it == FStorageList.end()) return;
  FStorageList.erase(it);
  FCurrentStorageIdx = -1;
}

TrsStorage* TrsStorageData::Storage() const {
  if (FCurrentStorageIdx < 0 || FCurrentStorageIdx >= static_cast<int>(FStorageList.size())) return nullptr;
  return FStorageList[static_cast<size_t>(FCurrentStorageIdx)];
}

void TrsStorageData::DoLoad() {
  if (FOnBeforeLoad) FOnBeforeLoad(this);
  TrsStorage* storage = Storage();
  if (!storage) return;
  ProgressItemCount = 0;
  ProgressItemCurrent = 0;
  FPreviousPercent = -1;
  LoadData();
  storage->SetRootSection(String());
  if (FOnAfterLoad) FOnAfterLoad(this);
}

void TrsStorageData::DoSave() {
  if (FOnBeforeSave) FOnBeforeSave(this);
  TrsStorage* storage = Storage();
  if (!storage) return;
  String previous = storage->RootSection();
  storage->SetRootSection(String());
  ProgressItemCount = 0;
  ProgressItemCurrent = 0;
  FPreviousPercent = -1;
  try {
    SaveData();
  } catch (...) {
    storage->SetRootSection(previous);
    throw;
  }
  storage->SetRootSection(previous);
  if (FOnAfterSave) FOnAfterSave(this);
}

void TrsStorageData::DoProgress() {
  if (!FOnProgress || ProgressItemCount < 1) return;
  int percent = static_cast<int>(static_cast<int64_t>(ProgressItemCurrent) * 100 / ProgressItemCount);
  if (percent > FPreviousPercent) {
    FPreviousPercent = percent;
    FOnProgress(this, percent);
  }
}

// ---- TrsStreamData: the file name ---------------------------------------------------------

TrsStreamData::TrsStreamData(TComponent* owner) : TrsStorageData(owner) {}

namespace {

// The Windows folder, or "" when the machine names none.
String WindowsFolder() {
  char16_t buffer[win::MAX_PATH];
  const win::UINT n = win::GetWindowsDirectoryW(buffer, win::MAX_PATH);
  return n > 0 && n < win::MAX_PATH ? String(buffer, n) : String();
}

// The user's application-data folder, or "" when the shell gives none.
String ApplicationDataFolder() {
  win::PIDLIST_ABSOLUTE list = nullptr;
  if (win::FAILED(win::SHGetSpecialFolderLocation(nullptr, win::CSIDL_APPDATA, &list))) return String();
  char16_t buffer[win::MAX_PATH];
  const bool ok = win::SHGetPathFromIDListW(list, buffer);
  win::ILFree(list);
  return ok ? String(buffer) : String();
}

bool EndsWithBackslash(const String& s) {
  return !s.empty() && s.back() == u'\\';
}

bool HasDrive(const String& name) {
  return (name.size() >= 2 && name[1] == u':') || (name.size() >= 2 && name[0] == u'\\' && name[1] == u'\\');
}

}  // namespace

String TrsStreamData::FullFileName() const {
  // A custom name whose folder part is empty or ends in "\" and that has an extension of its own
  // comes out as it stands (the steps below give it back unchanged): asked for at every load.
  if (FFileDir == TrsStreamFileDir::fdCustom && !FOptions.Contains(TrsStreamDataOption::doAutoName)) {
    const size_t nameStart = FFileName.find_last_of(u"\\/:") + 1;  // 0 when there is none
    const size_t dot = FFileName.rfind(u'.');
    if ((nameStart == 0 || FFileName[nameStart - 1] == u'\\') && dot != String::npos && dot >= nameStart)
      return FFileName;
  }
  String result;
  switch (FFileDir) {
    case TrsStreamFileDir::fdCustom: result = rtl::ExtractFilePath(FFileName); break;
    case TrsStreamFileDir::fdApplication: result = rtl::ExtractFilePath(win::GetModuleFileNameSelf()); break;
    case TrsStreamFileDir::fdWindows: result = WindowsFolder(); break;
    case TrsStreamFileDir::fdUserProfile: result = ApplicationDataFolder(); break;
  }
  if (!result.empty() && !EndsWithBackslash(result)) result += u'\\';
  if (FFileDir != TrsStreamFileDir::fdCustom && !FFileName.empty() && !HasDrive(FFileName)) {
    result += rtl::ExtractFilePath(FFileName);
    if (!result.empty() && !EndsWithBackslash(result)) result += u'\\';
  }
  String name = rtl::ExtractFileName(FOptions.Contains(TrsStreamDataOption::doAutoName) ? win::GetModuleFileNameSelf()
                                                                                        : FFileName);
  size_t skip = name.find_first_not_of(u'\\');
  result += skip == String::npos ? String() : name.substr(skip);
  String ext = rtl::ExtractFileExt(FFileName);
  return rtl::ChangeFileExt(result, ext.empty() ? FExtension : ext);
}

void TrsStreamData::CreateDirectoryPath(const String& Path) {
  for (size_t i = 0; i < Path.size(); ++i) {
    if (Path[i] != u'\\' && Path[i] != u'/') continue;
    String part = Path.substr(0, i);
    if (!part.empty() && part.back() != u':') win::CreateDirectoryW(part);
  }
  win::CreateDirectoryW(Path);
}

// ---- TrsStreamData: load and save ---------------------------------------------------------

void TrsStreamData::LoadFromStream(TStream& Stream) {
  FCurStream = &Stream;
}

void TrsStreamData::SaveToStream(TStream& Stream) {
  FCurStream = &Stream;
}

void TrsStreamData::LoadData() {
  FStream.Clear();
  bool doStandard = true;
  if (FOnLoadFromStream) {
    doStandard = false;
    FOnLoadFromStream(this, FStream, doStandard);
  }
  TStream* source = &FStream;
  // The file itself is read a piece at a time by the text back-end: its image is never held whole.
  win::FileReadStream file;
  if (doStandard) {
    // Opening the file is the look whether it exists: a path that names no file loads nothing,
    // or the internal file.
    bool missing = false;
    if (FInternalFileLoad == TrsInternalFileLoad::iflAlways) {
      source = &FInternalFile;
    } else if (String name = FullFileName(); file.OpenDenyWrite(name, &missing)) {
      source = &file;
    } else if (!missing) {
      throw rtl::EFOpenError(rtl::Format(u"Cannot open file \"%s\". %s", {name, win::LastErrorMessage()}));
    } else if (FInternalFileLoad == TrsInternalFileLoad::iflNoRealFile) {
      source = &FInternalFile;
    }
  }
  source->SetPosition(0);
  if (source->Size() > 0) LoadFromStream(*source);
  // Text a handler gave for the standard load goes once read, and its memory with it.
  if (doStandard) FStream.SetBytes(std::string());
}

void TrsStreamData::SaveData() {
  FStream.Clear();
  const bool handled = static_cast<bool>(FOnSaveToStream);
  if (handled) {
    SaveToStream(FStream);
    FStream.SetPosition(0);
    bool doStandard = false;
    FOnSaveToStream(this, FStream, doStandard);
    if (!doStandard) return;
  }
  String name = FullFileName();
  if (FOptions.Contains(TrsStreamDataOption::doAutoCreateDir)) CreateDirectoryPath(rtl::ExtractFilePath(name));
  // The file is replaced whole: a temporary file beside it, flushed, renamed over it, so that a
  // failed write leaves the old file as it was. Without a handler the text goes straight into
  // that file, and no image of it is held.
  bool saved;
  if (handled) {
    saved = win::WriteWholeFile(name, FStream.Bytes());
  } else {
    win::FileReplaceStream file;
    saved = file.Open(name);
    if (saved) {
      SaveToStream(file);
      saved = file.Commit();
    }
  }
  if (saved) return;
  const rtl::EFCreateError error(rtl::Format(u"Cannot create file \"%s\". %s", {name, win::LastErrorMessage()}));
  if (!handled) {
    // The text the file could not take is kept in the memory image; progress already told is
    // not told again.
    ProgressItemCurrent = 0;
    SaveToStream(FStream);
  }
  throw error;
}

// ---- TrsStreamData: the text buffer -------------------------------------------------------

void TrsStreamData::FlushBuffer() {
  if (BufferStart > 1 && FCurStream) FCurStream->Write(Buffer, BufferStart - 1);
  BufferStart = 1;
}

void TrsStreamData::WriteBytes(const void* data, size_t count) {
  if (count == 0) return;
  if (BufferStart - 1 + count > BufferSize) FlushBuffer();
  if (count >= BufferSize) {
    if (FCurStream) FCurStream->Write(data, count);
    return;
  }
  std::memcpy(Buffer + BufferStart - 1, data, count);
  BufferStart += count;
}

void TrsStreamData::WriteChar(char16_t C) {
  const char bytes[2] = {static_cast<char>(C & 0xFF), static_cast<char>(C >> 8)};
  WriteBytes(bytes, 2);
}

void TrsStreamData::WriteWideString(std::u16string_view S) {
  if constexpr (std::endian::native == std::endian::little) {
    WriteBytes(S.data(), S.size() * 2);
  } else {
    for (char16_t c : S) WriteChar(c);
  }
}

void TrsStreamData::WriteAnsiString(std::string_view S) {
  WriteBytes(S.data(), S.size());
}

void TrsStreamData::WriteFormatted(std::string_view Format, std::initializer_list<rtl::FormatArg> Args) {
  WriteAnsiString(rtl::Format(Format, Args));
}

void TrsStreamData::WriteLineBreak() {
  if (FUnicode) {
    WriteBytes("\r\0\n\0", 4);
  } else {
    WriteBytes("\r\n", 2);
  }
}
