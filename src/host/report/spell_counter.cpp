/*
 * Counts one spell at a time, its HRGs and errors going both to the tally and to the spell index.
 * A spell comes as an outline or as a parsed response, and both count methods pass through
 * countHrgs and countError. spellErrors_ holds the error keys already met in the current spell: a
 * new spell clears it, a continuing record does not, so such a record must follow its own spell on
 * the same counter.
 */
#include "host/report/spell_counter.h"

#include <algorithm>

#include "host/report/error_cell.h"

namespace talvik::host {

namespace {

constexpr std::string_view kInputField = "INPUT";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string CountedMessage(std::string_view field, std::string_view message) {
  if (field != kInputField) return std::string(message);
  // "line 12 is not valid JSON: ... (at character 3)" names its line and
  // place; "is in spell S1, whose line 4 ..." its spell.
  if (message.starts_with("line ")) {
    size_t end = 5;
    while (end < message.size() && IsDigit(message[end])) ++end;
    if (end > 5 && end < message.size() && message[end] == ' ') message.remove_prefix(end + 1);
  }
  std::string counted;
  constexpr std::string_view kSpell = "is in spell ";
  constexpr std::string_view kWhose = ", whose ";
  if (message.starts_with(kSpell)) {
    if (const size_t whose = message.find(kWhose); whose != std::string_view::npos) {
      counted = "is in a spell whose ";
      message.remove_prefix(whose + kWhose.size());
    }
  }
  for (size_t i = 0; i < message.size(); ++i) {
    if (!IsDigit(message[i])) {
      counted += message[i];
      continue;
    }
    // A whole run of digits gives one N, so that characters 9 and 10 do not make two different
    // messages.
    counted += 'N';
    while (i + 1 < message.size() && IsDigit(message[i + 1])) ++i;
  }
  return counted;
}

SpellCounter::SpellCounter(const ModeInputs& inputs, IProcessor* grouper, bool fromCsv,
                           const TariffSet* tariffs)
    : findings_(inputs, grouper, fromCsv),
      prices_(tariffs ? std::make_unique<PriceCounter>(*tariffs) : nullptr) {}

void SpellCounter::countError(std::string_view mode, std::string_view spell, std::string_view field,
                              std::string_view message, std::string_view value, uint64_t line,
                              ReportTally& tally, SpellIndex& index) {
  ErrorKey key{std::string(mode), std::string(field), CountedMessage(field, message)};
  // A repeated key still reaches the tally, with first false, but adds no second index row for the
  // spell. The key is moved into spellErrors_ last because the calls before it still read it.
  const bool first = std::find(spellErrors_.begin(), spellErrors_.end(), key) == spellErrors_.end();
  if (first) index.add("error", key.mode, key.field, key.message, spell, line);
  tally.countError(key, value, spell, line, first);
  if (first) spellErrors_.push_back(std::move(key));
}

void SpellCounter::countErrors(const ReportedSpell& spell, const rapidjson::Value& record,
                               uint64_t line, ReportTally& tally, SpellIndex& index) {
  // An errors array, even an empty one, settles the matter; the text cell is read only when there
  // is none.
  if (const rapidjson::Value* errors = ArrayMember(record, "Errors")) {
    for (const auto& error : errors->GetArray()) {
      countError(spell.mode, spell.id, TextMember(error, "Field"), TextMember(error, "Message"),
                 TextMember(error, "Value"), line, tally, index);
    }
    return;
  }
  // A CSV row read back holds its errors as one cell of text.
  for (const CellError& error : ReadErrorCell(TextMember(record, "Errors"))) {
    countError(spell.mode, spell.id, error.field, error.message, error.value, line, tally, index);
  }
}

void SpellCounter::countHrgs(std::string_view mode, std::string_view spell,
                             std::string_view spellHrg,
                             const std::vector<std::string_view>& episodeHrgs,
                             const std::vector<uint64_t>& lines, ReportTally& tally,
                             SpellIndex& index) {
  auto lineOf = [&lines](size_t episode) -> uint64_t {
    return lines.empty() ? 0 : lines[std::min(episode, lines.size() - 1)];
  };
  // One count for the spell when it has its own HRG, and also when it has no episodes, so that a
  // record with neither is still counted once, under kNoHrgName.
  if (!spellHrg.empty() || episodeHrgs.empty()) {
    const std::string_view hrg = spellHrg.empty() ? kNoHrgName : spellHrg;
    tally.countHrg(mode, hrg, spell, lineOf(0));
    index.add("hrg", mode, hrg, "", spell, lineOf(0));
    return;
  }
  for (size_t e = 0; e < episodeHrgs.size(); ++e) {
    const std::string_view hrg = episodeHrgs[e].empty() ? kNoHrgName : episodeHrgs[e];
    tally.countHrg(mode, hrg, spell, lineOf(e));
    index.add("hrg", mode, hrg, "", spell, lineOf(e));
  }
}

void SpellCounter::count(std::string_view mode, std::string_view request, std::string_view response,
                         const ResponseOutline& outline, const std::vector<uint64_t>& lines,
                         ReportTally& tally, SpellIndex& index) {
  // These are views into the outline's strings, good only while the outline is unchanged; the next
  // spell replaces them.
  episodeHrgs_.assign(outline.episodeHrgs.begin(), outline.episodeHrgs.end());
  countHrgs(mode, outline.id, outline.hrg, episodeHrgs_, lines, tally, index);
  spellErrors_.clear();
  for (const OutlinedError& error : outline.errors) {
    // The spell's own errors carry episode -1 and take the line of the first episode.
    const size_t episode = error.episode < 0 ? 0 : static_cast<size_t>(error.episode);
    const uint64_t line = lines.empty() ? 0 : lines[std::min(episode, lines.size() - 1)];
    countError(mode, outline.id, error.field, error.message, error.value, line, tally, index);
  }
  if (prices_) {
    prices_->count(mode, outline.id, request, response, outline.stay,
                   lines.empty() ? 0 : lines.front(), tally, index);
  }
}

void SpellCounter::count(const ReportedSpell& spell, ReportTally& tally, SpellIndex& index,
                         bool continues) {
  const rapidjson::Value& response = *spell.response;
  const uint64_t first = spell.lineOf(0);
  const rapidjson::Value* episodes = ArrayMember(response, "Episodes");
  // The HRGs, findings and price are left alone here, as they would count the spell twice.
  // spellErrors_ keeps its keys, so an error the spell already had is not counted as first again.
  if (continues) {
    countErrors(spell, response, first, tally, index);
    if (episodes != nullptr && !episodes->Empty()) {
      countErrors(spell, (*episodes)[0], first, tally, index);
    }
    return;
  }
  spellErrors_.clear();
  episodeHrgs_.clear();
  if (episodes != nullptr) {
    for (const auto& episode : episodes->GetArray())
      episodeHrgs_.push_back(TextMember(episode, "HRG"));
  }
  countHrgs(spell.mode, spell.id, TextMember(response, "HRG"), episodeHrgs_, spell.lines, tally,
            index);
  countErrors(spell, response, first, tally, index);
  if (episodes != nullptr) {
    for (size_t e = 0; e < episodes->Size(); ++e) {
      countErrors(spell, (*episodes)[static_cast<rapidjson::SizeType>(e)], spell.lineOf(e), tally,
                  index);
    }
  }
  findings_.inspect(spell, tally, index);
  if (prices_) prices_->count(spell, tally, index);
}

}  // namespace talvik::host
