/*
 * Keeps a run's counts per grouping method, merges one set into another and carries them as text.
 * encode writes the four run-wide counts on the first line and then one line per method; decode
 * reads them back in that same order, so the two must change together. Spaces and newlines
 * separate the fields, so a method name must hold neither.
 */
#include "host/batch/group_stats.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <vector>

namespace talvik::host {

namespace {

// Reads the next space- or newline-separated number; false when there is none.
bool ReadNumber(std::string_view& text, uint64_t& value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n')) text.remove_prefix(1);
  // from_chars takes no sign and reports a number too large for 64 bits as an error; either way
  // value stays as it was.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

bool ReadWord(std::string_view& text, std::string_view& word) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n')) text.remove_prefix(1);
  size_t end = text.find_first_of(" \n");
  // At the end of the text there is no separator to find, which is what ends decode's loop.
  if (end == 0 || end == std::string_view::npos) return false;
  word = text.substr(0, end);
  text.remove_prefix(end);
  return true;
}

}  // namespace

void ModeCounts::add(const ModeCounts& other) {
  records += other.records;
  spells += other.spells;
  successful += other.successful;
  withErrors += other.withErrors;
}

ModeCounts& GroupStats::mode(std::string_view name) {
  auto it = modes.find(name);
  // A new name starts with zeroed counts. References to map entries stay valid while other names
  // are added.
  if (it == modes.end()) it = modes.emplace(std::string(name), ModeCounts()).first;
  return it->second;
}

void GroupStats::add(const GroupStats& other) {
  records += other.records;
  errorRecords += other.errorRecords;
  warnings += other.warnings;
  unpaddedEpisodeIds += other.unpaddedEpisodeIds;
  for (const auto& [name, counts] : other.modes) mode(name).add(counts);
}

ModeCounts GroupStats::total() const {
  ModeCounts sum;
  for (const auto& entry : modes) sum.add(entry.second);
  return sum;
}

std::string GroupStats::encode() const {
  std::string text = std::to_string(records) + ' ' + std::to_string(errorRecords) + ' ' +
                     std::to_string(warnings) + ' ' + std::to_string(unpaddedEpisodeIds) + '\n';
  for (const auto& [name, c] : modes) {
    text += name + ' ' + std::to_string(c.records) + ' ' + std::to_string(c.spells) + ' ' +
            std::to_string(c.successful) + ' ' + std::to_string(c.withErrors) + '\n';
  }
  return text;
}

// Drops whatever was counted before. On false, the numbers read before the failing one stay set.
bool GroupStats::decode(std::string_view text) {
  *this = GroupStats();
  if (!ReadNumber(text, records) || !ReadNumber(text, errorRecords) ||
      !ReadNumber(text, warnings) || !ReadNumber(text, unpaddedEpisodeIds)) {
    return false;
  }
  std::string_view name;
  while (ReadWord(text, name)) {
    ModeCounts& c = mode(name);
    if (!ReadNumber(text, c.records) || !ReadNumber(text, c.spells) ||
        !ReadNumber(text, c.successful) || !ReadNumber(text, c.withErrors)) {
      return false;
    }
  }
  return true;
}

std::string WithThousands(uint64_t value) {
  std::string digits = std::to_string(value);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where a multiple of three digits is left: 1234567 gets one at i = 1 (six left)
    // and i = 4 (three left).
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

}  // namespace talvik::host
