// The store's sorted lists. Records are ordered by a group number (the section a key belongs
// to, the parent of a section) and then by name, and are reached by name and by position.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/rsUtils.h"

// A list of owned records kept sorted by (group, name key), with access by position.
//
// Order gives a record's group (a number from 0 up) and a pointer to its name key (Group, Key),
// and for a listed record a 32-bit handle of that key from which it gives the key's bytes again
// (KeyHandle, KeyText). Each group keeps its records in runs of at most 2 * RunSize entries, so
// that a group of any size takes an insertion in one short move; a Fenwick tree over the groups'
// counts turns a group and a place in it into a position and back. Search, insertion and removal
// cost O(log n) comparisons and touch only the group concerned, which is what keeps a large store
// fast: a configuration's records are spread over many small groups. A run entry is a record's key
// handle and place, eight bytes, so that a search reads the runs and the keys but not the records,
// and a large list's runs take little memory to wait for. A record appended at the end of its
// group (a file read in its own order) costs one comparison.
//
// The records live in blocks owned by the list and never move: pointers to them stay valid
// until they are removed. The places of removed records are used again. A listed record's group
// and name key must not change.
template <typename Item, typename Order, size_t RunSize = 256>
class SortedRecordList {
 public:
  SortedRecordList() = default;
  SortedRecordList(const SortedRecordList&) = delete;
  SortedRecordList& operator=(const SortedRecordList&) = delete;
  ~SortedRecordList() { Clear(); }

  int32_t Count() const { return m_count; }
  // The record at a position; the caller checks the position.
  Item& At(int32_t index) const;
  // Number of records ordered before (group, key): its position when present. No key orders
  // before every record of the group.
  int32_t Rank(int32_t group, const std::string* key) const;
  int32_t Rank(const Item& item) const { return Rank(Order::Group(item), KeyOf(item)); }
  // Position of the record with that group and key, or -1.
  int32_t Find(int32_t group, const std::string* key) const;
  int32_t Find(const Item& item) const { return Find(Order::Group(item), KeyOf(item)); }
  // Takes the record in; -1 (and the record is dropped) when an equal one is present.
  int32_t Insert(Item&& item);
  // Position of the record with that group (0 or more) and key; when there is none, the record
  // make() gives (of that group and key) is taken in there and inserted is set. One search for both.
  template <typename Make>
  int32_t FindOrInsert(int32_t group, const std::string* key, Make&& make, bool& inserted);
  void Erase(int32_t index);
  void Clear();
  // Counts insertions and removals, so that a caller can tell whether positions moved.
  uint64_t Changes() const { return m_changes; }
  // Starts fetching the group's entry into memory, for a caller that will search the group soon
  // and has other memory to wait for first: the two waits then overlap. (Always inlined: the
  // compiler takes a call that only prefetches for one without effect, and drops it.)
  [[gnu::always_inline]] void Prefetch(int32_t group) const {
    if (!ValidGroup(group)) return;
    // A group may lie across two cache lines: both are fetched.
    const char* entry = reinterpret_cast<const char*>(&m_groups[static_cast<size_t>(group)]);
    __builtin_prefetch(entry);
    __builtin_prefetch(entry + sizeof(Group) - 1);
  }
  // Where the group's entries are, in one word that a caller keeps: a group of one short run
  // gives the first cache line of its entries and their number of lines, any other 0. The word
  // stays as it was when the group changes: it only ever tells what to fetch.
  uint64_t EntriesHint(int32_t group) const {
    if (!ValidGroup(group)) return 0;
    const Group& g = m_groups[static_cast<size_t>(group)];
    if (!g.more.empty() || g.head.empty() || g.head.size() > kFetchedRun) return 0;
    const auto first = reinterpret_cast<uintptr_t>(g.head.data()) & ~uintptr_t{63};
    const auto end = reinterpret_cast<uintptr_t>(g.head.data() + g.head.size());
    return first | ((end - first + 63) / 64);  // at most 9 lines: the low 6 bits hold them
  }
  // Starts fetching what a word of EntriesHint tells, without reading anything of the list: for a
  // caller that holds the word before it can reach the group, so that the two fetches overlap.
  [[gnu::always_inline]] static void PrefetchEntries(uint64_t hint) {
    const uintptr_t first = static_cast<uintptr_t>(hint) & ~uintptr_t{63};
    for (uintptr_t line = 0; line < (hint & 63); ++line)
      __builtin_prefetch(reinterpret_cast<const void*>(first + line * 64));
  }

