/*
 * Merges the episodes of a spell into the spell record and chooses the dominant episode that
 * stands for it. A trauma HRG on the first episode decides before a ranked procedure, and that
 * before the ranks of the primary diagnoses; failing all three, the first episode is taken.
 * Admission items come from the first episode, discharge items from the last, and patient and
 * specialty items from the dominant one, while stays are summed. The episodes must already be
 * grouped and their procedures merged into the spell, with their sources, before this runs.
 */
#include "modes/apc/spell_hierarchy_logic.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/grouping_trace.h"
#include "model/item_names.h"
#include "model/leading_integer.h"
#include "rules/highest_ranked_code.h"
#include "rules/rule_trace.h"

namespace talvik {

namespace {

// Lies below 0, so that a diagnosis ranked 0 in DiagHier can still make its episode dominant.
constexpr int64_t kNoRank = -1;
// Once an episode is dominant by trauma or procedure, no diagnosis rank beats it.
constexpr int64_t kFixedRank = 9999;
// A procedure must rank above this to decide the dominant episode.
constexpr int32_t kProcedureThreshold = 2;

// The items the spell takes from its dominant episode.
constexpr ItemName kDominantItems[] = {items::kAge,      items::kSex,      items::kClasspat,
                                       items::kMainspef, items::kTretspef, items::kNeocare};

// An item missing from the source becomes empty in the target, so a value the spell held before
// does not survive.
void CopyItem(EpisodeRecord& to, ItemName toName, const EpisodeRecord& from, ItemName fromName) {
  to.item(toName) = from.itemOrEmpty(fromName);
}

int64_t NumberOf(const EpisodeRecord& episode, ItemName name) {
  return LeadingInteger(episode.itemOrEmpty(name));
}

}  // namespace

// Starts from a blank object and sets the flag only once all three lists are found, so a failed
// repeat preparation does not leave the earlier one in force.
bool SpellHierarchyLogic::prepare(const ReferenceData& data) {
  *this = SpellHierarchyLogic();
  procedureRanks_ = data.list("ProcHier");
  if (procedureRanks_ == nullptr) return false;
  diagnosisRanks_ = data.list("DiagHier");
  if (diagnosisRanks_ == nullptr) return false;
  pnco_ = data.list("PNCO");
  if (pnco_ == nullptr) return false;
  prepared_ = true;
  return true;
}

bool SpellHierarchyLogic::group(SpellRecord& spell) const {
  if (!prepared_) return false;
  std::vector<EpisodeRecord>& episodes = spell.episodes;
  if (episodes.empty()) {
    spell.errors.emplace_back("SPELL", "Zero episode spell");
    return false;
  }

  // How the dominant episode was chosen, for the trace.
  std::string_view way = "its procedure ranks highest in ProcHier (above 2)";
  int64_t rank = kNoRank;
  // Runs before the diagnoses are merged, because a dominant episode known by now can put its
  // diagnoses at the front when its turn comes in the loop.
  size_t dominant = dominantByProcedure(spell);
  if (dominant != kNone) rank = kFixedRank;

  const EpisodeRecord& first = episodes.front();
  // These describe the admission, so they come from the first episode whichever one becomes
  // dominant. The spell can thus hold two ages: the one on admission here and the dominant
  // episode's further down.
  CopyItem(spell, items::kAdmimeth, first, items::kAdmimeth);
  CopyItem(spell, items::kAdmisorc, first, items::kAdmisorc);
  CopyItem(spell, items::kPssclasspat, first, items::kClasspat);
  CopyItem(spell, items::kPssAge, first, items::kAge);
  // Checked after the procedures so that it overrides their choice.
  if (first.hasValue(items::kTraumaHrg)) {
    dominant = 0;
    rank = kFixedRank;
    way = "the first episode has a trauma HRG";
  }

  StringList& diagnoses = spell.array(items::kDiagnosis);
  // Room for every episode's diagnoses at once: the list grows episode by episode.
  size_t diagnosisCount = diagnoses.size() + episodes.size();
  for (const EpisodeRecord& episode : episodes) {
    if (const StringList* own = episode.findArray(items::kDiagnosis)) diagnosisCount += own->size();
  }
  diagnoses.reserve(diagnosisCount);
  // Which code of the request each spell diagnosis stands for, kept in step
  // with the list for the trace.
  std::vector<CodeSource> sources;
  RecordTrace* trace = spell.trace;
  if (trace != nullptr) {
    const SourcesOfList own(trace->sources, items::kDiagnosis.text());
    for (size_t i = 0; i < diagnoses.size(); ++i) sources.push_back(own.at(i));
  }
  // One episode without a PNCO code is enough to set this, and it then affects the PNCO codes of
  // the whole spell.
  bool blankPnco = false;
  int64_t duration = 0;
  int64_t durationValue = 0;
  int64_t criticalCareDays = 0;
  for (size_t e = 0; e < episodes.size(); ++e) {
    const EpisodeRecord& episode = episodes[e];
    if (const StringList* unbundled = episode.findArray(items::kUnbundledHrg)) {
      StringList& merged = spell.array(items::kUnbundledHrg);
      merged.insert(merged.end(), unbundled->begin(), unbundled->end());
    }
    const StringList* own = episode.findArray(items::kDiagnosis);
    // The blank entry keeps the primary position occupied. If episode 1 has no diagnoses and
    // episode 2 has A and B, neither of them ranked, the list becomes blank, A, B, and A does not
    // move up to primary.
    if (own == nullptr || own->empty()) {
      if (diagnoses.empty()) {
        diagnoses.emplace_back();
        if (trace != nullptr) sources.emplace_back();
      }
    } else {
      if (rank < kFixedRank) {
        auto ranked = diagnosisRanks_->find(own->front());
        // Strictly greater, so the earlier episode wins a tie: with ranks 5, 8 and 8 the second
        // episode becomes dominant and the third does not replace it.
        if (ranked != diagnosisRanks_->end() && ranked->second > rank) {
          dominant = e;
          rank = ranked->second;
          way = "its primary diagnosis ranks highest in DiagHier";
        }
      }
      // The dominant episode's diagnoses lead the spell's.
      const bool leads = dominant == e;
      // An episode that takes the lead goes in front of what is already merged. With ranks 5, 8
      // and 8 the order ends as episode 2, episode 1, episode 3.
      diagnoses.insert(leads ? diagnoses.begin() : diagnoses.end(), own->begin(), own->end());
      if (trace != nullptr) {
        const SourcesOfList of = episode.trace != nullptr ? SourcesOfList(episode.trace->sources,
                                                                          items::kDiagnosis.text())
                                                          : SourcesOfList();
        std::vector<CodeSource> from;
        from.reserve(own->size());
        // Adds one source for each diagnosis even when the episode has no trace, so that both
        // lists keep the same length and positions. Episode numbers count from 1.
        for (size_t i = 0; i < own->size(); ++i) {
          CodeSource source = of.at(i);
          if (source.known()) source.episode = static_cast<int32_t>(e + 1);
          from.push_back(source);
        }
        sources.insert(leads ? sources.begin() : sources.end(), from.begin(), from.end());
      }
    }
    if (!blankPnco && lacksPnco(own)) blankPnco = true;
    duration += NumberOf(episode, items::kEpiDur);
    durationValue += NumberOf(episode, items::kEpiDurValue);
    criticalCareDays += NumberOf(episode, items::kCriticalcaredays);
  }
  // Covers a spell where neither trauma, procedure nor diagnosis decided. The diagnoses were then
  // all appended in episode order, which already suits the first episode as dominant.
  if (rank == kNoRank || dominant == kNone) {
    dominant = 0;
    way = "no procedure or diagnosis ranks: the first episode";
  }

  EpisodeRecord& chosen = episodes[dominant];
  chosen.setItem(items::kSpellReportFlag, "1");
  for (ItemName name : kDominantItems) CopyItem(spell, name, chosen, name);
  // Read from the chosen episode and not from the merged list, whose front may belong to another
  // episode when the chosen one has no diagnoses.
  if (const StringList* own = chosen.findArray(items::kDiagnosis);
      own != nullptr && !own->empty()) {
    spell.insertItem(items::kPDiag, own->front());
    if (own->size() >= 2) spell.insertItem(items::kSDiag, (*own)[1]);
  }
  const EpisodeRecord& last = episodes.back();
  CopyItem(spell, items::kDismeth, last, items::kDismeth);
  CopyItem(spell, items::kDisdest, last, items::kDisdest);

  if (trace != nullptr) {
    trace->sourcesOf(items::kDiagnosis.text()) = std::move(sources);
    trace->addStep(
        "Dominant episode", "",
        "episode " + std::to_string(dominant + 1) + " stands for the spell: " + std::string(way));
  }
  // Comes after the primary and secondary items are set, so they keep their codes even if the list
  // entries are blanked, and after the sources are stored, so traced positions match them.
  cleanDiagnoses(spell, diagnoses, blankPnco);

  spell.setItem(items::kEpiDur, std::to_string(duration));
  spell.setItem(items::kSpellEpiDurValue, std::to_string(durationValue));
  spell.setItem(items::kCriticalcaredays, std::to_string(criticalCareDays));
  const std::string* classification = spell.findItem(items::kClasspat);
  const bool ordinaryAdmission = classification != nullptr && *classification == "1";
  // Only the reported stay is raised to one day, and only for classification "1" of the dominant
  // episode: a sum of 0 gives "1" there and "0" for other classes, and a sum of 5 stays "5". The
  // plain duration set above keeps its 0.
  spell.setItem(items::kSpellReportingEpiDur,
                duration == 0 && ordinaryAdmission ? "1" : std::to_string(duration));
  if (spell.trace != nullptr) {
    RecordTrace& trace = *spell.trace;
    trace.dominantEpisode = static_cast<int32_t>(dominant + 1);
    trace.dominantBy = std::string(way);
    trace.addValue(std::string(items::kEpiDur), std::to_string(duration),
                   "the sum of the episodes' core stays");
    trace.addValue(std::string(items::kCriticalcaredays), std::to_string(criticalCareDays),
                   "the sum of the episodes' critical care days");
    trace.addValue(std::string(items::kPDiag), spell.itemOrEmpty(items::kPDiag),
                   "the primary diagnosis of the dominant episode");
  }
  return true;
}

// Gives the index of the episode that holds the highest ranked procedure, or kNone when no episode
// procedure decides. The sources point into the spell's episode vector, so that vector must not be
// reallocated between the merging of procedures and this call.
size_t SpellHierarchyLogic::dominantByProcedure(const SpellRecord& spell) const {
  const StringList* procedures = spell.findArray(items::kProcedure);
  if (procedures == nullptr) return kNone;
  const std::vector<const EpisodeRecord*>& sources = spell.procedureSources;
  // The episodes' procedures are the last entries of the list; entries the
  // request put on the spell itself come before them, name no episode and take
  // no part in the choice.
  const size_t offset =
      procedures->size() > sources.size() ? procedures->size() - sources.size() : 0;
  const std::span<const std::string> episodeProcedures =
      std::span<const std::string>(*procedures)
          .subspan(offset, std::min(procedures->size() - offset, sources.size()));
  const std::optional<RankedCode> best =
      HighestRankedCode(episodeProcedures, *procedureRanks_, kProcedureThreshold);
  if (!best) return kNone;
  const EpisodeRecord* source = sources[best->position];
  if (source == nullptr) return kNone;
  const EpisodeRecord* begin = spell.episodes.data();
  const EpisodeRecord* end = begin + spell.episodes.size();
  const std::less<const EpisodeRecord*> before;
  // Makes sure the pointer lies inside the episode vector before the subtraction, which is defined
  // only within one array. std::less orders unrelated pointers too, where a plain < need not.
  if (before(source, begin) || !before(source, end)) return kNone;
  return static_cast<size_t>(source - begin);
}

// A missing or empty list counts as lacking a PNCO code.
bool SpellHierarchyLogic::lacksPnco(const StringList* diagnoses) const {
  if (diagnoses == nullptr) return true;
  for (const std::string& code : *diagnoses) {
    if (pnco_->find(code) != pnco_->end()) return false;
  }
  return true;
}

void SpellHierarchyLogic::cleanDiagnoses(const EpisodeRecord& spell, StringList& diagnoses,
                                         bool blankPnco) const {
  // Entries are blanked and not removed, so the later ones keep their positions and stay in step
  // with their sources. Only repeats of the primary go: A, B, A, B becomes A, B, blank, B. The
  // PNCO rule can blank the primary itself; its repeats then no longer equal the front, but being
  // in PNCO too they are blanked by that same rule.
  for (size_t i = 0; i < diagnoses.size(); ++i) {
    const char* why = nullptr;
    if (i > 0 && diagnoses[i] == diagnoses.front()) {
      why = "repeats the spell's primary diagnosis";
    } else if (blankPnco && pnco_->find(diagnoses[i]) != pnco_->end()) {
      why = "is in PNCO, and an episode has no PNCO code";
    }
    if (why == nullptr) continue;
    if (spell.trace != nullptr && !diagnoses[i].empty()) {
      TraceCode(spell, items::kDiagnosis, i, CodeRole::kDeleted, why);
    }
    diagnoses[i].clear();
  }
}

}  // namespace talvik
