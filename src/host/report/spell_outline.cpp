#include "host/report/spell_outline.h"

#include <rapidjson/reader.h>
#include <string.h>

#include <algorithm>

#include "host/pricing/pricing_request.h"
#include "model/data_item_dictionary.h"
#include "modes/dates.h"

namespace talvik::host {

namespace {

constexpr unsigned kFlags = rapidjson::kParseIterativeFlag;

// The handlers' common part: every event they do not need goes through
// `value`, so that nesting is followed.
template <typename Derived>
struct Handler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Derived> {
  int depth = 0;
};

// The members a response outline reads, told apart as their keys are read.
enum class Member { kOther, kId, kHrg, kStay, kErrors, kEpisodes, kField, kMessage, kValue };

Member MemberNamed(std::string_view key) {
  if (key == "HRG") return Member::kHrg;
  if (key == kStayItem) return Member::kStay;
  if (key == "Id") return Member::kId;
  if (key == "Errors") return Member::kErrors;
  if (key == "Episodes") return Member::kEpisodes;
  if (key == "Field") return Member::kField;
  if (key == "Message") return Member::kMessage;
  if (key == "Value") return Member::kValue;
  return Member::kOther;
}

class ResponseHandler : public Handler<ResponseHandler> {
 public:
  explicit ResponseHandler(ResponseOutline& outline) : outline_(outline) {}

  bool Default() { return true; }
  bool StartObject() {
    ++depth;
    if (errorsDepth_ > 0 && depth == errorsDepth_ + 1) {
      OutlinedError& error = outline_.errors.emplace_back();
      error.episode = errorsDepth_ == 2 ? -1 : static_cast<int>(outline_.episodeHrgs.size()) - 1;
      errorKey_ = Member::kOther;
    }
    if (inEpisodes_ && depth == 3) {
      outline_.episodeHrgs.emplace_back();
      episodeKey_ = Member::kOther;
    }
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    --depth;
    return true;
  }
  bool StartArray() {
    ++depth;
    if ((depth == 2 && rootKey_ == Member::kErrors) ||
        (depth == 4 && inEpisodes_ && episodeKey_ == Member::kErrors)) {
      errorsDepth_ = depth;
    }
    if (depth == 2 && rootKey_ == Member::kEpisodes) inEpisodes_ = true;
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    if (depth == errorsDepth_) errorsDepth_ = 0;
    if (depth == 2) inEpisodes_ = false;
    --depth;
    return true;
  }
  // Whether the reading may stop at the episodes, and did.
  bool stopAtEpisodes = false;
  bool stopped = false;

  bool Key(const char* text, rapidjson::SizeType length, bool) {
    if (depth == 1) rootKey_ = MemberNamed(std::string_view(text, length));
    // A spell's HRG is what is counted: without errors, its episodes need no
    // reading.
    if (depth == 1 && rootKey_ == Member::kEpisodes && !outline_.hrg.empty() && stopAtEpisodes) {
      stopped = true;
      return false;
    }
    if (depth == 3 && inEpisodes_) episodeKey_ = MemberNamed(std::string_view(text, length));
    if (errorsDepth_ > 0 && depth == errorsDepth_ + 1) {
      errorKey_ = MemberNamed(std::string_view(text, length));
    }
    return true;
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    if (errorsDepth_ > 0 && depth == errorsDepth_ + 1 && !outline_.errors.empty()) {
      OutlinedError& error = outline_.errors.back();
      if (errorKey_ == Member::kField) error.field.assign(text, length);
      if (errorKey_ == Member::kMessage) error.message.assign(text, length);
      if (errorKey_ == Member::kValue) error.value.assign(text, length);
      return true;
    }
    if (depth == 1) {
      if (rootKey_ == Member::kId) outline_.id.assign(text, length);
      if (rootKey_ == Member::kHrg) outline_.hrg.assign(text, length);
      if (rootKey_ == Member::kStay) outline_.stay.assign(text, length);
    } else if (depth == 3 && inEpisodes_ && episodeKey_ == Member::kHrg &&
               !outline_.episodeHrgs.empty()) {
      outline_.episodeHrgs.back().assign(text, length);
    }
    return true;
  }