 private:
  // A record's key handle and its place (see RecordAt): a search compares keys without reaching
  // the records.
  struct Entry {
    uint32_t key;
    uint32_t place;
  };
  using Run = std::vector<Entry>;
  // A group's runs in order: the first in place, so that a small group (the common case: one
  // run) reaches its entries without an indirection. Runs are never empty; a group without
  // records has an empty first run and no others.
  struct Group {
    Run head;
    int32_t count = 0;
    std::vector<Run> more;  // the runs after the first

    size_t Runs() const { return head.empty() ? 0 : 1 + more.size(); }
    Run& RunAt(size_t r) { return r == 0 ? head : more[r - 1]; }
    const Run& RunAt(size_t r) const { return r == 0 ? head : more[r - 1]; }
    const Run& Last() const { return more.empty() ? head : more.back(); }
    // Drops a run left empty, keeping the first in place; an empty group keeps no room.
    void DropEmptyRuns() {
      more.erase(std::remove_if(more.begin(), more.end(), [](const Run& r) { return r.empty(); }), more.end());
      if (!head.empty()) return;
      if (more.empty()) {
        head = Run();
      } else {
        head = std::move(more.front());
        more.erase(more.begin());
      }
    }
  };
  // Where a record is, or would go, in its group.
  struct Place {
    size_t run = 0;
    size_t pos = 0;
    int32_t local = 0;  // records of the group before it
  };

  static const std::string* KeyOf(const Item& item) { return Order::Key(item); }
  // Whether the entry's record orders before the key; every record orders before a key, none
  // before no key (a range probe).
  static bool OrdersBefore(const Entry& entry, const std::string* key) {
    return key && Order::KeyText(entry.key) < std::string_view(*key);
  }
  // The first place whose record does not order before the key.
  Place LowerBound(const Group& group, const std::string* key) const;
  // Starts fetching every entry of a short run at once, so that a search (whose steps each wait
  // for the entry they read) and an insertion wait for memory about once.
  static constexpr size_t kFetchedRun = 64;
  [[gnu::always_inline]] static void FetchRun(const Run& run) {
    if (run.size() > kFetchedRun) return;
    const auto end = reinterpret_cast<uintptr_t>(run.data() + run.size());
    for (uintptr_t line = reinterpret_cast<uintptr_t>(run.data()) & ~uintptr_t{63}; line < end; line += 64)
      __builtin_prefetch(reinterpret_cast<const void*>(line));
  }
  // Whether the record at the place has that key.
  static bool Holds(const Group& group, const Place& place, const std::string* key) {
    return key && place.run < group.Runs() && place.pos < group.RunAt(place.run).size() &&
           !(std::string_view(*key) < Order::KeyText(group.RunAt(place.run)[place.pos].key));
  }
  // Takes the record in at the place LowerBound gave for its key in its group.
  int32_t InsertAt(int32_t id, Place place, Item&& item);
  bool ValidGroup(int32_t id) const { return id >= 0 && static_cast<size_t>(id) < m_groups.size(); }
  // Makes the groups up to this one. Room for a few more comes at once: a file being read adds
  // its groups one by one, and a small file's then fit the first allocation.
  void AddGroups(int32_t id) {
    const size_t size = static_cast<size_t>(id) + 1;
    if (size > m_groups.capacity()) m_groups.reserve(std::max<size_t>({8, size, 2 * m_groups.capacity()}));
    m_groups.resize(size);
  }
  // Records of the groups before this one.
  int32_t Before(int32_t id) const;
  // The same for a listed group; the last group (the one a file being read fills) needs no sum.
  int32_t Start(int32_t id) const {
    return static_cast<size_t>(id) + 1 == m_groups.size() ? m_count - m_groups.back().count : Before(id);
  }
  void AddToCount(int32_t id, int32_t delta);
  // The group holding a position, and the position's place in it.
  int32_t Locate(int32_t index, int32_t& local) const;
  void Remember(int32_t index, int32_t group, size_t run, size_t pos) const;

  // Places in the n-th block: 16, 32, ... up to 4096. A record's place is a number: its block's
  // number above its place in the block.
  static constexpr unsigned kPlaceBits = 12;
  static size_t BlockSize(size_t n) { return size_t{16} << std::min<size_t>(n, kPlaceBits - 4); }
  Item* RecordAt(uint32_t place) const {
    return &m_blocks[place >> kPlaceBits][place & ((uint32_t{1} << kPlaceBits) - 1)].item;
  }
  // The new record's place.
  uint32_t NewRecord(Item&& item);
  void DeleteRecord(uint32_t place);

