#include "modes/criticalcare/pcc_processor.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "model/grouping_codes.h"
#include "model/grouping_trace.h"
#include "model/item_names.h"
#include "modes/criticalcare/care_dates.h"

namespace talvik {

namespace {

// Episodes of a spell that may keep activity code "13".
constexpr int64_t kCode13Limit = 7;

const ModeFieldLists& FieldLists() {
  static const ModeFieldLists kLists = {
      {},
      ItemNames({items::kHrg}),
      {},
      ItemNames({items::kProcodet, items::kCcDate, items::kDisdate, items::kDismeth,
                 items::kPccCcuf, items::kCcac, items::kProcedure, items::kDiagnosis})};
  return kLists;
}

// Creates the list when absent, so that it is validated as present.
void UpperCase(EpisodeRecord& episode, ItemName name) {
  for (std::string& code : episode.array(name)) {
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
}

// Blanks a "13" once the spell has kept it on seven episodes; true when this
// episode keeps one.
bool LimitCode13(StringList& codes, int64_t episodesKeeping13) {
  bool kept = false;
  for (std::string& code : codes) {
    if (code != "13") continue;
    if (episodesKeeping13 < kCode13Limit) {
      kept = true;
    } else {
      code.clear();
    }
  }
  return kept;
}

bool HasCode(const StringList& codes) {
  for (const std::string& code : codes) {
    if (!code.empty()) return true;
  }
  return false;
}

}  // namespace

PCCProcessor::PCCProcessor() = default;

PCCProcessor::~PCCProcessor() = default;

bool PCCProcessor::Prepare(const ReferenceData& data) {
  // Nothing bound to an earlier table set may survive a preparation that fails.
  step_ = PCCHierarchyLogic();

  validator_.reset();
  validator_ = std::make_unique<EpisodeValidator>(data);
  // A rule whose list is missing is left out; the item then goes unchecked.
  validator_->AddRule({.item = items::kPccCcuf, .list = "PCC_CCUF"});
  validator_->AddRule({.item = items::kCcac, .list = "CCAC", .blankAllowed = true});
  validator_->AddRule({.item = items::kDismeth, .list = "DISMETH"});
  validator_->AddRule({.item = items::kDiagnosis, .list = "ICD", .blankAllowed = true});
  validator_->AddRule({.item = items::kProcedure, .list = "OPCS", .blankAllowed = true});

  if (!evaluator_.prepare(data)) return false;
  if (!step_.prepare(evaluator_, data)) return false;

  fields_ = FieldLists();
  return true;
}

bool PCCProcessor::check(EpisodeRecord& episode) const {
  if (!validator_) return false;
  const bool datesValid = CheckCareDates(episode);
  UpperCase(episode, items::kDiagnosis);
  UpperCase(episode, items::kProcedure);
  const bool itemsValid = validator_->Validate(episode);
  return datesValid && itemsValid;
}

bool PCCProcessor::Process(SpellRecord& spell) {
  bool result = true;
  int64_t episodesKeeping13 = 0;
  PCCActivityRuns runs;
  for (EpisodeRecord& episode : spell.episodes) {
    const bool passed = check(episode);

    StringList& codes = episode.array(items::kCcac);
    if (LimitCode13(codes, episodesKeeping13)) ++episodesKeeping13;
    if (!HasCode(codes)) codes.emplace_back("99");

    // A death belongs to the day of discharge; the other days of care are
    // recorded with method "9".
    if (episode.itemOrEmpty(items::kDismeth) == "4" &&
        episode.itemOrEmpty(items::kDisdate) != episode.itemOrEmpty(items::kCcDate)) {
      episode.setItem(items::kDismeth, "9");
    }

    if (passed) step_.group(episode, runs);

    if (episode.errors.empty()) {
      episode.success = true;
    } else {
      episode.setItem(items::kHrg, kErrorHrg);
      result = false;
      // What the steps fired on gave no HRG.
      if (episode.trace != nullptr) {
        for (TracedStep& step : episode.trace->steps) step.lost = true;
      }
    }
  }
  spell.success = result;
  return true;
}

}  // namespace talvik
