// Findings: what a user can fix in an extract before submitting it, found
// while it is grouped. A finding is identified by its kind, the grouping
// method and item it concerns and what Talvik did with the records
// (`FindingKey`); its severity and its words follow from that.
#ifndef TALVIK_HOST_REPORT_FINDING_H_
#define TALVIK_HOST_REPORT_FINDING_H_

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace talvik::host {

enum class FindingKind {
  kDottedCode,     // a code written with a dot ("K35.9")
  kLowerCaseCode,  // a code with small letters ("k359")
  kEpisodeIdZero,  // an episode Id refused that is accepted with a leading zero
  kUnreadDate,     // a date not written as CCYYMMDD
  kSplitSpell,     // a spell whose rows are not consecutive
  kUnreadColumn,   // a CSV column that is no data item
  kUnreadItem,     // a data item the spell's method does not read
};

enum class Severity { kMustFix, kShouldCheck, kForInformation };

// "dotted-code", ... as the CSV files write the kind; and back.
std::string_view FindingKindName(FindingKind kind);
std::optional<FindingKind> FindingKindNamed(std::string_view name);
// "must fix", "should check", "for information".
std::string_view SeverityName(Severity severity);

// What Talvik did with the records of a finding.
enum class FindingEffect {
  kRead,     // grouped them without an error about the item
  kRefused,  // an error names the item: `detail` is its message
  kCounted,  // a critical care period's days were worked out: `detail` is how many
};

std::string_view FindingEffectName(FindingEffect effect);
std::optional<FindingEffect> FindingEffectNamed(std::string_view name);

struct FindingKey {
  FindingKind kind = FindingKind::kDottedCode;
  std::string mode;  // empty when the finding is about the file (a split spell)
  std::string item;  // the data item or column
  FindingEffect effect = FindingEffect::kRead;
  std::string detail;

  auto operator<=>(const FindingKey&) const = default;
};

Severity SeverityOf(const FindingKey& key);

// The finding in a line ("APC Diagnosis codes written with a dot"), and what
// Talvik did and what to do, in sentences; `example` is its most frequent
// value ("K35.9"), empty when it has none.
std::string FindingTitle(const FindingKey& key);
std::string FindingAdvice(const FindingKey& key, std::string_view example);

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_FINDING_H_
