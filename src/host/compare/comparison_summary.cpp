#include "host/compare/comparison_summary.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <iomanip>

#include "host/csv/csv_codec.h"
#include "host/csv/csv_input_layout.h"

namespace talvik::host {

namespace {

// Fields of the encoded form are separated by tabs, which no method name
// holds, nor a code or spell Id once printable; records end in a line break.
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

// A tally's record: its kind, what it counts (a method, or a transition's two
// codes) and its two counts.
void AppendTally(std::string& text, std::string_view kind,
                 std::initializer_list<std::string_view> counted, uint64_t first, uint64_t second) {
  text += kind;
  for (const std::string_view field : counted) (text += '\t') += field;
  (text += '\t') += std::to_string(first);
  (text += '\t') += std::to_string(second);
  text += '\n';
}

// The two counts that end a tally's record.
bool NextCounts(std::string_view& text, uint64_t& first, uint64_t& second) {
  std::string_view a, b;
  return NextField(text, a, '\t') && NextField(text, b, '\n') && ToNumber(a, first) &&
         ToNumber(b, second);
}

// A code or Id as the encoded form can carry it: the expected responses of a
// file may hold any text.
std::string Printable(std::string_view code) {
  std::string text(code);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return text;
}

}  // namespace

void ComparisonSummary::keepSpell(Transition& transition, std::string id) const {
  ++transition.spellCount;
  if (transition.spells.size() < keptSpells_) transition.spells.push_back(std::move(id));
}

void ComparisonSummary::count(std::string_view mode, const ResponseDifference& difference,
                              std::string_view spellId, bool newSpell) {
  if (!difference.differs()) return;
  auto it = changed_.find(mode);
  if (it == changed_.end()) it = changed_.emplace(std::string(mode), ChangeCounts()).first;
  ++it->second.records;
  if (newSpell) ++it->second.spells;
  const std::vector<HRGTransition>& found = difference.transitions;
  for (auto t = found.begin(); t != found.end(); ++t) {
    Transition& entry = transitions_[{Printable(t->from), Printable(t->to)}];
    ++entry.count;
    // A record names its spell once for each kind of change, however many of
    // its episodes made it.
    if (!spellId.empty() && std::find(found.begin(), t, *t) == t) {
      keepSpell(entry, Printable(spellId));
    }
  }
}

uint64_t ComparisonSummary::sum(Tally tally) const {
  uint64_t sum = 0;
  for (const auto& entry : changed_) sum += entry.second.*tally;
  return sum;
}

uint64_t ComparisonSummary::ofMode(std::string_view mode, Tally tally) const {
  auto it = changed_.find(mode);
  return it == changed_.end() ? 0 : it->second.*tally;
}

uint64_t ComparisonSummary::changed() const { return sum(&ChangeCounts::records); }

uint64_t ComparisonSummary::changed(std::string_view mode) const {
  return ofMode(mode, &ChangeCounts::records);
}

uint64_t ComparisonSummary::changedSpells() const { return sum(&ChangeCounts::spells); }

uint64_t ComparisonSummary::changedSpells(std::string_view mode) const {
  return ofMode(mode, &ChangeCounts::spells);
}

std::vector<TransitionCount> ComparisonSummary::transitions() const {
  std::vector<TransitionCount> sorted;
  sorted.reserve(transitions_.size());
  for (const auto& [key, entry] : transitions_) {
    sorted.push_back({{key.first, key.second}, entry.count, entry.spells, entry.spellCount});
  }
  // The map is in code order already; a stable sort keeps it among equals.
  std::stable_sort(
      sorted.begin(), sorted.end(),
      [](const TransitionCount& a, const TransitionCount& b) { return a.count > b.count; });
  return sorted;
}

std::string ComparisonSummary::encode() const {
  std::string text;
  for (const auto& [mode, n] : changed_) AppendTally(text, "C", {mode}, n.records, n.spells);
  for (const auto& [key, entry] : transitions_) {
    AppendTally(text, "T", {key.first, key.second}, entry.count,
                entry.spellCount - entry.spells.size());
    for (const std::string& id : entry.spells) text += "S\t" + id + "\n";
  }
  text += money_.encode();
  return text;
}

bool ComparisonSummary::decode(std::string_view text) {
  Transition* last = nullptr;  // the one the spells that follow belong to
  while (!text.empty()) {
    std::string_view kind, first, second;
    uint64_t n = 0;
    uint64_t m = 0;
    if (!NextField(text, kind, '\t')) return false;
    if (kind == "S") {
      if (!last || !NextField(text, first, '\n')) return false;
      keepSpell(*last, std::string(first));
    } else if (kind == "C") {
      if (!NextField(text, first, '\t') || !NextCounts(text, n, m)) return false;
      ChangeCounts& counts = changed_[std::string(first)];
      counts.records += n;
      counts.spells += m;
    } else if (kind == "M") {
      std::string_view line;
      if (!NextField(text, line, '\n') || !money_.decodeLine(line)) return false;
    } else if (kind == "T") {
      if (!NextField(text, first, '\t') || !NextField(text, second, '\t') ||
          !NextCounts(text, n, m)) {
        return false;
      }
      last = &transitions_[{std::string(first), std::string(second)}];
      last->count += n;
      // The spells the sender did not keep are counted all the same.
      last->spellCount += m;
    } else {
      return false;
    }
  }
  return true;
}

void WriteTransitionsCsv(std::ostream& out, const ComparisonSummary& summary,
                         const MoneyTerms* money) {
  std::string text = money ? "From,To,Count,Moved,MovedByTables,MovedByPrices,Before,After,Spells\n"
                           : "From,To,Count,Spells\n";
  // The money of each transition, by its codes.
  std::map<std::pair<std::string, std::string>, MoneyTotals> moneyOf;
  if (money) {
    for (const TransitionMoney& t : summary.money().transitions()) {
      moneyOf[{t.transition.from, t.transition.to}] = t.totals;
    }
  }
  auto appendMoney = [&](const MoneyTotals& totals) {
    const int decimals = money->decimals;
    for (const int64_t minor : {totals.moved(), totals.movedByTables(), totals.movedByPrices(),
                                totals.amounts[kBefore], totals.amounts[kAfter]}) {
      text += Money::fromMinor(minor).plain(decimals) + ',';
    }
  };
  std::string spells;
  for (const TransitionCount& t : summary.transitions()) {
    AppendCsvCell(text, t.transition.from, ',');
    text += ',';
    AppendCsvCell(text, t.transition.to, ',');
    text += ',' + std::to_string(t.count) + ',';
    if (money) appendMoney(moneyOf[{t.transition.from, t.transition.to}]);
    spells.clear();
    for (const std::string& id : t.spells) {
      if (!spells.empty()) spells += kListSeparator;
      spells += id;
    }
    AppendCsvCell(text, spells, ',');
    text += '\n';
  }
  if (money) {
    const MoneyTotals& unchanged = summary.money().unchanged();
    text += ",," + std::to_string(unchanged.spells) + ',';
    appendMoney(unchanged);
    text += '\n';
  }
  out << text;
}

}  // namespace talvik::host
