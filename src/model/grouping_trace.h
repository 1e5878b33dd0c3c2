// The grouping trace: what each step of a mode did to one record while it
// grouped, kept as plain records for explaining a result to people. A record
// carries a trace only when the caller asked for an explanation; the steps test
// the record's pointer and write nothing when it is null. The names of rules,
// rule sets, rows and data items are views into the tables and their
// TableNames, which outlive the call.
#ifndef TALVIK_MODEL_GROUPING_TRACE_H_
#define TALVIK_MODEL_GROUPING_TRACE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/kept_texts.h"

namespace talvik {

class TableNames;

// The diagnosis or procedure of the request that an element of a list stands
// for. The lists the steps read (the grouped procedures, "DiagnosisCC", a
// spell's merged lists, ...) hold the request's codes at other places, or
// codes of the grouper's own.
struct CodeSource {
  enum class List : int8_t { kNone, kDiagnosis, kProcedure };
  List list = List::kNone;  // kNone: no code of the request
  int32_t episode = 0;      // 1-based, for a spell grouped from its episodes' lists; else 0
  int32_t position = 0;     // 1-based in that list of the request

  bool known() const { return list != List::kNone; }
};

// "Diagnosis" or "Procedure"; empty for none.
std::string_view CodeListName(CodeSource::List list);

// One element of a list that a rule read: a code of the request, or an
// element of a list it sums.
struct TracedRead {
  std::string_view item;         // the list read: "Diagnosis", "DiagnosisCC", "ACCDays", ...
  int32_t position = 0;          // 1-based in that list as the rule read it
  std::string code;              // the element, for what a sum added up; else empty
  std::optional<int32_t> value;  // its value in the rule's list, for a rule that sums
  bool counted = false;          // it made the rule hold: listed, or (a sum) added to it
  CodeSource source;
};

// One rule of a fired row's rule sets and whether it held.
struct TracedRule {
  std::string_view ruleSet;  // the set it belongs to (the row's own set or its gate)
  std::string_view rule;     // the rule as people read it: item, type, bounds or list
  bool held = false;
  std::optional<int64_t> sum;     // what a rule that sums came to when its row was tried
  std::vector<TracedRead> reads;  // what it read of the request's codes and sums, in order
};

// A row tried before the one that fired (or tried in vain), with the first of
// its rules that did not hold; for a group's gate, the group's first row.
struct TriedRow {
  std::string_view row;
  std::string_view hrg;  // what the row would have given
  bool gate = false;     // the rule is of the gate of the rows from `row` on
  TracedRule rule;       // empty when the tables lack the rule set
};

// A step that consulted the tables: the row that fired (or none) and its outcome.
struct TracedStep {
  std::string_view step;  // which step: "Combination", "Trauma chapter", ...
  std::string table;      // the table or hierarchy consulted, empty when none
  std::string_view row;   // the row that fired, as people identify it; empty: none
  std::string outcome;    // what the step concluded (an HRG, a code, "no row fired")
  std::vector<TracedRule> rules;
  std::vector<TriedRow> tried;  // in the order they were tried
  // The codes of the request the step ranked to choose one, but the chosen,
  // and what for. Not written out: the codes' roles say it.
  std::vector<CodeSource> ranked;
  std::string_view rankedFor;
  // A chapter whose candidate did not become the HRG: the codes it fired on
  // and counted decided nothing. Not written out: the chapters say who won.
  bool lost = false;
};

// What became of one diagnosis or procedure (or of another code a step chose).
enum class CodeRole : int32_t {
  kGroupedOn,           // a row fired on it for the result (the HRG, the PBC, ...)
  kDeleted,             // emptied because a row used it
  kCombined,            // replaced by a combination row's code
  kUnbundled,           // taken out into an unbundled HRG
  kInvalid,             // failed validation, or a row gave an error through it
  kDeletedWithTrigger,  // emptied with an unbundled procedure, as belonging to it
  kCounted,             // made a rule of a row that fired hold, or added to its sum
  kRead,                // a step read it, and it decided nothing
  kNotRead,             // no step read it
};
inline constexpr size_t kCodeRoles = static_cast<size_t>(CodeRole::kNotRead) + 1;

std::string_view CodeRoleText(CodeRole role);

struct TracedCode {
  std::string_view list;  // "Diagnosis", "Procedure", "CCAC", ...
  int32_t episode = 0;    // as in CodeSource
  int32_t position = 0;
  std::string code;
  CodeRole role = CodeRole::kGroupedOn;
  std::string_view step;  // the step that gave the role; empty for a code no step read
  std::string_view row;   // the row of that step that fired, when one did
  std::string_view by;    // what in the step was responsible, in words (RecordTrace::keep)
  // A step's note on a diagnosis or procedure names the step by its place in
  // the trace's steps instead (-1: by `step` and `row`); the completion fills
  // them in.
  int32_t stepIndex = -1;
};

// Where the elements of one list came from, for a list whose elements are not
// the request's codes at their own positions.
struct ListSources {
  std::string item;
  std::vector<CodeSource> elements;  // one per element, in order
};

// Where the elements of one list came from, looked up once for reading many:
// its sources when noted, else the record's own codes of that list in order.
class SourcesOfList {
 public:
  SourcesOfList() = default;  // no codes of the request
  SourcesOfList(const std::vector<ListSources>& sources, std::string_view item);
  CodeSource at(size_t index) const {
    if (noted_ != nullptr) return index < noted_->size() ? (*noted_)[index] : CodeSource();
    return {inOrder_, 0, inOrder_ == CodeSource::List::kNone ? 0 : static_cast<int32_t>(index + 1)};
  }

