// The storage's components as the component streaming sees them (their published properties,
// registered by class name), and the storage's operations that keep components and persistent
// objects in buffer keys.
#include "platform/rtl/Filer.h"
#include "platform/rtl/TypInfo.h"
#include "storage/rsEncryptor.h"
#include "storage/rsIniData.h"
#include "storage/rsStorage.h"
#include "storage/rsStorageData.h"
#include "storage/rsUtils.h"

#include <mutex>

using rtl::TClassBuilder;
using rtl::TClassInfo;

namespace {

// Packs an EnumSet into an integer mask for the streaming's set properties: bit i is set when the
// enumerator numbered i is in the set, and only the first count enumerators are looked at. For
// example, a set holding only the second enumerator, with count 2, gives 0b10 = 2.
template <class E>
int64_t SetBits(EnumSet<E> set, unsigned count) {
  int64_t bits = 0;
  for (unsigned i = 0; i < count; ++i)
    if (set.Contains(static_cast<E>(i))) bits |= int64_t{1} << i;
  return bits;
}

// The inverse of SetBits. Bits at or above count are ignored, so a mask of 0b111 read with count 2
// gives just the first two enumerators.
template <class E>
EnumSet<E> SetOfBits(int64_t bits, unsigned count) {
  EnumSet<E> set;
  for (unsigned i = 0; i < count; ++i)
    if (bits & (int64_t{1} << i)) set.Include(static_cast<E>(i));
  return set;
}

// A reference property that takes components of one class only.
template <class C>
C* As(TComponent* component) {
  auto* typed = dynamic_cast<C*>(component);
  // A null component passes through and clears the reference. A component of any other class
  // raises EReadError, so a wrong type is never stored in the property.
  if (component && !typed) throw rtl::EReadError(u"Invalid property value");
  return typed;
}

// A namespace-scope constant whose constructor runs during this file's static initialization, so
// the class names get registered without any caller having to ask.
const struct Registration {
  Registration() { RegisterStorageClasses(); }
} kRegistration;

}  // namespace

// ---- published properties -----------------------------------------------------------------

const TClassInfo& TrsStorage::StaticClassInfo() {
  // A function-local static, so the table is built once, on the first call. The default 1 of
  // Options is bit 0, which means only soSaveOnClose. Active defaults to false.
  static const TClassInfo info =
      // The storage's own properties are written first, in this order, before the others by name.
      TClassBuilder<TrsStorage>("TrsStorage", TComponent::StaticClassInfo())
          .Bool(
              "Active", [](TrsStorage& s) { return s.Active(); }, [](TrsStorage& s, bool v) { s.SetActive(v); }, false)
          .Lead()
          .Component(
              "Encryptor", [](TrsStorage& s) -> TComponent* { return s.Encryptor(); },
              [](TrsStorage& s, TComponent* c) { s.SetEncryptor(As<TrsEncryptor>(c)); })
          .Lead()
          .Component(
              "StorageData", [](TrsStorage& s) -> TComponent* { return s.StorageData(); },
              [](TrsStorage& s, TComponent* c) { s.SetStorageData(As<TrsStorageData>(c)); })
          .Lead()
          .String(
              "RootSection", [](TrsStorage& s) { return s.RootSection(); },
              [](TrsStorage& s, const String& v) { s.SetRootSection(v); })
          .Lead()
          .Set(
              "Options", [](TrsStorage& s) { return SetBits(s.Options(), 2); },
              [](TrsStorage& s, int64_t v) { s.SetOptions(SetOfBits<TrsStorageOption>(v, 2)); },
              {"soSaveOnClose", "soSaveEmptySection"}, 1)
          .Lead()
          .Event("OnAfterLoad", [](TrsStorage& s) { return &s.FOnAfterLoad; })
          .Event("OnAfterSave", [](TrsStorage& s) { return &s.FOnAfterSave; })
          .Event("OnBeforeLoad", [](TrsStorage& s) { return &s.FOnBeforeLoad; })
          .Event("OnBeforeSave", [](TrsStorage& s) { return &s.FOnBeforeSave; })
          .Event("OnKeyAdd", [](TrsStorage& s) { return &s.FOnKeyAdd; })
          .Event("OnKeyDeletion", [](TrsStorage& s) { return &s.FOnKeyDeletion; })
          .Build();
  // Every call hands out the same table.
  return info;
}

