#include "model/item_table.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "model/record_arena.h"

namespace talvik {
namespace {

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
