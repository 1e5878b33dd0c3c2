// HighestRankedCode: which code of a list wins by rank, with ties, unranked
// codes and the floor.
#include "rules/highest_ranked_code.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace talvik {
namespace {

// A1 and A2 share rank 5 to make ties possible, Z0 sits exactly on a floor of 0, and N1 lies below
// a floor of -1.
const ValueList kRanks = {{"A1", 5}, {"A2", 5}, {"B1", 3}, {"Z0", 0}, {"N1", -4}};

struct RankCase {
  const char* what;
  std::vector<std::string> codes;
  int32_t floor;
  // Counts from zero over the whole list, unranked codes included: B1 in {X9, an empty code, B1,
  // X9} is at 2.
  std::optional<size_t> position;  // empty: no code wins
  int32_t rank = 0;
};

TEST(HighestRankedCodeTest, TheHighestRankAboveTheFloorWinsAndTiesKeepTheEarliest) {
  const std::vector<RankCase> cases = {
      {"the highest rank wins wherever it stands", {"B1", "A2", "Z0"}, -1, 1, 5},
      {"of equal ranks the earliest code stays", {"B1", "A2", "A1"}, -1, 1, 5},
      {"unranked codes take no part", {"X9", "", "B1", "X9"}, -1, 2, 3},
      {"a rank at the floor does not win", {"Z0", "Z0"}, 0, std::nullopt},
      {"a rank at the floor yields to one above it", {"Z0", "B1"}, 0, 1, 3},
      {"a rank below the floor never wins", {"N1"}, -1, std::nullopt},
      {"the floor can exclude every rank", {"A1", "B1"}, 5, std::nullopt},
      {"no codes, no winner", {}, -1, std::nullopt},
  };
  for (const RankCase& c : cases) {
    const std::optional<RankedCode> best = HighestRankedCode(c.codes, kRanks, c.floor);
    ASSERT_EQ(best.has_value(), c.position.has_value()) << c.what;
    // The assertion above has shown that a missing winner was expected, so there is no position or
    // rank to compare; the default rank 0 of such cases is not read.
    if (!best) continue;
    EXPECT_EQ(best->position, *c.position) << c.what;
    EXPECT_EQ(best->rank, c.rank) << c.what;
  }
}

}  // namespace
}  // namespace talvik
