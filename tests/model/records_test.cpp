/*
 * Checks the episode and spell records that grouping reads and fills: their initial state, the
 * difference between looking an entry up and creating it, and the memory their lists use. A spell
 * is also an episode record, so the accessors tested on episodes work on it as well.
 */
#include "model/records.h"

#include <gtest/gtest.h>

#include <memory_resource>
#include <string>
#include <thread>

#include "model/record_arena.h"

namespace talvik {
namespace {

TEST(RecordsTest, NewRecordsAreEmptyAndUnsuccessful) {
  EpisodeRecord episode;
  EXPECT_FALSE(episode.success);
  EXPECT_TRUE(episode.errors.empty());
  EXPECT_TRUE(episode.items.empty());
  EXPECT_TRUE(episode.arrays.empty());

  SpellRecord spell;
  EXPECT_FALSE(spell.success);
  // A new spell is its own output record, so what is written to the spell is read back through
  // outputRecord.
  EXPECT_EQ(spell.outputRecord, &spell);
  EXPECT_TRUE(spell.episodes.empty());
  EXPECT_TRUE(spell.procedureSources.empty());
}

TEST(RecordsTest, FindNeverCreatesSubscriptDoes) {
  EpisodeRecord record;
  EXPECT_EQ(record.findItem("HRG"), nullptr);
  EXPECT_EQ(record.findArray("Procedure"), nullptr);
  EXPECT_EQ(record.itemOrEmpty("HRG"), "");
  EXPECT_FALSE(record.hasValue("HRG"));
  EXPECT_TRUE(record.items.empty());

  // item() and array() add an empty entry when the name is missing. The item is then found, yet
  // hasValue stays false because its text is empty.
  EXPECT_EQ(record.item("HRG"), "");
  EXPECT_TRUE(record.array("Procedure").empty());
  ASSERT_NE(record.findItem("HRG"), nullptr);
  ASSERT_NE(record.findArray("Procedure"), nullptr);
  EXPECT_FALSE(record.hasValue("HRG"));
}

TEST(RecordsTest, AssignReplacesInsertKeeps) {
  EpisodeRecord record;
  EXPECT_TRUE(record.insertItem("Age", "45"));
  EXPECT_FALSE(record.insertItem("Age", "50"));
  EXPECT_EQ(record.itemOrEmpty("Age"), "45");
  record.setItem("Age", "50");
  EXPECT_EQ(record.itemOrEmpty("Age"), "50");
  EXPECT_TRUE(record.hasValue("Age"));
  // Names are exact: case and blanks count.
  EXPECT_EQ(record.findItem("age"), nullptr);
  EXPECT_EQ(record.findItem("Age "), nullptr);
}

// A record's lists grow in the arena open when they are made; a copy or an
// assignment made outside it lives on the heap and outlasts the arena's reset.
TEST(RecordsTest, ListsTakeTheArenaOpenWhereTheyAreMade) {
  RecordArena arena;
  StringList kept;
  StringList copied;
  {
    const RecordArena::Scope scope(arena);
    // Declared after the scope, so the record is destroyed before the scope ends and the arena is
    // reset.
    EpisodeRecord record;
    StringList& codes = record.array("Diagnosis");
    for (int i = 0; i < 100; ++i)
      codes.push_back("A code too long for a small string " + std::to_string(i));
    EXPECT_EQ(codes.get_allocator().resource(), RecordArena::current());
    // Assignment copies the strings but leaves the target's allocator alone, so kept stays on the
    // heap where it was made.
    kept = codes;
    // The arena is open on the first thread only, so the copy made here takes the heap. The join
    // must come before the scope closes, since codes lives in the arena.
    std::thread([&] { copied = StringList(codes); }).join();
    EXPECT_EQ(StringList(codes).get_allocator().resource(), RecordArena::current());
  }
  for (const StringList* list : {&kept, &copied}) {
    EXPECT_EQ(list->get_allocator().resource(), std::pmr::new_delete_resource());
    ASSERT_EQ(list->size(), 100u);
    EXPECT_EQ(list->back(), "A code too long for a small string 99");
  }
}

TEST(RecordsTest, SpellIsAnEpisodeShapedRecord) {
  SpellRecord spell;
  EpisodeRecord& asEpisode = spell;
  asEpisode.item("Id") = "S1";
  EXPECT_EQ(spell.outputRecord->itemOrEmpty("Id"), "S1");
}

}  // namespace
}  // namespace talvik
