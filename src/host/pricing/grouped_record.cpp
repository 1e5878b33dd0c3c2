#include "host/pricing/grouped_record.h"

#include <rapidjson/reader.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "host/pricing/grouped_text_scanner.h"
#include "host/pricing/pricing_request.h"
#include "host/pricing/wanted_items.h"
#include "model/item_names.h"

namespace talvik::host {
namespace {

constexpr unsigned kParseFlags =
    rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;
// The reader recurses once for each level of nesting, which is the faster way;
// a handler stops it deeper than this, and the text is read again without
// recursion, so that no text can exhaust the stack.
constexpr size_t kMostRecursiveDepth = 64;
constexpr std::string_view kEpisodesPrefix = "Episodes";

// Follows the request to its first "Group" and the members of the first
// episode of its first "Spell"; stops when it has both.
class RequestHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, RequestHandler> {
 public:
  RequestHandler(const WantedItems& wanted, size_t mostDepth, GroupedRecord& record)
      : wanted_(wanted), mostDepth_(mostDepth), record_(record) {}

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
      key_ = std::string_view(text, length);
    }
    return true;
  }
  bool StartObject() {
    if (places_.size() >= mostDepth_) return tooDeep();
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
    if (places_.size() >= mostDepth_) return tooDeep();
    const bool episodes = top() == Place::kSpell && key_.starts_with(kEpisodesPrefix);
    keyUsed();
    places_.push_back(episodes ? Place::kEpisodes : Place::kOther);
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return end(); }
  bool EndArray(rapidjson::SizeType) { return end(); }

  bool stopped() const { return stopped_; }
  bool wentTooDeep() const { return tooDeep_; }

 private:
  enum class Place { kRoot, kSpell, kEpisodes, kFirstEpisode, kOther };

  bool tooDeep() {
    tooDeep_ = true;
    return false;
  }