const TClassInfo& TrsStorageData::StaticClassInfo() {
  // Publishes only events; TrsStreamData builds on this table as its parent.
  static const TClassInfo info = TClassBuilder<TrsStorageData>("TrsStorageData", TComponent::StaticClassInfo())
                                     .Event("OnAfterLoad", [](TrsStorageData& d) { return &d.FOnAfterLoad; })
                                     .Event("OnAfterSave", [](TrsStorageData& d) { return &d.FOnAfterSave; })
                                     .Event("OnBeforeLoad", [](TrsStorageData& d) { return &d.FOnBeforeLoad; })
                                     .Event("OnBeforeSave", [](TrsStorageData& d) { return &d.FOnBeforeSave; })
                                     .Event("OnProgress", [](TrsStorageData& d) { return &d.FOnProgress; })
                                     .Build();
  return info;
}

const TClassInfo& TrsStreamData::StaticClassInfo() {
  // The FileDir default is the index of fdApplication (1), and the Options default 1 is
  // doAutoName. Both match the field initializers in TrsStreamData.
  static const TClassInfo info =
      TClassBuilder<TrsStreamData>("TrsStreamData", TrsStorageData::StaticClassInfo())
          .Enum(
              "FileDir", [](TrsStreamData& d) { return d.FileDir(); },
              [](TrsStreamData& d, int64_t v) { d.SetFileDir(static_cast<TrsStreamFileDir>(v)); },
              {"fdCustom", "fdApplication", "fdWindows", "fdUserProfile"},
              static_cast<int64_t>(TrsStreamFileDir::fdApplication))
          .String(
              "FileName", [](TrsStreamData& d) { return d.FileName(); },
              [](TrsStreamData& d, const String& v) { d.SetFileName(v); })
          .Set(
              "Options", [](TrsStreamData& d) { return SetBits(d.Options(), 2); },
              [](TrsStreamData& d, int64_t v) { d.SetOptions(SetOfBits<TrsStreamDataOption>(v, 2)); },
              {"doAutoName", "doAutoCreateDir"}, 1)
          .Bool(
              "Unicode", [](TrsStreamData& d) { return d.Unicode(); },
              [](TrsStreamData& d, bool v) { d.SetUnicode(v); }, false)
          .Event("OnLoadFromStream", [](TrsStreamData& d) { return &d.FOnLoadFromStream; })
          .Event("OnSaveToStream", [](TrsStreamData& d) { return &d.FOnSaveToStream; })
          .Build();
  return info;
}

const TClassInfo& TrsIniData::StaticClassInfo() {
  // CompactOptions has one flag, coHexStr, and its default 0 is the empty set.
  static const TClassInfo info =
      TClassBuilder<TrsIniData>("TrsIniData", TrsStreamData::StaticClassInfo())
          .Set(
              "CompactOptions", [](TrsIniData& d) { return SetBits(d.CompactOptions(), 1); },
              [](TrsIniData& d, int64_t v) { d.SetCompactOptions(SetOfBits<TrsIniCompactOption>(v, 1)); }, {"coHexStr"},
              0)
          .Bool(
              "FixedDateTimeFormat", [](TrsIniData& d) { return d.FixedDateTimeFormat(); },
              [](TrsIniData& d, bool v) { d.SetFixedDateTimeFormat(v); }, false)
          .Build();
  return info;
}

const TClassInfo& TrsEncryptor::StaticClassInfo() {
  // Active is bound through member pointers and defaults to true.
  static const TClassInfo info = TClassBuilder<TrsEncryptor>("TrsEncryptor", TComponent::StaticClassInfo())
                                     .Bool("Active", &TrsEncryptor::Active, true)
                                     .Build();
  return info;
}

