#include "rules/highest_ranked_code.h"

namespace talvik {

std::optional<RankedCode> HighestRankedCode(std::span<const std::string> codes,
                                            const ValueList& ranks, int32_t floor) {
  std::optional<RankedCode> best;
  int32_t bestRank = floor;
  for (size_t i = 0; i < codes.size(); ++i) {
    auto ranked = ranks.find(codes[i]);
    // Strictly greater, so that of equal ranks the earliest code stays.
    if (ranked == ranks.end() || ranked->second <= bestRank) continue;
    bestRank = ranked->second;
    best = RankedCode{i, bestRank};
  }
  return best;
}

}  // namespace talvik
