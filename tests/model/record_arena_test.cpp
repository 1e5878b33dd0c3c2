#include "model/record_arena.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/records.h"

namespace talvik {
namespace {

// A record with items, names copied into its table and a list, so that it
// holds blocks of every kind a record takes from the arena.
void Fill(EpisodeRecord& record) {
  for (int i = 0; i < 20; ++i) record.setItem("Item" + std::to_string(i), "a value past SSO size");
  record.array("Diagnosis").emplace_back("A01");
}

// The records of a call are made, copied, moved and gone within it; one kept
// past its end would read memory the next call reuses, which debug builds
// catch when the scope closes.
TEST(RecordArenaDeathTest, ARecordThatOutlivesItsCallStopsADebugBuild) {
  RecordArena arena;
  for (int call = 0; call < 3; ++call) {
    const RecordArena::Scope scope(arena);
    SpellRecord spell;
    Fill(spell);
    Fill(spell.episodes.emplace_back());
    EpisodeRecord copy = spell.episodes.front();
    EpisodeRecord moved = std::move(copy);
    moved.setItem("Item0", "changed");
  }
#ifdef NDEBUG
  GTEST_SKIP() << "only debug builds count the arena's blocks";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::optional<EpisodeRecord> kept;
        {
          const RecordArena::Scope scope(arena);
          Fill(kept.emplace());
        }
      },
      "a record made in the call outlives it");
}

}  // namespace
}  // namespace talvik
