/*
 * Counts the table rows named in JSON responses, with the first spell seen for each, and turns the
 * counts into text and back. Parsing events go to a handler that gathers names, and these are
 * added to the map once the response has parsed to its end, so a broken one changes nothing.
 * Decoding adds to what is already held, so several encoded texts can be merged by decoding them
 * into one object.
 */
#include "host/report/fired_rows.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <vector>

namespace talvik::host {

namespace {

// Collects the strings of "Row" members and the spell's "Id".
class RowsHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, RowsHandler> {
 public:
  std::vector<std::string> rows;
  std::string id;

  bool StartObject() {
    ++depth_;
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    --depth_;
    return true;
  }
  bool StartArray() {
    // A string inside an array has no key of its own; without this, the first element of an array
    // named Row would count as a row.
    key_.clear();
    return true;
  }
  bool EndArray(rapidjson::SizeType) { return true; }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    key_.assign(text, length);
    return true;
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    if (key_ == "Row") rows.emplace_back(text, length);
    // Depth 1 is the outermost object, so the Ids of episodes deeper down are passed over.
    if (key_ == "Id" && depth_ == 1) id.assign(text, length);
    key_.clear();
    return true;
  }
  bool Default() {
    key_.clear();
    return true;
  }

 private:
  std::string key_;
  int depth_ = 0;
};

// Row names are the tables' own text and hold no tab or line break; one
// that did would be cut here, never mistaken for another record.
std::string Clean(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\t' || c == '\n') c = ' ';
  }
  return out;
}

}  // namespace

void FiredRows::fired(std::string_view row, std::string_view spell, uint64_t count) {
  auto it = rows_.find(row);
  // The spell is fixed when the row is first added; later calls raise the count alone.
  if (it == rows_.end())
    it = rows_.emplace(std::string(row), FiredRow{0, std::string(spell)}).first;
  it->second.count += count;
}

bool FiredRows::countResponse(std::string_view response) {
  RowsHandler handler;
  rapidjson::MemoryStream stream(response.data(), response.size());
  rapidjson::Reader reader;
  if (reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler).IsError()) return false;
  for (const std::string& row : handler.rows) fired(row, handler.id);
  return true;
}

std::string FiredRows::encode() const {
  std::string out;
  for (const auto& [row, fired] : rows_) {
    out += Clean(row);
    out += '\t';
    out += std::to_string(fired.count);
    out += '\t';
    out += Clean(fired.firstSpell);
    out += '\n';
  }
  return out;
}

bool FiredRows::decode(std::string_view text) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    const size_t tab = line.find('\t');
    const size_t second = line.find('\t', tab == std::string_view::npos ? tab : tab + 1);
    if (tab == std::string_view::npos || second == std::string_view::npos) return false;
    uint64_t count = 0;
    const std::string_view number = line.substr(tab + 1, second - tab - 1);
    const auto [at, error] = std::from_chars(number.data(), number.data() + number.size(), count);
    // The number must fill its field: "12" passes, while "12x", an empty field and a value beyond
    // 64 bits fail.
    if (error != std::errc() || at != number.data() + number.size()) return false;
    // Lines before a bad one have already been added when false is returned.
    fired(line.substr(0, tab), line.substr(second + 1), count);
  }
  return true;
}

}  // namespace talvik::host
