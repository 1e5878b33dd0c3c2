// MoneyMoved: the money a comparison of two table sets moves when both sides
// are priced (`talvik compare --tariffs A [--tariffs B]`). Each spell is
// counted with three totals: the first side's results at the first side's
// prices (before), the second side's at the second side's (after), and the
// second side's results at the first side's prices, so that what moved
// splits exactly into what the new tables moved at the old prices and what
// the new prices moved:
//
//   moved = after - before
//         = (tables at old prices - before) + (after - tables at old prices)
//
// A spell without a price on one of the three counts as nothing there, and
// is counted among the spells without a price. The spells are kept per HRG
// transition (the first of the spell), and apart those whose HRG did not
// change.
#ifndef TALVIK_HOST_COMPARE_MONEY_MOVED_H_
#define TALVIK_HOST_COMPARE_MONEY_MOVED_H_

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/compare/response_comparison.h"
#include "host/pricing/money.h"

namespace talvik::host {

// The three totals a spell is priced at, in this order.
enum MoneySide : size_t { kBefore, kAfter, kTablesAtOldPrices };
inline constexpr size_t kMoneySides = 3;

struct MoneyTotals {
  uint64_t spells = 0;
  // Each side's sum, in minor units.
  std::array<int64_t, kMoneySides> amounts{};
  std::array<uint64_t, kMoneySides> unpriced{};  // spells without a price there

  int64_t moved() const { return amounts[kAfter] - amounts[kBefore]; }
  int64_t movedByTables() const { return amounts[kTablesAtOldPrices] - amounts[kBefore]; }
  int64_t movedByPrices() const { return amounts[kAfter] - amounts[kTablesAtOldPrices]; }
  void add(const MoneyTotals& other);
};

struct TransitionMoney {
  HRGTransition transition;
  MoneyTotals totals;
};

class MoneyMoved {
 public:
  // One spell, priced at `totals` (none: no price there); `transition` is its
  // first HRG transition, or null when its HRG did not change.
  void count(const HRGTransition* transition,
             const std::array<std::optional<Money>, kMoneySides>& totals);

  // Every spell, and those whose HRG did not change.
  MoneyTotals total() const;
  const MoneyTotals& unchanged() const { return unchanged_; }
  // The spells of each transition, the most money moved (either way) first.
  std::vector<TransitionMoney> transitions() const;

  // The text form of ComparisonSummary (see there): a line per transition,
  // "M\tfrom\tto\t" and the counts, then one for the unchanged spells, with
  // empty codes. `decodeLine` adds one such line, without its "M\t".
  std::string encode() const;
  bool decodeLine(std::string_view fields);

 private:
  MoneyTotals unchanged_;
  std::map<std::pair<std::string, std::string>, MoneyTotals> transitions_;
};

// What a comparison's money is in, for people: the currency and its
// decimals, and the names of the tariff sets that priced each side.
struct MoneyTerms {
  std::string currency;
  int decimals = 2;
  std::string before;  // the first side's tariff set
  std::string after;   // the second side's
};

// "+1,234.00", "-56.70", "0.00": an amount moved, its sign always shown.
std::string MovedText(int64_t minor, int decimals);
// "1,234.00": a sum paid.
std::string AmountText(int64_t minor, int decimals);

}  // namespace talvik::host

#endif  // TALVIK_HOST_COMPARE_MONEY_MOVED_H_
