// The configuration storage: a tree of named sections holding named, typed keys, kept in two
// sorted lists, with a current section against which every name is resolved, typed reads and
// writes of key values, the key cursor and the section cursor, key events and client
// notifications.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FloatConv.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Variants.h"
#include "storage/ChildNameTable.h"
#include "storage/EnumSet.h"
#include "storage/SortedRecordList.h"
#include "storage/ValueText.h"
#include "storage/rsUtils.h"

class TrsStorage;
class TrsStorageData;
class TrsEncryptor;

// A notification with its sender, as the class library's notify event.
using TrsNotifyEvent = std::function<void(TObject* Sender)>;

enum class TrsStorageOption : uint8_t {
  soSaveOnClose,       // Close saves before deactivating
  soSaveEmptySection,  // the writer also writes sections (and the root) without keys
};
using TrsStorageOptions = EnumSet<TrsStorageOption>;

// The operations in progress.
enum class TrsStorageState : uint8_t { ssClearing, ssLoading, ssMerging, ssSaving, ssSavingChanges };
using TrsStorageStates = EnumSet<TrsStorageState>;

// The events around loading and saving, which a storage and its data back-end both raise.
class LoadSaveEvents {
 public:
  const TrsNotifyEvent& OnBeforeLoad() const { return FOnBeforeLoad; }
  void SetOnBeforeLoad(TrsNotifyEvent handler) { FOnBeforeLoad = std::move(handler); }
  const TrsNotifyEvent& OnAfterLoad() const { return FOnAfterLoad; }
  void SetOnAfterLoad(TrsNotifyEvent handler) { FOnAfterLoad = std::move(handler); }
  const TrsNotifyEvent& OnBeforeSave() const { return FOnBeforeSave; }
  void SetOnBeforeSave(TrsNotifyEvent handler) { FOnBeforeSave = std::move(handler); }
  const TrsNotifyEvent& OnAfterSave() const { return FOnAfterSave; }
  void SetOnAfterSave(TrsNotifyEvent handler) { FOnAfterSave = std::move(handler); }

 protected:
  TrsNotifyEvent FOnAfterLoad, FOnAfterSave, FOnBeforeLoad, FOnBeforeSave;
};

// Type codes of a key value.
enum : uint16_t {
  kvtEmpty = 0,
  kvtString = 1,
  kvtBuffer = 2,
  kvtInteger = 3,
  kvtFloat = 4,
  kvtCurrency = 5,
  kvtDateTime = 6,
  kvtBoolean = 7,
  kvtPoint = 8,
  kvtInt64 = 9,
  kvtPointer = 10,
};

// The bytes of a buffer value: none is kept until bytes are stored, so that the many keys of
// other types carry one pointer for it.
class TrsBytes {
 public:
  TrsBytes() = default;
  TrsBytes(const TrsBytes& other) : m_bytes(other.m_bytes ? std::make_unique<std::string>(*other.m_bytes) : nullptr) {}
  TrsBytes(TrsBytes&&) noexcept = default;
  TrsBytes& operator=(const TrsBytes& other) {
    if (this != &other) m_bytes = other.m_bytes ? std::make_unique<std::string>(*other.m_bytes) : nullptr;
    return *this;
  }
  TrsBytes& operator=(TrsBytes&&) noexcept = default;
  TrsBytes& operator=(std::string bytes) {
    m_bytes = bytes.empty() ? nullptr : std::make_unique<std::string>(std::move(bytes));
    return *this;
  }

  operator const std::string&() const { return m_bytes ? *m_bytes : Empty(); }
  const char* data() const { return static_cast<const std::string&>(*this).data(); }
  char* data() {
    if (!m_bytes) m_bytes = std::make_unique<std::string>();
    return m_bytes->data();
  }
  size_t size() const { return m_bytes ? m_bytes->size() : 0; }
  void assign(const char* bytes, size_t count) { *this = std::string(bytes, count); }
  // Releases the bytes.
  void clear() { m_bytes.reset(); }
  bool operator==(const TrsBytes& other) const {
    return static_cast<const std::string&>(*this) == static_cast<const std::string&>(other);
  }

