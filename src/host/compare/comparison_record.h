// The record `talvik compare` writes for a record of the input whose results
// differ (or for every record, with --all): one JSON line with the input
// line, the method, the spell's Id, the fields that differ and both results
// side by side, under the names of the two sides.
//
//   {"Line":12,"Group":"APC","Id":"APC-ME-1","Differences":["HRG"],"A":{...},"B":{...}}
#ifndef TALVIK_HOST_COMPARE_COMPARISON_RECORD_H_
#define TALVIK_HOST_COMPARE_COMPARISON_RECORD_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "host/compare/response_comparison.h"

namespace talvik::host {

// The member names of the two results.
struct ResultKeys {
  std::string_view first;
  std::string_view second;
};
inline constexpr ResultKeys kTableSetKeys{"A", "B"};
inline constexpr ResultKeys kExpectedKeys{"Expected", "Result"};

// The spell's "Id" of a response; empty when it gives none (or is no JSON
// object).
std::string ResponseSpellId(std::string_view response);

// Appends the record and its line break to `out`, and returns the spell's Id
// it gives. A result that is not JSON (a line of a file of expected
// responses, or none at all: empty) is written as a string.
std::string AppendComparisonRecord(std::string& out, uint64_t line, std::string_view mode,
                                   const ResponseDifference& difference, const ResultKeys& keys,
                                   std::string_view first, std::string_view second);
// As above, for results parsed already.
std::string AppendComparisonRecord(std::string& out, uint64_t line, std::string_view mode,
                                   const ResponseDifference& difference, const ResultKeys& keys,
                                   const ParsedResponse& first, const ParsedResponse& second);

}  // namespace talvik::host

#endif  // TALVIK_HOST_COMPARE_COMPARISON_RECORD_H_
