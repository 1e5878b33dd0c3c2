// The "Price" member a grouper writes for each record: the same as the price
// written on its own, whatever the records before it were priced at (the
// terms of the last member are written again when they are the same).
#include "host/batch/record_pricing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/pricing/price_writer.h"

namespace talvik::host {
namespace {

TEST(RecordPricingTest, EveryPriceMemberIsThePriceAsItIsWritten) {
  std::vector<TariffFault> faults;
  const std::unique_ptr<TariffSet> tariffs = TariffSet::load(TALVIK_DEMO_TARIFFS, faults);
  ASSERT_TRUE(tariffs);
  struct Terms {
    const char* setting;
    const char* date;
    const char* provider;
    int64_t total;  // minor units; negative: no total, a reason
  };
  // Terms repeated, changed one at a time, emptied, and back again.
  const Terms records[] = {
      {"elective", "2021-04-01", "RX1", 120000},
      {"elective", "2021-04-01", "RX1", 99},
      {"day-case", "2021-04-01", "RX1", 5000},
      {"day-case", "2021-05-02", "RX1", 5000},
      {"day-case", "2021-05-02", "R\"X\\2", -1},
      {"", "", "", -1},
      {"", "2021-05-02", "", -1},
      {"elective", "2021-04-01", "RX1", 120000},
      {"non-elective", "2021-04-01", "RX1", 7000},
  };
  for (const bool explained : {false, true}) {
    RecordPricing pricing({tariffs.get()}, PricingOptions{"", explained});
    for (const Terms& terms : records) {
      PriceResult price;
      price.mode = "APC";
      price.setting = terms.setting;
      price.date = terms.date;
      price.provider = terms.provider;
      if (terms.total >= 0) {
        price.total = Money::fromMinor(terms.total);
        price.components.push_back(
            {PriceComponentKind::kBase, "FF26B", {}, "", Money::fromMinor(terms.total)});
      } else {
        price.problems.push_back({NoPriceReason::kUnpricedHrg, "the set has no price for X"});
      }
      std::string member = "{\"Id\":\"1\"";
      pricing.appendPriceMember(price, member);
      std::string expected = "{\"Id\":\"1\",\"Price\":";
      AppendPriceJson(price, tariffs->manifest(), expected,
                      explained ? PriceDetail::kComponents : PriceDetail::kTotal);
      EXPECT_EQ(member, expected);
    }
  }
}

}  // namespace
}  // namespace talvik::host
