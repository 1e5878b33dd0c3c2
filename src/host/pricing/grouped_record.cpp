#include "host/pricing/grouped_record.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>

#include "host/pricing/pricing_request.h"
#include "model/item_names.h"

namespace talvik::host {
namespace {

constexpr unsigned kParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
constexpr std::string_view kEpisodesPrefix = "Episodes";

bool Wanted(const std::vector<std::string>& wanted, std::string_view name) {
  return std::find(wanted.begin(), wanted.end(), name) != wanted.end();
}

void Keep(GroupedRecord::Items& items, std::string_view name, std::string_view value) {
  for (const auto& [known, unused] : items) {
    if (known == name) return;  // the first of a name counts, as the grouper reads it
  }
  items.emplace_back(name, value);
}

// Follows the request to its first "Group" and the members of the first
// episode of its first "Spell"; stops when it has both.
class RequestHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, RequestHandler> {
 public:
  RequestHandler(const std::vector<std::string>& wanted, GroupedRecord& record)
      : wanted_(wanted), record_(record) {}

  bool Default() { return keyUsed(); }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    return value(std::string_view(text, length));
  }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    return value(std::string_view(text, length));
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    const Place place = top();
    if (place == Place::kRoot || place == Place::kSpell || place == Place::kFirstEpisode) {
      key_.assign(text, length);
    }
    return true;
  }
  bool StartObject() {
    Place place = Place::kOther;
    if (places_.empty()) {
      place = Place::kRoot;
    } else if (top() == Place::kRoot && key_ == "Spell" && !spellSeen_) {
      place = Place::kSpell;
    } else if (top() == Place::kEpisodes && !episodeSeen_) {
      episodeSeen_ = true;
      place = Place::kFirstEpisode;
    }
    keyUsed();
    places_.push_back(place);
    return true;
  }
  bool StartArray() {
    const bool episodes = top() == Place::kSpell && key_.starts_with(kEpisodesPrefix);
    keyUsed();
    places_.push_back(episodes ? Place::kEpisodes : Place::kOther);
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return end(); }
  bool EndArray(rapidjson::SizeType) { return end(); }

  bool stopped() const { return stopped_; }

 private:
  enum class Place { kRoot, kSpell, kEpisodes, kFirstEpisode, kOther };

  Place top() const { return places_.empty() ? Place::kOther : places_.back(); }
  // The plug-in reads only the first root member of a name, whatever its value.
  bool keyUsed() {
    if (top() == Place::kRoot) {
      groupSeen_ = groupSeen_ || key_ == "Group";
      spellSeen_ = spellSeen_ || key_ == "Spell";
    }
    key_.clear();
    return true;
  }
  bool value(std::string_view text) {
    if (top() == Place::kRoot && key_ == "Group" && !groupSeen_) {
      record_.mode = text;
    } else if (top() == Place::kFirstEpisode && Wanted(wanted_, key_)) {
      Keep(record_.requestItems, key_, text);
    }
    return keyUsed();
  }
  bool end() {
    const Place place = top();
    if (!places_.empty()) places_.pop_back();
    if (place == Place::kFirstEpisode) episodeDone_ = true;
    // Nothing after the first episode is read once the method is known.
    if (episodeDone_ && groupSeen_) {
      stopped_ = true;
      return false;
    }
    return true;
  }

  const std::vector<std::string>& wanted_;
  GroupedRecord& record_;
  std::vector<Place> places_;
  std::string key_;
  bool spellSeen_ = false;
  bool episodeSeen_ = false;
  bool episodeDone_ = false;
  bool groupSeen_ = false;
  bool stopped_ = false;
};

// Follows the response's spell and its episodes; stops at the episodes when
// the spell is priced as a whole.
class ResponseHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ResponseHandler> {
 public:
  ResponseHandler(const std::vector<std::string>& wanted, bool spellOnly, GroupedRecord& record)
      : wanted_(wanted), spellOnly_(spellOnly), record_(record) {}