 private:
  static const std::string& Empty();
  std::unique_ptr<std::string> m_bytes;
};

// One key's value: flags the store carries along, a type code and an 8-byte value area read
// through the typed views; a string or buffer value owns its text or bytes.
struct TrsKeyValue {
  uint64_t Data = 0;     // the value area
  TrsValueText VString;  // text of a string value
  TrsBytes VBuffer;      // bytes of a buffer value
  uint16_t Options = 0;
  uint16_t kvType = kvtEmpty;

  int32_t VInteger() const { return static_cast<int32_t>(static_cast<uint32_t>(Data)); }
  double VDouble() const;
  Currency VCurrency() const { return Currency{VInt64()}; }
  rtl::TDateTime VDateTime() const { return VDouble(); }
  int32_t VBoolean() const { return VInteger(); }
  int32_t X() const { return VInteger(); }
  int32_t Y() const { return static_cast<int32_t>(static_cast<uint32_t>(Data >> 32)); }
  int64_t VInt64() const { return static_cast<int64_t>(Data); }
  void* VPointer() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(Data)); }

  // Releases text and bytes and zeroes the value area; the type code stays.
  void ClearValue();
};

// A key's record. The section id takes the room that the value's layout leaves at its end, and
// the name is shared with the other keys of that name: a large configuration holds a million.
struct TrsKeyItem {
  [[no_unique_address]] TrsKeyValue Value;
  int32_t SectionId = 0;  // 0: a key of the root
  SharedName NameRef;     // the name as written and its sort key: the list's order

  const String& Name() const { return NameRef->Text; }
};
static_assert(sizeof(TrsKeyItem) <= 48, "a key record stays small: a large configuration holds a million");

struct TrsSectionItem {
  String Name;
  int32_t Id = 0;
  int32_t ParentId = 0;  // 0: directly under the root
  SharedName NameKey;    // Name's shared form: its sort key orders the list
};

// Notifications that the storage sends to its client components.
enum TrsClientNotification : uint8_t {
  scnNone,
  scnClear,
  scnLoad,
  scnSectionAdd,
  scnSectionDelete,
  scnSectionModify,
  scnSectionClear,
  scnRootSectionChanged,
  scnKeyAdd,
  scnKeyDelete,
  scnKeyModify,
  scnKeyValueModify,
};
constexpr int kClientNotificationCount = 12;
using TrsClientNotifications = uint16_t;  // bit n: notification n
constexpr TrsClientNotifications NotificationBit(TrsClientNotification n) {
  return static_cast<TrsClientNotifications>(1u << n);
}

// A component that asked the storage for notifications.
class TrsStorageClient {
 public:
  virtual ~TrsStorageClient() = default;
  virtual TrsClientNotifications Notifications() const = 0;
  virtual bool ClientActive() const { return true; }
  // WParam: the text that the notification names (a path or a key name), or "".
  virtual void StorageNotification(TrsClientNotification value, const String& wParam, intptr_t lParam) = 0;
};

// The storage's clients, by notification, in subscription order.
class TrsClientList {
 public:
  int Add(TrsStorageClient* client);
  void Delete(int index);
  void Remove(TrsStorageClient* client);
  int IndexOf(const TrsStorageClient* client) const;
  int Count() const { return static_cast<int>(FList.size()); }
  TrsStorageClient* GetClient(int index) const;
  bool NotificationExist(TrsClientNotification value) const { return !FItems[value].empty(); }
  // True when a notification would reach a client now.
  bool Listens(TrsClientNotification value) const { return FActive && NotificationExist(value); }
  void Clear();
  void DoNotification(TrsClientNotification value, const String& wParam, intptr_t lParam);

  bool Active() const { return FActive; }
  void SetActive(bool active) { FActive = active; }

 private:
  std::vector<TrsStorageClient*> FList;
  std::vector<TrsStorageClient*> FItems[kClientNotificationCount];
  bool FActive = true;
};

