#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "storage/SortedRecordList.h"

namespace {

using KeyPtr = std::shared_ptr<const std::string>;

// Every key made, kept for the test's run: a key's handle is its place here.
std::vector<KeyPtr>& KeysMade() {
  static std::vector<KeyPtr> keys;
  return keys;
}

struct Record {
  // Records alive: a record destroyed twice, or never, shows here.
  static inline int live = 0;
  Record(int32_t g, KeyPtr k, int s) : group(g), key(std::move(k)), serial(s) {
    ++live;
    if (key) {
      handle = static_cast<uint32_t>(KeysMade().size());
      KeysMade().push_back(key);
    }
  }
  Record(Record&& other) noexcept
      : group(other.group), key(std::move(other.key)), handle(other.handle), serial(other.serial) {
    ++live;
  }
  Record(const Record&) = delete;
  ~Record() { --live; }

  int32_t group = 0;
  KeyPtr key;
  uint32_t handle = 0;
  int serial = 0;  // tells the record's identity apart from its order
};
struct RecordOrder {
  static int32_t Group(const Record& r) { return r.group; }
  static const std::string* Key(const Record& r) { return r.key.get(); }
  static uint32_t KeyHandle(const Record& r) { return r.handle; }
  static std::string_view KeyText(uint32_t handle) { return *KeysMade()[handle]; }
};

// Runs of at most 4 records: every few insertions cut a run, so the run bookkeeping is
// exercised by small groups as well as by the large one.
using SmallRunList = SortedRecordList<Record, RecordOrder, 2>;

KeyPtr Key(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "k%05d", n);
  return std::make_shared<const std::string>(text);
}

Record Probe(int32_t group, int n) {
  return Record(group, n < 0 ? KeyPtr() : Key(n), 0);
}

// The reference: (group, name number, serial) in order.
using Reference = std::vector<std::tuple<int32_t, int, int>>;

void ExpectSame(const SmallRunList& list, const Reference& ref) {
  ASSERT_EQ(list.Count(), static_cast<int32_t>(ref.size()));
  // Forward (the stepping path), then at scattered positions (the searching path).
  for (size_t i = 0; i < ref.size(); ++i) {
    const Record& r = list.At(static_cast<int32_t>(i));
    ASSERT_EQ(r.group, std::get<0>(ref[i])) << "at " << i;
    ASSERT_EQ(r.serial, std::get<2>(ref[i])) << "at " << i;
  }
  for (size_t i = ref.size(); i-- > 0;) ASSERT_EQ(list.At(static_cast<int32_t>(i)).serial, std::get<2>(ref[i]));
}

TEST(SortedList, AgreesWithASortedVectorUnderRandomInsertionsRemovalsAndSearches) {
  std::mt19937 random(1234);
  SmallRunList list;
  Reference ref;
  int serial = 0;
  auto lowerBound = [&](int32_t group, int n) {
    return std::lower_bound(ref.begin(), ref.end(), std::make_tuple(group, n, -1)) - ref.begin();
  };
  for (int step = 0; step < 6000; ++step) {
    // Group 3 grows large; groups 0..40 stay small, and some never get a record; now and then a
    // group far beyond the others appears (its count table is rebuilt while records stand).
    const int32_t group = random() % 4 == 0    ? 3
                          : random() % 50 == 0 ? static_cast<int32_t>(100 + step / 2)
                                               : static_cast<int32_t>(random() % 41);
    const int n = static_cast<int>(random() % 400);
    const int action = static_cast<int>(random() % 10);
    if (action < 6) {
      const auto at = lowerBound(group, n);
      const bool present =
          at < static_cast<long>(ref.size()) && std::get<0>(ref[at]) == group && std::get<1>(ref[at]) == n;
      // Half the insertions go through FindOrInsert, which finds a present record instead of
      // refusing it, and makes the record only when it is absent.
      const bool findOrInsert = action % 2 == 1;
      int32_t index;
      if (findOrInsert) {
        const KeyPtr key = Key(n);
        bool inserted = true, made = false;
        const int next = serial + 1;
        index = list.FindOrInsert(
            group, key.get(),
            [&] {
              made = true;
              return Record(group, key, next);
            },
            inserted);
        ASSERT_EQ(inserted, !present);
        ASSERT_EQ(made, !present);
        if (made) ++serial;
      } else {
        index = list.Insert(Record(group, Key(n), ++serial));
      }
      if (present) {
        ASSERT_EQ(index, findOrInsert ? at : -1);
      } else {
        ASSERT_EQ(index, at);
        ref.insert(ref.begin() + at, {group, n, serial});
        ASSERT_EQ(list.At(index).serial, serial);
      }
    } else if (action < 8 && !ref.empty()) {
      const size_t at = random() % ref.size();
      list.Erase(static_cast<int32_t>(at));
      ref.erase(ref.begin() + static_cast<long>(at));
    } else {
      const auto at = lowerBound(group, n);
      const bool present =
          at < static_cast<long>(ref.size()) && std::get<0>(ref[at]) == group && std::get<1>(ref[at]) == n;
      ASSERT_EQ(list.Find(Probe(group, n)), present ? at : -1);
      ASSERT_EQ(list.Rank(Probe(group, n)), at);
      // A probe without a name ranks at the start of its group.
      ASSERT_EQ(list.Rank(Probe(group, -1)), lowerBound(group, -1));
    }
    if (step % 1000 == 999) ExpectSame(list, ref);
  }
  ExpectSame(list, ref);
  // Groups past the last one known rank at the end.
  EXPECT_EQ(list.Rank(Probe(5000, -1)), list.Count());
  EXPECT_EQ(list.Find(Probe(5000, 1)), -1);
}

TEST(SortedList, RecordsStayWhereTheyAreWhileOthersComeAndGoAndClearEmptiesTheList) {
  SmallRunList list;
  list.Insert(Record(7, Key(50), 1));
  Record* kept = &list.At(0);
  for (int n = 0; n < 100; ++n)
    if (n != 50) list.Insert(Record(7, Key(n), 2));
  for (int n = 1; n < 100; n += 2) list.Erase(list.Find(Probe(7, n)));
  EXPECT_EQ(&list.At(list.Find(Probe(7, 50))), kept);
  EXPECT_EQ(kept->serial, 1);
  EXPECT_EQ(list.Count(), 50);

  const uint64_t changes = list.Changes();
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_GT(list.Changes(), changes);
  EXPECT_EQ(list.Find(Probe(7, 51)), -1);
  EXPECT_EQ(list.Insert(Record(0, Key(1), 3)), 0);
}

TEST(SortedList, ClearDestroysEveryRecordOnceAfterRemovalsAcrossManyBlocks) {
  {
    SortedRecordList<Record, RecordOrder> list;
    for (int n = 0; n < 40000; ++n) list.Insert(Record(n % 97, Key(n), n));
    // Removed records leave free places in blocks of every size, which Clear must skip.
    for (int n = 0; n < 40000; n += 3) list.Erase(list.Find(Probe(n % 97, n)));
    list.Insert(Record(5, Key(1), 1));  // takes a free place again
    EXPECT_EQ(Record::live, list.Count());
    list.Clear();
    EXPECT_EQ(Record::live, 0);
    for (int n = 0; n < 100; ++n) list.Insert(Record(1, Key(n), n));
  }
  EXPECT_EQ(Record::live, 0);
}

}  // namespace
