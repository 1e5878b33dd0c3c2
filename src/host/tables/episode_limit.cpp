#include "host/tables/episode_limit.h"

#include <rapidjson/reader.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace talvik::host {

namespace {

constexpr std::string_view kEpisodesPrefix = "Episodes";

// Follows the nesting of the request and counts the objects directly inside an
// episode array of the root's first "Spell" object (the one the plug-in reads).
// Stops the reader once the count passes the limit or that spell has ended.
class EpisodeCounter : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, EpisodeCounter> {
 public:
  explicit EpisodeCounter(size_t most) : most_(most) {}

  bool Default() {
    keyed_ = Member::kOther;
    return true;
  }
  bool String(const char*, rapidjson::SizeType, bool) { return Default(); }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    const std::string_view name(text, length);
    if (depth_ == 1) {
      const bool firstSpell = !spellSeen_ && name == "Spell";
      spellSeen_ = spellSeen_ || firstSpell;
      keyed_ = firstSpell ? Member::kSpell : Member::kOther;
    } else if (depth_ == 2 && inSpell_) {
      keyed_ = name.substr(0, kEpisodesPrefix.size()) == kEpisodesPrefix ? Member::kEpisodes
                                                                         : Member::kOther;
    } else {
      keyed_ = Member::kOther;
    }
    return true;
  }
  bool StartObject() {
    ++depth_;
    if (depth_ == 2 && keyed_ == Member::kSpell) inSpell_ = true;
    if (depth_ == 4 && inEpisodes_ && ++count_ > most_) return false;
    keyed_ = Member::kOther;
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    --depth_;
    // Once the spell has ended nothing else counts.
    return !(depth_ == 1 && inSpell_);
  }
  bool StartArray() {
    ++depth_;
    if (depth_ == 3) inEpisodes_ = keyed_ == Member::kEpisodes;
    keyed_ = Member::kOther;
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    if (depth_ == 3) inEpisodes_ = false;
    --depth_;
    return true;
  }

  size_t count() const { return count_; }

 private:
  enum class Member { kOther, kSpell, kEpisodes };

  const size_t most_;
  size_t count_ = 0;
  int depth_ = 0;
  Member keyed_ = Member::kOther;
  bool spellSeen_ = false;
  bool inSpell_ = false;
  bool inEpisodes_ = false;
};

// Whether the text holds at least `needed` '{' characters. Every object begins
// with one (one may also stand inside a string, which only counts too many),
// so a request with fewer than its root, its spell and one episode beyond the
// limit cannot exceed the limit and needs no reading: that is nearly every
// request, and reading one cost a fifth as much as grouping it.
bool HasOpeningBraces(const char* text, size_t needed) {
  const char* end = text + std::strlen(text);
  for (const char* at = text; needed > 0; ++at, --needed) {
    at = static_cast<const char*>(std::memchr(at, '{', static_cast<size_t>(end - at)));
    if (at == nullptr) return false;
  }
  return true;
}

}  // namespace

EpisodeLimit EpisodeLimit::Default(const ModeCatalog& catalog) {
  int largest = 1;
  for (const ModeFields& mode : catalog.modes()) largest = std::max(largest, mode.maxEpisodes);
  return EpisodeLimit(kDefaultFactor * static_cast<size_t>(largest));
}

bool EpisodeLimit::exceededBy(const char* request) const {
  if (!HasOpeningBraces(request, most_ + 3)) return false;
  EpisodeCounter counter(most_);
  rapidjson::Reader reader;
  rapidjson::StringStream stream(request);
  reader.Parse<rapidjson::kParseIterativeFlag>(stream, counter);
  return counter.count() > most_;
}

std::string EpisodeLimit::problem() const {
  return "has more than " + std::to_string(most_) + " episodes, the most one request may hold";
}

}  // namespace talvik::host
