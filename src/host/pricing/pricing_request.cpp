#include "host/pricing/pricing_request.h"

#include <rapidjson/reader.h>

#include <cstring>

#include "host/pricing/json_cursor.h"

namespace talvik::host {
namespace {

constexpr std::string_view kExtraSpellItems = "ExtraSpellItems";
constexpr std::string_view kBlanks = " \t\r\n";

// Appends `request` with the member asking for the stay put first, where the
// grouper, which reads the first member of a name, finds it.
void AppendAsked(std::string_view request, size_t open, std::string& out) {
  const size_t next = request.find_first_not_of(kBlanks, open + 1);
  const bool empty = next != std::string_view::npos && request[next] == '}';
  out.append(request.substr(0, open + 1));
  out += "\"";
  out += kExtraSpellItems;
  out += "\":[\"";
  out += kStayItem;
  out += "\"]";
  if (!empty) out += ',';
  out.append(request.substr(open + 1));
}

// Finds a request's own list, the first root member named "ExtraSpellItems"
// (which the grouper reads, its name escaped or not), and where it closes;
// reading stops there.
class OwnListFinder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, OwnListFinder> {
 public:
  enum class Found { kNone, kNotAList, kList, kListWithStay };

  explicit OwnListFinder(const rapidjson::StringStream& stream) : stream_(stream) {}

  bool Key(const char* name, rapidjson::SizeType length, bool) {
    if (depth_ == 1 && !named_ && std::string_view(name, length) == kExtraSpellItems) {
      named_ = true;
      expecting_ = true;
    }
    return true;
  }
  bool StartObject() { return expecting_ ? notAList() : (++depth_, true); }
  bool EndObject(rapidjson::SizeType) {
    --depth_;
    return true;
  }
  bool StartArray() {
    if (expecting_) {
      expecting_ = false;
      inList_ = true;
    }
    ++depth_;
    return true;
  }
  bool EndArray(rapidjson::SizeType elements) {
    if (--depth_ == 1 && inList_) {
      found_ = Found::kList;
      closing_ = stream_.Tell();  // the iterative reader takes the bracket after this call
      elements_ = elements;
      return false;
    }
    return true;
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    if (expecting_) return notAList();
    if (inList_ && depth_ == 2 && std::string_view(text, length) == kStayItem) {
      found_ = Found::kListWithStay;
      return false;
    }
    return true;
  }
  bool Default() { return expecting_ ? notAList() : true; }

  Found found() const { return found_; }
  size_t closing() const { return closing_; }
  bool empty() const { return elements_ == 0; }

 private:
  bool notAList() {
    found_ = Found::kNotAList;
    return false;
  }

  const rapidjson::StringStream& stream_;
  int depth_ = 0;
  bool named_ = false;
  bool expecting_ = false;  // the list's value comes next
  bool inList_ = false;
  Found found_ = Found::kNone;
  size_t closing_ = 0;
  rapidjson::SizeType elements_ = 0;
};

// What OwnListFinder finds of a request, found by hand on a text that
// escapes nothing: the same answer, or none when the cursor declines the text.
class OwnListScan {
 public:
  explicit OwnListScan(std::string_view request) : cursor_(request) {}

  // Whether the scan is sure of its answer: then `found()` (kNone: the text is
  // a JSON object without the list), `closing()` and `empty()` are
  // OwnListFinder's.
  bool run() {
    const JsonStep step =
        cursor_.members([this](std::string_view name) { return rootMember(name); });
    return step == JsonStep::kStopped || (step == JsonStep::kRead && cursor_.atEnd());
  }
  OwnListFinder::Found found() const { return found_; }
  size_t closing() const { return closing_; }
  bool empty() const { return elements_ == 0; }

 private:
  JsonStep rootMember(std::string_view name) {
    if (named_ || name != kExtraSpellItems) return cursor_.skipped();
    named_ = true;
    if (cursor_.next() != '[') {
      // RapidJSON stops at any other value once it has read it, or at an
      // object as it opens; a value it cannot read stops it all the same, and
      // the request is left as it is either way.
      found_ = OwnListFinder::Found::kNotAList;
      return JsonStep::kStopped;
    }
    const JsonStep step = cursor_.elements([this] { return element(); });
    if (step != JsonStep::kRead) return step;
    found_ = OwnListFinder::Found::kList;
    closing_ = cursor_.offset() - 1;  // at the bracket that closes the list
    return JsonStep::kStopped;
  }
  JsonStep element() {
    ++elements_;
    if (cursor_.next() != '"') return cursor_.skipped();
    std::string_view text;
    if (!cursor_.string(text)) return JsonStep::kDecline;
    if (text != kStayItem) return JsonStep::kRead;
    found_ = OwnListFinder::Found::kListWithStay;
    return JsonStep::kStopped;
  }

