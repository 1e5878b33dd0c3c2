#include "host/pricing/grouped_text_scanner.h"

#include "host/pricing/json_cursor.h"
#include "host/pricing/pricing_request.h"
#include "model/item_names.h"

namespace talvik::host {
namespace {

constexpr std::string_view kEpisodesPrefix = "Episodes";

// The request's first "Group" and the wanted items of the first episode of
// its first "Spell", as RequestHandler of grouped_record.cpp reads them: it
// stops once it has every item and the method, or at the end of that
// episode once the method is known.
class RequestScan {
 public:
  RequestScan(std::string_view text, const WantedItems& wanted, GroupedRecord& record)
      : cursor_(text), wanted_(wanted), record_(record) {}

  bool run() {
    const JsonStep step =
        cursor_.members([this](std::string_view name) { return rootMember(name); });
    return step == JsonStep::kStopped || (step == JsonStep::kRead && cursor_.atEnd());
  }

 private:
  JsonStep rootMember(std::string_view name) {
    if (name == "Group" && !groupSeen_) {
      groupSeen_ = true;
      if (!cursor_.isText()) return cursor_.skipped();
      std::string_view mode;
      if (!cursor_.text(mode)) return JsonStep::kDecline;
      record_.mode = mode;
      return JsonStep::kRead;
    }
    if (name == "Spell" && !spellSeen_) {
      spellSeen_ = true;
      if (cursor_.next() == '{') {
        return cursor_.members([this](std::string_view key) { return spellMember(key); });
      }
    }
    return cursor_.skipped();
  }

  JsonStep spellMember(std::string_view name) {
    if (!name.starts_with(kEpisodesPrefix) || cursor_.next() != '[') return cursor_.skipped();
    return cursor_.elements([this] { return episode(); });
  }

  JsonStep episode() {
    if (episodeSeen_ || cursor_.next() != '{') return cursor_.skipped();
    episodeSeen_ = true;
    const JsonStep step =
        cursor_.members([this](std::string_view name) { return episodeMember(name); });
    if (step != JsonStep::kRead) return step;
    // RapidJSON's reading stops here once the method is known; when it is
    // not, it goes on to a place this scan does not follow.
    return groupSeen_ ? JsonStep::kStopped : JsonStep::kDecline;
  }

  JsonStep episodeMember(std::string_view name) {
    if (!cursor_.isText()) return cursor_.skipped();
    std::string_view value;
    if (!cursor_.text(value)) return JsonStep::kDecline;
    if (!wanted_.contains(name)) return JsonStep::kRead;
    GroupedRecord::keep(record_.requestItems, name, value);
    return record_.requestItems.size() == wanted_.size() && groupSeen_ ? JsonStep::kStopped
                                                                       : JsonStep::kRead;
  }

  JsonCursor cursor_;
  const WantedItems& wanted_;
  GroupedRecord& record_;
  bool groupSeen_ = false;
  bool spellSeen_ = false;
  bool episodeSeen_ = false;
};

// The response's spell and episodes, as ResponseHandler of
// grouped_record.cpp reads them: it stops at "Episodes" for a spell priced
// as a whole.
class ResponseScan {
 public:
  ResponseScan(std::string_view text, const WantedItems& wanted, GroupedRecord& record)
      : text_(text),
        cursor_(text),
        wanted_(wanted),
        spellOnly_(record.mode == "APC"),
        record_(record) {}

  bool run() {
    const JsonStep step =
        cursor_.members([this](std::string_view name) { return rootMember(name); });
    return step == JsonStep::kStopped || (step == JsonStep::kRead && cursor_.atEnd());
  }

 private:
  JsonStep rootMember(std::string_view name) {
    if (spellOnly_ && name == "Episodes") return JsonStep::kStopped;
    const char next = cursor_.next();
    if (cursor_.isText()) {
      std::string_view value;
      if (!cursor_.text(value)) return JsonStep::kDecline;
      if (name == items::kHrg.text()) {
        record_.hrg = value;
      } else if (name == kStayItem) {
        record_.stay = std::string(value);
        notePlace(name, value);
      }
      if (wanted_.contains(name)) GroupedRecord::keep(record_.responseItems, name, value);
      return JsonStep::kRead;
    }
    if (next == 't' || next == 'f') {
      bool value = false;
      if (!cursor_.literal(value)) return JsonStep::kDecline;
      if (name == "Success") record_.success = value;
      return JsonStep::kRead;
    }
    if (next == '[' && name == "Episodes") {
      return cursor_.elements([this] { return episode(); });
    }
    if (next == '[' && name == items::kUnbundledHrg.text()) return strings(record_.unbundled);
    return cursor_.skipped();
  }

  JsonStep episode() {
    if (cursor_.next() != '{') return cursor_.skipped();
    GroupedEpisode& episode = record_.episodes.emplace_back();
    return cursor_.members(
        [this, &episode](std::string_view name) { return episodeMember(name, episode); });
  }

  JsonStep episodeMember(std::string_view name, GroupedEpisode& episode) {
    const char next = cursor_.next();
    if (cursor_.isText()) {
      std::string_view value;
      if (!cursor_.text(value)) return JsonStep::kDecline;
      if (name == items::kHrg.text()) {
        episode.hrg = value;
      } else if (name == items::kCalcCcDays.text()) {
        episode.criticalCareDays = std::string(value);
      }
      return JsonStep::kRead;
    }
    if (next == 't' || next == 'f') {
      bool value = false;
      if (!cursor_.literal(value)) return JsonStep::kDecline;
      if (name == "Success") episode.success = value;
      return JsonStep::kRead;
    }
    if (next == '[' && name == items::kUnbundledHrg.text()) return strings(episode.unbundled);
    return cursor_.skipped();
  }

  // An "UnbundledHRG" list: its strings and numbers, true, false and null
  // passed over; anything nested inside is declined.
  JsonStep strings(std::vector<std::string>& list) {
    return cursor_.elements([this, &list] {
      if (cursor_.isText()) {
        std::string_view value;
        if (!cursor_.text(value)) return JsonStep::kDecline;
        list.emplace_back(value);
        return JsonStep::kRead;
      }
      bool ignored = false;
      return cursor_.literal(ignored) ? JsonStep::kRead : JsonStep::kDecline;
    });
  }

  // Where the stay item is, as FindStayItem would find it: `,"name":"value"`
  // in one piece, the value a string.
  void notePlace(std::string_view name, std::string_view value) {
    const char* begin = name.data() - 2;  // its comma and quotation mark
    const char* end = value.data() + value.size() + 1;
    if (begin < text_.data() || begin[0] != ',' || begin[1] != '"' || end[-1] != '"' ||
        value.data() != name.data() + name.size() + 3) {
      record_.stayPlace.reset();
      return;
    }
    record_.stayPlace =
        StayItemPlace{static_cast<size_t>(begin - text_.data()), static_cast<size_t>(end - begin)};
  }

  const std::string_view text_;
  JsonCursor cursor_;
  const WantedItems& wanted_;
  const bool spellOnly_;
  GroupedRecord& record_;
};

}  // namespace

bool ScanGroupedTexts(std::string_view request, std::string_view response,
                      const WantedItems& wanted, GroupedRecord& record) {
  return RequestScan(request, wanted, record).run() && ResponseScan(response, wanted, record).run();
}

}  // namespace talvik::host
