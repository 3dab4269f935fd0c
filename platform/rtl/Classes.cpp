/*
 * Entries of the string list live in one vector of text and object pairs. Each change ends with
 * Moved, which reaches OnItemsMoved at once, and then Changed, which a BeginUpdate and EndUpdate
 * batch holds back to a single OnChange at its end. A sorted list places new entries at the spot
 * Find reports and refuses edits by position. A component joins its owner's list when built and
 * leaves it when destroyed. Free notification links are recorded on both components, so whichever
 * goes first can tell the other and unlink itself.
 */
#include "platform/rtl/Classes.h"

#include <algorithm>

#include "platform/rtl/SystemHooks.h"

namespace rtl {

// Clearing the handlers first means that Clear's Moved and Changed reach no handler.
TStringList::~TStringList() {
  // A list going away reports nothing.
  OnChange = nullptr;
  OnItemsMoved = nullptr;
  Clear();
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) {
    throw EStringListError(Format(u"List index out of bounds (%d)", {index}));
  }
}

const String& TStringList::Get(int index) const {
  CheckIndex(index);
  return m_items[static_cast<size_t>(index)].text;
}

// Only an owning list deletes the attached object.
void TStringList::FreeObject(TObject* object) {
  if (m_ownsObjects) delete object;
}

void TStringList::SetString(int index, const String& s) {
  if (m_sorted) throw EStringListError(u"Operation not allowed on sorted list");
  CheckIndex(index);
  m_items[static_cast<size_t>(index)].text = s;
  Changed();
}

TObject* TStringList::Objects(int index) const {
  CheckIndex(index);
  return m_items[static_cast<size_t>(index)].object;
}

void TStringList::SetObject(int index, TObject* object) {
  CheckIndex(index);
  auto& slot = m_items[static_cast<size_t>(index)].object;
  // Setting the object already in the slot keeps it; a different one frees the old one when the
  // list owns objects.
  if (slot != object) FreeObject(slot);
  slot = object;
  Changed();
}

int TStringList::Add(String s) {
  return AddObject(std::move(s), nullptr);
}

int TStringList::AddObject(String s, TObject* object) {
  if (!m_sorted) {
    m_items.push_back({std::move(s), object});
    // Moved comes before Changed, so a list box can shift its selection before the change handler
    // looks at it.
    Moved(Count() - 1, 1);
    Changed();
    return Count() - 1;
  }
  int index;
  // Find's index is the match or the insertion place. With dupAccept it is the first equal entry,
  // so a new duplicate goes in front of the ones already there.
  if (Find(s, index)) {
    switch (m_duplicates) {
      case TDuplicates::dupIgnore: return index;
      case TDuplicates::dupError: throw EStringListError(u"String list does not allow duplicates");
      case TDuplicates::dupAccept: break;
    }
  }
  m_items.insert(m_items.begin() + index, {std::move(s), object});
  Moved(index, 1);
  Changed();
  return index;
}

void TStringList::Insert(int index, const String& s) {
  InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(int index, const String& s, TObject* object) {
  if (m_sorted) throw EStringListError(u"Operation not allowed on sorted list");
  if (index < 0 || index > Count()) throw EStringListError(Format(u"List index out of bounds (%d)", {index}));
  m_items.insert(m_items.begin() + index, {s, object});
  Moved(index, 1);
  Changed();
}

// The object pointer is read before erase, because erasing removes its slot.
void TStringList::Delete(int index) {
  CheckIndex(index);
  TObject* object = m_items[static_cast<size_t>(index)].object;
  m_items.erase(m_items.begin() + index);
  FreeObject(object);
  Moved(index, -1);
  Changed();
}

// The items are swapped out first, so the list is already empty while objects are freed and
// handlers run. An empty list returns early and reports nothing.
void TStringList::Clear() {
  if (m_items.empty()) return;
  std::vector<Item> items;
  items.swap(m_items);
  for (auto& item : items) FreeObject(item.object);
  Moved(-1, 0);
  Changed();
}

void TStringList::Exchange(int a, int b) {
  CheckIndex(a);
  CheckIndex(b);
  std::swap(m_items[static_cast<size_t>(a)], m_items[static_cast<size_t>(b)]);
  Moved(-1, 0);
  Changed();
}

// `to` indexes the list after removal. For [a,b,c], Move(0,2) erases a to give [b,c], then inserts
// it at 2 to give [b,c,a]. The item is copied before erase so it is not a dangling reference.
void TStringList::Move(int from, int to) {
  if (from == to) return;
  CheckIndex(from);
  CheckIndex(to);
  Item item = m_items[static_cast<size_t>(from)];
  m_items.erase(m_items.begin() + from);
  m_items.insert(m_items.begin() + to, item);
  Moved(-1, 0);
  Changed();
}

// Without this check, Clear would empty the source before copying it.
void TStringList::Assign(const TStringList& other) {
  if (&other == this) return;
  UpdateBatch batch(*this);
  Clear();
  AddStrings(other);
}

// Each entry goes through AddObject, so a sorted target applies its placement and duplicate rules.
// The batch makes the whole copy report once.
void TStringList::AddStrings(const TStringList& other) {
  UpdateBatch batch(*this);
  for (int i = 0; i < other.Count(); ++i)
    AddObject(other.m_items[static_cast<size_t>(i)].text, other.m_items[static_cast<size_t>(i)].object);
}

int TStringList::CompareStrings(const String& a, const String& b) const {
  return m_caseSensitive ? CompareStrLocale(a, b) : CompareTextLocale(a, b);
}

// The linear search also uses CompareStrings, so the case setting holds for unsorted lists too.
int TStringList::IndexOf(const String& s) const {
  if (m_sorted) {
    int index;
    return Find(s, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i) {
    if (CompareStrings(m_items[static_cast<size_t>(i)].text, s) == 0) return i;
  }
  return -1;
}

int TStringList::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < Count(); ++i) {
    if (m_items[static_cast<size_t>(i)].object == object) return i;
  }
  return -1;
}

