#include "rules/rule_trace.h"

#include "model/item_names.h"
#include "refdata/table_names.h"
#include "rules/procedure_marks.h"

namespace talvik {

namespace {

// Lists the rules of a set that held as a whole (a fired row's or its gate's).
void AddRules(std::vector<TracedRule>& traced, const TableNames& names, const RuleSet* rules,
              const EpisodeRecord& record) {
  if (rules == nullptr) return;
  const std::string& set = names.ruleSet(rules);
  for (const RuleDef& rule : *rules) {
    if (rule.type == RuleType::kTrue) continue;  // says nothing about the record
    TracedRule& noted = traced.emplace_back();
    noted.ruleSet = set;
    noted.rule = names.describe(rule);
    noted.held = true;
    noted.sum = RuleSum(record, rule);
    if (noted.sum) noted.rule += " (here " + std::to_string(*noted.sum) + ")";
  }
}

}  // namespace

void NoteFiredRules(const EpisodeRecord& record, const RuleSet* gate, const RuleSet* rules) {
  FiredRules& fired = record.trace->fired;
  fired.gate = gate;
  fired.rules = rules;
  fired.traced.clear();
  const TableNames* names = record.trace->names;
  if (names == nullptr) return;
  AddRules(fired.traced, *names, gate, record);
  AddRules(fired.traced, *names, rules, record);
}

void TraceMatch(const EpisodeRecord& record, std::string step, std::string table,
                const TriggerMatch& match, std::string outcome) {
  RecordTrace& trace = *record.trace;
  TracedStep& traced = trace.steps.emplace_back();
  traced.step = std::move(step);
  traced.table = std::move(table);
  traced.outcome = std::move(outcome);
  if (match.row == nullptr || trace.names == nullptr) return;
  traced.row = trace.names->row(match.row);
  // A row's name begins with the table it is in.
  if (traced.row.starts_with(traced.table)) traced.table.clear();
  FiredRules& fired = trace.fired;
  const RuleSet* gate = match.group != nullptr ? match.group->gate : nullptr;
  if (fired.gate == gate && fired.rules == match.row->rules) {
    traced.rules = std::move(fired.traced);
    fired = FiredRules();
  }
}

void TraceDeletedWithTrigger(const EpisodeRecord& record, const CodeDeleteLogic& deleter,
                             size_t triggerIndex, const TriggerMatch& match) {
  const StringList* procedures = record.findArray(items::kProcedure);
  if (procedures == nullptr) return;
  ProcedureMarks marks(procedures->size());
  deleter.markTriggerProcedures(static_cast<int>(triggerIndex), match, *procedures, marks);
  const std::string with = "emptied with " + (*procedures)[triggerIndex];
  for (size_t i = marks.find_first(); i != ProcedureMarks::npos; i = marks.find_next(i)) {
    if (i == triggerIndex || (*procedures)[i].empty()) continue;
    TraceCode(record, items::kProcedure, i, CodeRole::kDeletedWithTrigger, with);
  }
}

void TraceCode(const EpisodeRecord& record, ItemName list, size_t index, CodeRole role,
               std::string by) {
  RecordTrace& trace = *record.trace;
  const TracedStep& step = trace.steps.back();
  const StringList* codes = record.findArray(list);
  std::string code = codes != nullptr && index < codes->size() ? (*codes)[index] : std::string();
  trace.codes.push_back({std::string(list.text()), static_cast<int32_t>(index + 1), std::move(code),
                         role, step.step, step.row, std::move(by)});
}

}  // namespace talvik