// Sender and key name.
using TrsStorageKeyEvent = std::function<void(TrsStorage* sender, const String& key)>;

// The key cursor: designates a key by its index in the key list. It stays meaningful until
// the key list changes next; an index that no longer names a key designates nothing.
class TrsKeyWrapper {
 public:
  explicit TrsKeyWrapper(TrsStorage& storage) : FStorage(storage) {}

  TrsStorage& Storage() const { return FStorage; }
  int32_t Index() const { return FKeyIndex; }
  void SetIndex(int32_t index) { FKeyIndex = index; }
  // The designated key, or none.
  TrsKeyItem* Item() const;

  String Name() const;
  uint16_t KeyType() const;
  // Replaces the type code; a change between text or bytes and any other type resets the value.
  void SetKeyType(uint16_t value);
  uint16_t KeyOptions() const;
  void SetKeyOptions(uint16_t value);
  String SectionName() const;
  String SectionFullName() const;
  int32_t SectionLevel() const;
  // "\" + section path + "\" + name; "\\Name" for a key of the root.
  String FullName() const;

  // Typed reads, by the conversion table; a value that does not convert raises TrsException
  // (or EConvertError for text that is no number or date).
  String AsString() const;
  int32_t AsInteger() const;
  int64_t AsInt64() const;
  double AsFloat() const;
  Currency AsCurrency() const;
  rtl::TDateTime AsDateTime() const;
  bool AsBoolean() const;
  TPoint AsPoint() const;
  void* AsPointer() const;
  Variant AsVariant() const;

  // Typed writes: the old value is released, then the new one stored with its type code.
  void SetAsString(std::u16string_view value);
  void SetAsInteger(int32_t value);
  void SetAsInt64(int64_t value);
  void SetAsFloat(double value);
  void SetAsCurrency(Currency value);
  void SetAsDateTime(rtl::TDateTime value);
  void SetAsBoolean(bool value);  // stored as -1 or 0
  void SetAsPoint(TPoint value);
  void SetAsPointer(void* value);
  void SetAsVariant(const Variant& value);

  // Releases text or bytes and zeroes the value, keeping the type code.
  void Clear();
  bool EqualValue(const TrsKeyValue& other) const;
  void AssignValue(const TrsKeyValue& other);
  void AssignValueTo(TrsKeyValue& other) const;

  // Copies min(count, size) bytes of a buffer (or the UTF-16 bytes of a string) and gives that
  // number; with count <= 0 copies nothing and gives the size; other types give 0.
  int32_t GetAsBuffer(void* buffer, int32_t count) const;
  void SetAsBuffer(const void* buffer, int32_t count);
  // Writes those bytes into the stream at its position and gives their number; other types
  // write nothing and give 0.
  int32_t GetAsStream(TStream& stream) const;
  // Stores the whole stream, read from its start, as a buffer.
  void SetAsStream(TStream& stream);

  // The array form: a 4-byte count, then per element a 4-byte variant type code and its payload.
  int32_t GetAsArray(Variant& values) const;
  void SetAsArray(const Variant& values);

  // A component (with what it owns nested) or a persistent object's property list, in the
  // class library's binary streaming, as a buffer. The readers take a buffer key only; any
  // other type raises TrsException. SetComponentProps reads into instance, or makes a component
  // of the stream's class when instance is null, and gives it.
  void GetComponentProps(TComponent& instance);
  TComponent* SetComponentProps(TComponent* instance) const;
  bool GetPersistentProps(TPersistent& instance);
  bool SetPersistentProps(TPersistent& instance) const;

 private:
  TrsKeyItem& Require(const char16_t* typeWord, bool writing) const;
  // The bytes of a buffer key; another type raises the read error with the type word.
  const std::string& RequireBuffer(const char16_t* typeWord) const;
  [[noreturn]] void RaiseRead(const char16_t* typeWord) const;
  TrsKeyValue& Fresh(uint16_t type);