  JsonCursor cursor_;
  bool named_ = false;
  OwnListFinder::Found found_ = OwnListFinder::Found::kNone;
  size_t closing_ = 0;
  size_t elements_ = 0;
};

// Appends the request with its own "ExtraSpellItems" holding the stay item
// too, written into the text where the list closes; or, when it has no such
// member (the name is only a value's), with one of its own. `escapes`: the
// request escapes a character somewhere, and is read with RapidJSON.
bool AppendAddedToOwnList(std::string_view request, size_t open, bool escapes, std::string& out) {
  OwnListFinder::Found found = OwnListFinder::Found::kNone;
  size_t closing = 0;
  bool empty = false;
  bool valid = true;  // when nothing is found: the text is JSON
  OwnListScan scan(request);
  if (!escapes && scan.run()) {
    found = scan.found();
    closing = scan.closing();
    empty = scan.empty();
  } else {
    // The reader wants the text to end in a NUL, which the grouper's texts do
    // not always.
    const std::string text(request);
    rapidjson::StringStream stream(text.c_str());
    OwnListFinder finder(stream);
    rapidjson::Reader reader;
    // Without recursion, so that no request can exhaust the stack.
    valid = !reader.Parse<rapidjson::kParseIterativeFlag>(stream, finder).IsError();
    found = finder.found();
    closing = finder.closing();
    empty = finder.empty();
  }
  switch (found) {
    case OwnListFinder::Found::kList:
      out.append(request.substr(0, closing));
      out += empty ? "\"" : ",\"";
      out += kStayItem;
      out += '"';
      out.append(request.substr(closing));
      return true;
    case OwnListFinder::Found::kNone:
      if (valid) {
        AppendAsked(request, open, out);
        return true;
      }
      break;
    case OwnListFinder::Found::kNotAList:  // the grouper reads no extra items then
    case OwnListFinder::Found::kListWithStay:
      break;
  }
  out.append(request);
  return false;
}

// Whether `text` holds the name "ExtraSpellItems" anywhere: its 'x', rare in
// requests, is looked for first.
bool HoldsListName(std::string_view text) {
  const std::string_view name = kExtraSpellItems;
  for (size_t at = text.find('x', 1); at != std::string_view::npos; at = text.find('x', at + 1)) {
    if (text.substr(at - 1, name.size()) == name) return true;
  }
  return false;
}

// Where `word` begins in `text`, or npos.
size_t Find(std::string_view text, std::string_view word) {
  const void* at = memmem(text.data(), text.size(), word.data(), word.size());
  return at ? static_cast<size_t>(static_cast<const char*>(at) - text.data())
            : std::string_view::npos;
}

}  // namespace

bool AppendRequestWithPricingItems(std::string_view request, std::string& out) {
  const size_t open = request.find_first_not_of(kBlanks);
  if (open == std::string_view::npos || request[open] != '{') {
    out.append(request);
    return false;
  }
  // Nearly every request has no list of its own and escapes nothing: the
  // member is put first, without reading the request. One that escapes a
  // character may name its list so too ("Extra\u0053pellItems"), and is read.
  const bool escapes = request.find('\\') != std::string_view::npos;
  if (escapes || HoldsListName(request)) return AppendAddedToOwnList(request, open, escapes, out);
  AppendAsked(request, open, out);
  return true;
}

std::string RequestWithPricingItems(std::string_view request) {
  std::string asked;
  AppendRequestWithPricingItems(request, asked);
  return asked;
}

std::optional<StayItemPlace> FindStayItem(std::string_view response) {
  // No string holds a quotation mark after a comma unescaped, so these are
  // members' names. The first "Episodes" is the spell's own (no item's name
  // begins so, and the errors before it name their own members), and the
  // spell's items all come before it.
  constexpr std::string_view kEpisodes = ",\"Episodes\":";
  constexpr std::string_view kMember = ",\"SpellReportingEpiDur\":\"";
  static_assert(kMember.substr(2, kStayItem.size()) == kStayItem);
  const size_t at = Find(response, kMember);
  if (at == std::string_view::npos ||
      Find(response.substr(0, at), kEpisodes) != std::string_view::npos) {
    return std::nullopt;
  }
  size_t end = at + kMember.size();
  while (end < response.size() && response[end] != '"') end += response[end] == '\\' ? 2 : 1;
  if (end >= response.size()) return std::nullopt;
  return StayItemPlace{at, end + 1 - at};  // to the closing quote
}

size_t RemoveStayItem(char* response, size_t length) {
  const std::optional<StayItemPlace> place = FindStayItem(std::string_view(response, length));
  if (!place) return length;
  const size_t end = place->offset + place->length;
  std::memmove(response + place->offset, response + end, length - end);
  length -= place->length;
  response[length] = '\0';
  return length;
}

}  // namespace talvik::host
