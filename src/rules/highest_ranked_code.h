// HighestRankedCode: the rule by which grouping steps choose the dominant code
// of a list (a procedure by "ProcHier" or "MTPH", an activity code by "NCCHier"
// or "PCCHier"): the highest rank in a ranking list wins, ties keep the
// earliest code, and only ranks above a floor the step sets take part.
#ifndef TALVIK_RULES_HIGHEST_RANKED_CODE_H_
#define TALVIK_RULES_HIGHEST_RANKED_CODE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "refdata/reference_data.h"

namespace talvik {

// A code chosen from a list: where it stands and the rank that chose it.
struct RankedCode {
  size_t position = 0;  // 0-based, in the codes searched
  int32_t rank = 0;
};

// The earliest of the codes with the highest rank in `ranks` above `floor`;
// codes not in `ranks` take no part. Empty when no code ranks above `floor`.
std::optional<RankedCode> HighestRankedCode(std::span<const std::string> codes,
                                            const ValueList& ranks, int32_t floor);

}  // namespace talvik

#endif  // TALVIK_RULES_HIGHEST_RANKED_CODE_H_
