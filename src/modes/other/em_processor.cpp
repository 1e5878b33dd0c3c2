/*
 * Groups emergency attendances by looking up pairs of investigation and treatment codes and
 * keeping the HRG that sorts lowest. Process takes each episode through prepareEpisode,
 * groupCombinations and groupPatientGroup; the last two share one reference to the episode's HRG
 * item, so the second sees and may replace what the first left there. Prepare has to succeed
 * first, because it binds both trigger steps to the reference tables. A failed episode shows in
 * the records as the error HRG, not in the return value of Process.
 */
#include "modes/other/em_processor.h"

#include <string>

#include "model/grouping_codes.h"
#include "model/grouping_trace.h"
#include "model/item_names.h"

namespace talvik {

namespace {

const std::string kHierarchy = "EM";

}  // namespace

bool EMProcessor::Prepare(const ReferenceData& data) {
  // Nothing may keep pointing into the tables of an earlier load, whatever
  // step of this preparation fails.
  combinations_ = TriggerStep();
  patientGroupStep_ = TriggerStep();
  validator_.reset();

  // Tested before anything is bound, which is why the result of combinations_.prepare below is not
  // looked at.
  if (data.triggerItems(kHierarchy, "Combination") == nullptr) return false;
  if (!ruleEvaluator_.prepare(data)) return false;
  if (!patientGroupStep_.prepare(ruleEvaluator_, data, kHierarchy, "AEPatGroup")) return false;
  combinations_.prepare(ruleEvaluator_, data, kHierarchy, "Combination");

  fields_ = ModeFieldLists();
  fields_.inputEpisode =
      ItemNames({items::kAge, items::kAePatGroup, items::kInvest, items::kTreat});
  fields_.outputEpisode = ItemNames({items::kHrg});

  validator_ = std::make_unique<EpisodeValidator>(data);
  // Blank entries pass here because prepareEpisode deals with a wholly missing list itself, before
  // the validator runs.
  validator_->AddRule({.item = items::kInvest, .list = "Invest", .blankAllowed = true});
  validator_->AddRule({.item = items::kTreat, .list = "Treat", .blankAllowed = true});
  validator_->AddRule({.item = items::kAge, .list = "Age"});
  validator_->AddRule({.item = items::kAePatGroup, .list = "AEPatGroup", .blankAllowed = true});
  return true;
}

bool EMProcessor::prepareEpisode(EpisodeRecord& episode) const {
  StringList& invest = episode.array(items::kInvest);
  StringList& treat = episode.array(items::kTreat);
  // With both lists empty there is nothing to pair, so no default is added and both items are
  // reported; the errors later make Process write the error HRG.
  if (invest.empty() && treat.empty()) {
    episode.errors.emplace_back(items::kInvest, "", 0, kMessageBlank, kSectionEpisode);
    episode.errors.emplace_back(items::kTreat, "", 0, kMessageBlank, kSectionEpisode);
  } else if (invest.empty()) {
    invest.emplace_back("24");
    if (episode.trace != nullptr) {
      episode.trace->addStep("Defaults", "", "no investigation given: 24 added");
    }
  } else if (treat.empty()) {
    treat.emplace_back("99");
    if (episode.trace != nullptr) {
      episode.trace->addStep("Defaults", "", "no treatment given: 99 added");
    }
  }
  // Without a validator the episode counts as valid, but combinations_ is then unprepared too, so
  // no pair is tried.
  return validator_ == nullptr || validator_->Validate(episode);
}

void EMProcessor::groupCombinations(EpisodeRecord& episode, std::string& hrg) const {
  if (!combinations_.prepared()) return;
  const StringList& invest = episode.array(items::kInvest);
  const StringList& treat = episode.array(items::kTreat);
  std::string key;
  // The pair that gave the HRG; none when no pair did (the request may carry
  // an HRG of its own).
  size_t lowestInvest = invest.size();
  size_t lowestTreat = 0;
  for (size_t i = 0; i < invest.size(); ++i) {
    const std::string& investigation = invest[i];
    for (size_t t = 0; t < treat.size(); ++t) {
      const std::string& treatment = treat[t];
      key.assign("I ").append(investigation).append("+T ").append(treatment);
      const TriggerRow* row = combinations_.match(episode, key, false);
      if (row == nullptr) continue;
      // std::string compares bytes as unsigned characters, a prefix first.
      if (!hrg.empty() && !(row->hrg < hrg)) continue;
      // Only a strictly lower HRG gets here, so on a tie the earlier pair stays. If three pairs
      // give "VB09Z", "VB05Z" and "VB05Z" in turn, the second one is kept, and PINV and PTRE name
      // that pair.
      hrg = row->hrg;
      episode.setItem(items::kPinv, investigation);
      episode.setItem(items::kPtre, treatment);
      lowestInvest = i;
      lowestTreat = t;
    }
  }
  if (episode.trace != nullptr && lowestInvest == invest.size() && !hrg.empty()) {
    episode.trace->addStep("Lowest HRG", "",
                           "the HRG the request carried, " + hrg + ", is lower than every pair's");
  }
  if (episode.trace != nullptr && lowestInvest < invest.size()) {
    RecordTrace& trace = *episode.trace;
    trace.addStep("Lowest HRG", "",
                  "of the investigation and treatment pairs, I " + invest[lowestInvest] + "+T " +
                      treat[lowestTreat] + " gives the lowest HRG " + hrg);
    // The trace counts positions from 1, so the entry at index 0 is reported as 1.
    trace.addCode(items::kInvest.text(), static_cast<int32_t>(lowestInvest + 1),
                  invest[lowestInvest], CodeRole::kGroupedOn, "Lowest HRG");
    trace.addCode(items::kTreat.text(), static_cast<int32_t>(lowestTreat + 1), treat[lowestTreat],
                  CodeRole::kGroupedOn, "Lowest HRG");
  }
}

void EMProcessor::groupPatientGroup(EpisodeRecord& episode, std::string& hrg) const {
  if (!patientGroupStep_.prepared()) return;
  // The patient group only refines an HRG that is already there; it never supplies one for an
  // episode that has none or that carries errors.
  if (!episode.errors.empty() || hrg.empty()) return;
  const TriggerRow* row = patientGroupStep_.match(episode, episode.item(items::kAePatGroup), false);
  // A row with the error HRG is passed over, which leaves the HRG found so far in place.
  if (row != nullptr && row->hrg != kErrorHrg) hrg = row->hrg;
}

bool EMProcessor::Process(SpellRecord& spell) {
  bool allValid = true;
  for (EpisodeRecord& episode : spell.episodes) {
    const bool valid = prepareEpisode(episode);
    // Created here whether or not the episode is grouped; items never move, so
    // the steps take the one reference.
    std::string& hrg = episode.item(items::kHrg);
    if (valid) {
      groupCombinations(episode, hrg);
      groupPatientGroup(episode, hrg);
    }
    if (hrg.empty() || !episode.errors.empty()) {
      // Writes through the reference into the episode's own item, replacing even an HRG that a
      // pair gave when errors were recorded.
      hrg = kErrorHrg;
      allValid = false;
    } else {
      episode.success = true;
    }
  }
  spell.success = allValid;
  return true;
}

}  // namespace talvik
