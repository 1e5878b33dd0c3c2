#include "modes/criticalcare/ncc_processor.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/grouping_codes.h"
#include "model/grouping_trace.h"
#include "model/item_names.h"
#include "model/leading_integer.h"
#include "modes/criticalcare/care_dates.h"

namespace talvik {

namespace {

const ModeFieldLists& FieldLists() {
  static const ModeFieldLists kLists = {
      {},
      ItemNames({items::kHrg}),
      {},
      ItemNames({items::kProcodet, items::kCcDate, items::kDisdate, items::kNccCcuf,
                 items::kAgeDays, items::kDismeth, items::kGestLen, items::kPerWt, items::kCcac})};
  return kLists;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The weight band of a "PerWt" text: up to 2 kg, or above 2 and under 10 kg;
// any other text (a bad form, no digits, 0 or less, 10 or more) is its own
// band, for the validator to report.
//
// The form allows at most three digits either side of the point, so the weight
// is read exactly in grams. A single-precision reading of such a text keeps its
// order against 0, 2 and 10 (all exact in binary and every such text lies well
// within float precision), so the bands are those of a float comparison without
// depending on the locale's decimal point.
std::string WeightBand(const std::string& weight) {
  int32_t whole = 0;
  int32_t wholeDigits = 0;
  int32_t fraction = 0;
  int32_t fractionDigits = 0;
  bool point = false;
  for (char c : weight) {
    if (c == '.') {
      if (point) return weight;
      point = true;
    } else if (!IsDigit(c)) {
      return weight;
    } else if (!point) {
      if (++wholeDigits > 3) return weight;
      whole = whole * 10 + (c - '0');
    } else {
      if (++fractionDigits > 3) return weight;
      fraction = fraction * 10 + (c - '0');
    }
  }
  if (wholeDigits + fractionDigits == 0) return weight;
  for (int32_t i = fractionDigits; i < 3; ++i) fraction *= 10;
  const int32_t grams = whole * 1000 + fraction;
  if (grams > 0 && grams <= 2000) return "0001_2000";
  if (grams > 2000 && grams < 10000) return "2001_9999";
  return weight;
}

// "09": a baby born before 34 weeks, or young for its gestation or weight.
bool IsPretermOrSmall(EpisodeRecord& episode) {
  const int64_t age = LeadingInteger(episode.item(items::kAgeDays));
  const int64_t gestation = LeadingInteger(episode.item(items::kGestLen));
  return gestation < 34 || (gestation == 34 && age < 8) || (gestation == 35 && age < 3) ||
         (age < 3 && episode.itemOrEmpty(items::kPerWtBand) == "0001_2000");
}

// "01": death on the day of care, or code "03" on a unit of function "13".
// Notes the activity codes the day was given on top of its own.
void TraceAddedCodes(RecordTrace& trace, bool noCodes, bool pretermOrSmall,
                     bool deathOrUnitActivity) {
  if (noCodes) trace.addStep("Activity codes", "", "no CCAC given: 99 added");
  if (pretermOrSmall) {
    trace.addStep("Activity codes", "", "preterm or small for the day's age: 09 added");
  }
  if (deathOrUnitActivity) {
    trace.addStep("Activity codes", "", "a death or unit activity on the day: 01 added");
  }
}

bool IsDeathOrUnitActivity(const EpisodeRecord& episode, const StringList& codes) {
  if (episode.itemOrEmpty(items::kDisdate) == episode.itemOrEmpty(items::kCcDate) &&
      episode.itemOrEmpty(items::kDismeth) == "4") {
    return true;
  }
  return episode.itemOrEmpty(items::kNccCcuf) == "13" &&
         std::find(codes.begin(), codes.end(), "03") != codes.end();
}

}  // namespace

NCCProcessor::NCCProcessor() = default;

NCCProcessor::~NCCProcessor() = default;

bool NCCProcessor::Prepare(const ReferenceData& data) {
  // Nothing bound to an earlier table set may survive a preparation that fails.
  step_ = DominantActivityLogic();

  validator_.reset();
  validator_ = std::make_unique<EpisodeValidator>(data);
  // A rule whose list is missing is left out; the item then goes unchecked.
  validator_->AddRule({.item = items::kDismeth, .list = "DISMETH"});
  validator_->AddRule({.item = items::kAgeDays, .list = "Age_days", .replacement = "0"});
  validator_->AddRule({.item = items::kCcac, .list = "CCAC", .blankAllowed = true});
  validator_->AddRule({.item = items::kNccCcuf, .list = "NCC_CCUF"});
  // The band stands for the weight, so its findings are reported on "PerWt".
  validator_->AddRule(
      {.item = items::kPerWtBand, .list = "PerWtBand", .errorField = items::kPerWt});
  validator_->AddRule({.item = items::kGestLen, .list = "GestLen", .replacement = "0"});

  if (!evaluator_.prepare(data)) return false;
  if (!step_.prepare(evaluator_, data)) return false;

  fields_ = FieldLists();
  return true;
}

bool NCCProcessor::check(EpisodeRecord& episode) const {
  if (!validator_) return false;
  const bool datesValid = CheckCareDates(episode);
  const bool itemsValid = validator_->Validate(episode);
  return datesValid && itemsValid;
}

bool NCCProcessor::Process(SpellRecord& spell) {
  for (EpisodeRecord& episode : spell.episodes) {
    if (const std::string* weight = episode.findItem(items::kPerWt)) {
      episode.insertItem(items::kPerWtBand, WeightBand(*weight));
    }
    StringList& codes = episode.array(items::kCcac);

    if (check(episode)) {
      const bool noCodes = codes.empty();
      const bool pretermOrSmall = IsPretermOrSmall(episode);
      const bool deathOrUnitActivity = IsDeathOrUnitActivity(episode, codes);
      if (noCodes) codes.emplace_back("99");
      if (pretermOrSmall) codes.emplace_back("09");
      if (deathOrUnitActivity) codes.emplace_back("01");
      if (episode.trace != nullptr) {
        TraceAddedCodes(*episode.trace, noCodes, pretermOrSmall, deathOrUnitActivity);
      }
      step_.group(episode);
    }

    if (episode.errors.empty()) {
      episode.success = true;
    } else {
      episode.setItem(items::kHrg, kErrorHrg);
      episode.setItem(items::kGroupingMethodFlag, kFlagError);
    }
  }
  spell.success = spell.errors.empty();
  return true;
}

}  // namespace talvik