  std::vector<Group> m_groups;  // by group number
  // The groups' counts as a Fenwick tree (1-based: entry i covers groups i - lowbit(i) to i - 1).
  std::vector<int32_t> m_fenwick = std::vector<int32_t>(1, 0);
  int32_t m_count = 0;
  uint64_t m_changes = 0;

  // The last position reached, so that a walk in list order steps instead of searching.
  mutable int32_t m_lastIndex = -1;
  mutable int32_t m_lastGroup = 0;
  mutable size_t m_lastRun = 0;
  mutable size_t m_lastPos = 0;

  union Slot {
    Slot() {}
    ~Slot() {}
    Item item;
  };
  std::vector<std::unique_ptr<Slot[]>> m_blocks;
  size_t m_blockUsed = 0;  // places of the last block handed out
  std::vector<uint32_t> m_free;
};

// ---- implementation ---------------------------------------------------------------------

template <typename Item, typename Order, size_t RunSize>
typename SortedRecordList<Item, Order, RunSize>::Place SortedRecordList<Item, Order, RunSize>::LowerBound(
    const Group& group, const std::string* key) const {
  Place place;
  if (group.head.empty()) return place;
  if (group.more.empty()) FetchRun(group.head);
  // Appending after the group's last record is the common case: one comparison.
  const Run& last = group.Last();
  if (OrdersBefore(last.back(), key)) {
    place.run = group.more.size();
    place.pos = last.size();
    place.local = group.count;
    return place;
  }
  // The first run whose last record does not order before the probe; one exists, the last.
  const Run* run = &group.head;
  if (!group.more.empty() && OrdersBefore(group.head.back(), key)) {
    place.run =
        1 + static_cast<size_t>(std::partition_point(group.more.begin(), group.more.end() - 1,
                                                     [&](const Run& r) { return OrdersBefore(r.back(), key); }) -
                                group.more.begin());
    run = &group.RunAt(place.run);
  }
  for (size_t r = 0; r < place.run; ++r) place.local += static_cast<int32_t>(group.RunAt(r).size());
  auto it = std::partition_point(run->begin(), run->end(), [&](const Entry& e) { return OrdersBefore(e, key); });
  place.pos = static_cast<size_t>(it - run->begin());
  place.local += static_cast<int32_t>(place.pos);
  return place;
}

template <typename Item, typename Order, size_t RunSize>
int32_t SortedRecordList<Item, Order, RunSize>::Before(int32_t id) const {
  int32_t sum = 0;
  for (size_t i = std::min(static_cast<size_t>(id), m_fenwick.size() - 1); i > 0; i &= i - 1) sum += m_fenwick[i];
  return sum;
}

template <typename Item, typename Order, size_t RunSize>
void SortedRecordList<Item, Order, RunSize>::AddToCount(int32_t id, int32_t delta) {
  m_groups[static_cast<size_t>(id)].count += delta;
  m_count += delta;
  if (static_cast<size_t>(id) + 1 >= m_fenwick.size()) {
    // Rebuilt for twice the groups, from the counts, in linear time. It starts small: a small
    // file's store has a few groups, and each load of one would otherwise build a large tree.
    const size_t size = std::max<size_t>(4, 2 * (static_cast<size_t>(id) + 1));
    m_fenwick.assign(size + 1, 0);
    for (size_t i = 1; i <= size; ++i) {
      if (i - 1 < m_groups.size()) m_fenwick[i] += m_groups[i - 1].count;
      const size_t parent = i + (i & (~i + 1));
      if (parent <= size) m_fenwick[parent] += m_fenwick[i];
    }
    return;
  }
  for (size_t i = static_cast<size_t>(id) + 1; i < m_fenwick.size(); i += i & (~i + 1)) m_fenwick[i] += delta;
}

template <typename Item, typename Order, size_t RunSize>
int32_t SortedRecordList<Item, Order, RunSize>::Locate(int32_t index, int32_t& local) const {
  // Descends the Fenwick tree: the groups wholly before the position are skipped.
  const size_t size = m_fenwick.size() - 1;
  size_t step = 1;
  while (step * 2 <= size) step *= 2;
  size_t id = 0;
  int32_t rest = index;
  for (; step > 0; step /= 2) {
    if (id + step <= size && m_fenwick[id + step] <= rest) {
      id += step;
      rest -= m_fenwick[id];
    }
  }
  local = rest;
  return static_cast<int32_t>(id);
}