  TrsStorage& FStorage;
  int32_t FKeyIndex = -1;
};

// The section cursor: the section at the storage's section iteration position.
class TrsSectionWrapper {
 public:
  explicit TrsSectionWrapper(TrsStorage& storage) : FStorage(storage) {}
  int32_t Index() const { return FSectionIndex; }
  void SetIndex(int32_t index) { FSectionIndex = index; }
  const TrsSectionItem* Item() const;

  String Name() const;
  int32_t Id() const;
  int32_t ParentId() const;
  String FullName() const;
  int32_t Level() const;

 private:
  TrsStorage& FStorage;
  int32_t FSectionIndex = -1;
};

// The lists' order: keys by section, then name; sections by parent, then name.
struct KeyRecordOrder {
  static int32_t Group(const TrsKeyItem& item) { return item.SectionId; }
  static const std::string* Key(const TrsKeyItem& item) { return &item.NameRef->SortKey; }
  static uint32_t KeyHandle(const TrsKeyItem& item) { return item.NameRef->Number; }
  static std::string_view KeyText(uint32_t handle) { return SortKeyOfNumber(handle); }
};
struct SectionRecordOrder {
  static int32_t Group(const TrsSectionItem& item) { return item.ParentId; }
  static const std::string* Key(const TrsSectionItem& item) { return &item.NameKey->SortKey; }
  static uint32_t KeyHandle(const TrsSectionItem& item) { return item.NameKey->Number; }
  static std::string_view KeyText(uint32_t handle) { return SortKeyOfNumber(handle); }
};

class TrsStorage : public TComponent, public LoadSaveEvents {
  RTL_PUBLISHED
 public:
  explicit TrsStorage(TComponent* owner = nullptr);
  ~TrsStorage() override;
  TrsStorage(const TrsStorage&) = delete;
  TrsStorage& operator=(const TrsStorage&) = delete;

  static constexpr const char16_t* Version = u"3.61";

  // ---- current section ----
  // The path text as last set ("" at the root).
  const String& RootSection() const { return FRootSection; }
  // Makes the section at the path (always from the root) current, creating it and its missing
  // parents; "" selects the root. A path that cannot be resolved leaves the root current.
  void SetRootSection(std::u16string_view value);
  bool ChangeDownRootSection(const String& section);
  bool ChangeUpRootSection();

  // ---- sections ----
  bool SectionAdd(const String& section);
  void SectionDelete(const String& section);
  bool SectionExist(const String& section);
  void SectionClear(const String& section);
  // Removes every subsection and key of the current section.
  void Clear();
  int32_t SectionCount() const;
  void SectionList(TStringList& strings) const;
  String SectionName() const;
  void SectionRename(const String& oldName, const String& newName);

  // ---- keys ----
  int32_t KeyCount() const;
  void KeyDelete(const String& key);
  bool KeyExist(const String& key);
  void KeyList(TStringList& strings) const;
  void KeyRename(const String& oldName, const String& newName);
  Variant GetValue(const String& key);
  void SetValue(const String& key, const Variant& value);
  int32_t GetKeyType(const String& key);
  void SetKeyType(const String& key, uint16_t value);
  uint16_t GetKeyOptions(const String& key);
  void SetKeyOptions(const String& key, uint16_t value);

  // ---- iteration: list positions, -1 at the end ----
  int32_t KeyFirst();
  int32_t KeyLast();
  int32_t KeyNext();
  int32_t KeyPrior();
  int32_t SectionFirst();
  int32_t SectionLast();
  int32_t SectionNext();
  int32_t SectionPrior();

