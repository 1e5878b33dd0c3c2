/*
 * Groups outpatient attendances by running a fixed chain of rule steps over one episode record,
 * each step reading and changing the lists the earlier ones left. Process calls groupEpisode for
 * each episode, which validates, keeps a copy of the procedures, runs the chain and then settles
 * the error HRG. Prepare must come first: it builds the validator and binds the steps to the
 * evaluator and the reference tables. Validation errors do not stop the chain; they override its
 * HRG at the end.
 */
#include "modes/other/nac_processor.h"

#include <cctype>
#include <string>

#include "model/grouping_codes.h"
#include "model/grouping_trace.h"
#include "model/item_names.h"

namespace talvik {

namespace {

void UpperCase(std::string& text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 can have.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

}  // namespace

bool NACProcessor::Prepare(const ReferenceData& data) {
  // Every step starts unprepared, so that one this preparation does not reach
  // keeps no pointer into the tables of an earlier load.
  evaluator_ = RuleEvaluator();
  deleter_ = CodeDeleteLogic();
  combination_ = CombinationLogic();
  unbundled_ = NACUnbundledLogic();
  palliativeCare_ = NACSPCLogic();
  procedureHrg_ = ProcedureHRGLogic();
  consultationHrg_ = ConsultationHRGLogic();
  alternativeHrg_ = AlternativeHRGLogic();

  validator_ = std::make_unique<EpisodeValidator>(data);
  validator_->AddRule({.item = items::kAge, .list = "Age"});
  validator_->AddRule({.item = items::kSex, .list = "SEX"});
  validator_->AddRule({.item = items::kMainspef, .list = "MAINSPEF"});
  validator_->AddRule({.item = items::kTretspef, .list = "TRETSPEF"});
  validator_->AddRule({.item = items::kFirstatt, .list = "FIRSTATT"});
  validator_->AddRule({.item = items::kProcedure, .list = "OPCS", .blankAllowed = true});

  // unbundled_ keeps the addresses of deleter_ and evaluator_, so these two are prepared ahead of
  // the steps that use them, and this object must not move afterwards.
  if (!deleter_.prepare(data)) return false;
  if (!evaluator_.prepare(data)) return false;
  if (!combination_.prepare(deleter_, evaluator_, data)) return false;
  if (!unbundled_.prepare(deleter_, evaluator_, data)) return false;
  if (!palliativeCare_.prepare(evaluator_, data)) return false;
  if (!procedureHrg_.prepare(evaluator_, data)) return false;
  if (!consultationHrg_.prepare(evaluator_, data)) return false;
  if (!alternativeHrg_.prepare(evaluator_, data)) return false;

  fields_ = ModeFieldLists();
  fields_.inputEpisode = ItemNames({items::kAge, items::kSex, items::kMainspef, items::kTretspef,
                                    items::kFirstatt, items::kProcedure});
  fields_.outputEpisode = ItemNames({items::kHrg, items::kGroupingMethodFlag, items::kDgvp,
                                     items::kAltHrg, items::kUnbundledHrg});
  return true;
}

bool NACProcessor::checkEpisode(EpisodeRecord& episode) const {
  episode.array(items::kDiagnosis);
  episode.array(items::kDiagnosisCc);
  // Upper-cased before validation and before groupEpisode takes its copy, so the list check, the
  // rules and the kept copy see the same spelling.
  for (std::string& code : episode.array(items::kProcedure)) UpperCase(code);
  return validator_->Validate(episode);
}

bool NACProcessor::groupEpisode(EpisodeRecord& episode) const {
  const bool valid = checkEpisode(episode);
  // Kept as received (upper-cased); restored by the alternative HRG step.
  const StringList& received = episode.array(items::kProcedureOld) =
      episode.array(items::kProcedure);
  if (episode.trace != nullptr) {
    episode.trace->setSourcesInOrder(items::kProcedureOld.text(), CodeSource::List::kProcedure,
                                     received.size());
  }
  episode.setItem(items::kEpiDur, "0");
  // The order matters. Combinations are rewritten first, so that the unbundled step can find codes
  // joined by "+"; that step then empties the procedures it used, and the attendance steps after
  // it work on what remains.
  combination_.apply(episode);
  const bool unbundledOk = unbundled_.group(episode);
  palliativeCare_.group(episode);
  procedureHrg_.group(episode);
  consultationHrg_.group(episode);
  alternativeHrg_.group(episode);

  bool grouped = true;
  // Checked only after the whole chain has run, so unbundled HRGs already collected stay in the
  // record while the attendance HRG and its flag are overwritten.
  if (!(unbundledOk && valid)) {
    episode.setItem(items::kHrg, kErrorHrg);
    episode.setItem(items::kGroupingMethodFlag, kFlagError);
    grouped = false;
  }
  // Reads the HRG back instead of testing grouped, so an error HRG that a step of the chain chose
  // also clears the alternative HRG.
  if (episode.itemOrEmpty(items::kHrg) == kErrorHrg) episode.setItem(items::kAltHrg, "");
  return grouped;
}

bool NACProcessor::Process(SpellRecord& spell) {
  spell.success = false;
  if (validator_ == nullptr) {
    spell.errors.emplace_back("PLUGIN", "NAC Processor has not been initalised");
    return false;
  }
  if (spell.episodes.empty()) return true;
  bool result = true;
  for (EpisodeRecord& episode : spell.episodes) {
    episode.success = false;
    // The loop goes on after a failure, so later episodes are still grouped.
    if (!groupEpisode(episode)) result = false;
    // An episode can succeed while the spell does not: the error HRG may come
    // from an unbundled "UZ01Z" row that added no error.
    if (episode.errors.empty()) {
      episode.success = true;
    } else {
      result = false;
    }
  }
  spell.success = result;
  return true;
}

}  // namespace talvik