  Place top() const { return places_.empty() ? Place::kOther : places_.back(); }
  // The plug-in reads only the first root member of a name, whatever its value.
  bool keyUsed() {
    if (top() == Place::kRoot) {
      groupSeen_ = groupSeen_ || key_ == "Group";
      spellSeen_ = spellSeen_ || key_ == "Spell";
    }
    key_ = {};
    return true;
  }
  bool value(std::string_view text) {
    if (top() == Place::kRoot && key_ == "Group" && !groupSeen_) {
      record_.mode = text;
    } else if (top() == Place::kFirstEpisode && wanted_.contains(key_)) {
      GroupedRecord::keep(record_.requestItems, key_, text);
      // Nothing more is wanted once every item is there and the method known.
      if (record_.requestItems.size() == wanted_.size() && groupSeen_) {
        stopped_ = true;
        return false;
      }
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

  const WantedItems& wanted_;
  const size_t mostDepth_;
  GroupedRecord& record_;
  std::vector<Place> places_;
  std::string_view key_;  // in the text read in place
  bool tooDeep_ = false;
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
  ResponseHandler(const WantedItems& wanted, size_t mostDepth, GroupedRecord& record)
      : wanted_(wanted), mostDepth_(mostDepth), spellOnly_(record.mode == "APC"), record_(record) {}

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
    key_ = std::string_view(text, length);
    if (place == Place::kRoot && spellOnly_ && key_ == "Episodes") {
      stopped_ = true;
      return false;
    }
    return true;
  }
  bool StartObject() {
    if (places_.size() >= mostDepth_) return tooDeep();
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
    if (places_.size() >= mostDepth_) return tooDeep();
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
  bool wentTooDeep() const { return tooDeep_; }

 private:
  enum class Place { kRoot, kSpellUnbundled, kEpisodes, kEpisode, kEpisodeUnbundled, kOther };

  bool tooDeep() {
    tooDeep_ = true;
    return false;
  }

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
        if (wanted_.contains(key_)) GroupedRecord::keep(record_.responseItems, key_, text);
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

  const WantedItems& wanted_;
  const size_t mostDepth_;
  const bool spellOnly_;
  GroupedRecord& record_;
  std::vector<Place> places_;
  std::string_view key_;  // in the text read in place
  bool tooDeep_ = false;
  bool stopped_ = false;
};

// One reading of `text` in place in `copy`, with `mostDepth` levels of
// nesting at most; true when it read the text or stopped where it had what it
// wanted. `tooDeep` tells whether it gave up for the nesting.
template <class Handler, unsigned kFlags>
bool ReadInPlace(std::string_view text, std::string& copy, const WantedItems& wanted,
                 size_t mostDepth, GroupedRecord& record, bool& tooDeep) {
  copy.assign(text);
  Handler handler(wanted, mostDepth, record);
  rapidjson::InsituStringStream stream(copy.data());
  rapidjson::Reader reader;
  const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, handler);
  tooDeep = handler.wentTooDeep();
  return !result.IsError() || handler.stopped();
}

// Reads `text` in place in `copy`, so that the reader hands over names and
// values where they stand instead of copying each to a stack of its own:
// recursing, unless the text nests too deep for that. `clear` empties what a
// reading stopped part way wrote into the record.
template <class Handler>
bool ReadJson(std::string_view text, std::string& copy, const WantedItems& wanted,
              GroupedRecord& record, void (*clear)(GroupedRecord&)) {
  bool tooDeep = false;
  if (ReadInPlace<Handler, kParseFlags>(text, copy, wanted, kMostRecursiveDepth, record, tooDeep)) {
    return true;
  }
  if (!tooDeep) return false;
  clear(record);
  return ReadInPlace<Handler, kParseFlags | rapidjson::kParseIterativeFlag>(
      text, copy, wanted, std::numeric_limits<size_t>::max(), record, tooDeep);
}

void ClearRequestPart(GroupedRecord& record) {
  record.mode.clear();
  record.requestItems.clear();
}

void ClearResponsePart(GroupedRecord& record) {
  record.success = false;
  record.hrg.clear();
  record.stay.reset();
  record.stayPlace.reset();
  record.unbundled.clear();
  record.episodes.clear();
  record.responseItems.clear();
}

// Empties the record for a reading, keeping its storage.
void ClearRecord(GroupedRecord& record) {
  record.problem.clear();
  ClearRequestPart(record);
  ClearResponsePart(record);
}

}  // namespace

const std::string* GroupedRecord::item(std::string_view name) const {
  for (const Items* items : {&responseItems, &requestItems}) {
    for (const auto& [known, value] : *items) {
      // The wanted names are often of one length: their first letters part
      // them before a comparison of the whole.
      if (known.size() == name.size() && (name.empty() || known[0] == name[0]) && known == name) {
        return &value;
      }
    }
  }
  return nullptr;
}

GroupedRecordReader::GroupedRecordReader(const std::vector<std::string>& wanted)
    : wanted_(wanted) {}

void GroupedRecord::keep(Items& items, std::string_view name, std::string_view value) {
  for (const auto& [known, unused] : items) {
    if (known == name) return;
  }
  items.emplace_back(name, value);
}

void GroupedRecordReader::read(std::string_view request, std::string_view response,
                               GroupedRecord& record) {
  ClearRecord(record);
  if (ScanGroupedTexts(request, response, wanted_, record)) return;
  readThoroughly(request, response, record);
}

void GroupedRecordReader::readThoroughly(std::string_view request, std::string_view response,
                                         GroupedRecord& record) {
  ClearRecord(record);
  if (!ReadJson<RequestHandler>(request, text_, wanted_, record, ClearRequestPart)) {
    record.problem = "the request is not JSON";
    return;
  }
  if (!ReadJson<ResponseHandler>(response, text_, wanted_, record, ClearResponsePart)) {
    record.problem = "the response is not JSON";
  }
}

}  // namespace talvik::host
