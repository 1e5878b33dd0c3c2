// JsonCursor: a hand reading of a JSON text as RapidJSON reads it, for the
// texts a command reads once a record (the quick scan of a grouped record,
// the search for a request's own list of extra items). It reads the texts as
// they usually are: no escape in a string it passes, no deep nesting where it
// skips, numbers RapidJSON takes as they stand. On anything else a reading
// returns false, "declines", and the caller reads the text with RapidJSON.
#ifndef TALVIK_HOST_PRICING_JSON_CURSOR_H_
#define TALVIK_HOST_PRICING_JSON_CURSOR_H_

#include <cstddef>
#include <string_view>

namespace talvik::host {

// How a part of a text was read: declined, read to its end, or read as far as
// anything is wanted of it.
enum class JsonStep { kDecline, kRead, kStopped };

class JsonCursor {
 public:
  explicit JsonCursor(std::string_view text)
      : begin_(text.data()), at_(text.data()), end_(text.data() + text.size()) {}

  // The next character after blanks, '\0' at the end.
  [[gnu::always_inline]] char next() {
    // Compact texts, the usual ones, have no blanks.
    if (at_ < end_ && (static_cast<unsigned char>(*at_) > ' ')) return *at_;
    while (at_ < end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    return at_ < end_ ? *at_ : '\0';
  }
  bool take(char c) {
    if (next() != c) return false;
    ++at_;
    return true;
  }
  bool atEnd() { return next() == '\0' && at_ == end_; }
  // How far into the text the cursor is.
  size_t offset() const { return static_cast<size_t>(at_ - begin_); }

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
  bool number(std::string_view& text);
  // true, false or null; `value` tells which of the first two.
  bool literal(bool& value);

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
  bool skip(int depth = 0);
  JsonStep skipped() { return skip() ? JsonStep::kRead : JsonStep::kDecline; }

  // Reads the members of the object at the cursor through `member(name)`,
  // which reads the value and says how it went.
  template <class Member>
  JsonStep members(Member&& member) {
    if (!take('{')) return JsonStep::kDecline;
    if (take('}')) return JsonStep::kRead;
    do {
      std::string_view name;
      if (!string(name) || !take(':')) return JsonStep::kDecline;
      const JsonStep step = member(name);
      if (step != JsonStep::kRead) return step;
    } while (take(','));
    return take('}') ? JsonStep::kRead : JsonStep::kDecline;
  }
  // The same for the elements of the array at the cursor.
  template <class Element>
  JsonStep elements(Element&& element) {
    if (!take('[')) return JsonStep::kDecline;
    if (take(']')) return JsonStep::kRead;
    do {
      const JsonStep step = element();
      if (step != JsonStep::kRead) return step;
    } while (take(','));
    return take(']') ? JsonStep::kRead : JsonStep::kDecline;
  }

 private:
  // The first byte from `at` on that ends a string's plain run (its closing
  // quote, an escape, a control character), or `end`.
  static const char* StringStop(const char* at, const char* end);
  bool digits();

  const char* const begin_;
  const char* at_;
  const char* const end_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_JSON_CURSOR_H_
