/*
 * Groups renal records by matching the modality against the trigger rows, with the virus markers
 * laid out as a list beforehand. Process calls groupEpisode for each episode, which validates
 * through checkEpisode, fills the marker list, matches and writes either the row's HRG or the
 * error HRG. The episode's success flag carries the state between these stages: validation sets it
 * and an error row can clear it. Prepare must have succeeded, or Process refuses the spell.
 */
#include "modes/other/renal_processor.h"

#include <cctype>
#include <iterator>
#include <string>

#include "model/grouping_codes.h"
#include "model/grouping_trace.h"
#include "model/item_names.h"

namespace talvik {

namespace {

// The virus markers, normalised in this order.
constexpr ItemName kMarkers[] = {items::kHbv, items::kHcv, items::kHiv};
// ... and gathered into "RenalBBV" in this one.
constexpr ItemName kBloodBorneViruses[] = {items::kHcv, items::kHbv, items::kHiv};

void UpperCase(std::string& text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

}  // namespace

bool RenalProcessor::Prepare(const ReferenceData& data) {
  // Unprepared until the step is bound again, so a failed preparation keeps no
  // pointer into the tables of an earlier load.
  modalities_ = TriggerStep();

  validator_ = std::make_unique<EpisodeValidator>(data);
  validator_->AddRule({.item = items::kAge, .list = "Age"});
  validator_->AddRule({.item = items::kRenalMod, .list = "RenalMod"});
  validator_->AddRule({.item = items::kRenalSite, .list = "RenalSite"});
  validator_->AddRule({.item = items::kRenalAccess, .list = "RenalAccess", .blankAllowed = true});
  validator_->AddRule({.item = items::kHcv, .list = "RenalBBV", .blankAllowed = true});
  validator_->AddRule({.item = items::kHbv, .list = "RenalBBV", .blankAllowed = true});
  validator_->AddRule({.item = items::kHiv, .list = "RenalBBV", .blankAllowed = true});

  if (!evaluator_.prepare(data)) return false;
  // The last step that can fail, so modalities_.prepared() tells Process that the validator and
  // the evaluator are ready as well.
  if (!modalities_.prepare(evaluator_, data, "Renal", "RenalMod")) return false;

  fields_ = ModeFieldLists();
  fields_.inputEpisode = ItemNames({items::kRenalMod, items::kRenalSite, items::kRenalAccess,
                                    items::kHbv, items::kHcv, items::kHiv, items::kAge});
  fields_.outputEpisode = ItemNames({items::kHrg});
  return true;
}

bool RenalProcessor::checkEpisode(EpisodeRecord& episode) const {
  if (validator_ == nullptr) return false;
  // The result is dropped on purpose: the call makes sure the item exists, even if the request did
  // not carry it.
  episode.item(items::kRenalAccess);
  // Done before validation, so a marker sent in lower case is compared with the list in upper
  // case.
  for (ItemName marker : kMarkers) UpperCase(episode.item(marker));
  return validator_->Validate(episode);
}

bool RenalProcessor::groupEpisode(EpisodeRecord& episode) const {
  episode.success = checkEpisode(episode);
  StringList& viruses = episode.array(items::kRenalBbv);
  viruses.reserve(viruses.size() + std::size(kBloodBorneViruses));
  // Filled before the match below, because the rules read this list. A blank marker is added too,
  // so each virus keeps its place: with only HIV given, a list that started empty holds two blanks
  // and then the HIV value.
  for (ItemName marker : kBloodBorneViruses) viruses.push_back(episode.item(marker));
  if (episode.trace != nullptr) {
    episode.trace->addValue(std::string(items::kRenalBbv), ElementsInPlace(viruses),
                            "the blood-borne virus markers, in the order the rules read them");
  }

  const std::string& modality = episode.item(items::kRenalMod);
  // Matched even when validation failed, so that a modality error is reported along with the
  // validation errors; the HRG itself is written only for an episode that is still successful.
  if (const TriggerRow* row = modalities_.match(episode, modality, false)) {
    if (row->hrg.starts_with("U")) {
      // Other "U" rows stand for no HRG and no error.
      if (row->code2 == kCodeRenalError) {
        episode.success = false;
        episode.errors.emplace_back(items::kRenalMod, modality, kMessageUZ14, kSectionEpisode);
      }
    } else if (episode.success) {
      episode.setItem(items::kHrg, row->hrg);
    }
  }
  if (episode.success) return true;
  // Replaces whatever HRG the item held, including one that came with the request.
  episode.setItem(items::kHrg, kErrorHrg);
  return false;
}

bool RenalProcessor::Process(SpellRecord& spell) {
  spell.success = false;
  if (!modalities_.prepared()) {
    spell.errors.emplace_back("PLUGIN", "Renal Processor has not been initalised");
    return false;
  }
  // A spell without episodes is no failure of the call, but its success flag stays false as set
  // above.
  if (spell.episodes.empty()) return true;
  bool result = true;
  for (EpisodeRecord& episode : spell.episodes) {
    if (!groupEpisode(episode)) result = false;
  }
  spell.success = result;
  return true;
}

}  // namespace talvik
