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

// A call larger than the first chunk takes further chunks; the next call of
// the same size gets the same memory back rather than the heap's, even when
// the heap has handed out a block of that size meanwhile.
TEST(RecordArenaTest, TheChunksOfACallServeTheNext) {
  RecordArena arena;
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  void* first = nullptr;
  {
    const RecordArena::Scope scope(arena);
    first = RecordArena::current()->allocate(kBlock);
    RecordArena::current()->deallocate(first, kBlock);
  }
  void* between = ::operator new(kBlock);
  {
    const RecordArena::Scope scope(arena);
    void* second = RecordArena::current()->allocate(kBlock);
    EXPECT_EQ(second, first);
    RecordArena::current()->deallocate(second, kBlock);
  }
  ::operator delete(between);
}

}  // namespace
}  // namespace talvik
