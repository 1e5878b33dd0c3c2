#include "model/records.h"

#include <gtest/gtest.h>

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

TEST(RecordsTest, SpellIsAnEpisodeShapedRecord) {
  SpellRecord spell;
  EpisodeRecord& asEpisode = spell;
  asEpisode.item("Id") = "S1";
  EXPECT_EQ(spell.outputRecord->itemOrEmpty("Id"), "S1");
}

}  // namespace
}  // namespace talvik
