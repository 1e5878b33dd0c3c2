/*
 * Fills in, once a spell has been grouped, what its traces can learn from the finished records.
 * Each traced episode gets its final HRG, its invalid codes and, for an error group, a reason, and
 * then has its code roles resolved. The spell's trace follows the same path afterwards, because
 * resolving its roles takes the episodes' finished traces as input. Its HRG and reason come from
 * the output record, which may be the spell itself or one of its episodes.
 */
#include "plugin/trace_completion.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "model/grouping_codes.h"
#include "model/grouping_error.h"
#include "model/grouping_trace.h"
#include "model/item_names.h"
#include "model/leading_integer.h"
#include "plugin/code_roles.h"

namespace talvik {

namespace {

constexpr std::string_view kValidationStep = "Validation";

// A custom error carries its whole message in `value`, so the value replaces the standard text and
// is not quoted again after it.
std::string InWords(const GroupingError& error) {
  const bool custom = error.messageCode == kMessageCustom;
  std::string text =
      std::string(error.field) + ": " + (custom ? error.value : MessageText(error.messageCode));
  if (!custom && !error.value.empty()) text += " \"" + error.value + "\"";
  return text;
}

bool IsCodeList(std::string_view field) {
  return field == items::kDiagnosis || field == items::kProcedure || field == items::kCcac ||
         field == items::kInvest || field == items::kTreat;
}

// Whether a step already noted the code invalid, naming the row that found it.
bool FoundInvalid(const RecordTrace& trace, std::string_view list, int32_t position) {
  // Matches on list and position, not on the code's text, so the same code at two positions counts
  // as two findings.
  return std::any_of(trace.codes.begin(), trace.codes.end(), [&](const TracedCode& code) {
    return code.role == CodeRole::kInvalid && code.list == list && code.position == position;
  });
}

// The codes that failed validation, each noted invalid there, and validation as
// the first step of the path when it found any.
void TraceInvalidCodes(const EpisodeRecord& record, RecordTrace& trace) {
  std::string found;
  for (const GroupingError& error : record.errors) {
    if (!IsCodeList(error.field) || error.index.empty()) continue;
    // The index counts from 0 and the trace's positions from 1: index "1" becomes position 2.
    const auto position = static_cast<int32_t>(LeadingInteger(error.index) + 1);
    if (FoundInvalid(trace, error.field, position)) continue;
    trace.addCode(error.field, position, error.value, CodeRole::kInvalid, kValidationStep,
                  MessageText(error.messageCode));
    if (!found.empty()) found += "; ";
    found += error.field + " " + std::to_string(position) +
             (error.value.empty() ? "" : " " + error.value) + ": " + MessageText(error.messageCode);
  }
  if (!found.empty()) {
    TracedStep validation;
    validation.step = kValidationStep;
    validation.outcome = std::move(found);
    trace.steps.insert(trace.steps.begin(), std::move(validation));
    // The steps' notes name the steps by their place, which moved on by one.
    for (TracedCode& code : trace.codes) {
      // A negative index names no step and must stay as it is.
      if (code.stepIndex >= 0) ++code.stepIndex;
    }
  }
}

// `record` supplies the validation errors, `result` the HRG and the reason; for an episode both
// are the same object.
void Complete(const EpisodeRecord& record, const EpisodeRecord& result, RecordTrace& trace) {
  trace.hrg = result.itemOrEmpty(items::kHrg);
  TraceInvalidCodes(record, trace);
  if (!trace.hrg.starts_with(kErrorCodePrefix)) return;
  std::string reason;
  for (const GroupingError& error : result.errors) {
    if (!reason.empty()) reason += "; ";
    reason += InWords(error);
  }
  // A step's verdict says which check failed; the errors say what was found.
  if (!trace.verdicts.empty()) {
    // Extends the last verdict instead of adding a second one for the same failure.
    if (!reason.empty()) trace.verdicts.back().reason += ": " + reason;
    return;
  }
  // Only a spell can have a separate result record.
  if (reason.empty() && &record != &result) {
    reason = "the episode that gives the spell's result could not be grouped";
  }
  trace.addVerdict(trace.hrg, reason.empty() ? "a step of the grouping failed" : reason);
}

}  // namespace

void CompleteTraces(SpellRecord& spell) {
  std::vector<const RecordTrace*> episodes;
  for (EpisodeRecord& episode : spell.episodes) {
    if (episode.trace == nullptr) continue;
    Complete(episode, episode, *episode.trace);
    ResolveCodeRoles(*episode.trace, {});
    episodes.push_back(episode.trace);
  }
  if (spell.trace == nullptr) return;
  if (spell.outputRecord != nullptr) Complete(spell, *spell.outputRecord, *spell.trace);
  ResolveCodeRoles(*spell.trace, episodes);
  if (spell.outputRecord == nullptr) return;
  // A dominant episode already noted is kept; 0 means none, as episodes are numbered from 1.
  if (spell.outputRecord != &spell && spell.trace->dominantEpisode == 0) {
    for (size_t i = 0; i < spell.episodes.size(); ++i) {
      // Compares addresses, since episodes with equal contents are still different episodes.
      if (&spell.episodes[i] != spell.outputRecord) continue;
      spell.trace->dominantEpisode = static_cast<int32_t>(i + 1);
      spell.trace->dominantBy = spell.episodes.size() == 1
                                    ? "the spell's only episode: its result is the spell's"
                                    : "its result is the spell's";
    }
  }
}

}  // namespace talvik