template <typename Item, typename Order, size_t RunSize>
void SortedRecordList<Item, Order, RunSize>::Remember(int32_t index, int32_t group, size_t run, size_t pos) const {
  m_lastIndex = index;
  m_lastGroup = group;
  m_lastRun = run;
  m_lastPos = pos;
}

template <typename Item, typename Order, size_t RunSize>
Item& SortedRecordList<Item, Order, RunSize>::At(int32_t index) const {
  if (m_lastIndex >= 0 && index == m_lastIndex) {
    return *RecordAt(m_groups[static_cast<size_t>(m_lastGroup)].RunAt(m_lastRun)[m_lastPos].place);
  }
  if (m_lastIndex >= 0 && index == m_lastIndex + 1) {
    const Group& group = m_groups[static_cast<size_t>(m_lastGroup)];
    if (m_lastPos + 1 < group.RunAt(m_lastRun).size()) {
      Remember(index, m_lastGroup, m_lastRun, m_lastPos + 1);
      return *RecordAt(group.RunAt(m_lastRun)[m_lastPos].place);
    }
    if (m_lastRun + 1 < group.Runs()) {
      Remember(index, m_lastGroup, m_lastRun + 1, 0);
      return *RecordAt(group.RunAt(m_lastRun)[0].place);
    }
  }
  int32_t local;
  const int32_t id = Locate(index, local);
  const Group& group = m_groups[static_cast<size_t>(id)];
  size_t run = 0;
  while (local >= static_cast<int32_t>(group.RunAt(run).size()))
    local -= static_cast<int32_t>(group.RunAt(run++).size());
  Remember(index, id, run, static_cast<size_t>(local));
  return *RecordAt(group.RunAt(run)[static_cast<size_t>(local)].place);
}

template <typename Item, typename Order, size_t RunSize>
int32_t SortedRecordList<Item, Order, RunSize>::Rank(int32_t id, const std::string* key) const {
  if (id < 0) return 0;
  if (!ValidGroup(id)) return m_count;
  return Start(id) + LowerBound(m_groups[static_cast<size_t>(id)], key).local;
}

template <typename Item, typename Order, size_t RunSize>
int32_t SortedRecordList<Item, Order, RunSize>::Find(int32_t id, const std::string* key) const {
  if (!ValidGroup(id)) return -1;
  const Group& group = m_groups[static_cast<size_t>(id)];
  const Place place = LowerBound(group, key);
  if (!Holds(group, place, key)) return -1;
  const int32_t index = Start(id) + place.local;
  Remember(index, id, place.run, place.pos);
  return index;
}

template <typename Item, typename Order, size_t RunSize>
int32_t SortedRecordList<Item, Order, RunSize>::Insert(Item&& item) {
  const int32_t id = Order::Group(item);
  if (id < 0) return -1;
  if (!ValidGroup(id)) AddGroups(id);
  const Place place = LowerBound(m_groups[static_cast<size_t>(id)], KeyOf(item));
  if (Holds(m_groups[static_cast<size_t>(id)], place, KeyOf(item))) return -1;  // an equal record is present
  return InsertAt(id, place, std::move(item));
}

template <typename Item, typename Order, size_t RunSize>
template <typename Make>
int32_t SortedRecordList<Item, Order, RunSize>::FindOrInsert(int32_t id, const std::string* key, Make&& make,
                                                             bool& inserted) {
  inserted = false;
  if (id < 0) return -1;
  if (!ValidGroup(id)) AddGroups(id);
  const Place place = LowerBound(m_groups[static_cast<size_t>(id)], key);
  if (Holds(m_groups[static_cast<size_t>(id)], place, key)) {
    const int32_t index = Start(id) + place.local;
    Remember(index, id, place.run, place.pos);
    return index;
  }
  const int32_t index = InsertAt(id, place, make());
  inserted = true;
  return index;
}

