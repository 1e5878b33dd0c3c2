/*
 * Walks the spell once, comparing each episode with the one before it, and carries the identifiers
 * met so far along the walk. A failed check sets the result to false each time but adds its error
 * to spell.errors only once per spell, or once per field for the consistency fields. The inherited
 * Validate then runs on the spell, unless a missing age ended the walk. Consistency fields have to
 * be added before ValidateSpell is called, or they are not compared.
 */
#include "validation/spell_validator.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/item_names.h"
#include "model/leading_integer.h"

namespace talvik {

namespace {

constexpr size_t kMaxEpisodes = 87;
constexpr int64_t kDaysPerYear = 365;

}  // namespace

SpellValidator::SpellValidator(const ReferenceData& data) : EpisodeValidator(data) {}

Section SpellValidator::errorSection() const { return kSectionSpell; }

// Fields are compared in the order added, which is also the order of their errors within one pair
// of episodes.
void SpellValidator::AddConsistencyField(const std::string& name) {
  consistencyFields_.emplace_back(name);
}

bool SpellValidator::ValidateSpell(SpellRecord& spell) const {
  bool result = true;
  bool fallsReported = false;
  bool risesReported = false;
  bool duplicateReported = false;
  std::vector<std::string_view> inconsistentReported;
  std::set<std::string, std::less<>> identifiers;

  const std::vector<EpisodeRecord>& episodes = spell.episodes;
  if (episodes.empty() || episodes.size() > kMaxEpisodes) {
    spell.errors.emplace_back(std::string(), std::string(), kMessageTooManyEpisodes,
                              kSectionEpisode);
    result = false;
  }
  if (!episodes.empty()) {
    // The loop starts at the second episode, so the first identifier is put in here.
    if (const std::string* id = episodes.front().findItem(items::kId)) identifiers.insert(*id);
  }

  for (size_t i = 1; i < episodes.size(); ++i) {
    const EpisodeRecord& previous = episodes[i - 1];
    const EpisodeRecord& current = episodes[i];

    for (const KeptItemName& field : consistencyFields_) {
      const std::string& name = field.text();
      const HashedItemName key = field.name();
      const std::string* before = previous.findItem(key);
      const std::string* now = current.findItem(key);
      // A field missing from either episode counts as inconsistent, even when it is missing from
      // both.
      if (before != nullptr && now != nullptr && *before == *now) continue;
      result = false;
      if (std::find(inconsistentReported.begin(), inconsistentReported.end(), name) !=
          inconsistentReported.end()) {
        continue;
      }
      inconsistentReported.push_back(name);
      spell.errors.emplace_back(name, std::string(), kMessageInconsistent, kSectionEpisode);
    }

    const std::string* previousAge = previous.findItem(items::kAge);
    const std::string* currentAge = current.findItem(items::kAge);
    // Without both ages the walk cannot go on: later pairs and the ordinary rules are skipped.
    if (previousAge == nullptr || currentAge == nullptr) {
      spell.errors.emplace_back(items::kAge, "Age must be present in every episode");
      return false;
    }

    const int64_t before = LeadingInteger(*previousAge);
    const int64_t now = LeadingInteger(*currentAge);
    const int64_t duration = LeadingInteger(previous.itemOrEmpty(items::kEpiDurValue));
    if (now < before) {
      result = false;
      if (!fallsReported) {
        fallsReported = true;
        spell.errors.emplace_back(items::kAge, std::string(), kMessageAgeFalls, kSectionEpisode);
      }
    }
    // One year plus one for each full 365 days of the previous episode: 364 days allow a rise of
    // 1, 365 days a rise of 2.
    const int64_t allowance = (duration + kDaysPerYear) / kDaysPerYear;
    if (now - before > allowance) {
      result = false;
      if (!risesReported) {
        risesReported = true;
        spell.errors.emplace_back(items::kAge, std::string(), kMessageAgeRises, kSectionEpisode);
      }
    }

    const std::string* previousId = previous.findItem(items::kId);
    const std::string* currentId = current.findItem(items::kId);
    if (previousId != nullptr && currentId != nullptr) {
      // The set reaches back beyond the neighbour, so identifiers 1, 2, 1 are caught at the third
      // episode.
      if (identifiers.find(*currentId) != identifiers.end()) {
        result = false;
        if (!duplicateReported) {
          duplicateReported = true;
          spell.errors.emplace_back(items::kId, std::string(), kMessageNotUnique, kSectionEpisode);
        }
      } else {
        identifiers.insert(*currentId);
      }
    }
  }

  // Validate stands first so that its errors are added even when result is already false.
  return Validate(spell) && result;
}

}  // namespace talvik
