#include "host/report/spell_outline.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>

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

class ResponseHandler : public Handler<ResponseHandler> {
 public:
  explicit ResponseHandler(ResponseOutline& outline) : outline_(outline) {}

  bool Default() { return true; }
  bool StartObject() {
    ++depth;
    if (errorsDepth_ > 0 && depth == errorsDepth_ + 1) outline_.errors = true;
    if (inEpisodes_ && depth == 3) {
      outline_.episodeHrgs.emplace_back();
      episodeKey_.clear();
    }
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    --depth;
    return true;
  }
  bool StartArray() {
    ++depth;
    if ((depth == 2 && rootKey_ == "Errors") ||
        (depth == 4 && inEpisodes_ && episodeKey_ == "Errors")) {
      errorsDepth_ = depth;
    }
    if (depth == 2 && rootKey_ == "Episodes") inEpisodes_ = true;
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    if (depth == errorsDepth_) errorsDepth_ = 0;
    if (depth == 2) inEpisodes_ = false;
    --depth;
    return true;
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    if (depth == 1) rootKey_.assign(text, length);
    if (depth == 3 && inEpisodes_) episodeKey_.assign(text, length);
    return true;
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    if (errorsDepth_ > 0) outline_.errors = true;
    if (depth == 1) {
      if (rootKey_ == "Id") outline_.id.assign(text, length);
      if (rootKey_ == "HRG") outline_.hrg.assign(text, length);
    } else if (depth == 3 && inEpisodes_ && episodeKey_ == "HRG" && !outline_.episodeHrgs.empty()) {
      outline_.episodeHrgs.back().assign(text, length);
    }
    return true;
  }

 private:
  ResponseOutline& outline_;
  std::string rootKey_;
  std::string episodeKey_;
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
    if (depth == 4 && inEpisodes_) key_.clear();
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    if (depth == 2) inSpell_ = false;
    --depth;
    return true;
  }
  bool StartArray() {
    ++depth;
    if (depth == 3 && inSpell_ && spellKey_ == "Episodes") inEpisodes_ = true;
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
    if (depth == 2 && inSpell_) spellKey_.assign(text, length);
    if (depth == 4 && inEpisodes_) {
      key_.assign(text, length);
      if (name != "Id" && !inputs_.items.contains(name) &&
          !(fromCsv_ && KindOf(key_) == kNotInDictionary)) {
        return stop();
      }
      codeList_ = inputs_.codeLists.contains(name);
      date_ = inputs_.dates.contains(name);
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
  std::string spellKey_;
  std::string key_;
  bool codeList_ = false;
  bool date_ = false;
};

}  // namespace

bool ReadResponseOutline(std::string_view response, ResponseOutline& outline) {
  outline.clear();
  if (response.empty() || response.front() != '{') return false;
  ResponseHandler handler(outline);
  rapidjson::MemoryStream stream(response.data(), response.size());
  rapidjson::Reader reader;
  return !reader.Parse<kFlags>(stream, handler).IsError();
}

bool MayHoldFindings(std::string_view request, const EpisodeInputs& inputs, bool fromCsv) {
  RequestHandler handler(inputs, fromCsv);
  rapidjson::MemoryStream stream(request.data(), request.size());
  rapidjson::Reader reader;
  const bool read = !reader.Parse<kFlags>(stream, handler).IsError();
  return handler.found || !read;
}

}  // namespace talvik::host
