/*
 * Sorts the columns of a header into keys, single items, lists, columns set aside and carried
 * columns, and then splits rows by that plan. build() comes first, since the row methods use its
 * separator, header size and trim flags. The private helpers run inside build() in a fixed order:
 * carried names, then the choice of carried columns, then the notes and the check for names used
 * twice. readSpellKey() is a shortcut that must agree with splitRow() on which rows are readable
 * and what their key is.
 */
#include "host/csv/csv_input_layout.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "host/csv/csv_codec.h"
#include "host/csv/csv_result_columns.h"
#include "model/data_item_dictionary.h"

namespace talvik::host {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Trimmed(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return std::string(text.substr(begin, end - begin + 1));
}

// "Diagnosis_12" -> ("Diagnosis", 12) when Diagnosis is a list item.
bool NumberedListColumn(const std::string& name, std::string& base, unsigned& number) {
  size_t underscore = name.rfind('_');
  if (underscore == std::string::npos || underscore == 0 || underscore + 1 == name.size()) {
    return false;
  }
  std::string digits = name.substr(underscore + 1);
  // Six digits at most keep stoul within range. Leading zeros are allowed, so "Diagnosis_1" and
  // "Diagnosis_01" are the same number and build() refuses them together.
  if (digits.size() > 6 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  base = name.substr(0, underscore);
  if (KindOf(base) != kListItem) return false;
  number = static_cast<unsigned>(std::stoul(digits));
  return true;
}

}  // namespace

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

std::string NumberedEpisodeId(size_t ordinal) {
  std::string id = std::to_string(ordinal);
  // Pads to two digits and never cuts: 7 gives "07", 100 stays "100".
  if (id.size() < 2) id.insert(0, 2 - id.size(), '0');
  return id;
}

bool CsvInputLayout::build(std::string_view headerLine, const CsvInputOptions& options,
                           std::string& error, std::vector<std::string>& notes) {
  *this = CsvInputLayout();
  separator_ = options.separator;
  // Left in place, the mark would become part of the first column's name and that column would not
  // be found by its name.
  if (headerLine.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    headerLine.remove_prefix(kByteOrderMark.size());
  }
  std::vector<std::string> cells;
  std::string problem;
  if (IsBlankLine(headerLine)) {
    error = "the first line must be a header of data item names, and it is blank";
    return false;
  }
  if (!SplitCsvRow(headerLine, separator_, cells, problem)) {
    error = "the header " + problem;
    return false;
  }
  // Header names are trimmed even when options.trim is off, which concerns the cells of rows.
  for (const std::string& cell : cells) header_.push_back(Trimmed(cell));

  std::map<std::string, int, std::less<>> seen;
  for (size_t i = 0; i < header_.size(); ++i) {
    const std::string& name = header_[i];
    if (name.empty()) {
      error = "column " + std::to_string(i + 1) + " of the header has no name";
      return false;
    }
    // Names must be unique, as each later lookup by name, `column` included, expects one index.
    if (!seen.emplace(name, static_cast<int>(i)).second) {
      error = "the header names column \"" + name + "\" twice";
      return false;
    }
  }
  auto column = [&](std::string_view name) {
    auto it = seen.find(name);
    return it == seen.end() ? -1 : it->second;
  };
  spellKey_ = column(options.spellKey);
  if (spellKey_ < 0 && options.spellKeyRequired) {
    error = "the header has no spell key column \"" + options.spellKey + "\"";
    return false;
  }
  episodeKey_ = column(options.episodeKey);
  const int idColumn = column("Id");
  if (episodeKey_ < 0) {
    // An "Id" that keys the spells leaves the episodes to be numbered.
    if (idColumn != spellKey_) episodeKey_ = idColumn;
  } else if (idColumn >= 0 && idColumn != spellKey_) {
    notes.push_back("column \"Id\" is ignored: the episode Id comes from \"" + options.episodeKey +
                    "\"");
  }
  // With no episode key column the configured name still heads the made-up numbers in the output,
  // so it takes part in the check for names used twice.
  episodeKeyName_ = episodeKey_ >= 0 ? header_[episodeKey_] : options.episodeKey;
  group_ = column("Group");
  std::optional<CsvResultColumns> results;
  if (options.catalog) {
    // Only without a "Group" column is there one method for the whole file; with one, each spell
    // may name its own, so no single method is passed.
    results.emplace(*options.catalog, group_ < 0 ? options.catalog->find(options.mode) : nullptr,
                    options.explained);
  }
  auto isKey = [&](size_t i) {
    const int index = static_cast<int>(i);
    // "Id" counts as a key even when another column gives the episode's Id, so it never becomes an
    // item or is carried by default.
    return index == spellKey_ || index == episodeKey_ || index == group_ || header_[i] == "Id";
  };

  // The inner map orders columns by number, not by text or header position, so Diagnosis_10 comes
  // after Diagnosis_2.
  std::map<std::string, std::map<unsigned, size_t>> numbered;
  std::map<std::string, size_t> plainLists;
  std::vector<std::string> unknown;
  for (size_t i = 0; i < header_.size(); ++i) {
    if (isKey(i)) continue;
    const std::string& name = header_[i];
    std::string base;
    unsigned number = 0;
    const bool numberedList = NumberedListColumn(name, base, number);
    // This test comes first, so a column named after a result is set aside even if the dictionary
    // knows it. A numbered list column is tested by its base name.
    if (results && results->holdsResult(numberedList ? base : name)) {
      setAside_.push_back(i);
    } else if (KindOf(name) == kListItem) {
      plainLists[name] = i;
    } else if (numberedList) {
      if (!numbered[base].emplace(number, i).second) {
        error = "the header numbers column \"" + name + "\" twice";
        return false;
      }
    } else {
      if (KindOf(name) == kNotInDictionary) unknown.push_back(name);
      items_.push_back({name, i});
    }
  }
  // Plain and numbered columns of one name are merged into one list. With Diagnosis, Diagnosis_2
  // and Diagnosis_1 in columns 3, 4 and 5, the list reads columns 3, 5, 4.
  std::set<std::string> listNames;
  for (const auto& entry : plainLists) listNames.insert(entry.first);
  for (const auto& entry : numbered) listNames.insert(entry.first);
  for (const std::string& name : listNames) {
    ListColumns list{name, {}};
    if (auto plain = plainLists.find(name); plain != plainLists.end()) {
      list.columns.push_back(plain->second);
    }
    if (auto it = numbered.find(name); it != numbered.end()) {
      for (const auto& [number, index] : it->second) list.columns.push_back(index);
    }
    lists_.push_back(std::move(list));
  }
  if (!unknown.empty()) {
    std::string text = "columns that are no data items of the grouper, passed on as they are";
    text += options.carry == CsvInputOptions::Carry::kUnknown ? " and copied to the output:" : ":";
    for (const std::string& name : unknown) text += " \"" + name + "\"";
    notes.push_back(text);
  }

  // Has to run after setAside_ is complete and before the switch, where kNamed looks columns up by
  // their carried names too.
  nameCarriedColumns();
  switch (options.carry) {
    case CsvInputOptions::Carry::kUnknown:
      for (size_t i = 0; i < header_.size(); ++i) {
        if (!isKey(i) && (std::find(unknown.begin(), unknown.end(), header_[i]) != unknown.end() ||
                          std::find(setAside_.begin(), setAside_.end(), i) != setAside_.end())) {
          carried_.push_back(i);
        }
      }
      break;
    case CsvInputOptions::Carry::kNone:
      break;
    case CsvInputOptions::Carry::kNamed:
      for (const std::string& name : options.carried) {
        int index = column(name);
        if (index < 0) {
          // The input name wins; failing that, the carried name is tried, so "Input.HRG" finds an
          // HRG column that was set aside.
          auto it = std::find(carriedNames_.begin(), carriedNames_.end(), name);
          if (it != carriedNames_.end()) index = static_cast<int>(it - carriedNames_.begin());
        }
        if (index < 0) {
          error = "--keep-columns names \"" + name + "\", which the header does not have";
          return false;
        }
        carried_.push_back(static_cast<size_t>(index));
      }
      // Restores header order and drops repeats, such as a column given by both its input and its
      // carried name.
      std::sort(carried_.begin(), carried_.end());
      carried_.erase(std::unique(carried_.begin(), carried_.end()), carried_.end());
      break;
  }
  noteSetAsideColumns(notes);
  lineColumn_ = options.lineColumn;
  if (!namesEachOutputColumnOnce(results ? results->names() : std::vector<std::string>(), error)) {
    return false;
  }
  trimmed_.assign(header_.size(), options.trim);
  // A carried column is copied as it stands, so its cells stay untrimmed even where it is also a
  // key or an item; spell keys that differ in blanks are then different keys.
  for (size_t column : carried_) trimmed_[column] = false;
  return true;
}

void CsvInputLayout::nameCarriedColumns() {
  // A column whose name the output gives one of its own is carried under
  // another, never taken by a column of the input or carried before it.
  std::set<std::string, std::less<>> taken(header_.begin(), header_.end());
  for (size_t i = 0; i < header_.size(); ++i) {
    std::string name = header_[i];
    const int index = static_cast<int>(i);
    if (index == spellKey_ || index == episodeKey_ || index == group_ ||
        std::find(setAside_.begin(), setAside_.end(), i) != setAside_.end()) {
      // The prefix goes on at least once and again while the name is taken: with both "HRG" and
      // "Input.HRG" in the header, a set-aside HRG becomes "Input.Input.HRG".
      do {
        name.insert(0, kCarriedNamePrefix);
      } while (taken.count(name) > 0);
      taken.insert(name);
    }
    carriedNames_.push_back(std::move(name));
  }
}

// Reads carried_ as well as setAside_, so it must run after the carried columns are chosen. Both
// remarks are joined into one note, and nothing is added when there is neither.
void CsvInputLayout::noteSetAsideColumns(std::vector<std::string>& notes) const {
  std::string text;
  if (!setAside_.empty()) {
    text = "columns named after what the grouper writes are not read as input:";
    for (size_t i : setAside_) text += " \"" + header_[i] + "\"";
  }
  std::string renamed;
  for (size_t i : carried_) {
    if (carriedNames_[i] != header_[i]) renamed += " \"" + carriedNames_[i] + "\"";
  }
  if (!renamed.empty()) {
    text += text.empty() ? "carried columns whose names the output has are copied to it as"
                         : "; copied to the output as";
    text += renamed;
  }
  if (!text.empty()) notes.push_back(text);
}

bool CsvInputLayout::namesEachOutputColumnOnce(const std::vector<std::string>& results,
                                               std::string& error) const {
  std::vector<std::string> names;
  // One column serving as both spell key and episode key puts its name in twice and is refused
  // here.
  if (spellKey_ >= 0) names.push_back(header_[spellKey_]);
  names.push_back(episodeKeyName_);
  names.push_back("Group");
  names.insert(names.end(), results.begin(), results.end());
  for (size_t i : carried_) names.push_back(carriedNames_[i]);
  if (!lineColumn_.empty()) names.push_back(lineColumn_);
  std::set<std::string, std::less<>> named;
  for (const std::string& name : names) {
    if (!named.insert(name).second) {
      error = "the output would have two columns \"" + name +
              "\": the keys and the line column need names of their own, none that the output "
              "has already (--spell-key, --episode-key, --line-column)";
      return false;
    }
  }
  return true;
}

bool CsvInputLayout::splitRow(std::string_view line, std::vector<std::string>& cells,
                              std::string& problem) const {
  bool readable = SplitCsvRow(line, separator_, cells, problem);
  // The cell a broken quote begins holds nothing that could be read.
  if (!readable && !cells.empty()) cells.pop_back();
  if (readable && cells.size() != header_.size()) {
    problem = "has " + std::to_string(cells.size()) + (cells.size() == 1 ? " cell" : " cells") +
              " where the header has " + std::to_string(header_.size());
    readable = false;
  }
  // Both bounds are needed: an unreadable row may have fewer cells than the header or more, and
  // trimmed_ has one flag per header column.
  for (size_t i = 0; i < cells.size() && i < header_.size(); ++i) {
    if (!trimmed_[i]) continue;
    std::string& cell = cells[i];
    // The end is cut first; a cell of blanks alone becomes empty there, and the second erase then
    // has nothing to remove.
    const size_t end = cell.find_last_not_of(" \t");
    cell.erase(end == std::string::npos ? 0 : end + 1);
    cell.erase(0, cell.find_first_not_of(" \t"));
  }
  return readable;
}

// Needs spellKey_ to be 0 or more. A quote anywhere in the line sends it to splitRow(), since a
// separator inside quotes ends no cell.
bool CsvInputLayout::readSpellKey(std::string_view line, std::string& key,
                                  std::vector<std::string>& cells, std::string& problem) const {
  const size_t keyColumn = static_cast<size_t>(spellKey_);
  if (line.find('"') != std::string_view::npos) {
    if (!splitRow(line, cells, problem)) return false;
    key = cells[keyColumn];
    return true;
  }
  // Without quotes every separator ends a cell, as SplitCsvRow reads it.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // The same cell count check as in splitRow(), made by counting separators; this return leaves
  // `problem` as it was.
  if (static_cast<size_t>(std::count(line.begin(), line.end(), separator_)) + 1 != header_.size()) {
    return false;
  }
  size_t begin = 0;
  // The count above guarantees that each find succeeds. In "7,A12,M" with key column 1, `begin`
  // becomes 2 and the next separator is at 5, giving "A12"; for the last column substr stops at
  // the line's end.
  for (size_t i = 0; i < keyColumn; ++i) begin = line.find(separator_, begin) + 1;
  std::string_view cell = line.substr(begin, line.find(separator_, begin) - begin);
  // Trims as splitRow() does, but on the view, so only the finished key is copied.
  if (trimmed_[keyColumn]) {
    const size_t end = cell.find_last_not_of(" \t");
    cell = cell.substr(0, end == std::string_view::npos ? 0 : end + 1);
    const size_t start = cell.find_first_not_of(" \t");
    cell.remove_prefix(start == std::string_view::npos ? cell.size() : start);
  }
  key.assign(cell);
  return true;
}

}  // namespace talvik::host
