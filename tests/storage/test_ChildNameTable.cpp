#include <gtest/gtest.h>

#include <list>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "storage/ChildNameTable.h"

namespace {

struct Item {
  std::u16string Name;
  int32_t Id = 0;
  int32_t ParentId = 0;
};

TEST(ChildNameTable, NamesAreExactAndBelongToTheirParent) {
  const Item lower{u"step", 1, 0}, upper{u"Step", 2, 0}, nested{u"step", 3, 1};
  ChildNameTable<Item> table;
  EXPECT_EQ(table.Find(0, u"step"), -1);
  table.Erase(0, u"step");  // nothing listed: nothing happens
  for (const Item* item : {&lower, &upper, &nested}) table.Set(*item);
  EXPECT_EQ(table.Find(0, u"step"), 1);
  EXPECT_EQ(table.Find(0, u"Step"), 2);
  EXPECT_EQ(table.Find(1, u"step"), 3);
  EXPECT_EQ(table.Find(1, u"Step"), -1);
  EXPECT_EQ(table.Find(0, u"ste"), -1);
  Item replacement{u"step", 4, 0};
  table.Set(replacement);
  EXPECT_EQ(table.Find(0, u"step"), 4);
  table.Clear();
  EXPECT_EQ(table.Find(0, u"Step"), -1);
}

// Many additions and removals against an ordered map: the table grows through several sizes, and
// removals shift entries back across runs of taken slots and across the table's end.
TEST(ChildNameTable, AgreesWithAMapThroughAddsAndRemovals) {
  std::list<Item> items;  // records stay where they are, as the store's do
  std::map<std::pair<int32_t, std::u16string>, int32_t> expected;
  ChildNameTable<Item> table;
  std::mt19937 random(11);
  for (int step = 0; step < 20000; ++step) {
    const int32_t parent = static_cast<int32_t>(random() % 4);
    const std::u16string name =
        u"s" + std::u16string(1, char16_t(u'a' + random() % 26)) + std::u16string(1, char16_t(u'0' + random() % 40));
    const auto key = std::make_pair(parent, name);
    if (random() % 3 == 0) {
      table.Erase(parent, name);
      expected.erase(key);
    } else if (!expected.count(key)) {
      items.push_back(Item{name, step, parent});
      table.Set(items.back());
      expected[key] = step;
    }
    if (step % 500 == 0) {
      for (const auto& [k, id] : expected) ASSERT_EQ(table.Find(k.first, k.second), id) << step;
    }
  }
  for (const Item& item : items) {
    const auto it = expected.find({item.ParentId, item.Name});
    EXPECT_EQ(table.Find(item.ParentId, item.Name), it == expected.end() ? -1 : it->second);
  }
}

}  // namespace
