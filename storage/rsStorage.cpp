// The section and key store: lookups, section and key operations, iteration, cursors, events.
#include "storage/rsStorage.h"

#include <algorithm>

namespace {

// Suspends the client notifications for a scope and restores the previous state.
class SuspendClients {
 public:
  // Remembers whether notifications were on and turns them off. The destructor puts back the
  // remembered state, so nested suspensions unwind correctly: an inner one remembers false and
  // restores false, and only the outermost turns notifications back on.
  explicit SuspendClients(TrsClientList& list) : m_list(list), m_was(list.Active()) { m_list.SetActive(false); }
  ~SuspendClients() { m_list.SetActive(m_was); }

 private:
  TrsClientList& m_list;
  bool m_was;
};

// Splits a key name at its last delimiter.
void SplitKeyName(std::u16string_view name, std::u16string_view& section, std::u16string_view& key) {
  // Scans back from the end to the last delimiter. The section part is everything before that
  // delimiter, without the delimiter itself, and the key part is everything after it. "A\B\C"
  // stops with end at 4, giving section "A\B" and key "C". "\Key" gives an empty section and
  // "Key". A name with no delimiter runs end down to 0 and becomes all key.
  size_t end = name.size();
  while (end > 0 && !IsKeyPathDelimiter(name[end - 1])) --end;
  section = end > 0 ? name.substr(0, end - 1) : std::u16string_view();
  key = name.substr(end);
}

}  // namespace

// ---- TrsClientList ----------------------------------------------------------------------

int TrsClientList::Add(TrsStorageClient* client) {
  // Adding a client that is already listed only returns its index. Its notification set is read
  // here, once, and recorded in the per-notification lists, so a later change to what the client
  // asks for is not picked up by adding it again.
  int index = IndexOf(client);
  if (index >= 0) return index;
  FList.push_back(client);
  TrsClientNotifications set = client->Notifications();
  for (int n = 0; n < kClientNotificationCount; ++n)
    if (set & NotificationBit(static_cast<TrsClientNotification>(n))) FItems[n].push_back(client);
  // The new client went to the end of FList, so its index is the last one.
  return Count() - 1;
}

// An index out of range, including the -1 that IndexOf gives for an unknown client, does nothing;
// that is why Remove can pass IndexOf's result straight in.
void TrsClientList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  TrsStorageClient* client = FList[static_cast<size_t>(index)];
  FList.erase(FList.begin() + index);
  // The client also leaves every per-notification list, so DoNotification can no longer reach it.
  for (auto& item : FItems) item.erase(std::remove(item.begin(), item.end(), client), item.end());
}

void TrsClientList::Remove(TrsStorageClient* client) {
  Delete(IndexOf(client));
}