 private:
  ResponseOutline& outline_;
  Member rootKey_ = Member::kOther;
  Member episodeKey_ = Member::kOther;
  Member errorKey_ = Member::kOther;
  bool inEpisodes_ = false;
  int errorsDepth_ = 0;  // the depth of the errors array being read; 0: none
};

bool HasSmallLetter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Stops the reading (returns false) at the first thing a finding may be about.
class RequestHandler : public Handler<RequestHandler> {
 public:
  RequestHandler(const EpisodeInputs& inputs, bool fromCsv) : inputs_(inputs), fromCsv_(fromCsv) {}

  bool found = false;

  bool Default() { return true; }
  bool StartObject() {
    ++depth;
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    if (depth == 2) inSpell_ = false;
    --depth;
    return true;
  }
  bool StartArray() {
    ++depth;
    if (depth == 3 && inSpell_ && episodesKey_) inEpisodes_ = true;
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    if (depth == 3) inEpisodes_ = false;
    --depth;
    return true;
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    const std::string_view name(text, length);
    if (depth == 1) inSpell_ = name == "Spell";
    if (depth == 2 && inSpell_) episodesKey_ = name == "Episodes";
    if (depth == 4 && inEpisodes_) {
      const uint8_t kind = inputs_.kindOf(name);
      if (kind == 0 && name != "Id" &&
          !(fromCsv_ && KindOf(std::string(name)) == kNotInDictionary)) {
        return stop();
      }
      codeList_ = (kind & kCodeListItem) != 0;
      date_ = (kind & kDateItem) != 0;
    }
    return true;
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    if (!inEpisodes_) return true;
    const std::string_view value(text, length);
    if (depth == 5 && codeList_ &&
        (value.find('.') != std::string_view::npos || HasSmallLetter(value))) {
      return stop();
    }
    if (depth == 4 && date_ && !value.empty() && !IsValidDateText(std::string(value))) {
      return stop();
    }
    return true;
  }

 private:
  bool stop() {
    found = true;
    return false;
  }

  const EpisodeInputs& inputs_;
  const bool fromCsv_;
  bool inSpell_ = false;
  bool inEpisodes_ = false;
  bool episodesKey_ = false;  // the spell's member being read is "Episodes"
  bool codeList_ = false;
  bool date_ = false;
};

}  // namespace

bool ReadResponseOutline(std::string_view response, ResponseOutline& outline) {
  outline.clear();
  if (response.empty() || response.front() != '{') return false;
  // The grouper writes "Errors" only when there are some, and a value holds
  // no unescaped quote: a response with errors is known by its text, and
  // only then are its episodes read for them.
  static constexpr std::string_view kErrors = "\"Errors\":[{";
  ResponseHandler handler(outline);
  handler.stopAtEpisodes =
      memmem(response.data(), response.size(), kErrors.data(), kErrors.size()) == nullptr;
  // Read in place, in a copy: the strings are not copied again one by one.
  outline.text.assign(response);
  rapidjson::InsituStringStream stream(outline.text.data());
  rapidjson::Reader reader;
  return !reader.Parse<kFlags | rapidjson::kParseInsituFlag>(stream, handler).IsError() ||
         handler.stopped;
}

bool MayHoldFindings(std::string_view request, const EpisodeInputs& inputs, bool fromCsv,
                     std::string& scratch) {
  RequestHandler handler(inputs, fromCsv);
  scratch.assign(request);
  rapidjson::InsituStringStream stream(scratch.data());
  rapidjson::Reader reader;
  const bool read = !reader.Parse<kFlags | rapidjson::kParseInsituFlag>(stream, handler).IsError();
  return handler.found || !read;
}

}  // namespace talvik::host