  // ---- typed values: reads give the default for a missing key and never create it ----
  String ReadString(std::u16string_view key, const String& defValue);
  AnsiString ReadText(std::u16string_view key, const AnsiString& defValue);
  int32_t ReadInteger(std::u16string_view key, int32_t defValue);
  int64_t ReadInt64(std::u16string_view key, int64_t defValue);
  double ReadFloat(std::u16string_view key, double defValue);
  Currency ReadCurrency(std::u16string_view key, Currency defValue);
  rtl::TDateTime ReadDateTime(std::u16string_view key, rtl::TDateTime defValue);
  bool ReadBoolean(std::u16string_view key, bool defValue);
  // (0, 0) for a missing key.
  TPoint ReadPoint(std::u16string_view key);
  void* ReadPointer(std::u16string_view key, void* defValue);
  int32_t ReadBuffer(std::u16string_view key, void* buffer, int32_t count);
  int32_t ReadStream(std::u16string_view key, TStream& stream);
  int32_t ReadArray(std::u16string_view key, Variant& values);

  // Writes create the key and its missing sections; a name that cannot be resolved writes nothing.
  void WriteString(std::u16string_view key, std::u16string_view value);
  void WriteText(std::u16string_view key, const AnsiString& value);
  void WriteInteger(std::u16string_view key, int32_t value);
  void WriteInt64(std::u16string_view key, int64_t value);
  void WriteFloat(std::u16string_view key, double value);
  void WriteCurrency(std::u16string_view key, Currency value);
  void WriteDateTime(std::u16string_view key, rtl::TDateTime value);
  void WriteBoolean(std::u16string_view key, bool value);
  void WritePoint(std::u16string_view key, TPoint value);
  void WritePointer(std::u16string_view key, void* value);
  void WriteBuffer(std::u16string_view key, const void* buffer, int32_t count);
  void WriteStream(std::u16string_view key, TStream& stream);
  void WriteArray(std::u16string_view key, const Variant& values);

  // ---- components and persistent objects, kept in buffer keys ----
  // Missing key: ReadComponent gives null (nothing made), ReadPersistent false.
  TComponent* ReadComponent(std::u16string_view key, TComponent* instance);
  bool ReadPersistent(std::u16string_view key, TPersistent& instance);
  void WriteComponent(std::u16string_view key, TComponent& instance);
  void WritePersistent(std::u16string_view key, TPersistent& instance);

  // ---- whole store ----
  // Removes every key (each with its removal event) and every section.
  void ClearAll();

  // ---- life cycle: activation, loading and saving through the data back-end ----
  bool Active() const { return FActive; }
  // True opens, False closes.
  void SetActive(bool value);
  // Activates; loads unless the storage is still being read from its form.
  void Open();
  // Deactivates, saving first with soSaveOnClose; the data stay in memory.
  void Close();
  // ClearAll, then Merge.
  void Load();
  // Reads the back-end's data into the store without emptying it first.
  void Merge();
  // Writes the whole store through the back-end. Refused (TrsException) over a file whose load
  // (Load or Merge) failed part-way, until a Load succeeds or ClearAll empties the store: part of
  // that file must not replace the whole of it. Saving to any other file is not refused.
  void Save();
  // The back-end's file is one whose load failed part-way (since the store was last emptied):
  // Save refuses.
  bool LoadFailed() const;
  TrsStorageData* StorageData() const { return FStorageData; }
  void SetStorageData(TrsStorageData* value);
  TrsStorageOptions Options() const { return FOptions; }
  void SetOptions(TrsStorageOptions value) { FOptions = value; }
  TrsStorageStates CurrentStates() const { return FCurrentStates; }
  // While the storage is being read from its form, activation waits for Loaded.
  void SetLoading(bool value) { FLoading = value; }
  bool Loading() const { return FLoading || (ComponentState() & rtl::csLoading); }
  // The form has been read: loads when activation was asked for meanwhile.
  void Loaded() override;
  // The encryptor whose passes run after each load and around each save (not owned).
  TrsEncryptor* Encryptor() const { return FEncryptor; }
  void SetEncryptor(TrsEncryptor* value);
  // Forgets a back-end or encryptor that is being destroyed.
  void Notification(TComponent* component, rtl::TOperation operation) override;