  bool Default() { return true; }
  bool Bool(bool value) {
    if (key_ == "Success") {
      if (top() == Place::kRoot) record_.success = value;
      if (top() == Place::kEpisode) record_.episodes.back().success = value;
    }
    return true;
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    value(std::string_view(text, length));
    return true;
  }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    value(std::string_view(text, length));
    return true;
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    const Place place = top();
    if (place != Place::kRoot && place != Place::kEpisode) return true;
    key_.assign(text, length);
    if (place == Place::kRoot && spellOnly_ && key_ == "Episodes") {
      stopped_ = true;
      return false;
    }
    return true;
  }
  bool StartObject() {
    Place place = Place::kOther;
    if (places_.empty()) {
      place = Place::kRoot;
    } else if (top() == Place::kEpisodes) {
      record_.episodes.emplace_back();
      place = Place::kEpisode;
    }
    places_.push_back(place);
    return true;
  }
  bool StartArray() {
    Place place = Place::kOther;
    if (top() == Place::kRoot && key_ == "Episodes") {
      place = Place::kEpisodes;
    } else if ((top() == Place::kRoot || top() == Place::kEpisode) &&
               key_ == items::kUnbundledHrg.text()) {
      place = top() == Place::kRoot ? Place::kSpellUnbundled : Place::kEpisodeUnbundled;
    }
    places_.push_back(place);
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return end(); }
  bool EndArray(rapidjson::SizeType) { return end(); }

  bool stopped() const { return stopped_; }

 private:
  enum class Place { kRoot, kSpellUnbundled, kEpisodes, kEpisode, kEpisodeUnbundled, kOther };

  Place top() const { return places_.empty() ? Place::kOther : places_.back(); }
  bool end() {
    if (!places_.empty()) places_.pop_back();
    return true;
  }

  void value(std::string_view text) {
    switch (top()) {
      case Place::kRoot:
        if (key_ == items::kHrg.text()) {
          record_.hrg = text;
        } else if (key_ == kStayItem) {
          record_.stay = text;
        }
        if (Wanted(wanted_, key_)) Keep(record_.responseItems, key_, text);
        break;
      case Place::kEpisode:
        if (key_ == items::kHrg.text()) {
          record_.episodes.back().hrg = text;
        } else if (key_ == items::kCalcCcDays.text()) {
          record_.episodes.back().criticalCareDays = std::string(text);
        }
        break;
      case Place::kSpellUnbundled:
        record_.unbundled.emplace_back(text);
        break;
      case Place::kEpisodeUnbundled:
        record_.episodes.back().unbundled.emplace_back(text);
        break;
      case Place::kEpisodes:
      case Place::kOther:
        break;
    }
  }

  const std::vector<std::string>& wanted_;
  const bool spellOnly_;
  GroupedRecord& record_;
  std::vector<Place> places_;
  std::string key_;  // copied: the reader reuses its text's memory for the next string
  bool stopped_ = false;
};

template <class Handler>
bool ReadJson(std::string_view text, Handler& handler) {
  rapidjson::MemoryStream stream(text.data(), text.size());
  rapidjson::Reader reader;
  const rapidjson::ParseResult result = reader.Parse<kParseFlags>(stream, handler);
  return !result.IsError() || handler.stopped();
}

}  // namespace

const std::string* GroupedRecord::item(std::string_view name) const {
  for (const Items* items : {&responseItems, &requestItems}) {
    for (const auto& [known, value] : *items) {
      if (known == name) return &value;
    }
  }
  return nullptr;
}

GroupedRecordReader::GroupedRecordReader(std::vector<std::string> wanted)
    : wanted_(std::move(wanted)) {}

void GroupedRecordReader::read(std::string_view request, std::string_view response,
                               GroupedRecord& record) const {
  record.problem.clear();
  record.mode.clear();
  record.success = false;
  record.hrg.clear();
  record.stay.reset();
  record.unbundled.clear();
  record.episodes.clear();
  record.responseItems.clear();
  record.requestItems.clear();
  RequestHandler requestHandler(wanted_, record);
  if (!ReadJson(request, requestHandler)) {
    record.problem = "the request is not JSON";
    return;
  }
  ResponseHandler responseHandler(wanted_, record.mode == "APC", record);
  if (!ReadJson(response, responseHandler)) record.problem = "the response is not JSON";
}

}  // namespace talvik::host