template <typename Item, typename Order, size_t RunSize>
int32_t SortedRecordList<Item, Order, RunSize>::InsertAt(int32_t id, Place place, Item&& item) {
  Group& group = m_groups[static_cast<size_t>(id)];
  const uint32_t raw = NewRecord(std::move(item));
  try {
    if (group.RunAt(place.run).size() >= 2 * RunSize) {
      // A full run is cut in two halves first.
      group.more.emplace(group.more.begin() + static_cast<std::ptrdiff_t>(place.run));
      Run& full = group.RunAt(place.run);
      group.RunAt(place.run + 1).assign(full.begin() + RunSize, full.end());
      full.resize(RunSize);
      if (place.pos > RunSize) {
        ++place.run;
        place.pos -= RunSize;
      }
    }
    Run& run = group.RunAt(place.run);
    // A run grows by an eighth (at least 8 entries) instead of doubling: a configuration's many
    // small groups then hold little room they never use.
    if (run.size() == run.capacity()) run.reserve(run.size() + std::max<size_t>(8, run.size() / 8));
    run.insert(run.begin() + static_cast<std::ptrdiff_t>(place.pos), Entry{Order::KeyHandle(*RecordAt(raw)), raw});
  } catch (...) {
    // Nothing was counted and the new record was not placed; a run left empty is dropped.
    group.DropEmptyRuns();
    DeleteRecord(raw);
    throw;
  }
  AddToCount(id, 1);
  ++m_changes;
  // The new record is the last position reached: the caller's next look at it costs nothing.
  const int32_t index = Start(id) + place.local;
  Remember(index, id, place.run, place.pos);
  return index;
}

template <typename Item, typename Order, size_t RunSize>
void SortedRecordList<Item, Order, RunSize>::Erase(int32_t index) {
  int32_t local;
  const int32_t id = Locate(index, local);
  Group& group = m_groups[static_cast<size_t>(id)];
  size_t run = 0;
  while (local >= static_cast<int32_t>(group.RunAt(run).size()))
    local -= static_cast<int32_t>(group.RunAt(run++).size());
  Run& records = group.RunAt(run);
  const uint32_t place = records[static_cast<size_t>(local)].place;
  records.erase(records.begin() + local);
  if (records.empty()) group.DropEmptyRuns();
  AddToCount(id, -1);
  DeleteRecord(place);
  m_lastIndex = -1;
  ++m_changes;
}

template <typename Item, typename Order, size_t RunSize>
void SortedRecordList<Item, Order, RunSize>::Clear() {
  // The records go in the order of their places in the blocks, not in list order: a large list
  // is then released front to back instead of all over its memory.
  // Free places are taken in order too, so that one walk tells them apart.
  std::sort(m_free.begin(), m_free.end());
  auto freePlace = m_free.begin();
  for (size_t b = 0; b < m_blocks.size(); ++b) {
    const size_t used = b + 1 == m_blocks.size() ? m_blockUsed : BlockSize(b);
    for (size_t i = 0; i < used; ++i) {
      const auto place = static_cast<uint32_t>(b << kPlaceBits | i);
      if (freePlace != m_free.end() && *freePlace == place) {
        ++freePlace;
      } else {
        RecordAt(place)->~Item();
      }
    }
  }
  m_groups.clear();
  m_fenwick.assign(1, 0);
  m_count = 0;
  m_blocks.clear();
  m_free.clear();
  m_blockUsed = 0;
  m_lastIndex = -1;
  ++m_changes;
}

template <typename Item, typename Order, size_t RunSize>
uint32_t SortedRecordList<Item, Order, RunSize>::NewRecord(Item&& item) {
  uint32_t place;
  if (!m_free.empty()) {
    place = m_free.back();
    new (RecordAt(place)) Item(std::move(item));
    m_free.pop_back();
  } else {
    if (m_blocks.empty() || m_blockUsed == BlockSize(m_blocks.size() - 1)) {
      if (m_blocks.size() >> (32 - kPlaceBits)) throw std::length_error("too many records");
      m_blocks.push_back(std::make_unique<Slot[]>(BlockSize(m_blocks.size())));
      m_blockUsed = 0;
    }
    place = static_cast<uint32_t>((m_blocks.size() - 1) << kPlaceBits | m_blockUsed);
    new (RecordAt(place)) Item(std::move(item));
    ++m_blockUsed;
    // The next record goes to the next place: its memory is fetched while this one is in use,
    // so that writing it does not wait (records in a large list are far apart in time).
    if (m_blockUsed < BlockSize(m_blocks.size() - 1)) {
      const char* next = reinterpret_cast<const char*>(&m_blocks.back()[m_blockUsed]);
      __builtin_prefetch(next, 1);
      __builtin_prefetch(next + sizeof(Slot) - 1, 1);
    }
  }
  return place;
}

template <typename Item, typename Order, size_t RunSize>
void SortedRecordList<Item, Order, RunSize>::DeleteRecord(uint32_t place) {
  RecordAt(place)->~Item();
  m_free.push_back(place);
}