const TClassInfo& TrsAesEncryptor::StaticClassInfo() {
  // Adds no properties of its own; Active comes in through TrsEncryptor's table as the parent.
  static const TClassInfo info =
      TClassBuilder<TrsAesEncryptor>("TrsAesEncryptor", TrsEncryptor::StaticClassInfo()).Build();
  return info;
}

void RegisterStorageClasses() {
  // By name: each class's table is built when a reader first looks for it, not at every
  // program's start.
  static std::once_flag once;
  // call_once makes repeated calls register only once. Four names are registered here;
  // TrsStorageData and TrsStreamData are reached only as parents of TrsIniData.
  std::call_once(once, [] {
    rtl::RegisterClass("TrsStorage", &TrsStorage::StaticClassInfo);
    rtl::RegisterClass("TrsIniData", &TrsIniData::StaticClassInfo);
    rtl::RegisterClass("TrsEncryptor", &TrsEncryptor::StaticClassInfo);
    rtl::RegisterClass("TrsAesEncryptor", &TrsAesEncryptor::StaticClassInfo);
  });
}

// ---- components and persistent objects in buffer keys ----------------------------------------

const std::string& TrsKeyWrapper::RequireBuffer(const char16_t* typeWord) const {
  // The current key's value must be a buffer. Any other kind raises through RaiseRead, with
  // typeWord naming what was expected. The reference points into the key's value.
  const TrsKeyValue& v = Require(typeWord, false).Value;
  if (v.kvType != kvtBuffer) RaiseRead(typeWord);
  return v.VBuffer;
}

void TrsKeyWrapper::GetComponentProps(TComponent& instance) {
  // The whole component is streamed into memory first. Its bytes then become the key's buffer,
  // with the size narrowed to int32_t.
  TMemoryStream stream;
  rtl::WriteComponent(stream, instance);
  SetAsBuffer(stream.Memory(), static_cast<int32_t>(stream.Size()));
}

TComponent* TrsKeyWrapper::SetComponentProps(TComponent* instance) const {
  TMemoryStream stream;
  // The key's bytes are copied into a fresh stream, and the streaming reader fills instance from
  // that stream.
  stream.SetBytes(RequireBuffer(u"component"));
  return rtl::ReadComponent(stream, instance);
}

bool TrsKeyWrapper::GetPersistentProps(TPersistent& instance) {
  TMemoryStream stream;
  // Only the object's properties are written, with no component header. The result is always true.
  rtl::WriteProperties(stream, instance);
  SetAsBuffer(stream.Memory(), static_cast<int32_t>(stream.Size()));
  return true;
}

bool TrsKeyWrapper::SetPersistentProps(TPersistent& instance) const {
  const std::string& bytes = RequireBuffer(u"persistent");
  // An empty buffer leaves instance untouched and still reports true.
  if (!bytes.empty()) {
    TMemoryStream stream;
    stream.SetBytes(bytes);
    rtl::ReadProperties(stream, instance);
  }
  return true;
}

TComponent* TrsStorage::ReadComponent(std::u16string_view key, TComponent* instance) {
  // A negative index from FindKey means there is no such key. In that case the result is null and
  // instance is not read into.
  return FindKey(key, false) < 0 ? nullptr : FKeyWrapper->SetComponentProps(instance);
}

bool TrsStorage::ReadPersistent(std::u16string_view key, TPersistent& instance) {
  // A missing key gives false. An existing key that holds no buffer raises instead of returning
  // false.
  return FindKey(key, false) < 0 ? false : FKeyWrapper->SetPersistentProps(instance);
}

void TrsStorage::WriteComponent(std::u16string_view key, TComponent& instance) {
  // FindKey with true is asked for a key to write into. When it still gives a negative index,
  // nothing is written and nothing is reported.
  if (FindKey(key, true) >= 0) FKeyWrapper->GetComponentProps(instance);
}

void TrsStorage::WritePersistent(std::u16string_view key, TPersistent& instance) {
  // Same rule as WriteComponent: a negative index skips the write silently.
  if (FindKey(key, true) >= 0) FKeyWrapper->GetPersistentProps(instance);
}
