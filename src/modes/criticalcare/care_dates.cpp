/*
 * Looks each date up without creating it and records at most one error per date.
 */
#include "modes/criticalcare/care_dates.h"

#include <string>

#include "model/item_names.h"
#include "modes/dates.h"

namespace talvik {

namespace {

bool CheckDate(EpisodeRecord& episode, ItemName name) {
  const std::string* date = episode.findItem(name);
  if (date == nullptr || date->empty()) {
    episode.errors.emplace_back(name, std::string(), kMessageBlank, kSectionEpisode);
    return false;
  }
  if (!IsValidDateText(*date)) {
    episode.errors.emplace_back(name, *date, kMessageInvalid, kSectionEpisode);
    return false;
  }
  return true;
}

}  // namespace

bool CheckCareDates(EpisodeRecord& episode) {
  // Both checks run before their results are joined; chaining the calls with && would lose the
  // discharge date's error whenever the care date fails.
  const bool careDate = CheckDate(episode, items::kCcDate);
  const bool dischargeDate = CheckDate(episode, items::kDisdate);
  return careDate && dischargeDate;
}

}  // namespace talvik
