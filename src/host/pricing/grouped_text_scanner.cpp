#include "host/pricing/grouped_text_scanner.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "host/pricing/pricing_request.h"
#include "model/item_names.h"

namespace talvik::host {
namespace {

// Values nested deeper than this, where the scan skips them, are declined.
constexpr int kMostDepth = 16;
// Longer numbers, and those with an exponent, are declined: RapidJSON may
// refuse them.
constexpr size_t kLongestNumber = 15;
constexpr std::string_view kEpisodesPrefix = "Episodes";

// How a part of a text was read: declined, read to its end, or read as far as
// anything is wanted of it.
enum class Step { kDecline, kRead, kStopped };

// Whether a string's scan stops at `c`: its closing quote, an escape, or a
// control character, which JSON does not allow unescaped.
bool StopsString(char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }

// The first byte from `at` on that stops a string, or `end`: sixteen bytes at
// a time where the machine compares so many at once, else eight, since
// nearly every byte of a text is in a string. (For each eight-byte test, the
// lowest byte flagged is exact; bytes above it may be flagged wrongly.)
const char* StringStop(const char* at, const char* end) {
#ifdef __SSE2__
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i highestControl = _mm_set1_epi8(0x1F);
  while (end - at >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // A byte is a control character when it is its own minimum with 0x1F.
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, highestControl), bytes);
    const __m128i stops = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)), control);
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (mask != 0) return at + std::countr_zero(mask);
    at += 16;
  }
#endif
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  while (end - at >= 8) {
    uint64_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    const uint64_t quotes = bytes ^ (kOnes * '"');
    const uint64_t escapes = bytes ^ (kOnes * '\\');
    const uint64_t flagged = (((quotes - kOnes) & ~quotes) | ((escapes - kOnes) & ~escapes) |
                              ((bytes - kOnes * 0x20) & ~bytes)) &
                             kHighBits;
    if (flagged != 0) return at + (std::countr_zero(flagged) >> 3);
    at += 8;
  }
  while (at < end && !StopsString(*at)) ++at;
  return at;
}

// A cursor over one text; each reading returns false to decline.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  // The next character after blanks, '\0' at the end.
  [[gnu::always_inline]] char next() {
    // Compact texts, the usual ones, have no blanks.
    if (at_<end_&& static_cast<unsigned char>(*at_)> ' ') return *at_;
    while (at_ < end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    return at_ < end_ ? *at_ : '\0';
  }
  bool take(char c) {
    if (next() != c) return false;
    ++at_;
    return true;
  }
  bool atEnd() { return next() == '\0' && at_ == end_; }

  // A string that escapes nothing, its text between the quotes.
  [[gnu::always_inline]] bool string(std::string_view& text) {
    if (!take('"')) return false;
    const char* stop = StringStop(at_, end_);
    if (stop == end_ || *stop != '"') return false;
    text = std::string_view(at_, static_cast<size_t>(stop - at_));
    at_ = stop + 1;
    return true;
  }

  // A number as RapidJSON reads it, its text: -?(0|[1-9][0-9]*)(.[0-9]+)?
  bool number(std::string_view& text) {
    next();
    const char* begin = at_;
    if (at_ < end_ && *at_ == '-') ++at_;
    if (at_ < end_ && *at_ == '0') {
      ++at_;
    } else if (!digits()) {
      return false;
    }
    if (at_ < end_ && *at_ == '.') {
      ++at_;
      if (!digits()) return false;
    }
    if (at_ < end_ && (*at_ == 'e' || *at_ == 'E')) return false;
    text = std::string_view(begin, static_cast<size_t>(at_ - begin));
    return text.size() <= kLongestNumber;
  }

  // true, false or null; `value` tells which of the first two.
  bool literal(bool& value) {
    next();
    for (std::string_view word :
         {std::string_view("true"), std::string_view("false"), std::string_view("null")}) {
      if (static_cast<size_t>(end_ - at_) >= word.size() &&
          std::string_view(at_, word.size()) == word) {
        at_ += word.size();
        value = word == "true";
        return true;
      }
    }
    return false;
  }

  // A string or a number, its text; false (without declining) for another
  // kind of value, which the cursor has not moved past.
  bool isText() {
    const char c = next();
    return c == '"' || c == '-' || (c >= '0' && c <= '9');
  }
  [[gnu::always_inline]] bool text(std::string_view& value) {
    return next() == '"' ? string(value) : number(value);
  }

  // Skips one value of any kind.
  bool skip(int depth = 0) {
    std::string_view ignored;
    bool flag = false;
    switch (next()) {
      case '"':
        return string(ignored);
      case 't':
      case 'f':
      case 'n':
        return literal(flag);
      case '{': {
        if (depth >= kMostDepth) return false;
        ++at_;
        if (take('}')) return true;
        do {
          if (!string(ignored) || !take(':') || !skip(depth + 1)) return false;
        } while (take(','));
        return take('}');
      }
      case '[': {
        if (depth >= kMostDepth) return false;
        ++at_;
        if (take(']')) return true;
        do {
          if (!skip(depth + 1)) return false;
        } while (take(','));
        return take(']');
      }
      default:
        return number(ignored);
    }
  }

  // Reads the members of the object at the cursor through `member(name)`,
  // which reads the value and says how it went.
  template <class Member>
  Step members(Member&& member) {
    if (!take('{')) return Step::kDecline;
    if (take('}')) return Step::kRead;
    do {
      std::string_view name;
      if (!string(name) || !take(':')) return Step::kDecline;
      const Step step = member(name);
      if (step != Step::kRead) return step;
    } while (take(','));
    return take('}') ? Step::kRead : Step::kDecline;
  }
  // The same for the elements of the array at the cursor.
  template <class Element>
  Step elements(Element&& element) {
    if (!take('[')) return Step::kDecline;
    if (take(']')) return Step::kRead;
    do {
      const Step step = element();
      if (step != Step::kRead) return step;
    } while (take(','));
    return take(']') ? Step::kRead : Step::kDecline;
  }

 private:
  bool digits() {
    const char* begin = at_;
    while (at_ < end_ && *at_ >= '0' && *at_ <= '9') ++at_;
    return at_ > begin;
  }

  const char* at_;
  const char* const end_;
};

