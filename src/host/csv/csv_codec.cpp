/*
 * Scans a line from left to right, one cell per turn of the outer loop, and quotes cells on the
 * way out so that they split back to the same text.
 */
#include "host/csv/csv_codec.h"

namespace talvik::host {

bool SplitCsvRow(std::string_view line, char separator, std::vector<std::string>& cells,
                 std::string& error) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  size_t count = 0;
  size_t pos = 0;
  for (;;) {
    // The vector only grows here and is cut to `count` at each return, so rows of equal width
    // reuse their strings.
    if (count == cells.size()) cells.emplace_back();
    std::string& cell = cells[count++];
    cell.clear();
    if (pos < line.size() && line[pos] == '"') {
      const size_t opened = pos++;
      for (;;) {
        size_t quote = line.find('"', pos);
        if (quote == std::string_view::npos) {
          error = "has a quoted cell at character " + std::to_string(opened + 1) +
                  " that is not closed";
          // The broken cell stays as the last one; CsvInputLayout::splitRow relies on this to drop
          // it.
          cells.resize(count);
          return false;
        }
        cell.append(line.data() + pos, quote - pos);
        pos = quote + 1;
        // A doubled quote stands for one: "a""b" in quotes reads as a"b.
        if (pos < line.size() && line[pos] == '"') {
          cell += '"';
          ++pos;
          continue;
        }
        break;
      }
      if (pos < line.size() && line[pos] != separator) {
        error = "has a character after the closing quote of the cell at character " +
                std::to_string(opened + 1);
        cells.resize(count);
        return false;
      }
    } else {
      size_t end = line.find(separator, pos);
      if (end == std::string_view::npos) end = line.size();
      cell.assign(line.data() + pos, end - pos);
      pos = end;
    }
    // A separator at the very end still opens an empty cell: "a," gives "a" and "", and an empty
    // line gives one empty cell.
    if (pos >= line.size()) break;
    ++pos;  // the separator
  }
  cells.resize(count);
  return true;
}

void AppendCsvCell(std::string& out, std::string_view cell, char separator) {
  bool quote = false;
  for (char c : cell) {
    if (c == separator || c == '"' || c == '\n' || c == '\r') {
      quote = true;
      break;
    }
  }
  if (!quote) {
    out.append(cell);
    return;
  }
  out += '"';
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace talvik::host