  // ---- for the file back-end ----
  // Position of the key (the key cursor then designates it), or -1.
  int32_t FindKey(std::u16string_view name, bool create);
  // FindKey with create for the name of a key line that the file reader met: its key is made
  // whatever its key part. A file brings back names that the program's own writes refuse (key
  // " B" of section A from the line "A\ B=1"); the writer puts such a key under a section above
  // its own, where its line reads back the same.
  int32_t FindKeyAsRead(std::u16string_view name);
  // Number of keys whose name a line of their own section cannot bring back (see FindKeyAsRead).
  int32_t OddKeyCount() const { return FOddKeyCount; }
  // Position of the section, or -1 (also for a path that names the root).
  int32_t FindSection(const String& path, bool create);
  // Names from the top down joined by "\"; "" for -1.
  String GetSectionPath(int32_t index) const;
  // [begin, end) of the keys of a section (0: the root); false and (-1, -1) when it has none.
  bool GetKeyRange(int32_t sectionId, int32_t& begin, int32_t& end) const;
  bool GetSectionChildRange(int32_t parentId, int32_t& begin, int32_t& end) const;
  // The record at a position; none outside the list.
  TrsKeyItem* GetKeyItem(int32_t index) const;
  TrsSectionItem* GetSectionItem(int32_t index) const;
  int32_t GetKeyItemCount() const { return FKeys.Count(); }
  int32_t GetSectionItemCount() const { return FSections.Count(); }
  // Growth hints of the reader. The sorted lists grow a block at a time and reserving ahead made
  // loading slower, so the hints are taken and do nothing.
  void GrowKeys(int32_t count) {}
  void GrowSections(int32_t count) {}

  // ---- current section's place in the lists ----
  int32_t SectionIdx() const;  // -1 at the root
  int32_t CurrentSectionId() const { return FSectionId; }
  bool CurrentKeyRange(int32_t& begin, int32_t& end) const { return GetKeyRange(FSectionId, begin, end); }
  bool CurrentChildRange(int32_t& begin, int32_t& end) const { return GetSectionChildRange(FSectionId, begin, end); }
  int32_t SectionMaxId() const { return FSectionMaxId; }

  TrsKeyWrapper& KeyWrapper() { return *FKeyWrapper; }
  TrsSectionWrapper& SectionWrapper() { return *FSectionWrapper; }
  TrsClientList& ClientList() { return FClientList; }

  const TrsStorageKeyEvent& OnKeyAdd() const { return FOnKeyAdd; }
  void SetOnKeyAdd(TrsStorageKeyEvent handler) { FOnKeyAdd = std::move(handler); }
  const TrsStorageKeyEvent& OnKeyDeletion() const { return FOnKeyDeletion; }
  void SetOnKeyDeletion(TrsStorageKeyEvent handler) { FOnKeyDeletion = std::move(handler); }

  // The storage's critical section; no operation takes it by itself.
  void Lock() { FLock.lock(); }
  void Unlock() { FLock.unlock(); }

  // Path of a section by id ("" for the root).
  String SectionPathOf(int32_t sectionId) const;
  // Depth of a section: 1 directly under the root; 0 for none.
  int32_t SectionLevelOf(int32_t sectionId) const;
  const TrsSectionItem* SectionById(int32_t id) const;

 protected:
  // Raised after a key is created and before a key is removed: point the key cursor at it,
  // notify the clients, call the event.
  virtual void DoKeyAdd(int32_t index);
  virtual void DoKeyDeletion(int32_t index);

 private:
  friend class TrsStorageData;
  // The back-end is going away.
  void ForgetStorageData() { FStorageData = nullptr; }
  // The back-end is being freed and still whole: saves through it when Close would.
  void StorageDataGoing();

