// Pricing random grouped records with the demonstration tariffs: the parts of
// a price always add up to its total, and a longer stay never costs less.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/pricing/pricer.h"

namespace talvik::host {
namespace {

// Reads the folder that the macro TALVIK_DEMO_TARIFFS names, which the build has to define. A
// fault is recorded as a failure without stopping the test, so callers still check the result for
// null.
std::unique_ptr<TariffSet> DemoTariffs() {
  std::vector<TariffFault> faults;
  std::unique_ptr<TariffSet> set = TariffSet::load(TALVIK_DEMO_TARIFFS, faults);
  for (const TariffFault& fault : faults) ADD_FAILURE() << fault.text();
  return set;
}

// The items that make a spell elective, non-elective or a day case under the
// demonstration rules.
struct SettingItems {
  const char* setting;
  const char* admimeth;
  const char* classpat;
};
constexpr SettingItems kSettings[] = {
    {"elective", "11", "1"}, {"non-elective", "21", "1"}, {"day-case", "12", "2"}};

// Starts from a default amount of zero. The sum is dereferenced unchecked, so the components must
// add up to an amount that Money can hold.
Money SumOf(const PriceResult& price) {
  Money sum;
  for (const PriceComponent& component : price.components) sum = *sum.plus(component.amount);
  return sum;
}

// Draws a price row, builds a record that leads to it, and prices that record for stays of 0 to 60
// days. Provider and unbundled HRGs stay fixed over those days, so a change in the total comes
// from the stay alone.
TEST(PricerPropertyTest, ComponentsAddUpAndLongerStaysNeverCostLess) {
  const std::unique_ptr<TariffSet> set = DemoTariffs();
  ASSERT_NE(set, nullptr);
  const Pricer pricer(*set);
  const std::vector<PriceRow>& prices = set->contents().prices;
  const std::vector<UnbundledPrice>& unbundled = set->contents().unbundled;
  const char* providers[] = {"RX1", "RX2", "RX7", ""};
  // The fixed seed repeats the same records from run to run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 random(20240401);
  auto pick = [&random](size_t count) {
    // Both bounds are inclusive, hence count - 1. A count of zero would wrap round to the largest
    // size_t, so the lists drawn from must not be empty.
    return std::uniform_int_distribution<size_t>(0, count - 1)(random);
  };
  int priced = 0;
  for (int i = 0; i < 3000; ++i) {
    const PriceRow& row = prices[pick(prices.size())];
    const SettingItems* items = nullptr;
    for (const SettingItems& candidate : kSettings) {
      if (row.setting == candidate.setting) items = &candidate;
    }
    if (items == nullptr) continue;  // a price of another mode
    GroupedRecord record;
    record.mode = "APC";
    record.success = true;
    record.hrg = row.hrg;
    record.requestItems = {{"ADMIMETH", items->admimeth}, {"CLASSPAT", items->classpat}};
    // The empty provider leaves PROCODET out of the record, which also tries the price of a record
    // with no provider.
    if (const char* provider = providers[pick(4)]; *provider != '\0') {
      record.requestItems.emplace_back("PROCODET", provider);
    }
    // Adds none to three unbundled HRGs of 1 to 20 units, written as "HRG*units". The same HRG may
    // be drawn twice.
    for (size_t u = pick(4); u > 0; --u) {
      record.unbundled.push_back(unbundled[pick(unbundled.size())].hrg + "*" +
                                 std::to_string(1 + pick(20)));
    }
    std::optional<Money> previous;
    for (int stay = 0; stay <= 60; ++stay) {
      record.stay = std::to_string(stay);
      const PriceResult price = pricer.price(record);
      ASSERT_TRUE(price.priced()) << row.hrg << " " << row.setting << ": "
                                  << price.problems.front().message;
      ++priced;
      EXPECT_EQ(price.setting, row.setting);
      EXPECT_EQ(SumOf(price), *price.total) << row.hrg << " stay " << stay;
      for (const PriceComponent& component : price.components) {
        // The provider factor is the one component that may be negative: a factor of 0.98 takes 2%
        // off.
        if (component.kind != PriceComponentKind::kProviderFactor) {
          EXPECT_GE(component.amount.minor(), 0) << component.arithmetic;
        }
      }
      if (previous) {
        // Equal totals are allowed here, since days up to the trim point cost nothing more.
        EXPECT_GE(*price.total, *previous) << row.hrg << " " << row.setting << " stay " << stay;
      }
      // Beyond the trim point each further day must add to the total. With a trim point of 5, the
      // first such comparison is stay 6 against stay 5.
      if (row.trimDays && stay > *row.trimDays && previous) {
        EXPECT_GT(*price.total, *previous) << row.hrg << " stay " << stay;
      }
      previous = price.total;
    }
  }
  // Guards against a test that passes because it skipped nearly every row. A record counts 61
  // times, so at least 984 of the 3000 draws must be priced.
  EXPECT_GT(priced, 60 * 1000);
}

TEST(PricerPropertyTest, RecordsOfEveryOtherModeAddUp) {
  const std::unique_ptr<TariffSet> set = DemoTariffs();
  ASSERT_NE(set, nullptr);
  const Pricer pricer(*set);
  struct ModeSetting {
    const char* mode;
    const char* setting;
  };
  const ModeSetting modes[] = {{"ACC", "critical-care"}, {"PCC", "critical-care"},
                               {"NCC", "critical-care"}, {"NAC", "outpatient"},
                               {"EM", "emergency"},      {"NRD", "renal"}};
  std::mt19937 random(7);
  auto pick = [&random](size_t count) {
    return std::uniform_int_distribution<size_t>(0, count - 1)(random);
  };
  // The HRGs that can be drawn for each mode, by the setting it is priced under. Every setting
  // listed above needs a row in the demonstration set, or pick would be called with zero.
  std::vector<std::vector<std::string>> hrgsOf(std::size(modes));
  for (size_t m = 0; m < std::size(modes); ++m) {
    for (const PriceRow& row : set->contents().prices) {
      if (row.setting == modes[m].setting) hrgsOf[m].push_back(row.hrg);
    }
  }
  for (int i = 0; i < 2000; ++i) {
    const size_t m = pick(std::size(modes));
    GroupedRecord record;
    record.mode = modes[m].mode;
    for (size_t e = 1 + pick(5); e > 0; --e) {
      GroupedEpisode& episode = record.episodes.emplace_back();
      episode.success = true;
      episode.hrg = hrgsOf[m][pick(hrgsOf[m].size())];
      // Days are given in every mode, though not each mode charges by them: in PCC an episode
      // counts as one day.
      episode.criticalCareDays = std::to_string(1 + pick(30));
      // Unbundled units go to about half of the NAC episodes, so the demonstration set must price
      // VC40Z.
      if (record.mode == std::string("NAC") && pick(2) == 0) episode.unbundled = {"VC40Z*3"};
    }
    const PriceResult price = pricer.price(record);
    ASSERT_TRUE(price.priced()) << record.mode << ": " << price.problems.front().message;
    EXPECT_EQ(SumOf(price), *price.total);
  }
}

}  // namespace
}  // namespace talvik::host
