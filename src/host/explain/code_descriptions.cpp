/*
 * Fills a map from a CSV line by line, reading on past bad lines, and answers lookups from it; a
 * helper settles which file to load.
 */
#include "host/explain/code_descriptions.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "host/csv/csv_codec.h"

namespace talvik::host {

std::vector<std::string> CodeDescriptions::load(const std::string& path) {
  std::vector<std::string> problems;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problems.push_back(path + ": cannot be opened");
    return problems;
  }
  std::vector<std::string> cells;
  std::string error;
  size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    // Blank lines are counted too, so that a problem names the line's true place in the file.
    ++number;
    if (line.empty() || line == "\r") continue;
    const std::string where = path + ":" + std::to_string(number);
    if (!SplitCsvRow(line, ',', cells, error)) {
      problems.push_back(where + ": " + error);
      continue;
    }
    if (number == 1 && cells.size() == 2 && cells[0] == "Code" && cells[1] == "Description") {
      continue;
    }
    if (cells.size() != 2 || cells[0].empty()) {
      problems.push_back(where + ": needs a code and a description");
      continue;
    }
    // A code given twice keeps its last description, and a second load adds to what the first one
    // read.
    entries_[cells[0]] = cells[1];
  }
  return problems;
}

std::string_view CodeDescriptions::describe(std::string_view code) const {
  auto it = entries_.find(code);
  return it == entries_.end() ? std::string_view() : std::string_view(it->second);
}

std::string DescriptionsFile(const std::string& given, const std::string& tablesPrefix) {
  if (!given.empty()) return given;
  // The prefix is joined as it stands, so a directory must bring its separator: "tables/" gives
  // "tables/Descriptions.csv".
  const std::string beside = tablesPrefix + std::string(kDescriptionsFileName);
  // With an error code, a path that cannot be examined counts as no file instead of throwing.
  std::error_code error;
  return std::filesystem::is_regular_file(beside, error) ? beside : std::string();
}

}  // namespace talvik::host
