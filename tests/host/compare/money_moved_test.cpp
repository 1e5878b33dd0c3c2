// MoneyMoved: the three totals of each spell summed per transition, split
// exactly, and carried between processes through ComparisonSummary's text.
#include "host/compare/money_moved.h"

#include <gtest/gtest.h>

#include "host/compare/comparison_summary.h"

namespace talvik::host {
namespace {

std::optional<Money> Minor(int64_t minor) { return Money::fromMinor(minor); }

TEST(MoneyMovedTest, SpellsSumPerTransitionAndSplitExactly) {
  ComparisonSummary summary;
  MoneyMoved& money = summary.money();
  const HRGTransition cheaper{"FF26B", "FF26A"};
  const HRGTransition added{"AA35A", "AA37Z"};
  money.count(&cheaper, {Minor(336375), Minor(246840), Minor(278415)});
  money.count(&cheaper, {Minor(336375), Minor(246840), Minor(278415)});
  // No old price for the new HRG: nothing there, counted as unpriced.
  money.count(&added, {Minor(658260), Minor(729810), std::nullopt});
  money.count(nullptr, {Minor(389160), Minor(465120), Minor(389160)});
  money.count(nullptr, {std::nullopt, std::nullopt, std::nullopt});

  const MoneyTotals total = money.total();
  EXPECT_EQ(total.spells, 5u);
  EXPECT_EQ(total.moved(), total.movedByTables() + total.movedByPrices());
  EXPECT_EQ(total.unpriced, (std::array<uint64_t, kMoneySides>{1, 1, 2}));
  EXPECT_EQ(money.unchanged().spells, 2u);
  EXPECT_EQ(money.unchanged().movedByPrices(), 465120 - 389160);
  const std::vector<TransitionMoney> transitions = money.transitions();
  ASSERT_EQ(transitions.size(), 2u);
  // The most money moved first, whichever way.
  EXPECT_EQ(transitions[0].transition, cheaper);
  EXPECT_EQ(transitions[0].totals.moved(), 2 * (246840 - 336375));
  EXPECT_EQ(transitions[0].totals.movedByTables(), 2 * (278415 - 336375));
  EXPECT_EQ(transitions[1].totals.movedByTables(), -658260);
  EXPECT_EQ(transitions[1].totals.movedByPrices(), 729810);

  // Two workers' texts read one after the other sum.
  const std::string text = summary.encode();
  ComparisonSummary joined;
  ASSERT_TRUE(joined.decode(text + text));
  const MoneyTotals twice = joined.money().total();
  EXPECT_EQ(twice.spells, 10u);
  EXPECT_EQ(twice.amounts, (std::array<int64_t, kMoneySides>{
                               2 * total.amounts[0], 2 * total.amounts[1], 2 * total.amounts[2]}));
  EXPECT_EQ(joined.money().unchanged().spells, 4u);
  for (const char* damaged :
       {"M\tA\tB\t1\t2\n", "M\tA\tB\t1\t2\t0\t3\t0\t4\tx\n", "M\tA\tB\t1\t2\t0\t3\t0\t4\t0\t9\n"}) {
    ComparisonSummary refused;
    EXPECT_FALSE(refused.decode(damaged)) << damaged;
  }

  EXPECT_EQ(MovedText(-179070, 2), "-1,790.70");
  EXPECT_EQ(MovedText(71550, 2), "+715.50");
  EXPECT_EQ(MovedText(0, 2), "0.00");
}

}  // namespace
}  // namespace talvik::host
