#include "rules/rule_reads.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/item_names.h"
#include "model/leading_integer.h"

namespace talvik {

namespace {

// The 0-based half-open range of positions From..To in a list of `size`.
size_t First(const RuleDef& rule) { return rule.from < 1 ? 0 : static_cast<size_t>(rule.from) - 1; }
size_t End(const RuleDef& rule, size_t size) {
  return rule.to < 1 ? 0 : std::min(size, static_cast<size_t>(rule.to));
}

// Collects what one rule read of one list item: the elements that are codes of
// the request, and, for a rule that sums, the elements it found in its list.
class Reads {
 public:
  Reads(const EpisodeRecord& record, const RuleDef& rule, std::string_view item,
        std::vector<TracedRead>& out)
      : rule_(rule),
        item_(item),
        sources_(record.trace->sources, item),
        merges_(record.trace->mergesEpisodes),
        out_(out) {}

  const ValueList::value_type* entryOf(const std::string& code) const {
    auto it = rule_.list->find(code);
    return it == rule_.list->end() ? nullptr : &*it;
  }
  CodeSource sourceAt(size_t index) const { return sources_.at(index); }

  void add(size_t index, CodeSource source, bool counted) {
    // A spell that merges its episodes' lists names of their codes only what
    // it decided on, which a read that counted nothing never is.
    if (!counted && merges_ && source.episode > 0) return;
    out_.push_back({item_, static_cast<int32_t>(index + 1), {}, std::nullopt, counted, source});
  }
  void addSummed(size_t index, CodeSource source, const std::string& code, int32_t value,
                 bool counted) {
    out_.push_back({item_, static_cast<int32_t>(index + 1), code, value, counted, source});
  }

 private:
  const RuleDef& rule_;
  std::string_view item_;
  SourcesOfList sources_;
  bool merges_;
  std::vector<TracedRead>& out_;
};

// A rule testing elements against its list: each listed element counts, but
// for the first that equals the record's dominant procedure when the rule
// passes over it.
void InListReads(Reads& reads, const StringList& values, const RuleDef& rule,
                 const std::string* dgvp) {
  for (size_t i = First(rule); i < End(rule, values.size()); ++i) {
    bool listed = reads.entryOf(values[i]) != nullptr;
    if (listed && dgvp != nullptr && values[i] == *dgvp) {
      dgvp = nullptr;
      listed = false;
    }
    const CodeSource source = reads.sourceAt(i);
    if (source.known()) reads.add(i, source, listed);
  }
}

void SumReads(Reads& reads, const StringList& values, const RuleDef& rule) {
  const bool distinct = rule.type == RuleType::kSumDistinctValues;
  // A distinct sum counts each entry of its list once, at its first place.
  boost::container::small_vector<const ValueList::value_type*, 16> seen;
  for (size_t i = First(rule); i < End(rule, values.size()); ++i) {
    const ValueList::value_type* entry = reads.entryOf(values[i]);
    const CodeSource source = reads.sourceAt(i);
    if (entry == nullptr) {
      if (source.known()) reads.add(i, source, false);
      continue;
    }
    const bool repeat = distinct && std::find(seen.begin(), seen.end(), entry) != seen.end();
    if (distinct && !repeat) seen.push_back(entry);
    reads.addSummed(i, source, values[i], entry->second, !repeat);
  }
}

// A rule relative to the trigger: the run of approach and site codes after it,
// up to the first listed one.
void RelativeReads(Reads& reads, const StringList& values, long long trigger,
                   const RuleEvaluator& evaluator) {
  if (trigger >= static_cast<long long>(values.size())) return;
  for (size_t i = trigger < 0 ? 0 : static_cast<size_t>(trigger) + 1; i < values.size(); ++i) {
    const bool run = evaluator.isApproachOrSite(values[i]);
    const bool listed = run && reads.entryOf(values[i]) != nullptr;
    const CodeSource source = reads.sourceAt(i);
    if (source.known()) reads.add(i, source, listed);
    if (!run || listed) return;
  }
}

// A rule on the element right after the trigger.
void NextReads(Reads& reads, const StringList& values, long long trigger) {
  if (trigger < -1 || trigger >= static_cast<long long>(values.size()) - 1) return;
  const auto next = static_cast<size_t>(trigger + 1);
  const CodeSource source = reads.sourceAt(next);
  if (source.known()) reads.add(next, source, reads.entryOf(values[next]) != nullptr);
}

}  // namespace

std::vector<TracedRead> RuleReads(const EpisodeRecord& record, const RuleDef& rule,
                                  const RuleEvaluator& evaluator, bool excludeDgvp) {
  std::vector<TracedRead> out;
  if (rule.kind != kListItem || rule.list == nullptr) return out;
  const StringList* values = record.findArray(rule.dataItemName());
  if (values == nullptr) return out;
  const std::string_view item = rule.dataItem;
  out.reserve(End(rule, values->size()) - std::min(First(rule), End(rule, values->size())));
  Reads reads(record, rule, item, out);
  const bool passesDgvp = excludeDgvp && item.starts_with(items::kProcedure.text());
  const std::string* dgvp = passesDgvp ? record.findItem(items::kDgvp) : nullptr;
  const bool aboutTrigger = record.itemOrEmpty(items::kGateTriggerField) == rule.dataItem;
  const long long trigger = LeadingInteger(record.itemOrEmpty(items::kGateTriggerPos));
  switch (rule.type) {
    case RuleType::kDataItemInList:
    case RuleType::kNestedDataItemInList:
      InListReads(reads, *values, rule, dgvp);
      break;
    case RuleType::kAllDataItemInList:
      InListReads(reads, *values, rule, dgvp);
      if (const StringList* old = record.findArray(rule.oldDataItemName())) {
        Reads oldReads(record, rule, rule.oldDataItem, out);
        InListReads(oldReads, *old, rule, dgvp);
      }
      break;
    case RuleType::kSumListValues:
    case RuleType::kSumDistinctValues:
      SumReads(reads, *values, rule);
      break;
    case RuleType::kRelDataItemInList:
      if (aboutTrigger) RelativeReads(reads, *values, trigger, evaluator);
      break;
    case RuleType::kNextDataItemInList:
      if (aboutTrigger) NextReads(reads, *values, trigger);
      break;
    default:
      break;
  }
  return out;
}

}  // namespace talvik
