/*
 * Gives the comparison one view of two output formats. A JSON line is passed on as it is, and its
 * method comes from the input record; a CSV row is matched by position with the header split at
 * construction and written out as a JSON object, and its method comes from its own Group column.
 * The CSV methods split the row afresh on each call and keep nothing between calls, so the
 * caller's scratch string is the only place where a result is stored.
 */
#include "host/compare/record_form.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>

#include "host/batch/group_stats.h"
#include "host/csv/csv_codec.h"

namespace talvik::host {

namespace {

constexpr std::string_view kSpellPrefix = "Spell.";
constexpr std::string_view kGroupColumn = "Group";

void String(rapidjson::Writer<rapidjson::StringBuffer>& writer, std::string_view text) {
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

std::vector<std::string> Cells(std::string_view row, char separator) {
  std::vector<std::string> cells;
  std::string error;
  // A row the codec cannot split compares as the cells it has: none.
  if (!SplitCsvRow(row, separator, cells, error)) cells.clear();
  return cells;
}

}  // namespace

// The view returned is the record itself, so it lasts as long as the record does, whatever happens
// to the scratch string.
std::string_view JsonLinesForm::response(std::string_view record, std::string&) const {
  return record;
}

std::string JsonLinesForm::mode(const RecordPlace& place, std::string_view) const {
  return ModeOf(place, catalog_);
}

CsvRowForm::CsvRowForm(std::string_view header, char separator, size_t keys, bool spellKeyed,
                       const ModeCatalog& catalog)
    : header_(Cells(header, separator)),
      separator_(separator),
      keys_(keys),
      spellKeyed_(spellKeyed),
      catalog_(catalog) {}

std::string CsvRowForm::cell(std::string_view record, std::string_view name) const {
  const std::vector<std::string> cells = Cells(record, separator_);
  const auto at = std::find(header_.begin(), header_.end(), name);
  const size_t index = static_cast<size_t>(at - header_.begin());
  return index < cells.size() ? cells[index] : std::string();
}

std::string_view CsvRowForm::response(std::string_view record, std::string& scratch) const {
  const std::vector<std::string> cells = Cells(record, separator_);
  // A row shorter than the header gives empty values for the cells it lacks, so the members
  // written for the header's columns are the same for each row.
  const auto value = [&](size_t i) -> std::string_view {
    return i < cells.size() ? std::string_view(cells[i]) : std::string_view();
  };
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  // An index of header_.size() stands for "no such key". With two keys and a spell key, cell 0 is
  // the spell's Id and cell 1 the episode's; with one key, cell 0 is the spell's when spellKeyed_
  // is set, else the episode's.
  const size_t spellKey = spellKeyed_ && keys_ > 0 ? 0 : header_.size();
  const size_t episodeKey = keys_ > (spellKeyed_ ? 1u : 0u) ? keys_ - 1 : header_.size();
  if (spellKey < header_.size()) {
    writer.Key("Id");
    String(writer, value(spellKey));
  }
  // The columns are gone through twice because the writer can only append: the spell's members
  // must be out before the Episodes array is opened, wherever their columns stand in the row.
  for (size_t i = keys_; i < header_.size(); ++i) {
    if (header_[i].starts_with(kSpellPrefix)) {
      String(writer, std::string_view(header_[i]).substr(kSpellPrefix.size()));
      String(writer, value(i));
    } else if (header_[i] == kGroupColumn) {
      String(writer, header_[i]);
      String(writer, value(i));
    }
  }
  writer.Key("Episodes");
  writer.StartArray();
  writer.StartObject();
  if (episodeKey < header_.size()) {
    writer.Key("Id");
    String(writer, value(episodeKey));
  }
  for (size_t i = keys_; i < header_.size(); ++i) {
    if (header_[i].starts_with(kSpellPrefix) || header_[i] == kGroupColumn) continue;
    String(writer, header_[i]);
    String(writer, value(i));
  }
  writer.EndObject();
  writer.EndArray();
  // A row with more cells than the header keeps them, so that they differ.
  if (cells.size() > header_.size()) {
    writer.Key("");
    writer.StartArray();
    // With a header of five columns, a row of seven cells puts the last two into this array.
    for (size_t i = header_.size(); i < cells.size(); ++i) String(writer, cells[i]);
    writer.EndArray();
  }
  writer.EndObject();
  // The buffer ends with this call, so the text is copied out; the view returned holds only until
  // the scratch string is next changed.
  scratch.assign(buffer.GetString(), buffer.GetSize());
  return scratch;
}

std::string CsvRowForm::mode(const RecordPlace&, std::string_view record) const {
  const std::string group = cell(record, kGroupColumn);
  return catalog_.find(group) ? group : std::string(kUnknownModeName);
}

// Only the first cell, the spell key, is compared. A row that cannot be split has no cells, and so
// neither continues a spell nor is continued.
bool CsvRowForm::continuesSpell(std::string_view previous, std::string_view record) const {
  if (!spellKeyed_ || keys_ == 0) return false;
  const std::vector<std::string> a = Cells(previous, separator_);
  const std::vector<std::string> b = Cells(record, separator_);
  return !a.empty() && !b.empty() && a.front() == b.front();
}

}  // namespace talvik::host