 private:
  const std::vector<CodeSource>* noted_ = nullptr;
  CodeSource::List inOrder_ = CodeSource::List::kNone;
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

// A row (or a group, by its gate) a trigger search passed over, with the rule
// that did not hold: noted by the evaluator as it searches, described only
// when the step traces the search (rule_trace.h), since most searches are not
// traced unless a row fires. Opaque here: tables' and the evaluator's parts.
struct PassedRow {
  const void* group = nullptr;
  const void* row = nullptr;  // null: the group's gate did not hold
  const void* failing = nullptr;
};

// The last trigger search (or rule set that held), noted while the evaluator
// decided it, before the step changes the record: what the trace of its match,
// or of its finding none, shows.
struct FiredRules {
  const void* search = nullptr;     // the trigger groups searched; null for a rule set
  const void* gate = nullptr;       // the gate rule set of the fired row's group, if any
  const void* rules = nullptr;      // the fired row's own rule set; null when none fired
  const void* evaluator = nullptr;  // the evaluator of the search
  bool excludeDgvp = false;
  std::vector<TracedRule> traced;
  std::vector<PassedRow> passed;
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
  // None of those names needs escaping in JSON: the explanation copies them.
  bool plainNames = false;
  FiredRules fired;
  // The record's diagnoses and procedures as the request gave them.
  std::vector<std::string> receivedDiagnoses;
  std::vector<std::string> receivedProcedures;
  // A spell grouped from its episodes' lists: its explanation gives their
  // codes a role as well.
  bool mergesEpisodes = false;
  std::vector<ListSources> sources;
  // The words of the codes' notes.
  KeptTexts texts;

  // `step` names what outlives the trace (a constant, a step's own name).
  void addStep(std::string_view step, std::string table, std::string outcome) {
    TracedStep& added = steps.emplace_back();
    added.step = step;
    added.table = std::move(table);
    added.outcome = std::move(outcome);
  }
  // A code of the record's list `list`, at its position there (1-based);
  // `list` and `step` name what outlives the trace (constants, the tables).
  void addCode(std::string_view list, int32_t position, std::string code, CodeRole role,
               std::string_view step, std::string_view by = {}) {
    codes.push_back({list, 0, position, std::move(code), role, step, {}, keep(by)});
  }
  std::string_view keep(std::string_view text) { return texts.keep(text); }
  void addValue(std::string item, std::string value, std::string from) {
    values.push_back({std::move(item), std::move(value), std::move(from)});
  }
  void addVerdict(std::string group, std::string reason) {
    verdicts.push_back({std::move(group), std::move(reason)});
  }

  // The request's code that the element at `index` (0-based) of the list
  // `item` stands for: for "Diagnosis" and "Procedure" without sources noted,
  // the element at the same position of the record's own list; none for any
  // other list without sources.
  CodeSource sourceOf(std::string_view item, size_t index) const;
  // The sources of the list `item`, added empty when it has none yet.
  std::vector<CodeSource>& sourcesOf(std::string_view item);
  // The list `item` holds the `count` codes of the record's own `list`, in order.
  void setSourcesInOrder(std::string_view item, CodeSource::List list, size_t count);
  // The source of the element at `index` of `item`; the elements before it
  // that have none noted stand for no code of the request.
  void setSource(std::string_view item, size_t index, CodeSource source);
  // Exchanges the sources of two lists, for a step that exchanges the lists.
  void swapSources(std::string_view first, std::string_view second);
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
  constexpr std::string_view kEmpty = "(empty)";
  size_t size = 0;
  for (const auto& element : elements) {
    size += (element.empty() ? kEmpty.size() : element.size()) + 2;
  }
  std::string text;
  text.reserve(size);  // made in one piece
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) text += ", ";
    text += elements[i].empty() ? kEmpty : std::string_view(elements[i]);
  }
  return text;
}

}  // namespace talvik

#endif  // TALVIK_MODEL_GROUPING_TRACE_H_
