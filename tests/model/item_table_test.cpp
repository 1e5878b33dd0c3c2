#include "model/item_table.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "model/item_names.h"
#include "model/record_arena.h"
#include "support/crowded_names.h"

namespace talvik {
namespace {

// Counts the slots the tables below probe and the names their ordered indexes
// compare: the work a table does.
struct CountedProbes {
  static inline size_t count = 0;
  static void probe() { ++count; }
};
using CountedTable = ItemTable<std::string, CountedProbes>;

// The modes hold a reference to one item while they add others.
TEST(ItemTableTest, ValuesStayWhereTheyAreWhileItemsAreAdded) {
  ItemTable<std::string> items;
  std::string& first = items["First"];
  first = "kept";
  const std::string* address = &first;
  for (int i = 0; i < 500; ++i) items["Item" + std::to_string(i)] = std::to_string(i);
  EXPECT_EQ(&items["First"], address);
  EXPECT_EQ(first, "kept");
  EXPECT_EQ(items.size(), 501u);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(items.at("Item" + std::to_string(i)), std::to_string(i));
}

// A constant's hash is worked out by the compiler and a request's name at run
// time; the two must agree, or an item read from a request would be missed.
TEST(ItemTableTest, ConstantNamesFindWhatTextNamesStoredAndTheReverse) {
  static constexpr ItemName kNames[] = {items::kId,
                                        items::kSex,
                                        items::kAge,
                                        items::kHrg,
                                        items::kCalcCcDays,
                                        items::kCcDischargeDate,
                                        items::kSpellReportingEpiDur,
                                        items::kDomTraumaProcedure};
  constexpr ItemName kEmpty{""};
  ItemTable<std::string> byText;
  ItemTable<std::string> byConstant;
  for (const ItemName& name : kNames) {
    const std::string text(name.text());
    EXPECT_EQ(name.hash(), ItemNameHash(text)) << text;
    byText[text] = text;
    byConstant[name] = text;
  }
  byConstant[kEmpty] = "empty";
  for (const ItemName& name : kNames) {
    const std::string text(name.text());
    ASSERT_NE(byText.find(name), byText.end()) << text;
    EXPECT_EQ(byText.find(name)->second, text);
    ASSERT_NE(byConstant.find(text), byConstant.end()) << text;
    EXPECT_FALSE(byConstant.emplace(text, "other").second) << text;
  }
  EXPECT_EQ(byConstant.at(""), "empty");
  EXPECT_EQ(byText.find(items::kLoopback1), byText.end());
  // A name hashed at run time finds the same items, and insert_or_assign by one
  // replaces a present value where emplace keeps it.
  for (const ItemName& name : kNames) {
    const std::string text(name.text());
    const HashedItemName hashed(text);
    EXPECT_EQ(hashed.hash(), name.hash()) << text;
    ASSERT_NE(byConstant.find(hashed), byConstant.end()) << text;
    EXPECT_FALSE(byConstant.insert_or_assign(hashed, "again").second) << text;
    EXPECT_EQ(byConstant.at(text), "again");
  }
  EXPECT_TRUE(byConstant.insert_or_assign(HashedItemName("New"), "1").second);
  EXPECT_EQ(byConstant.at("New"), "1");
}

TEST(ItemTableTest, LooksUpInsertsAndErasesLikeAMap) {
  ItemTable<std::string> items = {{"A", "1"}, {"LongerThanSixteenBytes", "2"}, {"", "3"}};
  EXPECT_FALSE(items.emplace("A", "other").second);
  EXPECT_EQ(items.at("A"), "1");
  EXPECT_EQ(items.count(std::string_view("A\0", 2)), 0u);
  EXPECT_EQ(items.at(""), "3");
  EXPECT_EQ(items.erase("LongerThanSixteenBytes"), 1u);
  EXPECT_EQ(items.erase("LongerThanSixteenBytes"), 0u);
  EXPECT_EQ(items.find("LongerThanSixteenBytes"), items.end());
  EXPECT_EQ(items, (ItemTable<std::string>{{"", "3"}, {"A", "1"}}));
  size_t walked = 0;
  for (const auto& item : items) walked += item.first.size() + 1;
  EXPECT_EQ(walked, 3u);  // the erased entry is passed over
  items["LongerThanSixteenBytes"] = "back";
  EXPECT_EQ(items.size(), 3u);
}

// A name that is not a constant is copied: the table keeps finding it after the
// text it came from is gone, through a move too, whatever its length.
TEST(ItemTableTest, NamesAreCopiesThatOutliveTheirText) {
  ItemTable<std::string> items;
  for (size_t length = 1; length <= 1000; length += 37) {
    std::string name(length, static_cast<char>('a' + length % 26));
    items.emplace(name, std::to_string(length));
    items.insert_or_assign(HashedItemName(name), std::to_string(length));
    name.assign(length, '?');
  }
  items[items::kHrg] = "constant";
  const ItemTable<std::string> moved = std::move(items);
  for (size_t length = 1; length <= 1000; length += 37) {
    const std::string name(length, static_cast<char>('a' + length % 26));
    ASSERT_NE(moved.find(name), moved.end()) << length;
    EXPECT_EQ(moved.find(name)->first, name);
    EXPECT_EQ(moved.find(name)->second, std::to_string(length));
  }
  EXPECT_EQ(moved.at("HRG"), "constant");
  EXPECT_EQ(moved.size(), 29u);
}

// The first sixteen items share one allocation with the table's first slots;
// later items and larger slot arrays have their own. Around each of those
// edges, a table that is erased from, cleared or moved from is filled again.
TEST(ItemTableTest, TablesAreReusedAcrossTheirStorageEdges) {
  for (const int count : {1, 16, 17, 32, 33, 70}) {
    SCOPED_TRACE(count);
    ItemTable<std::string> items;
    const auto fill = [&](ItemTable<std::string>& table) {
      for (int i = 0; i < count; ++i) table["Name" + std::to_string(i)] = std::string(20, 'v');
    };
    fill(items);
    ASSERT_EQ(items.erase("Name" + std::to_string(count - 1)), 1u);
    EXPECT_EQ(static_cast<int>(std::distance(items.begin(), items.end())), count - 1);
    items.clear();
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(items.begin(), items.end());
    fill(items);
    ItemTable<std::string> moved = std::move(items);
    EXPECT_EQ(static_cast<int>(moved.size()), count);
    fill(items);  // NOLINT(bugprone-use-after-move): a moved-from table is empty and usable
    EXPECT_EQ(items, moved);
    EXPECT_EQ(moved.at("Name0"), std::string(20, 'v'));
  }
}

// A table made inside an arena's scope, moved into one made outside, keeps
// its items after the scope has reset the arena.
TEST(ItemTableTest, MoveAssignmentCarriesTheItemsOutOfTheArena) {
  RecordArena arena;
  ItemTable<std::string> outside;
  {
    const RecordArena::Scope scope(arena);
    ItemTable<std::string> inside;
    for (int i = 0; i < 40; ++i) inside["Name" + std::to_string(i)] = "a value too long for SSO";
    outside = std::move(inside);
  }
  ASSERT_EQ(outside.size(), 40u);
  EXPECT_EQ(outside.at("Name39"), "a value too long for SSO");
}

// The work of reading `names` into a record as the request reader does, then
// of finding each name.
size_t WorkOfReading(const std::vector<std::string>& names) {
  CountedProbes::count = 0;
  CountedTable items;
  for (const std::string& name : names) items.insert_or_assign(HashedItemName(name), name);
  for (const std::string& name : names) {
    const auto found = items.find(HashedItemName(name));
    if (found == items.end() || found->second != name) {
      ADD_FAILURE() << name << " not found";
      break;
    }
  }
  EXPECT_EQ(items.size(), names.size());
  return CountedProbes::count;
}

// Names that share a hash are told apart by their text, wherever they differ
// and however long they are.
TEST(ItemTableTest, NamesOfOneHashAreToldApartByEveryByte) {
  constexpr uint32_t kHash = 7;
  for (size_t size = 1; size <= 20; ++size) {
    const std::string name(size, 'n');
    ItemTable<std::string> items;
    items.insert_or_assign(HashedItemName(name, kHash), std::string("held"));
    const std::string same = name;  // other bytes of the same text
    EXPECT_EQ(items.find(HashedItemName(same, kHash))->second, "held") << size;
    for (size_t at = 0; at < size; ++at) {
      std::string other = name;
      other[at] = 'm';
      EXPECT_EQ(items.find(HashedItemName(other, kHash)), items.end()) << size << " at " << at;
    }
  }
}

// A request's member names can be chosen to start in one run of slots, and
// then each insertion would walk all the names before it: read and found so,
// 20,000 of them cost 732 M probes, 40,000 four times that, where 20,000
// numbered names cost 135 K.
TEST(ItemTableTest, NamesCrowdedIntoOneRunCostInProportionToTheirNumber) {
  // One run of 1,024 slots in tables of up to 2^17 slots (65,536 names).
  const std::vector<std::string> crowded = test::CrowdedNames(40000, 17, 1024);
  const std::vector<std::string> half(crowded.begin(), crowded.begin() + 20000);
  std::vector<std::string> numbered;
  for (int i = 0; i < 20000; ++i) numbered.push_back("Item" + std::to_string(i));

  const size_t work = WorkOfReading(half);
  EXPECT_LT(WorkOfReading(crowded),
            work * 5 / 2);  // twice the names: twice the work, not four times
  EXPECT_LT(work, WorkOfReading(numbered) * 20);
}

// Names each in its own slot can fill a long run with none displaced. A lookup
// of an absent name that starts in the run still ends within kMaxProbes slots.
TEST(ItemTableTest, LookupsOfAbsentNamesEndShortOfALongRun) {
  CountedTable items;
  for (const std::string& name : test::NamesFillingARun(2048, 12)) items[name] = name;
  const std::vector<std::string> absent = test::CrowdedNames(1000, 12, 2048, "a");
  CountedProbes::count = 0;
  for (const std::string& name : absent) EXPECT_EQ(items.find(name), items.end()) << name;
  EXPECT_LE(CountedProbes::count, absent.size() * CountedTable::kMaxProbes);
}

// Crowded names turn a table over to its ordered index; it still finds, walks
// in insertion order, erases, copies, moves and is reused as before.
TEST(ItemTableTest, ATableOrderedForCrowdedNamesKeepsEveryBehaviour) {
  const std::vector<std::string> crowded = test::CrowdedNames(300, 10, 4);
  CountedTable items;
  items[items::kHrg] = "constant";
  for (const std::string& name : crowded) items.emplace(name, name);
  items.insert_or_assign(HashedItemName(crowded[7]), "replaced");
  CountedProbes::count = 0;
  ASSERT_NE(items.find(crowded.back()), items.end());
  EXPECT_LT(CountedProbes::count, 20u);  // not a walk over the crowd
  EXPECT_EQ(items.at(items::kHrg), "constant");
  EXPECT_EQ(items.at(crowded[7]), "replaced");

  EXPECT_EQ(items.erase(crowded[0]), 1u);
  EXPECT_EQ(items.erase(crowded[0]), 0u);
  EXPECT_EQ(items.find(crowded[0]), items.end());
  items[crowded[0]] = "back";
  std::vector<std::string> walked;
  for (const auto& item : items) walked.emplace_back(item.first);
  std::vector<std::string> inserted = {"HRG"};
  inserted.insert(inserted.end(), crowded.begin() + 1, crowded.end());
  inserted.push_back(crowded[0]);
  EXPECT_EQ(walked, inserted);

  const CountedTable copy = items;
  EXPECT_EQ(copy, items);
  CountedTable moved = std::move(items);
  EXPECT_EQ(moved, copy);
  EXPECT_EQ(moved.at(crowded[0]), "back");
  moved.clear();
  EXPECT_EQ(moved.find(crowded[1]), moved.end());
  for (const std::string& name : crowded) moved[name] = name;
  EXPECT_EQ(moved.size(), crowded.size());
  EXPECT_EQ(moved.at(crowded[299]), crowded[299]);
}

TEST(RecordArenaTest, EachArenaIsOpenOnOneThreadAtATime) {
  RecordArena arena;
  RecordArena other;
  EXPECT_EQ(RecordArena::current(), std::pmr::new_delete_resource());
  {
    const RecordArena::Scope scope(arena);
    std::pmr::memory_resource* open = RecordArena::current();
    EXPECT_NE(open, std::pmr::new_delete_resource());
    {
      const RecordArena::Scope nested(other);  // on the same thread: shares the open one
      EXPECT_EQ(RecordArena::current(), open);
    }
    EXPECT_EQ(RecordArena::current(), open);
    // Another thread finds this arena open and stays on the heap; another
    // processor's arena opens there beside it.
    std::thread([&arena, &other, open] {
      {
        const RecordArena::Scope concurrent(arena);
        EXPECT_EQ(RecordArena::current(), std::pmr::new_delete_resource());
      }
      const RecordArena::Scope own(other);
      EXPECT_NE(RecordArena::current(), std::pmr::new_delete_resource());
      EXPECT_NE(RecordArena::current(), open);
    }).join();
  }
  EXPECT_EQ(RecordArena::current(), std::pmr::new_delete_resource());
}

}  // namespace
}  // namespace talvik