Step Skipped(Cursor& cursor) { return cursor.skip() ? Step::kRead : Step::kDecline; }

// The request's first "Group" and the wanted items of the first episode of
// its first "Spell", as RequestHandler of grouped_record.cpp reads them: it
// stops once it has every item and the method, or at the end of that
// episode once the method is known.
class RequestScan {
 public:
  RequestScan(std::string_view text, const WantedItems& wanted, GroupedRecord& record)
      : cursor_(text), wanted_(wanted), record_(record) {}

  bool run() {
    const Step step = cursor_.members([this](std::string_view name) { return rootMember(name); });
    return step == Step::kStopped || (step == Step::kRead && cursor_.atEnd());
  }

 private:
  Step rootMember(std::string_view name) {
    if (name == "Group" && !groupSeen_) {
      groupSeen_ = true;
      if (!cursor_.isText()) return Skipped(cursor_);
      std::string_view mode;
      if (!cursor_.text(mode)) return Step::kDecline;
      record_.mode = mode;
      return Step::kRead;
    }
    if (name == "Spell" && !spellSeen_) {
      spellSeen_ = true;
      if (cursor_.next() == '{') {
        return cursor_.members([this](std::string_view key) { return spellMember(key); });
      }
    }
    return Skipped(cursor_);
  }

  Step spellMember(std::string_view name) {
    if (!name.starts_with(kEpisodesPrefix) || cursor_.next() != '[') return Skipped(cursor_);
    return cursor_.elements([this] { return episode(); });
  }

  Step episode() {
    if (episodeSeen_ || cursor_.next() != '{') return Skipped(cursor_);
    episodeSeen_ = true;
    const Step step =
        cursor_.members([this](std::string_view name) { return episodeMember(name); });
    if (step != Step::kRead) return step;
    // RapidJSON's reading stops here once the method is known; when it is
    // not, it goes on to a place this scan does not follow.
    return groupSeen_ ? Step::kStopped : Step::kDecline;
  }

  Step episodeMember(std::string_view name) {
    if (!cursor_.isText()) return Skipped(cursor_);
    std::string_view value;
    if (!cursor_.text(value)) return Step::kDecline;
    if (!wanted_.contains(name)) return Step::kRead;
    GroupedRecord::keep(record_.requestItems, name, value);
    return record_.requestItems.size() == wanted_.size() && groupSeen_ ? Step::kStopped
                                                                       : Step::kRead;
  }

  Cursor cursor_;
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
    const Step step = cursor_.members([this](std::string_view name) { return rootMember(name); });
    return step == Step::kStopped || (step == Step::kRead && cursor_.atEnd());
  }

 private:
  Step rootMember(std::string_view name) {
    if (spellOnly_ && name == "Episodes") return Step::kStopped;
    const char next = cursor_.next();
    if (cursor_.isText()) {
      std::string_view value;
      if (!cursor_.text(value)) return Step::kDecline;
      if (name == items::kHrg.text()) {
        record_.hrg = value;
      } else if (name == kStayItem) {
        record_.stay = std::string(value);
        notePlace(name, value);
      }
      if (wanted_.contains(name)) GroupedRecord::keep(record_.responseItems, name, value);
      return Step::kRead;
    }
    if (next == 't' || next == 'f') {
      bool value = false;
      if (!cursor_.literal(value)) return Step::kDecline;
      if (name == "Success") record_.success = value;
      return Step::kRead;
    }
    if (next == '[' && name == "Episodes") {
      return cursor_.elements([this] { return episode(); });
    }
    if (next == '[' && name == items::kUnbundledHrg.text()) return strings(record_.unbundled);
    return Skipped(cursor_);
  }

  Step episode() {
    if (cursor_.next() != '{') return Skipped(cursor_);
    GroupedEpisode& episode = record_.episodes.emplace_back();
    return cursor_.members(
        [this, &episode](std::string_view name) { return episodeMember(name, episode); });
  }

  Step episodeMember(std::string_view name, GroupedEpisode& episode) {
    const char next = cursor_.next();
    if (cursor_.isText()) {
      std::string_view value;
      if (!cursor_.text(value)) return Step::kDecline;
      if (name == items::kHrg.text()) {
        episode.hrg = value;
      } else if (name == items::kCalcCcDays.text()) {
        episode.criticalCareDays = std::string(value);
      }
      return Step::kRead;
    }
    if (next == 't' || next == 'f') {
      bool value = false;
      if (!cursor_.literal(value)) return Step::kDecline;
      if (name == "Success") episode.success = value;
      return Step::kRead;
    }
    if (next == '[' && name == items::kUnbundledHrg.text()) return strings(episode.unbundled);
    return Skipped(cursor_);
  }

  // An "UnbundledHRG" list: its strings and numbers, true, false and null
  // passed over; anything nested inside is declined.
  Step strings(std::vector<std::string>& list) {
    return cursor_.elements([this, &list] {
      if (cursor_.isText()) {
        std::string_view value;
        if (!cursor_.text(value)) return Step::kDecline;
        list.emplace_back(value);
        return Step::kRead;
      }
      bool ignored = false;
      return cursor_.literal(ignored) ? Step::kRead : Step::kDecline;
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
  Cursor cursor_;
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
