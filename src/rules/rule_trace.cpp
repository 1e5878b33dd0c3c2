/*
 * Turns the outcome of a trigger search into steps and codes of a record's trace. While rows are
 * tried, `trace.fired` holds pointers to the rows passed over, and the rules that held are
 * described at once. TraceMatch or TraceNoMatch then moves these notes into a new step. The
 * functions that note codes tie them to the step traced last, so they must come after it. The
 * record is const throughout, but the trace it points to is changed.
 */
#include "rules/rule_trace.h"

#include "model/item_names.h"
#include "refdata/table_names.h"
#include "rules/procedure_marks.h"
#include "rules/rule_reads.h"

namespace talvik {

namespace {

// One rule of `set` as the record stands: what it says, what a sum came to,
// what it read.
TracedRule Traced(const RuleDef& rule, std::string_view set, bool held, const EpisodeRecord& record,
                  const TableNames& names, const RuleEvaluator& evaluator, bool excludeDgvp) {
  TracedRule noted;
  noted.ruleSet = set;
  noted.rule = names.rule(&rule);
  noted.held = held;
  noted.reads = RuleReads(record, rule, evaluator, excludeDgvp);
  // A sum is what its reads added up: they are the elements it found in its
  // list, each counted as the evaluator counts it.
  const bool sums =
      rule.type == RuleType::kSumListValues || rule.type == RuleType::kSumDistinctValues;
  // Without a list or the item the sum stays unset, which differs from 0, the sum of an item with
  // no listed element.
  if (sums && rule.list != nullptr && record.findArray(rule.dataItemName()) != nullptr) {
    int64_t sum = 0;
    // For a distinct sum that read A (2), B (3) and A again, the second A has a value but is not
    // counted, so the sum is 5.
    for (const TracedRead& read : noted.reads) {
      if (read.counted && read.value) sum += *read.value;
    }
    noted.sum = sum;
  }
  return noted;
}

// Lists the rules of a set that held as a whole (a fired row's or its gate's).
void AddRules(std::vector<TracedRule>& traced, const TableNames& names, const RuleSet* rules,
              const EpisodeRecord& record, const RuleEvaluator& evaluator, bool excludeDgvp) {
  if (rules == nullptr) return;
  const std::string_view set = names.ruleSet(rules);
  for (const RuleDef& rule : *rules) {
    if (rule.type == RuleType::kTrue) continue;  // says nothing about the record
    traced.push_back(Traced(rule, set, true, record, names, evaluator, excludeDgvp));
  }
}

// The rows the last search passed over, each with the rule that did not hold.
std::vector<TriedRow> Tried(const EpisodeRecord& record) {
  const FiredRules& fired = record.trace->fired;
  const TableNames* names = record.trace->names;
  std::vector<TriedRow> tried;
  // Rows are named through the tables' names and rules are read through the evaluator of the
  // search, so without either there is nothing to describe.
  if (names == nullptr || fired.evaluator == nullptr) return tried;
  const auto& evaluator = *static_cast<const RuleEvaluator*>(fired.evaluator);
  tried.reserve(fired.passed.size());
  for (const PassedRow& passed : fired.passed) {
    const auto& group = *static_cast<const TriggerGroup*>(passed.group);
    const auto* row = static_cast<const TriggerRow*>(passed.row);
    // A null row means the gate failed. The group is then named by its first row, and one without
    // rows is left out.
    const TriggerRow* named = row != nullptr ? row : group.rows.empty() ? nullptr : &group.rows[0];
    if (named == nullptr) continue;
    TriedRow& noted = tried.emplace_back();
    noted.row = names->row(named);
    noted.hrg = named->hrg;
    noted.gate = row == nullptr;
    // With no failing rule given, the row is still listed, but `rule` stays as it was constructed.
    if (passed.failing != nullptr) {
      noted.rule = Traced(*static_cast<const RuleDef*>(passed.failing),
                          names->ruleSet(row != nullptr ? row->rules : group.gate), false, record,
                          *names, evaluator, fired.excludeDgvp);
    }
  }
  return tried;
}

}  // namespace

// Each call replaces the rules noted before, so only the latest set that held is kept.
void NoteFiredRules(const EpisodeRecord& record, const RuleSet* gate, const RuleSet* rules,
                    const RuleEvaluator& evaluator, bool excludeDgvp) {
  FiredRules& fired = record.trace->fired;
  // Both pointers are stored even when there are no names, because TraceMatch and TraceNoMatch
  // compare them to tell which row the notes belong to.
  fired.gate = gate;
  fired.rules = rules;
  fired.traced.clear();
  const TableNames* names = record.trace->names;
  if (names == nullptr) return;
  AddRules(fired.traced, *names, gate, record, evaluator, excludeDgvp);
  AddRules(fired.traced, *names, rules, record, evaluator, excludeDgvp);
}

void NoteTriggerSearch(const EpisodeRecord& record, const TriggerGroups& groups,
                       const RuleEvaluator& evaluator, bool excludeDgvp) {
  FiredRules& fired = record.trace->fired;
  fired.search = &groups;
  fired.gate = nullptr;
  // Null rules mean that nothing has fired yet in this search, which TraceNoMatch tests.
  fired.rules = nullptr;
  // Only the address is kept, so the evaluator must live until the step is traced.
  fired.evaluator = &evaluator;
  fired.excludeDgvp = excludeDgvp;
  fired.traced.clear();
  fired.passed.clear();
}

void NoteTriedRow(const EpisodeRecord& record, const TriggerGroup& group, const TriggerRow* row,
                  const RuleDef* failing) {
  // Stores pointers only, which keeps the search cheap; Tried() describes the row once a step
  // needs it.
  record.trace->fired.passed.push_back({&group, row, failing});
}

void TraceMatch(const EpisodeRecord& record, std::string_view step, std::string table,
                const TriggerMatch& match, std::string outcome) {
  RecordTrace& trace = *record.trace;
  TracedStep& traced = trace.steps.emplace_back();
  traced.step = step;
  traced.table = std::move(table);
  traced.outcome = std::move(outcome);
  // Without a matched row or names, the step keeps just its table and outcome.
  if (match.row == nullptr || trace.names == nullptr) return;
  traced.row = trace.names->row(match.row);
  // A row's name begins with the table it is in.
  if (traced.row.starts_with(traced.table)) traced.table.clear();
  FiredRules& fired = trace.fired;
  const RuleSet* gate = match.group != nullptr ? match.group->gate : nullptr;
  // The notes are used only if they are about this very row. If another rule set was noted since,
  // the step gets its row but no rules.
  if (fired.gate == gate && fired.rules == match.row->rules) {
    traced.rules = std::move(fired.traced);
    // Tried() reads `fired.passed`, so the list is cleared after it.
    traced.tried = Tried(record);
    fired.passed.clear();
    // The rules have been moved out, so the key is reset to keep a later step from claiming them.
    fired.rules = nullptr;
  }
}

void TraceNoMatch(const EpisodeRecord& record, std::string_view step, std::string table,
                  const TriggerGroups& groups, std::string outcome) {
  RecordTrace& trace = *record.trace;
  trace.addStep(step, std::move(table), std::move(outcome));
  FiredRules& fired = trace.fired;
  // The rows passed over belong to this step only if the last search was of the same `groups`
  // object and fired nothing.
  if (fired.search == &groups && fired.rules == nullptr) {
    trace.steps.back().tried = Tried(record);
    fired.passed.clear();
    fired.search = nullptr;
  }
}

void TraceDeletedWithTrigger(const EpisodeRecord& record, const CodeDeleteLogic& deleter,
                             size_t triggerIndex, const TriggerMatch& match) {
  const StringList* procedures = record.findArray(items::kProcedure);
  if (procedures == nullptr) return;
  ProcedureMarks marks(procedures->size());
  // Sets one mark per procedure position, and `triggerIndex` must be a valid position. With marks
  // at 2, 3 and 5 and the trigger at 2, the codes at 3 and 5 are noted unless already empty.
  deleter.markTriggerProcedures(static_cast<int>(triggerIndex), match, *procedures, marks);
  const std::string with = "emptied with " + (*procedures)[triggerIndex];
  for (size_t i = marks.find_first(); i != ProcedureMarks::npos; i = marks.find_next(i)) {
    if (i == triggerIndex || (*procedures)[i].empty()) continue;
    TraceCode(record, items::kProcedure, i, CodeRole::kDeletedWithTrigger, with);
  }
}

void TraceCounted(const EpisodeRecord& record, CodeRole role, std::string_view why) {
  RecordTrace& trace = *record.trace;
  const TracedStep& step = trace.steps.back();
  for (const TracedRule& rule : step.rules) {
    for (const TracedRead& read : rule.reads) {
      // Elements without a source in the request are skipped. A code counted by two rules is noted
      // twice.
      if (!read.counted || !read.source.known()) continue;
      TracedCode& noted = trace.codes.emplace_back();
      noted.list = CodeListName(read.source.list);
      noted.episode = read.source.episode;
      noted.position = read.source.position;
      // Filled only by rules that sum; for others the code is empty, and list, episode and
      // position identify it.
      noted.code = read.code;
      noted.role = role;
      noted.by = trace.keep(why);
      noted.stepIndex = static_cast<int32_t>(trace.steps.size() - 1);
    }
  }
}

void TraceRankedProcedures(const EpisodeRecord& record, size_t chosen, CodeRole role,
                           std::string_view why, std::string_view rankedFor) {
  const StringList* procedures = record.findArray(items::kProcedure);
  if (procedures == nullptr) return;
  // Only the chosen procedure becomes a traced code; the others go into the step's `ranked` as
  // sources.
  TraceCode(record, items::kProcedure, chosen, role, why);
  TracedStep& step = record.trace->steps.back();
  const SourcesOfList sources(record.trace->sources, items::kProcedure.text());
  step.rankedFor = rankedFor;
  // A spell that merges its episodes' lists names of their codes only what it
  // decided on, which a ranked code is not.
  const bool merges = record.trace->mergesEpisodes;
  for (size_t i = 0; i < procedures->size(); ++i) {
    if (i == chosen || (*procedures)[i].empty()) continue;
    const CodeSource source = sources.at(i);
    if (source.known() && !(merges && source.episode > 0)) step.ranked.push_back(source);
  }
}

void TraceCode(const EpisodeRecord& record, ItemName list, size_t index, CodeRole role,
               std::string_view by) {
  RecordTrace& trace = *record.trace;
  const CodeSource source = trace.sourceOf(list.text(), index);
  const bool requestList = list == items::kDiagnosis || list == items::kProcedure;
  // An element no code of the request stands for (a spell's episode separator).
  if (requestList && !source.known()) return;
  const StringList* codes = record.findArray(list);
  TracedCode& noted = trace.codes.emplace_back();
  noted.list = source.known() ? CodeListName(source.list) : list.text();
  noted.episode = source.episode;
  // Positions count from 1, so without a source index 0 becomes position 1 of the record's own
  // list.
  noted.position = source.known() ? source.position : static_cast<int32_t>(index + 1);
  // An absent list or an index past its end leaves the code empty.
  if (codes != nullptr && index < codes->size()) noted.code = (*codes)[index];
  noted.role = role;
  noted.by = trace.keep(by);
  noted.stepIndex = static_cast<int32_t>(trace.steps.size() - 1);
}

}  // namespace talvik
