// The grouping trace: what each step of a mode did to one record while it
// grouped, kept as plain records for explaining a result to people. A record
// carries a trace only when the caller asked for an explanation; the steps test
// the record's pointer and write nothing when it is null.
#ifndef TALVIK_MODEL_GROUPING_TRACE_H_
#define TALVIK_MODEL_GROUPING_TRACE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvik {

class TableNames;

// One rule of a fired row's rule sets and whether it held.
struct TracedRule {
  std::string ruleSet;  // the set it belongs to (the row's own set or its gate)
  std::string rule;     // the rule as people read it: item, type, bounds or list
  bool held = false;
  std::optional<int64_t> sum;  // what a rule that sums came to when its row fired
};

// A step that consulted the tables: the row that fired (or none) and its outcome.
struct TracedStep {
  std::string step;     // which step: "Combination", "Trauma chapter", ...
  std::string table;    // the table or hierarchy consulted, empty when none
  std::string row;      // the row that fired, as people identify it; empty: none
  std::string outcome;  // what the step concluded (an HRG, a code, "no row fired")
  std::vector<TracedRule> rules;
};

// What a step made of one diagnosis or procedure.
enum class CodeRole : int32_t {
  kGroupedOn,           // the code that drove the HRG
  kDeleted,             // emptied because a row used it
  kCombined,            // replaced by a combination row's code
  kUnbundled,           // taken out into an unbundled HRG
  kInvalid,             // failed validation, or a row gave an error through it
  kDeletedWithTrigger,  // emptied with an unbundled procedure, as belonging to it
};

std::string_view CodeRoleText(CodeRole role);

struct TracedCode {
  std::string list;  // "Diagnosis" or "Procedure"
  int32_t position = 0;
  std::string code;
  CodeRole role = CodeRole::kGroupedOn;
  std::string step;  // the step that gave the role
  std::string row;   // the row of that step that fired, when one did
  std::string by;    // what in the step was responsible, in words
};

// One chapter's candidate HRG and whether it won by precedence.
struct TracedCandidate {
  std::string chapter;  // the candidate item: "TraumaHRG", "ProcHRG", ...
  std::string hrg;
  std::string flag;  // the grouping method flag it would give
  bool won = false;
};

// A value a step worked out, with what it came from.
struct TracedValue {
  std::string item;
  std::string value;
  std::string from;
};

// Why a record ended in an error group (or why a step stopped).
struct TracedVerdict {
  std::string hrg;     // the group given
  std::string reason;  // why, in words
};

// The rules of the row that fired last (or of the rule set that held last),
// noted when the evaluator decided it, before the step changes the record:
// what the trace of that match shows.
struct FiredRules {
  const void* gate = nullptr;   // the gate rule set of the row's group, if any
  const void* rules = nullptr;  // the row's own rule set
  std::vector<TracedRule> traced;
};

// The trace of one record: the spell or one of its episodes.
struct RecordTrace {
  std::vector<TracedStep> steps;
  std::vector<TracedCode> codes;
  std::vector<TracedCandidate> candidates;
  std::vector<TracedValue> values;
  std::vector<TracedVerdict> verdicts;
  // The record the spell's result came from, for a spell of several episodes:
  // the dominant episode (1-based; 0 when none) and how it was chosen.
  int32_t dominantEpisode = 0;
  std::string dominantBy;
  // The HRG the mode settled on, as written by the step that set it.
  std::string hrg;
  // Names for the table rows and rule sets the steps report; not owned.
  const TableNames* names = nullptr;
  FiredRules fired;

  void addStep(std::string step, std::string table, std::string row, std::string outcome) {
    steps.push_back({std::move(step), std::move(table), std::move(row), std::move(outcome), {}});
  }
  void addCode(std::string list, int32_t position, std::string code, CodeRole role,
               std::string step, std::string by = {}) {
    codes.push_back(
        {std::move(list), position, std::move(code), role, std::move(step), {}, std::move(by)});
  }
  void addValue(std::string item, std::string value, std::string from) {
    values.push_back({std::move(item), std::move(value), std::move(from)});
  }
  void addVerdict(std::string group, std::string reason) {
    verdicts.push_back({std::move(group), std::move(reason)});
  }
};

// The trace of one request: the spell's and one per episode, in request order.
struct GroupingTrace {
  RecordTrace spell;
  std::vector<RecordTrace> episodes;
};

// A list as the value of a trace: every element in its place, an empty one as
// "(empty)", so that the positions rules read are the positions shown.
template <typename List>
std::string ElementsInPlace(const List& elements) {
  std::string text;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) text += ", ";
    text += elements[i].empty() ? std::string_view("(empty)") : std::string_view(elements[i]);
  }
  return text;
}

}  // namespace talvik

#endif  // TALVIK_MODEL_GROUPING_TRACE_H_