int TrsClientList::IndexOf(const TrsStorageClient* client) const {
  auto it = std::find(FList.begin(), FList.end(), client);
  return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

TrsStorageClient* TrsClientList::GetClient(int index) const {
  return index >= 0 && index < Count() ? FList[static_cast<size_t>(index)] : nullptr;
}

void TrsClientList::Clear() {
  FList.clear();
  for (auto& item : FItems) item.clear();
}

void TrsClientList::DoNotification(TrsClientNotification value, const String& wParam, intptr_t lParam) {
  if (!Listens(value)) return;
  // A client may subscribe or leave while it is notified: walk a copy, and skip clients that
  // left in the meantime.
  const std::vector<TrsStorageClient*> snapshot = FItems[value];
  // The loop uses the copy, not FItems, because a handler adding or removing clients would change
  // the live vector during the walk.
  for (TrsStorageClient* client : snapshot) {
    if (IndexOf(client) < 0) continue;
    // A client that is still listed but reports itself inactive is skipped for this notification
    // only; it stays subscribed.
    if (client->ClientActive()) client->StorageNotification(value, wParam, lParam);
  }
}

// ---- TrsSectionWrapper --------------------------------------------------------------------

const TrsSectionItem* TrsSectionWrapper::Item() const {
  // The wrapper holds a rank in the section list, not the item itself, so it reads whatever
  // section is at that rank now. An index out of range gives null, and every getter below then
  // falls back to an empty or zero value.
  return FStorage.GetSectionItem(FSectionIndex);
}

String TrsSectionWrapper::Name() const {
  return Item() ? Item()->Name : String();
}
int32_t TrsSectionWrapper::Id() const {
  return Item() ? Item()->Id : 0;
}
int32_t TrsSectionWrapper::ParentId() const {
  return Item() ? Item()->ParentId : 0;
}
String TrsSectionWrapper::FullName() const {
  return Item() ? FStorage.GetSectionPath(FSectionIndex) : String();
}
// The number of names from this section up to the top, so a top-level section is at level 1.
int32_t TrsSectionWrapper::Level() const {
  return Item() ? FStorage.SectionLevelOf(Item()->Id) : 0;
}

// ---- TrsKeyWrapper: structure ------------------------------------------------------------

TrsKeyItem* TrsKeyWrapper::Item() const {
  // The key wrapper likewise holds a rank in the key list and re-reads the item on every call.
  return FStorage.GetKeyItem(FKeyIndex);
}

String TrsKeyWrapper::Name() const {
  return Item() ? Item()->Name() : String();
}

uint16_t TrsKeyWrapper::KeyType() const {
  return Item() ? Item()->Value.kvType : uint16_t{kvtEmpty};
}

void TrsKeyWrapper::SetKeyType(uint16_t value) {
  TrsKeyItem* item = Item();
  if (!item || item->Value.kvType == value) return;
  auto owns = [](uint16_t type) { return type == kvtString || type == kvtBuffer; };
  // Text and bytes are kept apart from the value area: a change into or out of them would
  // read one as the other, so the value starts afresh.
  if (owns(item->Value.kvType) || owns(value)) item->Value.ClearValue();
  // When neither the old type nor the new one is a string or buffer, the stored value is kept as
  // it is and is only read under the new type.
  item->Value.kvType = value;
}

uint16_t TrsKeyWrapper::KeyOptions() const {
  return Item() ? Item()->Value.Options : 0;
}

void TrsKeyWrapper::SetKeyOptions(uint16_t value) {
  if (TrsKeyItem* item = Item()) item->Value.Options = value;
}

String TrsKeyWrapper::SectionName() const {
  const TrsKeyItem* item = Item();
  // Only the key's own section name, not its path. It is empty when no section record has the
  // key's section id.
  const TrsSectionItem* section = item ? FStorage.SectionById(item->SectionId) : nullptr;
  return section ? section->Name : String();
}

String TrsKeyWrapper::SectionFullName() const {
  const TrsKeyItem* item = Item();
  return item ? FStorage.SectionPathOf(item->SectionId) : String();
}

int32_t TrsKeyWrapper::SectionLevel() const {
  const TrsKeyItem* item = Item();
  return item ? FStorage.SectionLevelOf(item->SectionId) : 0;
}

String TrsKeyWrapper::FullName() const {
  // Joins with backslashes around the section path, so key K in section path "A\B" gives "\A\B\K".
  return u"\\" + SectionFullName() + u"\\" + Name();
}

// ---- TrsStorage: life -----------------------------------------------------------------------

TrsStorage::TrsStorage(TComponent* owner)
    : TComponent(owner),
      FKeyWrapper(std::make_unique<TrsKeyWrapper>(*this)),
      FSectionWrapper(std::make_unique<TrsSectionWrapper>(*this)) {}

// ---- lookups --------------------------------------------------------------------------------

const TrsSectionItem* TrsStorage::SectionById(int32_t id) const {
  // Ids past the table, negative ids, and slots emptied by RemoveSectionRecord all give null.
  return id >= 0 && static_cast<size_t>(id) < FSectionsById.size() ? FSectionsById[static_cast<size_t>(id)] : nullptr;
}

int32_t TrsStorage::FindChild(const SectionProbe& probe, uint64_t** hint) const {
  if (hint) *hint = nullptr;
  // An empty name never matches a child. ResolveSectionPath relies on this to stop at an empty
  // path component.
  if (probe.name.empty()) return -1;
  // What a look-up reads next is usually the section's keys: their group, and their entries where
  // the listing's word says they were, are fetched while the name is being compared.
  const auto found = FSectionsByName.Lookup(probe, [this](int32_t id, uint64_t word) {
    FKeys.Prefetch(id);
    FKeys.PrefetchEntries(word);
  });
  if (found.id >= 0) {
    if (hint) *hint = found.word;
    // The hint is only filled on this fast path; the collation fallback below leaves it null.
    return found.id;
  }
  // Written in another case: found by collation.
  const int32_t index = FSections.Find(probe.parentId, &CachedName(probe.name)->SortKey);
  return index < 0 ? -1 : FSections.At(index).Id;
}

int32_t TrsStorage::AddSection(int32_t parentId, std::u16string_view name) {
  TrsSectionItem item;
  item.Name = String(name);
  item.NameKey = CachedName(name);
  item.ParentId = parentId;
  // Ids grow by one from the highest handed out. AddSection never gives out 0, which this code
  // treats as the top, above all sections.
  item.Id = FSectionMaxId + 1;
  int32_t index = FSections.Insert(std::move(item));
  // When the insert is refused, no id is used up, because FSectionMaxId only advances after a
  // successful insert.
  if (index < 0) return -1;
  TrsSectionItem* raw = &FSections.At(index);
  FSectionMaxId = raw->Id;
  // With an empty table and the first id 1, the reserve asks for max(8, 2, 0) = 8 slots and the
  // resize makes 2. Later, id 8 with capacity 8 asks for max(8, 9, 16) = 16 slots.
  if (FSectionsById.size() <= static_cast<size_t>(raw->Id)) {
    // Room for a few sections at once: a small file's then take one allocation.
    if (FSectionsById.capacity() <= static_cast<size_t>(raw->Id))
      FSectionsById.reserve(std::max<size_t>({8, static_cast<size_t>(raw->Id) + 1, 2 * FSectionsById.capacity()}));
    FSectionsById.resize(static_cast<size_t>(raw->Id) + 1);
  }
  FSectionsById[static_cast<size_t>(raw->Id)] = raw;
  // The new section goes into the by-name index as well, so FindChild's fast lookup finds it from
  // now on.
  FSectionsByName.Set(*raw);
  return raw->Id;
}

// Only the first path component is prepared here; walking the rest, and creating sections, is left
// to ResolveSectionPath. For "\A\B" the start is 0, pos is 1, end is 2, and the probe is "A" under
// 0.
TrsStorage::SectionPath TrsStorage::OpenSectionPath(std::u16string_view path, Start start) const {
  SectionPath opened;
  opened.path = path;
  if (path.empty()) {
    // An empty path comes back already resolved with -1, so it names no section.
    opened.current = -1;
    opened.resolved = true;
    return opened;
  }
  opened.current = FSectionId;
  // Root always starts from the top. ByPath starts from the top only when the path begins with a
  // delimiter; otherwise, as with Current, it starts from the current section.
  if (start == Start::Root || (start == Start::ByPath && IsKeyPathDelimiter(path[0]))) opened.current = 0;
  size_t pos = 0;
  while (pos < path.size() && IsKeyPathDelimiter(path[pos])) ++pos;
  // A path made only of delimiters resolves to the starting section itself.
  if (pos >= path.size()) {
    opened.resolved = true;
    return opened;
  }
  opened.end = pos;
  while (opened.end < path.size() && !IsKeyPathDelimiter(path[opened.end])) ++opened.end;
  opened.probe = FSectionsByName.Prepare(opened.current, path.substr(pos, opened.end - pos));
  return opened;
}

int32_t TrsStorage::ResolveSectionPath(SectionPath& path, bool create, uint64_t** hint) {
  if (hint) *hint = nullptr;
  while (!path.resolved) {
    // Each round looks up one component under path.current and then prepares the next component as
    // the probe.
    int32_t child = FindChild(path.probe, hint);
    if (child < 0) {
      // This both stores and returns -1. An empty component, as the middle of "A\\B", is never
      // created even when create is set.
      if (!create || path.probe.name.empty()) return path.current = -1;
      // A header is one line: a name with a line break would come back as other sections and keys.
      // The names found so far exist, so none of them holds one, and nothing is made when one does.
      if (std::any_of(path.path.begin(), path.path.end(), IsIniLineEnd)) {
        throw TrsException(
            rtl::Format(u"Storage library error: Can't create section \"%s\": the configuration file "
                        u"cannot keep a section name that holds a line break.",
                        {String(path.path)}));
      }
      child = AddSection(path.current, path.probe.name);
      if (child < 0) return path.current = -1;
    }
    path.current = child;
    // Done at the last character or beyond; else past exactly one delimiter is the next name.
    if (path.end + 1 >= path.path.size()) break;
    const size_t pos = path.end + 1;
    path.end = pos;
    while (path.end < path.path.size() && !IsKeyPathDelimiter(path.path[path.end])) ++path.end;
    path.probe = FSectionsByName.Prepare(path.current, path.path.substr(pos, path.end - pos));
  }
  path.resolved = true;
  return path.current;
}

int32_t TrsStorage::FindSection(const String& path, bool create) {
  int32_t id = FindSectionId(path, create, Start::ByPath);
  // Both a failure and the top (id 0) give -1. Otherwise the caller gets the section's rank in the
  // sorted list, not its id.
  if (id <= 0) return -1;
  return FSections.Rank(*SectionById(id));
}

int32_t TrsStorage::FindKeyIn(int32_t sectionId, std::u16string_view name) const {
  // Gives a rank in the key list, or a negative value when the section has no such key.
  return FKeys.Find(sectionId, &CachedName(name)->SortKey);
}

int32_t TrsStorage::FindKeyEx(std::u16string_view fullName, bool create, bool* created, bool checked) {
  // Reset first, so every early return leaves created false.
  if (created) *created = false;
  std::u16string_view sectionPart, keyPart;
  SplitKeyName(fullName, sectionPart, keyPart);
  // The section's listing is fetched while the key's name is checked.
  SectionPath section = OpenSectionPath(sectionPart, Start::ByPath);
  // The file must be able to keep every key of the store (no such key can exist, so this refuses
  // only its creation), and nothing is made for a key that is refused.
  if (create && checked && !IsKeepableKeyName(keyPart)) {
    RaiseStorageError(ekSetKeyValue,
                      rtl::Format(u"Can't create key \"%s\": the configuration file cannot keep a key name that "
                                  u"holds \"=\" or a line break or begins with a blank or a comment character.",
                                  {String(keyPart)}));
  }
  int32_t sectionId;
  uint64_t* hint = nullptr;
  if (sectionPart.empty()) {
    // With no section part, a leading delimiter ("\Key") puts the key at the top (id 0); otherwise
    // the key belongs to the current section.
    sectionId = !fullName.empty() && IsKeyPathDelimiter(fullName[0]) ? 0 : FSectionId;
  } else {
    // A section part that names the root ("\\Key") names no section.
    sectionId = ResolveSectionPath(section, create, &hint);
    if (sectionId <= 0) return -1;
  }
  const SharedName* name = &CachedName(keyPart);
  bool inserted = false;
  auto newKey = [&] {
    TrsKeyItem item;
    item.NameRef = *name;
    item.SectionId = sectionId;
    return item;
  };
  // Without create this is only a lookup, and inserted stays false.
  int32_t index = create ? FKeys.FindOrInsert(sectionId, &(*name)->SortKey, newKey, inserted)
                         : FKeys.Find(sectionId, &(*name)->SortKey);
  // Where the section's keys are now, for the next look-up of the section to fetch them early.
  if (hint) *hint = FKeys.EntriesHint(sectionId);
  if (inserted) {
    if (created) *created = true;
    // FOddKeyCount counts keys whose names the file cannot keep. Only an unchecked creation, as in
    // FindKeyAsRead, can add one.
    if (!(*name)->Keepable) ++FOddKeyCount;
    const uint64_t changes = FKeys.Changes();
    DoKeyAdd(index);
    // The event may have changed the store.
    if (FKeys.Changes() != changes) index = FindKeyIn(sectionId, keyPart);
  }
  // Every successful lookup leaves the key wrapper on the found key; GetKeyType and the other
  // per-key calls read through it.
  if (index >= 0) PointAt(index);
  return index;
}

int32_t TrsStorage::FindKey(std::u16string_view name, bool create) {
  return FindKeyEx(name, create, nullptr);
}

int32_t TrsStorage::FindKeyAsRead(std::u16string_view name) {
  // Creates the key without the keepable-name check, so a name taken from read text that the file
  // could not write again is still accepted, and is counted in FOddKeyCount.
  return FindKeyEx(name, true, nullptr, false);
}

TrsKeyWrapper& TrsStorage::PointAt(int32_t index) {
  FKeyWrapper->SetIndex(index);
  return *FKeyWrapper;
}

std::vector<String> TrsStorage::SectionNames(int32_t sectionId) const {
  std::vector<String> names;
  // Walks up through parents until no record is found, then reverses the list. A section C under B
  // under A gives ["A", "B", "C"].
  for (const TrsSectionItem* s = SectionById(sectionId); s; s = SectionById(s->ParentId)) names.push_back(s->Name);
  std::reverse(names.begin(), names.end());
  return names;
}

String TrsStorage::SectionPathOf(int32_t sectionId) const {
  String path;
  for (const String& name : SectionNames(sectionId)) {
    if (!path.empty()) path += u'\\';
    path += name;
  }
  return path;
}

String TrsStorage::GetSectionPath(int32_t index) const {
  const TrsSectionItem* item = GetSectionItem(index);
  return item ? SectionPathOf(item->Id) : String();
}

int32_t TrsStorage::SectionLevelOf(int32_t sectionId) const {
  return static_cast<int32_t>(SectionNames(sectionId).size());
}

bool TrsStorage::GetKeyRange(int32_t sectionId, int32_t& begin, int32_t& end) const {
  // The section's keys lie between the rank of its id and the rank of the next id, as a half-open
  // range. If section 3 holds the keys at ranks 5 to 8, the result is begin 5, end 9.
  begin = FKeys.Rank(sectionId, nullptr);
  end = FKeys.Rank(sectionId + 1, nullptr);
  // An empty range is reported as -1, -1 with false, so callers never loop over it.
  if (begin == end) begin = end = -1;
  return begin >= 0;
}

bool TrsStorage::GetSectionChildRange(int32_t parentId, int32_t& begin, int32_t& end) const {
  begin = FSections.Rank(parentId, nullptr);
  end = FSections.Rank(parentId + 1, nullptr);
  if (begin == end) begin = end = -1;
  return begin >= 0;
}

TrsKeyItem* TrsStorage::GetKeyItem(int32_t index) const {
  return index >= 0 && index < FKeys.Count() ? &FKeys.At(index) : nullptr;
}

TrsSectionItem* TrsStorage::GetSectionItem(int32_t index) const {
  return index >= 0 && index < FSections.Count() ? &FSections.At(index) : nullptr;
}

int32_t TrsStorage::SectionIdx() const {
  const TrsSectionItem* current = SectionById(FSectionId);
  // Gives -1 when the current section is the top, which has no record.
  return current ? FSections.Rank(*current) : -1;
}

// ---- current section ------------------------------------------------------------------------

void TrsStorage::SetRootSection(std::u16string_view value) {
  // A non-empty value is resolved from the top even without a leading delimiter, and is created if
  // missing. When it cannot be resolved, the current section falls back to the top.
  int32_t id = value.empty() ? 0 : FindSectionId(value, true, Start::Root);
  FSectionId = id < 0 ? 0 : id;
  // Into the room the name had: a file being read sets a section per header without allocating.
  FRootSection.assign(value);
  Notify(scnRootSectionChanged, FRootSection);
}

bool TrsStorage::ChangeDownRootSection(const String& section) {
  int32_t id = FindSectionId(section, false, Start::Current);
  // Goes down only relative to the current section and creates nothing. A name that is not found,
  // or that resolves to the current section itself, changes nothing.
  if (id <= 0 || id == FSectionId) return false;
  FSectionId = id;
  // The path text is extended with a backslash; ChangeUpRootSection trims it back at the last
  // backslash or slash.
  FRootSection = FRootSection.empty() ? section : FRootSection + u"\\" + section;
  return true;
}

bool TrsStorage::ChangeUpRootSection() {
  const TrsSectionItem* current = SectionById(FSectionId);
  if (!current) return false;
  FSectionId = current->ParentId;
  if (FSectionId == 0) {
    FRootSection.clear();
  } else {
    size_t last = FRootSection.find_last_of(u"\\/");
    // Trims from the last delimiter on, so "A\B" becomes "A".
    FRootSection.erase(last == String::npos ? 0 : last);
  }
  return true;
}

// ---- sections -------------------------------------------------------------------------------

bool TrsStorage::SectionAdd(const String& section) {
  int32_t id = FindSectionId(section, true, Start::ByPath);
  // Also returns true, and still notifies, when the section already existed.
  if (id <= 0) return false;
  Notify(scnSectionAdd, SectionPathOf(id));
  return true;
}

bool TrsStorage::IsInside(int32_t sectionId, int32_t ancestorId) const {
  // The section itself counts as inside its own id.
  for (const TrsSectionItem* s = SectionById(sectionId); s; s = SectionById(s->ParentId))
    if (s->Id == ancestorId) return true;
  return false;
}

void TrsStorage::RemoveKey(int32_t sectionId, const String& name) {
  // The key is found by name, not by a caller's rank, because the deletion event below may shift
  // ranks.
  int32_t index = FindKeyIn(sectionId, name);
  if (index < 0) return;
  DoKeyDeletion(index);
  // The event may have changed the store: remove the key only if it is still there.
  index = FindKeyIn(sectionId, name);
  if (index < 0) return;
  // Keeps FOddKeyCount in step with the keys whose names the file cannot keep.
  if (!FKeys.At(index).NameRef->Keepable) --FOddKeyCount;
  FKeys.Erase(index);
}

void TrsStorage::RemoveSectionRecord(int32_t sectionId) {
  // Removes only the record, from the name index, the id table and the sorted list; it does not
  // touch the section's keys or children. The emptied id slot is not handed out again while other
  // sections remain.
  const TrsSectionItem* item = SectionById(sectionId);
  if (!item) return;
  FSectionsByName.Erase(item->ParentId, item->Name);
  FSectionsById[static_cast<size_t>(sectionId)] = nullptr;
  FSections.Erase(FSections.Rank(*item));
}

void TrsStorage::ClearSectionTree(int32_t sectionId) {
  // Event handlers may change the store: every loop walks a snapshot taken before it.
  std::vector<int32_t> children;
  int32_t begin, end;
  if (GetSectionChildRange(sectionId, begin, end))
    for (int32_t i = begin; i < end; ++i) children.push_back(FSections.At(i).Id);
  for (auto it = children.rbegin(); it != children.rend(); ++it) ClearSectionTree(*it);
  for (int32_t child : children) RemoveSectionRecord(child);
  std::vector<String> keys;
  if (GetKeyRange(sectionId, begin, end))
    for (int32_t i = begin; i < end; ++i) keys.push_back(FKeys.At(i).Name());
  for (const String& key : keys) RemoveKey(sectionId, key);
}

void TrsStorage::AfterSectionRemoval(bool currentRemoved) {
  // Once no section is left, ids start again from 1 and the current section goes back to the top.
  if (FSections.Count() == 0) {
    FSectionMaxId = 0;
    FSectionId = 0;
    FRootSection.clear();
  }
  // Going back to the top through SetRootSection also sends the root-changed notification.
  if (currentRemoved) SetRootSection(String());
}

void TrsStorage::SectionDelete(const String& section) {
  int32_t id = FindSectionId(section, false, Start::ByPath);
  if (id <= 0) return;
  // The path is taken now because it cannot be built once the records are gone.
  String path = SectionPathOf(id);
  ClearSectionTree(id);
  RemoveSectionRecord(id);
  // The current section was removed if it is not the top and its record is gone, that is, it lay
  // inside the deleted tree.
  AfterSectionRemoval(!SectionById(FSectionId) && FSectionId != 0);
  Notify(scnSectionDelete, path);
}

bool TrsStorage::SectionExist(const String& section) {
  return FindSectionId(section, false, Start::ByPath) > 0;
}

void TrsStorage::Clear() {
  {
    SuspendClients suspend(FClientList);
    ClearSectionTree(FSectionId);
    AfterSectionRemoval(FSectionId != 0 && !SectionById(FSectionId));
  }
  Notify(scnSectionClear, SectionPathOf(FSectionId));
}

void TrsStorage::SectionClear(const String& section) {
  String remembered = FRootSection;
  // SetRootSection creates a missing section, so clearing a name that does not exist leaves an
  // empty section of that name. Restoring the remembered path may likewise re-create that one.
  SetRootSection(section);
  Clear();
  SetRootSection(remembered);
}

int32_t TrsStorage::SectionCount() const {
  int32_t begin, end;
  // Counts only the direct children of the current section.
  return GetSectionChildRange(FSectionId, begin, end) ? end - begin : 0;
}

void TrsStorage::SectionList(TStringList& strings) const {
  strings.Clear();
  int32_t begin, end;
  if (GetSectionChildRange(FSectionId, begin, end))
    for (int32_t i = begin; i < end; ++i) strings.Add(FSections.At(i).Name);
}

String TrsStorage::SectionName() const {
  const TrsSectionItem* current = SectionById(FSectionId);
  return current ? current->Name : String();
}

bool TrsStorage::PathNames(std::u16string_view path, Start start, std::vector<String>& names) const {
  names.clear();
  // Builds the names a path would reach without touching the store. A relative path starts from
  // the current section's names, so the result can be compared with SectionNames.
  if (start == Start::Current || (start == Start::ByPath && !path.empty() && !IsKeyPathDelimiter(path[0])))
    names = SectionNames(FSectionId);
  size_t pos = 0;
  while (pos < path.size() && IsKeyPathDelimiter(path[pos])) ++pos;
  while (pos < path.size()) {
    int32_t position = static_cast<int32_t>(pos) + 1;
    String name = NextPathPart(path, position);
    // An empty component, such as the one between two delimiters, makes the whole path invalid.
    if (name.empty()) return false;
    names.push_back(name);
    pos = static_cast<size_t>(position) - 1;
    if (pos + 1 >= path.size()) break;
    ++pos;
  }
  return true;
}

void TrsStorage::CopySectionTree(int32_t fromId, int32_t toId) {
  // Keys and children are listed before anything is written, because inserts and event handlers
  // shift the ranks being read.
  struct KeyCopy {
    String name;
    TrsKeyValue value;
  };
  std::vector<KeyCopy> keys;
  int32_t begin, end;
  if (GetKeyRange(fromId, begin, end))
    for (int32_t i = begin; i < end; ++i) keys.push_back({FKeys.At(i).Name(), FKeys.At(i).Value});
  std::vector<std::pair<String, int32_t>> children;
  if (GetSectionChildRange(fromId, begin, end))
    for (int32_t i = begin; i < end; ++i) children.emplace_back(FSections.At(i).Name, FSections.At(i).Id);
  for (const KeyCopy& key : keys) {
    int32_t index = FindKeyIn(toId, key.name);
    // A key already in the target keeps its name and gets the source value; a missing key is
    // created and announced first.
    if (index < 0) {
      TrsKeyItem item;
      item.NameRef = CachedName(key.name);
      item.SectionId = toId;
      const bool keepable = item.NameRef->Keepable;
      index = FKeys.Insert(std::move(item));
      if (index >= 0 && !keepable) ++FOddKeyCount;
      DoKeyAdd(index);
      // Looked up again because the add event may have changed the store.
      index = FindKeyIn(toId, key.name);
      if (index < 0) continue;
    }
    FKeys.At(index).Value = key.value;
  }
  for (const auto& [name, id] : children) {
    if (!SectionById(toId) && toId != 0) return;  // an event handler removed the target
    // Children are matched by name under the target, created when missing, and then copied into
    // recursively.
    int32_t target = FindChild(FSectionsByName.Prepare(toId, name));
    if (target < 0) target = AddSection(toId, name);
    if (target > 0) CopySectionTree(id, target);
  }
}

void TrsStorage::SectionRename(const String& oldName, const String& newName) {
  // Clients are suspended for the whole move, so the copy and the deletion send them no
  // notifications.
  SuspendClients suspend(FClientList);
  int32_t oldId = FindSectionId(oldName, false, Start::ByPath);
  if (oldId <= 0) return;
  // A target inside the section itself (or the section itself) would copy the section into
  // its own subtree and then remove both: leave everything as it is.
  std::vector<String> oldPath = SectionNames(oldId), newPath;
  if (!PathNames(newName, Start::ByPath, newPath)) return;
  // Renaming "A\B" to "A\B\C" is refused here. A target outside the section, even one that already
  // exists, is merged into, and same-named keys take the old values.
  if (newPath.size() >= oldPath.size() &&
      std::equal(oldPath.begin(), oldPath.end(), newPath.begin(),
                 [](const String& a, const String& b) { return CompareNames(a, b) == 0; }))
    return;
  int32_t newId = FindSectionId(newName, true, Start::ByPath);
  if (newId <= 0) return;
  CopySectionTree(oldId, newId);
  // A handler may have removed the old section during the copy.
  if (!SectionById(oldId)) return;
  ClearSectionTree(oldId);
  RemoveSectionRecord(oldId);
  AfterSectionRemoval(FSectionId != 0 && !SectionById(FSectionId));
}

// ---- keys -----------------------------------------------------------------------------------

int32_t TrsStorage::KeyCount() const {
  int32_t begin, end;
  return GetKeyRange(FSectionId, begin, end) ? end - begin : 0;
}

void TrsStorage::KeyDelete(const String& key) {
  int32_t index = FindKey(key, false);
  if (index < 0) return;
  const TrsKeyItem& item = FKeys.At(index);
  // Passes the section and name instead of the rank, so RemoveKey can find the key again after its
  // deletion event.
  RemoveKey(item.SectionId, String(item.Name()));
}

bool TrsStorage::KeyExist(const String& key) {
  return FindKey(key, false) >= 0;
}

void TrsStorage::KeyList(TStringList& strings) const {
  strings.Clear();
  int32_t begin, end;
  if (GetKeyRange(FSectionId, begin, end))
    for (int32_t i = begin; i < end; ++i) strings.Add(FKeys.At(i).Name());
}

void TrsStorage::KeyRename(const String& oldName, const String& newName) {
  bool created = false;
  // The target is found or created first, and its section and name are kept for looking it up
  // again later.
  int32_t newIndex = FindKeyEx(newName, true, &created);
  if (newIndex < 0) return;
  const int32_t newSection = FKeys.At(newIndex).SectionId;
  const String newKey = FKeys.At(newIndex).Name();
  int32_t oldIndex = FindKey(oldName, false);
  if (oldIndex < 0) {
    // When there is no old key, a target created only for this rename is removed again, so a
    // failed rename adds nothing.
    if (created) RemoveKey(newSection, newKey);
    return;
  }
  // Both names lead to the same key, for example a rename that only changes case, so there is
  // nothing to move.
  if (oldIndex == newIndex) return;
  // Looked up by name again so the rank matches the key list as it stands now.
  newIndex = FindKeyIn(newSection, newKey);
  // The whole value is copied, including type and options, and then the old key is removed with
  // its deletion event.
  FKeys.At(newIndex).Value = FKeys.At(oldIndex).Value;
  const TrsKeyItem& old = FKeys.At(oldIndex);
  RemoveKey(old.SectionId, String(old.Name()));
}

int32_t TrsStorage::GetKeyType(const String& key) {
  // FindKey has pointed the wrapper at the found key; -1 means there is no such key.
  return FindKey(key, false) >= 0 ? FKeyWrapper->KeyType() : -1;
}

void TrsStorage::SetKeyType(const String& key, uint16_t value) {
  if (FindKey(key, false) >= 0) FKeyWrapper->SetKeyType(value);
}

uint16_t TrsStorage::GetKeyOptions(const String& key) {
  return FindKey(key, false) >= 0 ? FKeyWrapper->KeyOptions() : 0;
}

void TrsStorage::SetKeyOptions(const String& key, uint16_t value) {
  if (FindKey(key, false) >= 0) FKeyWrapper->SetKeyOptions(value);
}

// ---- events ---------------------------------------------------------------------------------

void TrsStorage::DoKeyAdd(int32_t index) {
  // The wrapper is pointed at the key even when no one listens. The name is read, and the events
  // sent, only when someone does.
  PointAt(index);
  if (!FOnKeyAdd && !FClientList.Listens(scnKeyAdd)) return;
  const String name = FKeyWrapper->Name();
  Notify(scnKeyAdd, name);
  if (FOnKeyAdd) FOnKeyAdd(this, name);
}

void TrsStorage::DoKeyDeletion(int32_t index) {
  PointAt(index);
  if (!FOnKeyDeletion && !FClientList.Listens(scnKeyDelete)) return;
  const String name = FKeyWrapper->Name();
  Notify(scnKeyDelete, name);
  if (FOnKeyDeletion) FOnKeyDeletion(this, name);
}

// ---- iteration ------------------------------------------------------------------------------

int32_t TrsStorage::KeyFirst() {
  // With no current section path, iteration covers every key of every section; otherwise it covers
  // only the current section's keys. The end is inclusive.
  if (FRootSection.empty()) {
    FKeyIterationsBegin = 0;
    FKeyIterationsEnd = FKeys.Count() - 1;
  } else {
    int32_t begin, end;
    GetKeyRange(FSectionId, begin, end);
    FKeyIterationsBegin = begin;
    FKeyIterationsEnd = end - 1;
  }
  // An empty range, for example no keys at all (begin 0, end -1), gives -1.
  FKeyIndex = FKeyIterationsBegin >= 0 && FKeyIterationsBegin <= FKeyIterationsEnd ? FKeyIterationsBegin : -1;
  if (FKeyIndex >= 0) PointAt(FKeyIndex);
  return FKeyIndex;
}

int32_t TrsStorage::KeyLast() {
  KeyFirst();
  FKeyIndex = FKeyIndex >= 0 ? FKeyIterationsEnd : -1;
  if (FKeyIndex >= 0) PointAt(FKeyIndex);
  return FKeyIndex;
}

int32_t TrsStorage::KeyNext() {
  if (FKeyIndex < 0) return -1;
  ++FKeyIndex;
  // Also checked against the count, because keys may have been removed since KeyFirst.
  if (FKeyIndex > FKeyIterationsEnd || FKeyIndex >= FKeys.Count()) FKeyIndex = -1;
  if (FKeyIndex >= 0) PointAt(FKeyIndex);
  return FKeyIndex;
}

int32_t TrsStorage::KeyPrior() {
  if (FKeyIndex < 0) return -1;
  --FKeyIndex;
  if (FKeyIndex < FKeyIterationsBegin || FKeyIndex >= FKeys.Count()) FKeyIndex = -1;
  if (FKeyIndex >= 0) PointAt(FKeyIndex);
  return FKeyIndex;
}

int32_t TrsStorage::SectionFirst() {
  // Iterates every section in sorted order, not just the current section's children.
  FSectionIndex = FSections.Count() > 0 ? 0 : -1;
  FSectionWrapper->SetIndex(FSectionIndex);
  return FSectionIndex;
}

int32_t TrsStorage::SectionLast() {
  FSectionIndex = FSections.Count() - 1;
  FSectionWrapper->SetIndex(FSectionIndex);
  return FSectionIndex;
}

int32_t TrsStorage::SectionNext() {
  if (FSectionIndex >= 0) FSectionIndex = FSectionIndex + 1 < FSections.Count() ? FSectionIndex + 1 : -1;
  FSectionWrapper->SetIndex(FSectionIndex);
  return FSectionIndex;
}

int32_t TrsStorage::SectionPrior() {
  // Clamping to the count handles sections removed since the last step. Index 5 with only 3
  // sections left moves to 2.
  if (FSectionIndex >= 0) FSectionIndex = std::min(FSectionIndex, FSections.Count()) - 1;
  FSectionWrapper->SetIndex(FSectionIndex);
  return FSectionIndex;
}

// ---- whole store ----------------------------------------------------------------------------

void TrsStorage::ClearAll() {
  // The clearing state holds until Done's destructor runs, which also happens when a deletion
  // handler throws.
  FCurrentStates.Include(TrsStorageState::ssClearing);
  struct Done {
    TrsStorageStates& states;
    ~Done() { states.Exclude(TrsStorageState::ssClearing); }
  } done{FCurrentStates};
  {
    SuspendClients suspend(FClientList);
    std::vector<std::pair<int32_t, String>> keys;
    keys.reserve(static_cast<size_t>(FKeys.Count()));
    for (int32_t i = 0; i < FKeys.Count(); ++i) keys.emplace_back(FKeys.At(i).SectionId, FKeys.At(i).Name());
    // Keys are removed one at a time so that each deletion event reaches the handler; only after
    // that are the containers emptied wholesale.
    for (const auto& [section, name] : keys) RemoveKey(section, name);
    FKeys.Clear();
    FOddKeyCount = 0;
    FSections.Clear();
    FSectionsById.clear();
    FSectionsByName.Clear();
    FSectionMaxId = 0;
    FSectionId = 0;
    FRootSection.clear();
    FKeyIndex = FKeyIterationsBegin = FKeyIterationsEnd = -1;
    // Nothing of a file that failed to load is left.
    FFailedLoads.clear();
  }
  // Sent after the suspension ends, so clients hear a single clear notification.
  Notify(scnClear, String());
}
