/*
 * Keeps running sums of what spells cost, in whole minor units, one set for each pair of HRG codes
 * and one for the spells whose HRG stayed the same. count feeds them spell by spell, while total
 * and transitions read them without changing them. encode writes the sums as lines of
 * tab-separated fields and decodeLine adds such a line to what is already held, so sums made apart
 * can be merged in one object.
 */
#include "host/compare/money_moved.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace talvik::host {
namespace {

template <class Number>
void AppendField(std::string& out, Number value) {
  out += '\t';
  out += std::to_string(value);
}

// Takes one field off the text and succeeds only when the whole of it is a number that fits the
// type: an empty field, "12x" or an overflow fails. The last field needs no tab after it.
template <class Number>
bool NextNumber(std::string_view& text, Number& value) {
  const size_t end = std::min(text.find('\t'), text.size());
  const std::string_view field = text.substr(0, end);
  const auto [at, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  text.remove_prefix(end == text.size() ? end : end + 1);
  return error == std::errc() && at == field.data() + field.size();
}

// A code must be followed by a tab, since numbers come after it, but may itself be empty.
bool NextCode(std::string_view& text, std::string& code) {
  const size_t end = text.find('\t');
  if (end == std::string_view::npos) return false;
  code.assign(text.substr(0, end));
  text.remove_prefix(end + 1);
  return true;
}

// The lowest int64_t has no positive counterpart, so the negation is done one short and the one
// added back unsigned: -5 becomes 4, then 5.
uint64_t Magnitude(int64_t minor) {
  return minor < 0 ? static_cast<uint64_t>(-(minor + 1)) + 1 : static_cast<uint64_t>(minor);
}

}  // namespace

void MoneyTotals::add(const MoneyTotals& other) {
  spells += other.spells;
  for (size_t side = 0; side < kMoneySides; ++side) {
    amounts[side] += other.amounts[side];
    unpriced[side] += other.unpriced[side];
  }
}

void MoneyMoved::count(const HRGTransition* transition,
                       const std::array<std::optional<Money>, kMoneySides>& totals) {
  MoneyTotals& into = transition ? transitions_[{transition->from, transition->to}] : unchanged_;
  ++into.spells;
  for (size_t side = 0; side < kMoneySides; ++side) {
    // A spell that costs 100 before and has no price after therefore adds -100 to what moved, and
    // one to the unpriced spells of the second side.
    if (totals[side]) {
      into.amounts[side] += totals[side]->minor();
    } else {
      ++into.unpriced[side];
    }
  }
}

MoneyTotals MoneyMoved::total() const {
  MoneyTotals sum = unchanged_;
  for (const auto& [key, totals] : transitions_) sum.add(totals);
  return sum;
}

std::vector<TransitionMoney> MoneyMoved::transitions() const {
  std::vector<TransitionMoney> sorted;
  sorted.reserve(transitions_.size());
  for (const auto& [key, totals] : transitions_) {
    sorted.push_back({{key.first, key.second}, totals});
  }
  // The map is in code order already; a stable sort keeps it among equals.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TransitionMoney& a, const TransitionMoney& b) {
                     // Comparing magnitudes puts a move of -500 ahead of one of +300.
                     return Magnitude(a.totals.moved()) > Magnitude(b.totals.moved());
                   });
  return sorted;
}

std::string MoneyMoved::encode() const {
  std::string text;
  auto line = [&text](std::string_view from, std::string_view to, const MoneyTotals& totals) {
    text += "M\t";
    text += from;
    text += '\t';
    text += to;
    AppendField(text, totals.spells);
    for (size_t side = 0; side < kMoneySides; ++side) {
      AppendField(text, totals.amounts[side]);
      AppendField(text, totals.unpriced[side]);
    }
    text += '\n';
  };
  for (const auto& [key, totals] : transitions_) line(key.first, key.second, totals);
  if (unchanged_.spells > 0) line("", "", unchanged_);
  return text;
}

// Reads the fields in the order encode writes them and adds nothing until the whole line has
// proved good, so a rejected line leaves the sums as they were. Two empty codes mean the unchanged
// spells.
bool MoneyMoved::decodeLine(std::string_view fields) {
  std::string from, to;
  MoneyTotals totals;
  if (!NextCode(fields, from) || !NextCode(fields, to) || !NextNumber(fields, totals.spells)) {
    return false;
  }
  for (size_t side = 0; side < kMoneySides; ++side) {
    if (!NextNumber(fields, totals.amounts[side]) || !NextNumber(fields, totals.unpriced[side])) {
      return false;
    }
  }
  if (!fields.empty()) return false;
  (from.empty() && to.empty() ? unchanged_ : transitions_[{from, to}]).add(totals);
  return true;
}

// Only an amount above zero is given its sign here; zero gets no plus.
std::string MovedText(int64_t minor, int decimals) {
  const std::string text = Money::fromMinor(minor).grouped(decimals);
  return minor > 0 ? "+" + text : text;
}

std::string AmountText(int64_t minor, int decimals) {
  return Money::fromMinor(minor).grouped(decimals);
}

}  // namespace talvik::host
