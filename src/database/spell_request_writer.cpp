/*
 * Turns a JSON array of rows into one grouping request by treating the rows as a CSV table.
 * write() parses and checks the array, gathers the columns of all rows, builds a layout from them
 * as a header line, flattens each row into text cells, and then writes the JSON that the layout
 * and the cells describe. The steps must run in that order, since the layout's column numbers
 * index the cells. Columns, layout, cells and output buffer are members reused from call to call,
 * so each write() replaces the previous request.
 */
#include "database/spell_request_writer.h"

#include <rapidjson/writer.h>

#include "host/csv/csv_codec.h"

namespace talvik::database {

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void WriteString(JsonWriter& writer, std::string_view text) {
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

std::string_view NameOf(const rapidjson::Value& name) {
  return {name.GetString(), name.GetStringLength()};
}

// As a CSV row's cells are trimmed.
void Trim(std::string& cell) {
  // A cell of blanks only is emptied by the first erase; the search for a leading character then
  // finds nothing, and the second erase has nothing left to remove.
  const size_t end = cell.find_last_not_of(" \t");
  cell.erase(end == std::string::npos ? 0 : end + 1);
  cell.erase(0, cell.find_first_not_of(" \t"));
}

}  // namespace

bool SpellRequestWriter::write(std::string_view mode, std::string_view rows, std::string& problem) {
  rapidjson::Document document;
  // Numbers are kept as strings so that their text survives: 1.10 stays "1.10" instead of passing
  // through a double. The iterative flag makes the parser keep its own stack rather than recurse
  // on nested input.
  document.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag>(
      rows.data(), rows.size());
  if (document.HasParseError() || !document.IsArray()) {
    problem = "the episode rows are not a JSON array";
    return false;
  }
  const rapidjson::Value& list = document;
  // Every row is checked before any is used, because collectColumns() and fillCells() call
  // GetObject() without testing the type. Messages count rows from 1.
  for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
    if (!list[i].IsObject()) {
      problem = "episode row " + std::to_string(i + 1) + " is not a JSON object";
      return false;
    }
  }
  collectColumns(list);
  if (!buildLayout(problem)) return false;
  // The vector only grows, so it may hold more rows than this call has; the loops below go by
  // list.Size(), not by its size.
  if (cells_.size() < list.Size()) cells_.resize(list.Size());
  for (rapidjson::SizeType i = 0; i < list.Size(); ++i) fillCells(list[i], cells_[i]);

  // Rows with columns are at least one: the spell's key and method are the first's.
  const std::vector<std::string>& first = cells_[0];
  std::string_view method = mode;
  // A column the layout lacks has a negative number. With neither a mode nor such a column,
  // "Group" is written as an empty string.
  if (method.empty() && layout_.groupColumn() >= 0) method = first[layout_.groupColumn()];
  request_.Clear();
  JsonWriter writer(request_);
  writer.StartObject();
  writer.Key("Group");
  WriteString(writer, method);
  writer.Key("Spell");
  writer.StartObject();
  // An empty key, like any empty cell, is an item not given.
  if (layout_.spellKeyColumn() >= 0 && !first[layout_.spellKeyColumn()].empty()) {
    writer.Key("Id");
    WriteString(writer, first[layout_.spellKeyColumn()]);
  }
  writer.Key("Episodes");
  writer.StartArray();
  for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
    episodeWriter_.write(writer, layout_, cells_[i], i + 1);
  }
  writer.EndArray();
  writer.EndObject();
  writer.EndObject();
  return true;
}

// Taking the union over all rows lets rows differ: {"A":1,"B":2} and {"A":3,"C":4} give the
// columns A, B, C.
void SpellRequestWriter::collectColumns(const rapidjson::Value& rows) {
  columns_.clear();
  columnIndex_.clear();
  for (const rapidjson::Value& row : rows.GetArray()) {
    for (const auto& member : row.GetObject()) {
      const std::string_view name = NameOf(member.name);
      if (columnIndex_.find(name) != columnIndex_.end()) continue;
      columnIndex_.emplace(std::string(name), columns_.size());
      columns_.emplace_back(name);
    }
  }
}

bool SpellRequestWriter::buildLayout(std::string& problem) {
  std::string header;
  for (const std::string& column : columns_) {
    if (!header.empty()) header += ',';
    host::AppendCsvCell(header, column, ',');
  }
  // Every row of a table has the same columns: the layout is built once.
  if (header == header_ && !header_.empty()) return true;
  // Cleared before the checks, so that after a failure the next call builds the layout anew
  // instead of trusting a half-built one.
  header_.clear();
  if (columns_.empty()) {
    problem = "the episode rows have no columns";
    return false;
  }
  // A CSV header cannot even write one such column.
  if (columnIndex_.count("") > 0) {
    problem = "a column of the episode rows has no name";
    return false;
  }
  host::CsvInputOptions options;
  options.carry = host::CsvInputOptions::Carry::kNone;
  std::vector<std::string> notes;
  std::string error;
  if (!layout_.build(header, options, error, notes)) {
    problem = "the columns of the episode rows cannot be read: " + error;
    return false;
  }
  header_ = std::move(header);
  return true;
}

void SpellRequestWriter::fillCells(const rapidjson::Value& row, std::vector<std::string>& cells) {
  cells.resize(columns_.size());
  // Clearing matters because cells are reused and appendText() appends; a column this row lacks
  // must end up empty, not hold an earlier value.
  for (std::string& cell : cells) cell.clear();
  size_t position = 0;
  for (const auto& member : row.GetObject()) {
    const std::string_view name = NameOf(member.name);
    // Rows of one table list their columns in the same order.
    size_t column = position < columns_.size() && columns_[position] == name
                        ? position
                        : columnIndex_.find(name)->second;
    appendText(member.value, cells[column]);
    Trim(cells[column]);
    position = column + 1;
  }
}

void SpellRequestWriter::appendText(const rapidjson::Value& value, std::string& out) {
  switch (value.GetType()) {
    case rapidjson::kNullType:
      return;
    case rapidjson::kFalseType:
      out += "false";
      return;
    case rapidjson::kTrueType:
      out += "true";
      return;
    case rapidjson::kStringType:  // numbers too, read as their text
      out.append(value.GetString(), value.GetStringLength());
      return;
    case rapidjson::kArrayType: {
      bool first = true;
      for (const rapidjson::Value& element : value.GetArray()) {
        if (!first) out += host::kListSeparator;
        first = false;
        // Nested values become JSON text here, so the recursive call below handles scalars only
        // and goes one level deep. A null element adds no text but keeps its separator, leaving an
        // empty item in the list.
        if (element.IsArray() || element.IsObject()) {
          rapidjson::StringBuffer text;
          JsonWriter writer(text);
          element.Accept(writer);
          out.append(text.GetString(), text.GetSize());
        } else {
          appendText(element, out);
        }
      }
      return;
    }
    case rapidjson::kObjectType: {
      rapidjson::StringBuffer text;
      JsonWriter writer(text);
      value.Accept(writer);
      out.append(text.GetString(), text.GetSize());
      return;
    }
    case rapidjson::kNumberType:
      return;  // not made: numbers are read as strings
  }
}

}  // namespace talvik::database
