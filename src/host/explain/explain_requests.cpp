#include "host/explain/explain_requests.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <utility>

#include "host/csv/csv_episode_writer.h"
#include "host/csv/csv_input_layout.h"

namespace talvik::host {

namespace {

std::string LineText(size_t number) { return "line " + std::to_string(number); }

// The method and spell Id a JSON request names, when it does.
void ReadNames(RequestToExplain& request) {
  rapidjson::Document parsed;
  parsed.Parse(request.request.data(), request.request.size());
  if (!parsed.IsObject()) return;
  // Read through a const view: clang finds comparing two non-const member
  // iterators ambiguous under C++20's reversed operators.
  const rapidjson::Value& root = parsed;
  if (auto group = root.FindMember("Group"); group != root.MemberEnd() && group->value.IsString()) {
    request.mode = group->value.GetString();
  }
  auto spell = root.FindMember("Spell");
  if (spell == root.MemberEnd() || !spell->value.IsObject()) return;
  if (auto id = spell->value.FindMember("Id");
      id != spell->value.MemberEnd() && id->value.IsString()) {
    request.id = id->value.GetString();
  }
}

// One row of a CSV extract after the header.
struct Row {
  size_t line;
  bool readable;
  std::vector<std::string> cells;
  std::string problem;
};

RequestToExplain UnreadableRow(const Row& row) {
  RequestToExplain request;
  request.firstLine = request.lastLine = row.line;
  request.problem = LineText(row.line) + " could not be read: " + row.problem;
  return request;
}

// Reads the rows of a CSV extract into requests, a spell at a time, as talvik
// group does: a row that cannot be read belongs to the spell its key cell
// names, or, when that cannot be read either, to the spell around it; such a
// spell is not explained, and any other such row stands alone.
class CsvSpells {
 public:
  CsvSpells(const CsvInputLayout& layout, const std::string& defaultMode,
            std::vector<RequestToExplain>& out)
      : layout_(layout), defaultMode_(defaultMode), out_(out) {}

  void add(size_t line, std::string_view text) {
    Row row{line, false, {}, {}};
    row.readable = layout_.splitRow(text, row.cells, row.problem);
    if (row.readable && first_ != kNone && keyOf(row) != keyOf(rows_[first_])) end();
    if (row.readable && first_ == kNone) first_ = rows_.size();
    rows_.push_back(std::move(row));
  }

  // The rows read since the last spell ended make the next.
  void end() {
    size_t last = kNone;
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].readable) last = i;
    }
    if (first_ == kNone) {
      for (const Row& row : rows_) out_.push_back(UnreadableRow(row));
    } else {
      RequestToExplain spell = request(last);
      std::vector<RequestToExplain> alone;
      for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if (row.readable) continue;
        const bool keyed = key() >= 0 && static_cast<size_t>(key()) < row.cells.size();
        const bool ours = keyed ? keyOf(row) == spell.id : i > first_ && i < last;
        if (!ours) {
          alone.push_back(UnreadableRow(row));
        } else {
          spell.lastLine = std::max(spell.lastLine, row.line);
          if (!spell.problem.empty()) continue;
          spell.problem = "its " + LineText(row.line) + " could not be read: " + row.problem;
          spell.request.clear();
        }
      }
      // In the order of their lines.
      alone.push_back(std::move(spell));
      std::stable_sort(alone.begin(), alone.end(),
                       [](const RequestToExplain& a, const RequestToExplain& b) {
                         return a.firstLine < b.firstLine;
                       });
      for (RequestToExplain& request : alone) out_.push_back(std::move(request));
    }
    rows_.clear();
    first_ = kNone;
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  int key() const { return layout_.spellKeyColumn(); }
  // Without a key column every row is a spell of its own.
  std::string keyOf(const Row& row) const {
    return key() >= 0 ? row.cells[static_cast<size_t>(key())] : LineText(row.line);
  }

  // The spell of the readable rows from `first_` to `last` as a request.
  RequestToExplain request(size_t last) const {
    RequestToExplain request;
    const Row& first = rows_[first_];
    request.firstLine = first.line;
    request.lastLine = rows_[last].line;
    if (key() >= 0) request.id = keyOf(first);
    const int group = layout_.groupColumn();
    request.mode = group >= 0 && !first.cells[static_cast<size_t>(group)].empty()
                       ? first.cells[static_cast<size_t>(group)]
                       : defaultMode_;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("Group");
    writer.String(request.mode.c_str());
    writer.Key("Spell");
    writer.StartObject();
    if (!request.id.empty()) {
      writer.Key("Id");
      writer.String(request.id.c_str());
    }
    writer.Key("Episodes");
    writer.StartArray();
    CsvEpisodeWriter episodes;
    size_t ordinal = 0;
    for (const Row& row : rows_) {
      if (row.readable) episodes.write(writer, layout_, row.cells, ++ordinal);
    }
    writer.EndArray();
    writer.EndObject();
    writer.EndObject();
    request.request.assign(buffer.GetString(), buffer.GetSize());
    return request;
  }

  const CsvInputLayout& layout_;
  const std::string& defaultMode_;
  std::vector<RequestToExplain>& out_;
  std::vector<Row> rows_;
  size_t first_ = kNone;  // the first readable row of rows_
};

}  // namespace

