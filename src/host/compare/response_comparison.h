// What differs between two responses to the same request: the fields of the
// spell and of each episode (HRG, flags, success, errors, ...) whose values
// are not the same, and the HRG changes among them for the summary of
// `talvik compare`.
#ifndef TALVIK_HOST_COMPARE_RESPONSE_COMPARISON_H_
#define TALVIK_HOST_COMPARE_RESPONSE_COMPARISON_H_

#include <rapidjson/document.h>

#include <string>
#include <string_view>
#include <vector>

namespace talvik::host {

// Stands for an HRG a response does not give, in a transition.
inline constexpr std::string_view kNoHrg = "-";

// An HRG under the first response and what became of it under the second.
struct HRGTransition {
  std::string from;
  std::string to;
  bool operator==(const HRGTransition&) const = default;
};

struct ResponseDifference {
  // The fields whose values differ, in the first response's order and then
  // the second's: "HRG", "Errors", "Episodes[1].HRG" (episodes by position,
  // counting from 0), or "" when one of the texts is not a JSON object.
  std::vector<std::string> fields;
  // The spell's HRG when either response gives one; else each episode's HRG
  // that changed, in episode order.
  std::vector<HRGTransition> transitions;

  bool differs() const { return !fields.empty(); }
};

// Compares the two response texts. Texts that are byte for byte the same
// differ in nothing and are not parsed, which is the common case.
ResponseDifference CompareResponses(std::string_view first, std::string_view second);

// A response's text and the document parsed from it, so that a record is
// parsed once to be compared and then written.
struct ParsedResponse {
  // The document's values are taken from `pool` when given (it must outlive
  // the object), else from a pool of the document's own.
  explicit ParsedResponse(std::string_view response,
                          rapidjson::MemoryPoolAllocator<>* pool = nullptr);
  // The document's strings lie in `decoded`.
  ParsedResponse(const ParsedResponse&) = delete;
  ParsedResponse& operator=(const ParsedResponse&) = delete;

  std::string_view text;
  // A copy of the text the document is parsed in, in place: its strings are
  // decoded there rather than copied out one by one.
  std::string decoded;
  rapidjson::Document document;  // with a parse error for a text that is no JSON
};

// As above, for responses parsed already.
ResponseDifference CompareResponses(const ParsedResponse& first, const ParsedResponse& second);

}  // namespace talvik::host

#endif  // TALVIK_HOST_COMPARE_RESPONSE_COMPARISON_H_
