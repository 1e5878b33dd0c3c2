/*
 * Walks the episodes of one spell's request, sets beside each the response record at the same
 * position, and reports codes, dates and items worth a remark to the tally and the index. For
 * codes and dates the response decides the effect: an error about the field means refused, and for
 * a date without one a given day count means counted. Refused one-digit Ids cost more, since the
 * whole request is grouped again with the padded Id; those answers are remembered across spells,
 * while the list of findings already met is emptied for each spell.
 */
#include "host/report/finding_detector.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>

#include "model/data_item_dictionary.h"
#include "modes/dates.h"

namespace talvik::host {

namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool HasSmallLetter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

const rapidjson::Value* ElementOf(const rapidjson::Value* array, size_t index) {
  // A null array and an index past the end both give null, so a shorter response leaves its
  // missing episodes without a record.
  return array != nullptr && index < array->Size()
             ? &(*array)[static_cast<rapidjson::SizeType>(index)]
             : nullptr;
}

// The message of the first error of `record` about `field` (at list position
// `index`, or with `value`, when given); empty when there is none.
std::string_view ErrorAbout(const rapidjson::Value* record, std::string_view field,
                            std::string_view index = {}, std::string_view value = {}) {
  if (record == nullptr) return {};
  const rapidjson::Value* errors = ArrayMember(*record, "Errors");
  if (errors == nullptr) return {};
  for (const auto& error : errors->GetArray()) {
    if (TextMember(error, "Field") != field) continue;
    // Either clue is enough: an error is skipped if the index differs and the value is absent or
    // differs too. With no index, the first error about the field is taken.
    if (!index.empty() && TextMember(error, "Index") != index &&
        (value.empty() || TextMember(error, "Value") != value)) {
      continue;
    }
    return TextMember(error, "Message");
  }
  return {};
}

// Whether the JSON `text` nests more than `levels` deep, counted outside its
// strings: such a request is not written again (the writer recurses).
bool NestsDeeperThan(std::string_view text, int levels) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Steps over the escaped character, so that \" does not end the string.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With 2 levels "[[1]]" passes, and the third opening bracket of "[[[1]]]" returns true at
      // once.
      if (++depth > levels) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

constexpr int kWrittenLevels = 64;

bool IsOneDigit(std::string_view text) {
  return text.size() == 1 && text[0] >= '0' && text[0] <= '9';
}

}  // namespace

FindingDetector::FindingDetector(const ModeInputs& inputs, IProcessor* grouper, bool fromCsv)
    : inputs_(inputs),
      fromCsv_(fromCsv),
      grouper_(grouper ? std::make_unique<ResponseBuffer>(*grouper) : nullptr) {}

void FindingDetector::found(const ReportedSpell& spell, FindingKey key, std::string_view value,
                            uint64_t line, ReportTally& tally, SpellIndex& index) {
  // The whole key is compared, detail included: three dotted Diagnosis codes with the same outcome
  // are three counts but one spell and one index entry, while two different messages make two
  // findings.
  const bool first =
      std::find(spellFindings_.begin(), spellFindings_.end(), key) == spellFindings_.end();
  if (first) {
    index.add("finding", key.mode, FindingKindName(key.kind),
              key.item + ": " + std::string(FindingEffectName(key.effect)), spell.id, line);
  }
  tally.countFinding(key, value, spell.id, line, first);
  if (first) spellFindings_.push_back(std::move(key));
}