bool ExplainRequests::read(std::string_view text, const std::string& defaultMode,
                           const RequestChoice& choice, std::string& error) {
  requests_.clear();
  notes_.clear();
  std::vector<Line> lines;
  size_t number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    if (!IsBlankLine(line)) lines.push_back({number, std::string(line)});
    start = end + 1;
  }
  if (lines.empty()) {
    error = "the input holds no request";
    return false;
  }
  const std::string& first = lines.front().text;
  if (first[first.find_first_not_of(" \t")] == '{') {
    readJson(lines, text);
  } else if (!readCsv(lines, defaultMode, error)) {
    return false;
  }
  return keepChosen(choice, error);
}

void ExplainRequests::readJson(const std::vector<Line>& lines, std::string_view text) {
  // One request over several lines, as people write one by hand.
  rapidjson::Document whole;
  whole.Parse(text.data(), text.size());
  if (lines.size() > 1 && whole.IsObject()) {
    RequestToExplain& request = requests_.emplace_back();
    request.firstLine = lines.front().number;
    request.lastLine = lines.back().number;
    request.request = std::string(text);
    ReadNames(request);
    return;
  }
  for (const Line& line : lines) {
    RequestToExplain& request = requests_.emplace_back();
    request.firstLine = request.lastLine = line.number;
    request.request = line.text;
    ReadNames(request);
  }
}

bool ExplainRequests::readCsv(const std::vector<Line>& lines, const std::string& defaultMode,
                              std::string& error) {
  CsvInputLayout layout;
  if (!layout.build(lines.front().text, CsvInputOptions(), error, notes_)) {
    if (error.empty()) error = "the CSV has no header";
    return false;
  }
  CsvSpells spells(layout, defaultMode, requests_);
  for (size_t i = 1; i < lines.size(); ++i) spells.add(lines[i].number, lines[i].text);
  spells.end();
  if (requests_.empty()) {
    error = "the CSV has no rows";
    return false;
  }
  return true;
}

bool ExplainRequests::keepChosen(const RequestChoice& choice, std::string& error) {
  if (choice.line == 0 && choice.id.empty()) return true;
  auto chosen = std::find_if(requests_.begin(), requests_.end(), [&](const RequestToExplain& r) {
    const bool onLine =
        choice.line == 0 || (r.firstLine <= choice.line && choice.line <= r.lastLine);
    return onLine && (choice.id.empty() || r.id == choice.id);
  });
  if (chosen == requests_.end()) {
    std::string wanted;
    if (choice.line > 0) wanted = "on " + LineText(choice.line);
    if (!choice.id.empty()) {
      wanted += (wanted.empty() ? "" : " ") + ("with Id \"" + choice.id + "\"");
    }
    error = "the input holds no request " + wanted;
    return false;
  }
  RequestToExplain kept = std::move(*chosen);
  requests_.assign(1, std::move(kept));
  return true;
}

}  // namespace talvik::host