  enum class Start { ByPath, Root, Current };
  using SectionProbe = ChildNameTable<TrsSectionItem>::Probe;
  // A section path being resolved name by name. Opening it starts fetching where its first name
  // is listed: what the caller does before resolving it overlaps that wait.
  struct SectionPath {
    std::u16string_view path;
    size_t end = 0;         // end of the name in probe
    int32_t current = 0;    // the section reached so far
    bool resolved = false;  // current is the result (-1: the path cannot be resolved)
    SectionProbe probe;     // the next name under current
  };
  SectionPath OpenSectionPath(std::u16string_view path, Start start) const;
  // Id of the section the path names: 0 for the root, -1 when it cannot be resolved.
  // When it names a listed section, *hint is set to the word its name's listing keeps for it
  // (where its keys are), else to nullptr.
  int32_t ResolveSectionPath(SectionPath& path, bool create, uint64_t** hint = nullptr);
  int32_t FindSectionId(std::u16string_view path, bool create, Start start, uint64_t** hint = nullptr) {
    SectionPath opened = OpenSectionPath(path, start);
    return ResolveSectionPath(opened, create, hint);
  }
  int32_t FindChild(const SectionProbe& probe, uint64_t** hint = nullptr) const;
  int32_t AddSection(int32_t parentId, std::u16string_view name);
  // Position of a key of a section, or -1.
  int32_t FindKeyIn(int32_t sectionId, std::u16string_view name) const;
  // With checked, a key part that the file cannot keep is refused (TrsException) when the key
  // would be made.
  int32_t FindKeyEx(std::u16string_view name, bool create, bool* created, bool checked = true);
  // Removes a key of a section, raising its removal event first.
  void RemoveKey(int32_t sectionId, const String& name);
  // Removes the subsections and keys of a section (not the section itself).
  void ClearSectionTree(int32_t sectionId);
  void RemoveSectionRecord(int32_t sectionId);
  void CopySectionTree(int32_t fromId, int32_t toId);
  bool IsInside(int32_t sectionId, int32_t ancestorId) const;
  // Resolves a path to its names without creating anything; false when a name is empty.
  bool PathNames(std::u16string_view path, Start start, std::vector<String>& names) const;
  std::vector<String> SectionNames(int32_t sectionId) const;
  void AfterSectionRemoval(bool currentRemoved);
  void Notify(TrsClientNotification value, const String& wParam) { FClientList.DoNotification(value, wParam, 0); }
  TrsKeyWrapper& PointAt(int32_t index);
  // Tells the encryptor (if any) that it serves this storage and runs one of its passes.
  void EncryptorPass(void (TrsEncryptor::*pass)());

  SortedRecordList<TrsKeyItem, KeyRecordOrder> FKeys;
  SortedRecordList<TrsSectionItem, SectionRecordOrder> FSections;
  std::vector<TrsSectionItem*> FSectionsById;  // by id (ids are handed out in turn); null: removed
  // The sections by parent and name as written: a path written as its sections were is
  // resolved without collating its names or searching the ordered list.
  ChildNameTable<TrsSectionItem> FSectionsByName;
  int32_t FSectionMaxId = 0;
  int32_t FOddKeyCount = 0;  // keys whose name is not StoredName::Keepable
  int32_t FSectionId = 0;    // current section, 0 for the root
  String FRootSection;
  int32_t FKeyIndex = -1;
  int32_t FKeyIterationsBegin = -1;
  int32_t FKeyIterationsEnd = -1;
  int32_t FSectionIndex = -1;
  std::unique_ptr<TrsKeyWrapper> FKeyWrapper;
  std::unique_ptr<TrsSectionWrapper> FSectionWrapper;
  TrsStorageKeyEvent FOnKeyAdd;
  TrsStorageKeyEvent FOnKeyDeletion;
  TrsClientList FClientList;
  std::recursive_mutex FLock;

  bool FActive = false;
  bool FLazyActive = false;
  bool FLoading = false;
  // The media whose load failed part-way since the store was last emptied: the back-end and its
  // file name (the back-end alone counts for a medium without a file).
  struct FailedLoad {
    const TrsStorageData* data;
    String medium;
  };
  std::vector<FailedLoad> FFailedLoads;
  TrsStorageOptions FOptions{TrsStorageOption::soSaveOnClose};
  TrsStorageData* FStorageData = nullptr;
  TrsEncryptor* FEncryptor = nullptr;
  TrsStorageStates FCurrentStates;
};