// With a match, dupAccept keeps narrowing to the first match; other settings stop there by setting
// lo to mid. Searching "b" in [a,b,b,c]: mid 1 matches and hi becomes 0, then mid 0 gives lo 1, so
// the index is 1. Searching "bb" ends with index 3.
bool TStringList::Find(const String& s, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareStrings(m_items[static_cast<size_t>(mid)].text, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (m_duplicates != TDuplicates::dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

// A stable sort keeps entries that compare equal in their current order.
void TStringList::Sort() {
  std::stable_sort(m_items.begin(), m_items.end(),
                   [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
  Moved(-1, 0);
  Changed();
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
  // Sort a permutation, so that the comparison sees the list as it stands.
  std::vector<int> order(m_items.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<Item> sorted;
  sorted.reserve(m_items.size());
  for (int i : order) sorted.push_back(m_items[static_cast<size_t>(i)]);
  m_items.swap(sorted);
  Moved(-1, 0);
  Changed();
}

// Turning Sorted on sorts first; turning it off leaves the order as it is.
void TStringList::SetSorted(bool sorted) {
  if (sorted && !m_sorted) Sort();
  m_sorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == m_caseSensitive) return;
  m_caseSensitive = caseSensitive;
  // A new comparison may order the entries differently, so a sorted list is sorted again.
  if (m_sorted) Sort();
}

String TStringList::Text() const {
  String out;
  for (const auto& item : m_items) {
    out += item.text;
    out += u"\r\n";
  }
  return out;
}

// "a\r\nb\nc" gives a, b and c. A trailing "x\r\n" gives no empty last line, while "\n\n" gives
// two empty lines. The batch makes this report once.
void TStringList::SetText(std::u16string_view text) {
  UpdateBatch batch(*this);
  Clear();
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      Add(String(text.substr(start, i - start)));
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
    ++i;
  }
  if (start < text.size()) Add(String(text.substr(start)));
}

void TStringList::Changed() {
  if (m_updateCount > 0) {
    m_changedInUpdate = true;
    return;
  }
  if (OnChange) OnChange();
}

void TStringList::EndUpdate() {
  // A surplus EndUpdate does nothing. A batch that changed nothing ends silently.
  if (m_updateCount > 0 && --m_updateCount == 0 && m_changedInUpdate) {
    m_changedInUpdate = false;
    if (OnChange) OnChange();
  }
}

void TStringList::LoadFromFile(const String& fileName) {
  std::string bytes;
  // The class library opens the file denying writers: a file that another program is still
  // writing cannot be loaded.
  const SystemHooks& system = GetSystemHooks();
  // A missing read hook fails like a failed read. The reason is left empty when there is no error
  // hook.
  if (!system.readWholeFile || !system.readWholeFile(fileName, bytes, true)) {
    String reason = system.lastErrorMessage ? system.lastErrorMessage() : String();
    throw EFOpenError(Format(u"Cannot open file \"%s\". %s", {fileName, reason}));
  }
  SetText(DecodeText(bytes));
}

// ---- components ---------------------------------------------------------------------------

TComponent::TComponent(TComponent* owner) : m_owner(owner) {
  // The owner records the component as soon as it is built, and frees it later in
  // DestroyComponents.
  if (m_owner) m_owner->m_components.push_back(this);
}

TComponent::~TComponent() {
  // The flag is set before anyone is notified, so handlers can see that this component is going.
  m_state |= csDestroying;
  // Those that asked to be told hear of it first, while this component is still whole enough.
  while (!m_freeNotifies.empty()) {
    // Each link is removed from both sides before Notification runs, so the other's
    // RemoveFreeNotification finds nothing left to remove.
    TComponent* other = m_freeNotifies.back();
    m_freeNotifies.pop_back();
    std::erase(other->m_freeNotifies, this);
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  if (m_owner) {
    std::erase(m_owner->m_components, this);
    m_owner->Notification(this, opRemove);
  }
}

void TComponent::DestroyComponents() {
  while (!m_components.empty()) m_components.back()->Free();  // each takes itself off the list
}

TComponent* TComponent::FindComponent(const String& name) const {
  // An empty name never matches.
  if (name.empty()) return nullptr;
  for (TComponent* c : m_components)
    if (CompareTextLocale(c->Name, name) == 0) return c;
  return nullptr;
}

void TComponent::FreeNotification(TComponent* other) {
  if (!other || other == this) return;
  // The check keeps a single entry for each pair on both sides.
  if (std::find(m_freeNotifies.begin(), m_freeNotifies.end(), other) == m_freeNotifies.end()) {
    m_freeNotifies.push_back(other);
    other->m_freeNotifies.push_back(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* other) {
  if (!other) return;
  std::erase(m_freeNotifies, other);
  std::erase(other->m_freeNotifies, this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove) RemoveFreeNotification(component);
  // The owner passes the news on to everything it owns.
  for (size_t i = m_components.size(); i-- > 0;)
    if (i < m_components.size()) m_components[i]->Notification(component, operation);
}

const std::string* TComponent::MethodName(std::string_view property) const {
  auto it = m_methodNames.find(property);
  // The pointer stays valid until that property's handler is changed or removed.
  return it == m_methodNames.end() ? nullptr : &it->second;
}

void TComponent::SetMethodName(std::string_view property, std::string handler) {
  // An empty handler name removes the binding.
  if (handler.empty())
    m_methodNames.erase(std::string(property));
  else
    m_methodNames[std::string(property)] = std::move(handler);
}

}  // namespace rtl
