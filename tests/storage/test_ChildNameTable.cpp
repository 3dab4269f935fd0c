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

// Names kept in the slot itself (short, every character below 256) and names kept by pointer (long, or
// with a wider character) are told apart exactly, also from names whose characters agree in their
// low bytes.
TEST(ChildNameTable, ShortLongAndWideNamesAreExact) {
  const std::u16string longName = u"OsWinXP_32_UnInstall_Step_3000_And_Some_More";
  const std::list<Item> items = {
      {u"OsWin7_64_Install_Step_1", 1, 0},
      {u"OsWin7_64_Install_Step_2", 2, 0},
      {u"\u00e9t\u00e9", 3, 0},                                     // Latin-1: kept in the slot
      {u"\u0141", 4, 0},                                            // low byte 0x41: not "A"
      {u"A", 5, 7},                                                 // the same low byte under another parent
      {longName, 6, 0},                                             // longer than a slot holds
      {longName.substr(0, longName.size() - 1) + u"\u0165", 7, 0},  // long, with a wide last character
      {std::u16string(40, u'x'), 8, 0},                             // as long as a slot holds
      {std::u16string(41, u'x'), 9, 0},                             // one longer
  };
  ChildNameTable<Item> table;
  for (const Item& item : items) table.Set(item);
  for (const Item& item : items) EXPECT_EQ(table.Find(item.ParentId, item.Name), item.Id);
  const struct {
    int32_t parent;
    std::u16string name;
  } absent[] = {
      {0, u"A"},
      {7, u"\u0141"},
      {0, u"\u01e9t\u00e9"},
      {0, u"OsWin7_64_Install_Step_3"},
      {0, u"OsWin7_64_Install_Step_1 "},
      {0, longName.substr(0, longName.size() - 1) + u"x"},
      {0, std::u16string(39, u'x') + u"y"},
      {0, std::u16string(40, u'x') + u"y"},
      {0, std::u16string(42, u'x')},
  };
  for (const auto& [parent, name] : absent) EXPECT_EQ(table.Find(parent, name), -1);
  table.Erase(0, longName);
  table.Erase(0, u"\u0141");
  EXPECT_EQ(table.Find(0, longName), -1);
  EXPECT_EQ(table.Find(0, u"\u0141"), -1);
  EXPECT_EQ(table.Find(7, u"A"), 5);
  EXPECT_EQ(table.Find(0, std::u16string(41, u'x')), 9);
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