void FindingDetector::inspect(const ReportedSpell& spell, ReportTally& tally, SpellIndex& index) {
  spellFindings_.clear();
  if (spell.request == nullptr || spell.response == nullptr) return;
  const EpisodeInputs* inputs = inputs_.find(spell.mode);
  if (inputs == nullptr) return;
  auto spellObject = spell.request->FindMember("Spell");
  if (spellObject == spell.request->MemberEnd()) return;
  const rapidjson::Value* episodes = ArrayMember(spellObject->value, "Episodes");
  if (episodes == nullptr) return;
  // May be null; each lookup then finds no error, and findings are recorded as read.
  const rapidjson::Value* answered = ArrayMember(*spell.response, "Episodes");
  const std::string mode(spell.mode);
  for (size_t e = 0; e < episodes->Size(); ++e) {
    const rapidjson::Value& episode = (*episodes)[static_cast<rapidjson::SizeType>(e)];
    if (!episode.IsObject()) continue;
    const rapidjson::Value* response = ElementOf(answered, e);
    const uint64_t line = spell.lineOf(e);
    for (const auto& member : episode.GetObject()) {
      const std::string_view name(member.name.GetString(), member.name.GetStringLength());
      if (name == "Id") continue;
      if (!inputs->items.contains(name)) {
        if (fromCsv_ && KindOf(std::string(name)) == kNotInDictionary) continue;
        found(spell, {FindingKind::kUnreadItem, mode, std::string(name), FindingEffect::kRead, ""},
              {}, line, tally, index);
        continue;
      }
      if (inputs->codeLists.contains(name) && member.value.IsArray()) {
        for (size_t i = 0; i < member.value.Size(); ++i) {
          const rapidjson::Value& code = member.value[static_cast<rapidjson::SizeType>(i)];
          if (!code.IsString()) continue;
          const std::string_view text(code.GetString(), code.GetStringLength());
          // A code with both marks, such as k35.9, is one finding, the dotted one.
          const bool dotted = text.find('.') != std::string_view::npos;
          if (!dotted && !HasSmallLetter(text)) continue;
          // The value is given in capitals because codes are read that way: an error naming K35X
          // must match k35x in the request.
          const std::string_view refusal =
              ErrorAbout(response, name, std::to_string(i), Upper(text));
          FindingKey key{dotted ? FindingKind::kDottedCode : FindingKind::kLowerCaseCode, mode,
                         std::string(name),
                         refusal.empty() ? FindingEffect::kRead : FindingEffect::kRefused,
                         std::string(refusal)};
          found(spell, std::move(key), text, line, tally, index);
        }
      } else if (inputs->dates.contains(name) && member.value.IsString()) {
        const std::string text(member.value.GetString(), member.value.GetStringLength());
        // An empty text counts as no date given, not as a badly written one.
        if (text.empty() || IsValidDateText(text)) continue;
        FindingKey key{FindingKind::kUnreadDate, mode, std::string(name), FindingEffect::kRead, ""};
        const std::string_view refusal = ErrorAbout(response, name);
        const std::string_view days =
            response != nullptr ? TextMember(*response, "Calc_CC_Days") : std::string_view();
        // A refusal takes precedence over a day count; with neither, the key keeps the read effect
        // set above.
        if (!refusal.empty()) {
          key.effect = FindingEffect::kRefused;
          key.detail = refusal;
        } else if (!days.empty()) {
          key.effect = FindingEffect::kCounted;
          key.detail = days;
        }
        found(spell, std::move(key), text, line, tally, index);
      }
    }
    // An Id the grouper refused that it takes with a leading zero.
    const std::string_view id = TextMember(episode, "Id");
    const std::string_view refusal = ErrorAbout(response, "Id");
    // The cheap tests come first, as acceptsId may run the grouper: "1" is tried as "01", while
    // "12" and "A" are not tried.
    if (!refusal.empty() && IsOneDigit(id) && acceptsId(spell, e, "0" + std::string(id))) {
      found(
          spell,
          {FindingKind::kEpisodeIdZero, mode, "Id", FindingEffect::kRefused, std::string(refusal)},
          id, line, tally, index);
    }
  }
}

bool FindingDetector::acceptsId(const ReportedSpell& spell, size_t episode,
                                const std::string& padded) {
  if (!grouper_) return false;
  const std::pair<std::string, std::string> key{std::string(spell.mode), padded};
  // One answer per mode and Id serves later spells too, whatever their other content.
  if (auto it = triedIds_.find(key); it != triedIds_.end()) return it->second;
  // Once the map is full, new pairs count as not accepted; known ones are still answered above.
  if (triedIds_.size() >= kIdsTried) return false;
  rapidjson::Document request;
  // The iterative parser needs no recursion for deep input, but Accept below does, hence the
  // nesting test before it. A text that fails to parse leaves no object and ends as not accepted.
  request.Parse<rapidjson::kParseIterativeFlag>(spell.requestText.data(), spell.requestText.size());
  bool accepted = false;
  if (!NestsDeeperThan(spell.requestText, kWrittenLevels) && request.IsObject() &&
      request.HasMember("Spell") && request["Spell"].IsObject()) {
    // Found by name, not by comparing member iterators, which clang finds
    // ambiguous under C++20.
    rapidjson::Value& spellObject = request["Spell"];
    rapidjson::Value* episodes =
        spellObject.HasMember("Episodes") && spellObject["Episodes"].IsArray()
            ? &spellObject["Episodes"]
            : nullptr;
    if (episodes != nullptr && episode < episodes->Size() &&
        (*episodes)[static_cast<rapidjson::SizeType>(episode)].IsObject()) {
      rapidjson::Value& asked = (*episodes)[static_cast<rapidjson::SizeType>(episode)];
      // AddMember does not replace a member of the same name, so the old Id has to go first.
      asked.RemoveMember("Id");
      asked.AddMember("Id", rapidjson::Value(padded.c_str(), request.GetAllocator()),
                      request.GetAllocator());
      rapidjson::StringBuffer text;
      rapidjson::Writer<rapidjson::StringBuffer> writer(text);
      request.Accept(writer);
      rapidjson::Document response;
      const std::string_view answer = grouper_->process(text.GetString());
      response.Parse<rapidjson::kParseIterativeFlag>(answer.data(), answer.size());
      const rapidjson::Value* answered =
          response.IsObject() ? ArrayMember(response, "Episodes") : nullptr;
      const rapidjson::Value* record = ElementOf(answered, episode);
      // Errors about other fields do not matter here; an answer without a record at this position
      // counts as not accepted.
      accepted = record != nullptr && ErrorAbout(record, "Id").empty();
    }
  }
  // Refusals are stored as well, so they are not tried again and count towards the limit.
  triedIds_.emplace(key, accepted);
  return accepted;
}

}  // namespace talvik::host
