#include "host/compare/comparison_summary.h"

#include <algorithm>
#include <charconv>
#include <iomanip>

#include "host/csv/csv_codec.h"

namespace talvik::host {

namespace {

// Fields of the encoded form are separated by tabs, which no method name or
// HRG holds; records end in a line break.
bool NextField(std::string_view& text, std::string_view& field, char end) {
  const size_t at = text.find(end);
  if (at == std::string_view::npos) return false;
  field = text.substr(0, at);
  text.remove_prefix(at + 1);
  return true;
}

bool ToNumber(std::string_view text, uint64_t& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// An HRG as the encoded form can carry it: the expected responses of a file
// may hold any text.
std::string Printable(std::string_view code) {
  std::string text(code);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return text;
}

}  // namespace

void ComparisonSummary::count(std::string_view mode, const ResponseDifference& difference) {
  if (!difference.differs()) return;
  auto it = changed_.find(mode);
  if (it == changed_.end()) it = changed_.emplace(std::string(mode), 0).first;
  ++it->second;
  for (const HRGTransition& t : difference.transitions) {
    ++transitions_[{Printable(t.from), Printable(t.to)}];
  }
}

void ComparisonSummary::add(const ComparisonSummary& other) {
  stats_.add(other.stats_);
  for (const auto& [mode, n] : other.changed_) changed_[mode] += n;
  for (const auto& [key, n] : other.transitions_) transitions_[key] += n;
}

uint64_t ComparisonSummary::changed() const {
  uint64_t sum = 0;
  for (const auto& entry : changed_) sum += entry.second;
  return sum;
}

uint64_t ComparisonSummary::changed(std::string_view mode) const {
  auto it = changed_.find(mode);
  return it == changed_.end() ? 0 : it->second;
}

std::vector<TransitionCount> ComparisonSummary::transitions() const {
  std::vector<TransitionCount> sorted;
  sorted.reserve(transitions_.size());
  for (const auto& [key, n] : transitions_) sorted.push_back({{key.first, key.second}, n});
  // The map is in code order already; a stable sort keeps it among equals.
  std::stable_sort(
      sorted.begin(), sorted.end(),
      [](const TransitionCount& a, const TransitionCount& b) { return a.count > b.count; });
  return sorted;
}

std::string ComparisonSummary::encode() const {
  std::string text;
  for (const auto& [mode, n] : changed_) text += "C\t" + mode + "\t" + std::to_string(n) + "\n";
  for (const auto& [key, n] : transitions_) {
    text += "T\t" + key.first + "\t" + key.second + "\t" + std::to_string(n) + "\n";
  }
  return text;
}

bool ComparisonSummary::decode(std::string_view text) {
  while (!text.empty()) {
    std::string_view kind, first, second, number;
    uint64_t n = 0;
    if (!NextField(text, kind, '\t') || !NextField(text, first, '\t')) return false;
    if (kind == "C") {
      if (!NextField(text, number, '\n') || !ToNumber(number, n)) return false;
      changed_[std::string(first)] += n;
    } else if (kind == "T") {
      if (!NextField(text, second, '\t') || !NextField(text, number, '\n') ||
          !ToNumber(number, n)) {
        return false;
      }
      transitions_[{std::string(first), std::string(second)}] += n;
    } else {
      return false;
    }
  }
  return true;
}

void WriteTransitionsCsv(std::ostream& out, const ComparisonSummary& summary) {
  std::string text = "From,To,Count\n";
  for (const TransitionCount& t : summary.transitions()) {
    AppendCsvCell(text, t.transition.from, ',');
    text += ',';
    AppendCsvCell(text, t.transition.to, ',');
    text += ',' + std::to_string(t.count) + '\n';
  }
  out << text;
}

}  // namespace talvik::host
