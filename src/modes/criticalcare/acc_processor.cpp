#include "modes/criticalcare/acc_processor.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "model/grouping_codes.h"
#include "model/grouping_trace.h"
#include "model/item_names.h"
#include "model/leading_integer.h"
#include "modes/dates.h"

namespace talvik {

namespace {

// The day counts in the order the trigger rules read them from "ACCDays".
constexpr ItemName kDayItems[] = {items::kBcsd,  items::kAcsd, items::kBrsd, items::kArsd,
                                  items::kRsd,   items::kNsd,  items::kDsd,  items::kLsd,
                                  items::kCcl2D, items::kCcl3D};

// Validation of the day counts against "ACCDays". The four counts that the Flag
// arithmetic reads fall back to "0" when invalid; the others stay as given.
struct DayRule {
  std::string_view item;
  const char* replacement;
};

constexpr DayRule kDayRules[] = {{items::kBcsd, ""},  {items::kAcsd, ""}, {items::kBrsd, "0"},
                                 {items::kArsd, "0"}, {items::kRsd, ""},  {items::kNsd, ""},
                                 {items::kDsd, ""},   {items::kLsd, ""},  {items::kCcl2D, "0"},
                                 {items::kCcl3D, "0"}};

const ModeFieldLists& FieldLists() {
  static const ModeFieldLists kLists = {
      {},
      ItemNames({items::kHrg, items::kCalcCcDays, items::kFlag}),
      {},
      ItemNames({items::kAccCcuf, items::kBcsd, items::kAcsd, items::kBrsd, items::kArsd,
                 items::kRsd, items::kNsd, items::kDsd, items::kLsd, items::kCcl2D, items::kCcl3D,
                 items::kCcStartDate, items::kCcDischargeDate})};
  return kLists;
}

// Days from start to discharge, both counted; -1 when a date is missing or
// unusable or the discharge comes first.
int64_t PeriodDays(const EpisodeRecord& episode) {
  const std::string* start = episode.findItem(items::kCcStartDate);
  const std::string* discharge = episode.findItem(items::kCcDischargeDate);
  if (start == nullptr || start->empty() || discharge == nullptr || discharge->empty()) {
    return -1;
  }
  const int between = DaysBetween(*start, *discharge);
  return between >= 0 ? between + 1 : -1;
}

// "Calc_CC_Days", and "Flag" when the level or respiratory days do not fit the
// period, or respiratory support outlasts the level 2 and 3 days.
void DeriveDays(EpisodeRecord& episode) {
  const int64_t days = PeriodDays(episode);
  const int64_t levelDays =
      LeadingInteger(episode.item(items::kCcl2D)) + LeadingInteger(episode.item(items::kCcl3D));
  const int64_t respiratoryDays =
      LeadingInteger(episode.item(items::kBrsd)) + LeadingInteger(episode.item(items::kArsd));
  const bool flagged =
      days < 0 || days < levelDays || days < respiratoryDays || levelDays < respiratoryDays;
  if (flagged) episode.setItem(items::kFlag, "F");
  episode.setItem(items::kCalcCcDays, std::to_string(days));
  if (episode.trace != nullptr) {
    RecordTrace& trace = *episode.trace;
    trace.addValue(std::string(items::kCalcCcDays), std::to_string(days),
                   days < 0 ? "the period's dates are missing, unusable or out of order"
                            : "the days from CC_Start_Date to CC_Discharge_Date, both counted");
    if (flagged) {
      trace.addValue(std::string(items::kFlag), "F",
                     "level 2 and 3 days " + std::to_string(levelDays) + ", respiratory days " +
                         std::to_string(respiratoryDays) + " and the period of " +
                         std::to_string(days) + " days do not fit together");
    }
  }
}

}  // namespace

ACCProcessor::ACCProcessor() = default;

ACCProcessor::~ACCProcessor() = default;

bool ACCProcessor::Prepare(const ReferenceData& data) {
  // Nothing bound to an earlier table set may survive a preparation that fails.
  step_ = TriggerStep();

  validator_.reset();
  validator_ = std::make_unique<EpisodeValidator>(data);
  // A rule whose list is missing is left out; the item then goes unchecked.
  validator_->AddRule({.item = items::kAccCcuf, .list = "ACC_CCUF"});
  for (const DayRule& rule : kDayRules) {
    validator_->AddRule({.item = rule.item,
                         .list = "ACCDays",
                         .blankAllowed = true,
                         .replacement = rule.replacement});
  }

  if (!evaluator_.prepare(data)) return false;
  if (!step_.prepare(evaluator_, data, "ACC1", "ACC_CCUF")) return false;

  fields_ = FieldLists();
  return true;
}

void ACCProcessor::group(EpisodeRecord& episode) const {
  if (!step_.prepared()) return;
  const std::string* unitFunction = episode.findItem(items::kAccCcuf);
  if (unitFunction == nullptr) return;
  const TriggerRow* row = step_.match(episode, *unitFunction, /*excludeDgvp=*/true);
  if (row == nullptr) return;
  episode.setItem(items::kHrg, row->hrg);
  if (row->code2 == kCodeAdultCriticalCareError) {
    episode.errors.emplace_back(items::kAccCcuf, *unitFunction, kMessageUZ13, kSectionEpisode);
  }
}

bool ACCProcessor::Process(SpellRecord& spell) {
  bool result = true;
  for (EpisodeRecord& episode : spell.episodes) {
    if (validator_) validator_->Validate(episode);

    StringList& days = episode.array(items::kAccDays);
    days.reserve(days.size() + std::size(kDayItems));
    for (ItemName name : kDayItems) days.push_back(episode.itemOrEmpty(name));

    group(episode);
    DeriveDays(episode);

    if (episode.errors.empty()) {
      episode.success = true;
    } else {
      episode.setItem(items::kHrg, kErrorHrg);
      episode.success = false;
      result = false;
    }
  }
  spell.success = result;
  return true;
}

}  // namespace talvik
