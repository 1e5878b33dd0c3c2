/*
 * Groups the episodes of a spell and then the spell itself, with the records carrying results from
 * step to step as named items. Process takes each episode through validation, duration and
 * diagnosis preparation, the chapter steps and the choice of one HRG. A spell of one episode then
 * reports through that episode; otherwise the episodes' procedures are merged and the spell goes
 * through the chapters itself. Prepare has to come first, as it hands the steps their reference
 * data and builds the validators. A failure does not stop the sequence: it ends in the error HRG
 * and a false success flag.
 */
#include "modes/apc/apc_processor.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/grouping_codes.h"
#include "model/grouping_trace.h"
#include "model/item_names.h"
#include "model/leading_integer.h"

namespace talvik {

namespace {

// Ties a chapter to the item its step leaves a group in and to the flag reported when that group
// wins. Winners are passed around as pointers into kCandidates and compared by address, so a copy
// of an entry would never match.
struct Candidate {
  ItemName item;
  const char* flag;
  std::string_view step;  // the chapter's steps in the trace
};

// The chapters in the order they take precedence.
constexpr Candidate kCandidates[] = {{items::kTraumaHrg, kFlagTrauma, "Trauma chapter"},
                                     {items::kBurnHrg, kFlagBurns, "Burns chapter"},
                                     {items::kProcHrg, kFlagProcedure, "Procedure chapter"},
                                     {items::kExceptHrg, kFlagGlobalException, "Global exception"},
                                     {items::kDiagHrg, kFlagDiagnosis, "Diagnosis chapter"}};

// Notes each chapter's candidate and whether it won.
void TraceCandidates(EpisodeRecord& record, const Candidate* winner) {
  // Needs a trace on the record. Chapters that left no group are passed over, so the list holds
  // real contenders in order of precedence.
  for (const Candidate& candidate : kCandidates) {
    const std::string* hrg = record.findItem(candidate.item);
    if (hrg == nullptr || hrg->empty()) continue;
    record.trace->candidates.push_back(
        {std::string(candidate.item.text()), *hrg, candidate.flag, &candidate == winner});
  }
}

// The steps of every chapter but the winner (of all, when none won) decided
// nothing: what they fired on or counted is marked so.
void MarkLostChapters(RecordTrace& trace, const Candidate* winner) {
  // Steps are matched to chapters by the text of their name, so a name changed in kCandidates has
  // to change where the chapter notes its steps too. Steps of no chapter keep their mark as it
  // was.
  for (TracedStep& step : trace.steps) {
    for (const Candidate& candidate : kCandidates) {
      if (step.step == candidate.step && &candidate != winner) step.lost = true;
    }
  }
}

// Diagnosis and procedure code findings of the core HRG steps. On a merged spell
// they only repeat what the episodes already reported.
bool IsCodeFinding(const GroupingError& error) {
  // Used by groupMergedSpell to strip these findings from the spell's own errors; the episodes'
  // error lists are not touched.
  switch (error.messageCode) {
    case kMessageUZ01:
    case kMessageUZ02:
    case kMessageUZ05:
    case kMessageUZ06:
    case kMessageUZ03:
    case kMessageUZ04:
      return true;
    default:
      return false;
  }
}

// Whether each of the eight bytes of `word` is a capital or a digit: bytes
// below 0x80 are in [lo, hi] when adding 0x80 - lo sets their top bit and
// adding 0x7F - hi does not.
constexpr bool CapitalsAndDigits(uint64_t word) {
  // For 'A' to 'Z' the sums add 0x3F and 0x25 to each byte: 'A' (0x41) reaches 0x80 while 0x40
  // stops at 0x7F, and 'Z' (0x5A) stops at 0x7F while 0x5B reaches 0x80. Only bytes inside the
  // range have the first top bit set and the second clear.
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = kOnes * 0x80;
  auto inRange = [word](uint64_t lo, uint64_t hi) {
    return (word + kOnes * (0x80 - lo)) & ~(word + kOnes * (0x7F - hi)) & kHigh;
  };
  // The test for bytes of 0x80 and above comes first because the sums hold only without them: a
  // byte up to 0x7F plus at most 0x50 cannot carry into its neighbour, a larger one could.
  return (word & kHigh) == 0 && (inRange('A', 'Z') | inRange('0', '9')) == kHigh;
}

// True for a code of four to eight bytes, most codes, that is capitals and
// digits alone: read as two overlapping words of four rather than byte by byte
// (CountProcess on apc-generated 1,471.7 M -> 1,464.8 M instructions).
bool IsPlainCode(const std::string& code) {
  // Five bytes are read as bytes 0 to 3 and 1 to 4, four bytes as the same word twice. Testing a
  // byte twice does no harm, and byte order does not matter because each byte meets the same test.
  // Outside four to eight bytes the two words would overrun the text or leave a gap in the middle.
  const size_t n = code.size();
  if (n < 4 || n > 8) return false;
  uint32_t head;
  uint32_t tail;
  std::memcpy(&head, code.data(), sizeof head);
  std::memcpy(&tail, code.data() + n - sizeof tail, sizeof tail);
  return CapitalsAndDigits(head | uint64_t{tail} << 32);
}

// Codes arrive mostly in capitals and digits already, which std::toupper leaves
// as they are in every locale; only the other bytes are passed to it.
void UpperCase(StringList& codes) {
  for (std::string& code : codes) {
    if (IsPlainCode(code)) continue;
    for (char& c : code) {
      if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) continue;
      // std::toupper is defined only for values an unsigned char can hold (and EOF), so a byte
      // that is negative as a plain char has to be converted first.
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
}

// Reads without creating the item, so a record that has no group yet simply counts as not being in
// error.
bool HasErrorHrg(const EpisodeRecord& record) {
  return record.itemOrEmpty(items::kHrg) == kErrorHrg;
}

// `reason` says why, for the trace; noted when the record first gets the group.
// No chapter's candidate is the HRG then.
void SetErrorHrg(EpisodeRecord& record, const char* reason) {
  // The check has to come before the item is overwritten below. It makes the first reason stand:
  // groupEpisode may call this again after selectEpisodeHrg already has, and the second call then
  // adds no further verdict.
  if (record.trace != nullptr) {
    if (!HasErrorHrg(record)) record.trace->addVerdict(kErrorHrg, reason);
    MarkLostChapters(*record.trace, nullptr);
  }
  record.setItem(items::kHrg, kErrorHrg);
  record.setItem(items::kGroupingMethodFlag, kFlagError);
}

}  // namespace

APCProcessor::APCProcessor() = default;

APCProcessor::~APCProcessor() = default;

// Returns false at the first step that cannot be prepared; the steps after it stay in their fresh
// state and the field lists stay empty.
bool APCProcessor::Prepare(const ReferenceData& data) {
  // Every step starts unprepared, so that one this preparation does not reach
  // keeps no pointer into the tables of an earlier load.
  codeDeleteLogic_ = CodeDeleteLogic();
  combinationLogic_ = CombinationLogic();
  unbundledLogic_ = UnbundledLogic();
  spcLogic_ = SPCLogic();
  procedureHrgLogic_ = ProcedureHRGLogic();
  ruleEvaluator_ = RuleEvaluator();
  traumaLogic_ = TraumaLogic();
  burnsLogic_ = BurnsLogic();
  globalExceptionLogic_ = GlobalExceptionLogic();
  diagnosisHrgLogic_ = DiagnosisHRGLogic();
  episodePbcLogic_ = PBCLogic();
  spellPbcLogic_ = PBCLogic();
  spellHierarchyLogic_ = SpellHierarchyLogic();
  bpLogic_ = BPLogic();
  fields_ = ModeFieldLists();

  buildValidators(data);
  // The order follows the dependencies: the rule evaluator is handed to nearly all later steps,
  // and the code delete logic to the combination, unbundled and SPC steps, so both must be ready
  // before those are prepared.
  if (!ruleEvaluator_.prepare(data)) return false;
  if (!codeDeleteLogic_.prepare(data)) return false;
  if (!combinationLogic_.prepare(codeDeleteLogic_, ruleEvaluator_, data)) return false;
  if (!unbundledLogic_.prepare(codeDeleteLogic_, ruleEvaluator_, data)) return false;
  if (!spcLogic_.prepare(codeDeleteLogic_, ruleEvaluator_, data)) return false;
  if (!burnsLogic_.prepare(ruleEvaluator_, data)) return false;
  if (!traumaLogic_.prepare(ruleEvaluator_, data)) return false;
  if (!procedureHrgLogic_.prepare(ruleEvaluator_, data)) return false;
  if (!globalExceptionLogic_.prepare(ruleEvaluator_, data)) return false;
  if (!diagnosisHrgLogic_.prepare(ruleEvaluator_, data)) return false;
  if (!episodePbcLogic_.prepare(ruleEvaluator_, data)) return false;
  if (!spellHierarchyLogic_.prepare(data)) return false;
  if (!bpLogic_.prepare(ruleEvaluator_, data)) return false;
  if (!spellPbcLogic_.prepare(ruleEvaluator_, data)) return false;

  // Rebuilt, not appended to, so that preparing again publishes each name once.
  fields_.inputEpisode = ItemNames(
      {items::kProcodet, items::kAge, items::kSex, items::kClasspat, items::kAdmisorc,
       items::kAdmimeth, items::kDisdest, items::kDismeth, items::kEpiDur, items::kMainspef,
       items::kNeocare, items::kTretspef, items::kDiagnosis, items::kProcedure,
       items::kCriticalcaredays, items::kRehabilitationdays, items::kSpcdays});
  fields_.outputSpell =
      ItemNames({items::kHrg, items::kGroupingMethodFlag, items::kDgvp, items::kPDiag,
                 items::kSDiag, items::kEpiCount, items::kEpiDur, items::kCriticalcaredays,
                 items::kPbc, items::kUnbundledHrg, items::kSpellSsc, items::kBp});
  fields_.outputEpisode =
      ItemNames({items::kHrg, items::kGroupingMethodFlag, items::kDgvp, items::kPbc, items::kEpiDur,
                 items::kSpellReportFlag, items::kUnbundledHrg, items::kSsc});
  return true;
}

void APCProcessor::buildValidators(const ReferenceData& data) {
  // Until this has run the pointers are null, which validateEpisode and validateSpell treat as a
  // failed check rather than a pass.
  episodeValidator_.reset();
  spellValidator_.reset();

  // A rule whose list is missing is left out; the item then goes unchecked.
  episodeValidator_ = std::make_unique<EpisodeValidator>(data);
  EpisodeValidator& episode = *episodeValidator_;
  episode.AddRule({.item = items::kAge, .list = "Age", .replacement = "0"});
  episode.AddRule({.item = items::kSex, .list = "SEX"});
  episode.AddRule({.item = items::kAdmisorc, .list = "ADMISORC"});
  episode.AddRule({.item = items::kAdmimeth, .list = "ADMIMETH"});
  episode.AddRule({.item = items::kDisdest, .list = "DISDEST"});
  episode.AddRule({.item = items::kDismeth, .list = "DISMETH"});
  episode.AddRule({.item = items::kMainspef, .list = "MAINSPEF"});
  episode.AddRule({.item = items::kTretspef, .list = "TRETSPEF"});
  episode.AddRule({.item = items::kNeocare, .list = "NEOCARE", .blankAllowed = true});
  episode.AddRule({.item = items::kDiagnosis, .list = "ICD", .blankAllowed = true});
  episode.AddRule({.item = items::kProcedure, .list = "OPCS", .blankAllowed = true});
  // Four day counts share the "EpiDur" list. The episode's own duration may not be blank, whereas
  // the critical care, rehabilitation and palliative care days may.
  episode.AddRule(
      {.item = items::kEpiDur, .list = "EpiDur", .replacement = "0", .flagItem = items::kEpiDurV});
  episode.AddRule({.item = items::kClasspat, .list = "CLASSPAT"});
  episode.AddRule({.item = items::kCriticalcaredays,
                   .list = "EpiDur",
                   .blankAllowed = true,
                   .replacement = "0"});
  episode.AddRule({.item = items::kRehabilitationdays,
                   .list = "EpiDur",
                   .blankAllowed = true,
                   .replacement = "0"});
  episode.AddRule(
      {.item = items::kSpcdays, .list = "EpiDur", .blankAllowed = true, .replacement = "0"});
  episode.AddRule({.item = items::kId, .list = "EPIORDER", .blankAllowed = true});
  episode.AddRule({.item = items::kProcodet});

  spellValidator_ = std::make_unique<SpellValidator>(data);
  spellValidator_->AddRule({.item = items::kId});
  for (const char* field : {"SEX", "CLASSPAT", "ADMIMETH", "ADMISORC"}) {
    spellValidator_->AddConsistencyField(field);
  }
}

// Collects every finding instead of stopping at the first, and changes the episode as it goes: the
// diagnosis and procedure lists are created when absent, and codes are put in capitals before the
// validator sees them.
bool APCProcessor::validateEpisode(EpisodeRecord& episode) const {
  if (episodeValidator_ == nullptr) return false;
  bool valid = true;
  if (!episode.hasValue(items::kId)) {
    episode.errors.emplace_back(items::kId, "", kMessageBlank, kSectionEpisode);
    valid = false;
  }
  StringList& diagnoses = episode.array(items::kDiagnosis);
  // Only the first diagnosis decides whether the list counts as filled. A list of "" and "a01" is
  // reported as blank, and its codes keep their case.
  if (!diagnoses.empty() && !diagnoses.front().empty()) {
    UpperCase(diagnoses);
  } else {
    episode.errors.emplace_back(items::kDiagnosis, "", 0, kMessageBlank, kSectionEpisode);
    valid = false;
  }
  UpperCase(episode.array(items::kProcedure));
  // Held in a variable of its own so that the validator runs, and adds its findings, even when the
  // episode has already failed; `valid && Validate(...)` would skip it.
  const bool checked = episodeValidator_->Validate(episode);
  return checked && valid;
}

// Reads the success flags groupEpisode set, so the episodes have to be grouped first. The spell's
// own checks run even when an episode failed. With no episodes, only those checks count.
bool APCProcessor::validateSpell(SpellRecord& spell) const {
  bool episodesOk = true;
  for (const EpisodeRecord& episode : spell.episodes) episodesOk = episodesOk && episode.success;
  const bool spellOk = spellValidator_ != nullptr && spellValidator_->ValidateSpell(spell);
  return episodesOk && spellOk;
}

// Has to run after validateEpisode, so that the procedures copied here are in capitals, and before
// the combination step is given the list. groupBp and mergeProcedures later rely on that copy as
// the codes received. A copy already present is kept.
void APCProcessor::prepareEpisodeDurations(EpisodeRecord& episode) {
  episode.setItem(items::kSpellReportFlag, "0");
  StringList& procedures = episode.array(items::kProcedure);
  if (episode.findArray(items::kProcedureOld) == nullptr) {
    episode.arrays.emplace(items::kProcedureOld, procedures);
    if (episode.trace != nullptr) {
      episode.trace->setSourcesInOrder(items::kProcedureOld.text(), CodeSource::List::kProcedure,
                                       procedures.size());
    }
  }

  // Map entries stay where they are while other items are added.
  std::string& duration = episode.item(items::kEpiDur);
  // `duration` is the EpiDur item itself and is overwritten with the net stay below, so the gross
  // figure has to be saved first.
  episode.setItem(items::kEpiDurValue, duration);
  const std::string& criticalCare = episode.item(items::kCriticalcaredays);
  const std::string& rehabilitation = episode.item(items::kRehabilitationdays);
  const std::string& palliativeCare = episode.item(items::kSpcdays);
  // A stay of 10 days with 3 critical care, 2 rehabilitation and 1 palliative care day leaves 4.
  // One of 5 days with 8 in critical care gives -3, which becomes 0.
  const int64_t net = int64_t{LeadingInteger(duration)} - LeadingInteger(criticalCare) -
                      LeadingInteger(rehabilitation) - LeadingInteger(palliativeCare);
  // Days counted under critical, rehabilitation or palliative care can exceed the
  // episode; the core stay never goes below nothing.
  const int64_t clamped = std::clamp<int64_t>(net, 0, std::numeric_limits<int32_t>::max());
  // The clamped value has at most ten digits, so the buffer cannot be too small. std::to_chars
  // writes no terminating null; the end pointer it returns marks where the text stops.
  char digits[24];
  duration.assign(digits, std::to_chars(digits, digits + sizeof digits, clamped).ptr);

  // The position gives each entry its meaning: net stay, critical care, rehabilitation, palliative
  // care. The four are appended, so preparing the same record twice would leave eight.
  StringList& durations = episode.array(items::kEpiDurArray);
  durations.reserve(durations.size() + 4);
  durations.push_back(duration);
  durations.push_back(criticalCare);
  durations.push_back(rehabilitation);
  durations.push_back(palliativeCare.empty() ? "0" : palliativeCare);

  // With CLASSPAT "1" a net stay of 0 is reported as "1", with a net stay of 4 as "4". EpiDur
  // itself keeps the 0.
  const std::string* classification = episode.findItem(items::kClasspat);
  const bool ordinaryAdmission = classification != nullptr && *classification == "1";
  // An ordinary admission that ends the day it starts still reports one day.
  episode.setItem(items::kReportingEpiDur, clamped == 0 && ordinaryAdmission ? "1" : duration);
  if (episode.trace != nullptr) {
    auto days = [](const std::string& text) { return text.empty() ? std::string("0") : text; };
    episode.trace->addValue(std::string(items::kEpiDur), duration,
                            "EpiDur " + days(episode.itemOrEmpty(items::kEpiDurValue)) +
                                " less critical care " + days(criticalCare) + ", rehabilitation " +
                                days(rehabilitation) + " and palliative care " +
                                days(palliativeCare) + " days, never below 0");
  }
}

// Works from the spell-level age and classification, so the caller must have filled those before.
// Where one is missing or empty, the items that depend on it are left untouched.
void APCProcessor::deriveAdmissionItems(EpisodeRecord& record) {
  if (const std::string* age = record.findItem(items::kPssAge); age != nullptr && !age->empty()) {
    // As std::stoi reads it: no age type for text without digits or beyond 32 bits.
    const std::optional<int32_t> years = LeadingInt32(*age);
    // The limit belongs to the child side: 18 gives "Child", 19 gives "Adult".
    record.setItem(items::kAgeType, !years ? "" : *years <= 18 ? "Child" : "Adult");
  }
  const std::string* found = record.findItem(items::kPssclasspat);
  const std::string* method = record.findItem(items::kAdmimeth);
  if (found == nullptr || found->empty() || method == nullptr || method->empty()) return;
  const std::string classification = *found;
  const char methodGroup = method->front();
  // The first character of the admission method decides first, the classification after it. Method
  // "11" with classification "1" gives ELE; method "21" with the same classification gives NON
  // here and EMR below. Under group 1, a classification other than 1 to 4 leaves the type as it
  // was.
  if (methodGroup != '1') {
    record.setItem(items::kAdmiType, "NON");
  } else if (classification == "1") {
    record.setItem(items::kAdmiType, "ELE");
  } else if (classification == "2") {
    record.setItem(items::kAdmiType, "DAY");
  } else if (classification == "3" || classification == "4") {
    record.setItem(items::kAdmiType, "REG");
  }
  record.setItem(items::kAdmiTypeNe, classification == "1" && methodGroup == '2' ? "EMR" : "");
}

// Appends to the comorbidity list the primary diagnosis, always, and then the others that add
// something to it. Both references point into the same table and stay good because its entries do
// not move. An empty diagnosis list still leaves both lists created.
void APCProcessor::deriveDiagnosisCC(EpisodeRecord& record) {
  const StringList& diagnoses = record.array(items::kDiagnosis);
  StringList& comorbidities = record.array(items::kDiagnosisCc);
  if (diagnoses.empty()) return;
  const std::string& primary = diagnoses.front();
  RecordTrace* trace = record.trace;
  // For the trace, the diagnosis each element stands for; none for those the
  // list held before.
  std::vector<CodeSource> sources;
  const SourcesOfList from =
      trace != nullptr ? SourcesOfList(trace->sources, items::kDiagnosis.text()) : SourcesOfList();
  // Pads with unknown sources for the elements already there, so that index i in `sources` goes on
  // meaning index i in `comorbidities`.
  if (trace != nullptr) sources.resize(comorbidities.size());
  comorbidities.reserve(comorbidities.size() + diagnoses.size());
  auto keep = [&](size_t i) {
    comorbidities.push_back(diagnoses[i]);
    if (trace != nullptr) sources.push_back(from.at(i));
  };
  keep(0);
  for (size_t i = 1; i < diagnoses.size(); ++i) {
    // With a primary of E110, a further E110 or E119 is dropped, while E111 and E129 are kept. The
    // length test guards the read of the fourth character; codes of up to three characters are
    // kept.
    const std::string& code = diagnoses[i];
    // A repeat of the primary code, or the unspecified subdivision of its
    // category, adds no complication.
    const bool restatesPrimary = code.size() >= 4 && code.compare(0, 3, primary, 0, 3) == 0 &&
                                 (code[3] == '9' || code == primary);
    if (!restatesPrimary) keep(i);
  }
  if (trace != nullptr) {
    trace->sourcesOf(items::kDiagnosisCc.text()) = std::move(sources);
    trace->addValue(std::string(items::kDiagnosisCc), ElementsInPlace(comorbidities),
                    "the diagnoses less repeats of the primary and its unspecified "
                    "subdivision");
  }
}

// Serves episodes and merged spells alike. Any error on the record rules out every chapter. An HRG
// already on the record survives when no chapter wins, since the error group is set only where
// there is none.
void APCProcessor::selectEpisodeHrg(EpisodeRecord& record) {
  const Candidate* winner = nullptr;
  if (record.errors.empty()) {
    const Candidate* chosen = nullptr;
    const std::string* chosenHrg = nullptr;
    bool errorCandidate = false;
    // The loop goes on after the first group is found because a later one can still veto it: a
    // trauma group followed by a diagnosis group starting with U leaves no winner, and the record
    // gets the error HRG.
    for (const Candidate& candidate : kCandidates) {
      const std::string* hrg = record.findItem(candidate.item);
      if (hrg == nullptr || hrg->empty()) continue;
      if (hrg->front() == 'U') errorCandidate = true;
      if (chosen == nullptr) {
        chosen = &candidate;
        chosenHrg = hrg;
      }
    }
    if (chosen != nullptr && !errorCandidate) {
      // `chosenHrg` points into the item table, and this call may add an entry to it. That is
      // sound only because existing entries stay where they are.
      record.item(items::kHrg) = *chosenHrg;
      record.item(items::kGroupingMethodFlag) = chosen->flag;
      winner = chosen;
    }
    if (record.trace != nullptr) TraceCandidates(record, winner);
  }
  if (record.trace != nullptr) MarkLostChapters(*record.trace, winner);
  if (!record.hasValue(items::kHrg)) {
    SetErrorHrg(record, !record.errors.empty()
                            ? "validation or a chapter found errors"
                            : "a chapter's candidate is an error group, or no chapter gave one");
  }
}

// Every step runs even on an episode that failed validation. The chapters come before
// selectEpisodeHrg, which reads the groups they leave, and the PBC step comes before the verdict,
// so an error it adds still fails the episode.
void APCProcessor::groupEpisode(EpisodeRecord& episode) const {
  const bool valid = validateEpisode(episode);
  prepareEpisodeDurations(episode);
  deriveDiagnosisCC(episode);
  combinationLogic_.apply(episode);
  const bool unbundledOk = unbundledLogic_.group(episode);
  spcLogic_.group(episode);
  traumaLogic_.group(episode);
  burnsLogic_.group(episode);
  procedureHrgLogic_.group(episode);
  globalExceptionLogic_.group(episode);
  diagnosisHrgLogic_.group(episode);
  selectEpisodeHrg(episode);
  episodePbcLogic_.group(episode);

  // Success rests here on the checks and the error list, not on the HRG. An episode that no
  // chapter grouped can pass with the error HRG; groupOneEpisodeSpell decides again by the HRG.
  if (unbundledOk && valid && episode.errors.empty()) {
    episode.success = true;
  } else {
    SetErrorHrg(episode, !valid         ? "the episode failed validation"
                         : !unbundledOk ? "an unbundled procedure gave an error group"
                                        : "grouping found errors");
    episode.success = false;
  }
}

// The return value is always true; whether the spell was grouped is read from spell.success. A
// spell without episodes takes the merged path.
bool APCProcessor::Process(SpellRecord& spell) {
  bool allEpisodesOk = true;
  for (EpisodeRecord& episode : spell.episodes) {
    groupEpisode(episode);
    allEpisodesOk = allEpisodesOk && episode.success;
  }
  if (spell.episodes.size() == 1) {
    groupOneEpisodeSpell(spell);
  } else {
    groupMergedSpell(spell, allEpisodesOk);
  }
  return true;
}

// Expects exactly one episode, already grouped. The chapters are not run again: the spell-level
// items are written onto the episode, which becomes the output record.
void APCProcessor::groupOneEpisodeSpell(SpellRecord& spell) const {
  EpisodeRecord& episode = spell.episodes.front();
  // Has to be asked before episode.success is rewritten at the end, since the check reads that
  // flag.
  const bool spellOk = validateSpell(spell);
  spell.outputRecord = &episode;

  episode.setItem(items::kSpellReportFlag, "1");
  // Inserted rather than set, here and for the two diagnoses below, so a value already on the
  // episode wins.
  episode.insertItem(items::kEpiCount, "1");
  if (episode.item(items::kCriticalcaredays).empty())
    episode.setItem(items::kCriticalcaredays, "0");
  const StringList& diagnoses = episode.array(items::kDiagnosis);
  if (!diagnoses.empty()) {
    episode.insertItem(items::kPDiag, diagnoses.front());
    if (diagnoses.size() >= 2) episode.insertItem(items::kSDiag, diagnoses[1]);
  }
  if (!HasErrorHrg(episode)) {
    episode.array(items::kSpellSsc) = episode.array(items::kSsc);
    groupBp(episode);
  }
  // deriveAdmissionItems reads the first two of these copies, so they must be in place before it
  // is called.
  episode.setItem(items::kPssclasspat, episode.item(items::kClasspat));
  episode.setItem(items::kPssAge, episode.item(items::kAge));
  episode.setItem(items::kSpellReportingEpiDur, episode.item(items::kReportingEpiDur));
  episode.setItem(items::kSpellEpiDurValue, episode.item(items::kEpiDurValue));
  // The spell's verdict comes after "BP" and "SpellSSC", which depend only on the
  // episode's own HRG.
  if (!spellOk) SetErrorHrg(episode, "the spell failed its checks");
  deriveAdmissionItems(episode);
  // The final HRG alone decides now, so an episode that passed groupEpisode can still turn out
  // unsuccessful here.
  episode.success = !HasErrorHrg(episode);
  spell.success = episode.success;
}

// Builds the spell's own procedure list and runs the chapters on the spell record itself. Unlike
// an episode, the spell does not go through the unbundled and SPC steps.
void APCProcessor::groupMergedSpell(SpellRecord& spell, bool allEpisodesOk) const {
  spell.insertItem(items::kEpiCount, std::to_string(spell.episodes.size()));
  // Covers every episode's success as well as the spell checks.
  const bool spellOk = validateSpell(spell);
  if (spell.trace != nullptr) spell.trace->mergesEpisodes = true;
  mergeProcedures(spell);

  combinationLogic_.apply(spell);
  // The diagnosis list is read right after this step, so deriveDiagnosisCC works from the
  // diagnoses the spell holds once the hierarchy has run.
  spellHierarchyLogic_.group(spell);
  deriveDiagnosisCC(spell);
  // Tests that the item exists on the first episode, not that it has a value: an empty trauma
  // group is enough to run the chapter for the spell.
  if (!spell.episodes.empty() && spell.episodes.front().findItem(items::kTraumaHrg) != nullptr) {
    traumaLogic_.group(spell);
  }
  burnsLogic_.group(spell);
  procedureHrgLogic_.group(spell);
  globalExceptionLogic_.group(spell);
  diagnosisHrgLogic_.group(spell);
  selectEpisodeHrg(spell);
  spellPbcLogic_.groupSpell(spell);
  // Comes after selectEpisodeHrg, so these findings still count when the HRG is chosen and are
  // missing only from the errors the spell reports.
  std::erase_if(spell.errors, IsCodeFinding);
  deriveAdmissionItems(spell);

  // Overrides whatever group the chapters gave. It stands before the BP step, so a spell that
  // fails here gets neither BP nor SpellSSC, whereas a one-episode spell has both worked out
  // before its spell verdict.
  if (!spellOk || !allEpisodesOk) {
    SetErrorHrg(spell, !allEpisodesOk ? "an episode of the spell could not be grouped"
                                      : "the spell failed its checks");
  }
  if (!HasErrorHrg(spell)) {
    spell.array(items::kSpellSsc) = spell.array(items::kSsc);
    groupBp(spell);
  }
  spell.success = !HasErrorHrg(spell);
}

// Joins the episodes' procedures into one list with "|" between episodes. Episodes holding A, "",
// "", B, "" and C give A, "", B, "|", C, and procedureSources gets five entries, the separator
// counting as the first episode's.
void APCProcessor::mergeProcedures(SpellRecord& spell) {
  StringList& merged = spell.array(items::kProcedure);
  StringList& mergedReceived = spell.array(items::kProcedureOld);
  std::vector<const EpisodeRecord*>& sources = spell.procedureSources;
  // Room for every element at once: the lists grow by one element at a time.
  size_t elements = spell.episodes.size();
  size_t received = 0;
  for (const EpisodeRecord& episode : spell.episodes) {
    if (const StringList* procedures = episode.findArray(items::kProcedure)) {
      elements += procedures->size();
    }
    if (const StringList* old = episode.findArray(items::kProcedureOld)) received += old->size();
  }
  merged.reserve(merged.size() + elements);
  sources.reserve(sources.size() + elements);
  mergedReceived.reserve(mergedReceived.size() + received);
  // For the trace: which code of the request each merged element stands for;
  // the spell's own elements stand for its own codes.
  RecordTrace* trace = spell.trace;
  std::vector<CodeSource> mergedSources;
  std::vector<CodeSource> receivedSources(trace != nullptr ? mergedReceived.size() : 0);
  if (trace != nullptr) {
    for (size_t i = 0; i < merged.size(); ++i) {
      mergedSources.push_back({CodeSource::List::kProcedure, 0, static_cast<int32_t>(i + 1)});
    }
  }
  auto sourcesIn = [](const EpisodeRecord& episode, ItemName list) {
    return episode.trace != nullptr ? SourcesOfList(episode.trace->sources, list.text())
                                    : SourcesOfList();
  };
  for (size_t e = 0; e < spell.episodes.size(); ++e) {
    const EpisodeRecord& episode = spell.episodes[e];
    const auto number = static_cast<int32_t>(e + 1);
    // The single place that adds to the merged list, so that the codes, their episodes and, when
    // traced, their sources stay in step.
    auto append = [&](std::string_view code, CodeSource source) {
      merged.emplace_back(code);
      sources.push_back(&episode);
      if (trace != nullptr) mergedSources.push_back(source);
    };
    // Episodes are numbered from 1. A source that is not known stays so instead of gaining an
    // episode number.
    auto inEpisode = [number](CodeSource source) {
      if (source.known()) source.episode = number;
      return source;
    };
    if (const StringList* procedures = episode.findArray(items::kProcedure)) {
      const SourcesOfList from = sourcesIn(episode, items::kProcedure);
      // A run of emptied procedures becomes one gap; gaps at the end vanish.
      bool gapPending = false;
      for (size_t i = 0; i < procedures->size(); ++i) {
        const std::string& code = (*procedures)[i];
        if (code.empty()) {
          gapPending = true;
          continue;
        }
        if (gapPending) append({}, {});
        gapPending = false;
        append(code, trace != nullptr ? inEpisode(from.at(i)) : CodeSource());
      }
    }
    // Written even after an episode without procedures, so the separators added always number one
    // less than the episodes.
    if (e + 1 < spell.episodes.size()) append("|", {});
    if (const StringList* received = episode.findArray(items::kProcedureOld)) {
      // The received codes are joined as they are, with neither separators nor any closing up of
      // blanks.
      mergedReceived.insert(mergedReceived.end(), received->begin(), received->end());
      if (trace != nullptr) {
        const SourcesOfList from = sourcesIn(episode, items::kProcedureOld);
        for (size_t i = 0; i < received->size(); ++i)
          receivedSources.push_back(inEpisode(from.at(i)));
      }
    }
  }
  if (trace != nullptr) {
    trace->sourcesOf(items::kProcedure.text()) = std::move(mergedSources);
    trace->sourcesOf(items::kProcedureOld.text()) = std::move(receivedSources);
  }
}

// Runs the BP step on the procedures as received by putting them in the place of the grouped list
// for the length of the call. ProcedureOld is copied, not moved, and so keeps its codes.
void APCProcessor::groupBp(EpisodeRecord& record) const {
  StringList& procedures = record.array(items::kProcedure);
  StringList grouped = std::move(procedures);
  procedures = record.array(items::kProcedureOld);
  RecordTrace* trace = record.trace;
  if (trace != nullptr) trace->swapSources(items::kProcedure.text(), items::kProcedureOld.text());
  bpLogic_.group(record);
  // Swapping a second time puts the sources back, to match the grouped list restored below.
  // Anything the BP step changes in the procedure list itself is discarded with the temporary
  // copy.
  if (trace != nullptr) trace->swapSources(items::kProcedure.text(), items::kProcedureOld.text());
  record.array(items::kProcedure) = std::move(grouped);
}

}  // namespace talvik
