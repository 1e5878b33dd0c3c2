/*
 * Builds findings in three forms and turns their message and section codes into text. A finding
 * stores only the codes; the wording is looked up in two constant tables indexed by the
 * enumerators' values. Lookups return references to strings that live as long as the library,
 * including one shared empty string for codes out of range.
 */
#include "model/grouping_error.h"

#include <array>
#include <utility>

namespace talvik {

namespace {

// The position is the MessageCode value, so entries must stay in the enum's order: kMessageBlank
// is 2 and finds "is blank". The first two are empty because kMessageNone has no text and
// kMessageCustom carries its own in the error's value. The last two literals join into one entry.
const std::array<std::string, 20> kMessages = {
    "",
    "",
    "is blank",
    "is invalid",
    "UZ01 - Invalid Primary Diagnosis",
    "UZ02 - Poorly Coded Primary Diagnosis",
    "is not unique in the spell",
    "Spell exceeds 87 episodes",
    "rises by more than expected in the spell",
    "falls in episodes in the spell",
    "is inconsistent in spell",
    "UZ05 - Invalid procedure for Casemix grouping purposes",
    "UZ06 - Poorly coded procedure for Casemix grouping purposes",
    "UZ14 - Renal (NRD) Error",
    "UZ11 - Neonatal Critical Care Error",
    "UZ21 - CCAC Inappropriate for NCC",
    "UZ13 - ACC grouping error",
    "UZ03 - Diagnosis Conflicts with Age",
    "UZ04 - Diagnosis Conflicts with Anatomical Site",
    "UZ15 - Burns primary diagnosis code of unspecified body region or with no subsequent "
    "total body surface area(TBSA) code",
};

const std::array<std::string, 2> kSections = {"episode", "spell"};

const std::string kEmpty;

}  // namespace

// Inside the initialisers the bracketed names are the parameters, not the members. An index of 0
// becomes "0", which stays distinct from the empty text of a finding without an index.
GroupingError::GroupingError(std::string_view field, std::string value, int32_t index,
                             MessageCode messageCode, Section section)
    : field(field),
      value(std::move(value)),
      index(std::to_string(index)),
      messageCode(messageCode),
      section(section) {}

GroupingError::GroupingError(std::string_view field, std::string value, MessageCode messageCode,
                             Section section)
    : field(field), value(std::move(value)), messageCode(messageCode), section(section) {}

GroupingError::GroupingError(std::string_view field, std::string message)
    : field(field),
      value(std::move(message)),
      messageCode(kMessageCustom),
      section(kSectionEpisode) {}

namespace {

// The entry of `table` at the enumerator's value; empty outside the table.
template <typename Code, size_t N>
const std::string& TextAt(const std::array<std::string, N>& table, Code code) {
  const auto at = static_cast<int32_t>(code);
  // An enum of fixed underlying type can hold any int32_t, so both ends are checked: with 20
  // messages, code 19 is the last found and 20 gives the empty string.
  if (at < 0 || at >= static_cast<int32_t>(N)) return kEmpty;
  return table[static_cast<size_t>(at)];
}

}  // namespace

const std::string& MessageText(MessageCode messageCode) { return TextAt(kMessages, messageCode); }

const std::string& SectionText(Section section) { return TextAt(kSections, section); }

}  // namespace talvik
