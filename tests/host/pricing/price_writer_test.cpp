// A price as the "Price" member of a response and as one line of text.
#include "host/pricing/price_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace talvik::host {
namespace {

// Sets the currency alone and leaves the rest of the manifest at its defaults, with which the
// expected texts have two decimals.
TariffManifest Manifest() {
  TariffManifest manifest;
  manifest.currency = "XTS";
  return manifest;
}

// A price put together by hand, with no pricer involved. The total is written out, not summed, so
// whoever changes an amount must keep 120000 + 300000 = 420000 and the arithmetic texts in step.
PriceResult Priced() {
  PriceResult price;
  price.mode = "APC";
  price.setting = "elective";
  price.date = "2021-05-01";
  price.components.push_back({PriceComponentKind::kBase,
                              "FF26B",
                              {{"Setting", "elective"}, {"Base", "1200.00"}},
                              "base price of FF26B (elective) = 1,200.00",
                              Money::fromMinor(120000)});
  price.components.push_back({PriceComponentKind::kExcessDays,
                              "FF26B",
                              {{"Days", "12"}, {"PerDay", "250.00"}},
                              "12 days beyond the trim point of 5 × 250.00 = 3,000.00",
                              Money::fromMinor(300000)});
  price.total = Money::fromMinor(420000);
  return price;
}

// Compares the whole text, so the order of members counts as well. The mode is set in the price
// but is not written.
TEST(PriceWriterTest, WritesAPriceAsJson) {
  EXPECT_EQ(PriceJson(Priced(), Manifest()),
            R"({"Currency":"XTS","Setting":"elective","Date":"2021-05-01","Total":"4200.00",)"
            R"("Components":[{"Kind":"base","HRG":"FF26B","Inputs":{"Setting":"elective",)"
            R"("Base":"1200.00"},"Arithmetic":"base price of FF26B (elective) = 1,200.00",)"
            R"("Amount":"1200.00"},{"Kind":"excess days","HRG":"FF26B","Inputs":{"Days":"12",)"
            R"("PerDay":"250.00"},"Arithmetic":"12 days beyond the trim point of 5 × 250.00 = )"
            R"(3,000.00","Amount":"3000.00"}]})");
  // A result without a price has no setting, date or total, and those members are left out instead
  // of being written empty. "Reasons" takes their place, while "Components" stays as an empty
  // array.
  PriceResult none;
  none.problems.push_back({NoPriceReason::kUnpricedHrg, "the set has no price for \"X\""});
  EXPECT_EQ(PriceJson(none, Manifest()),
            R"({"Currency":"XTS","Reasons":[{"Reason":"unpriced-hrg",)"
            R"("Message":"the set has no price for \"X\""}],"Components":[]})");
}

// A priced record gives its components' arithmetic and then the total with the currency. An
// unpriced one gives the messages of its problems in the order they were added, without a
// currency.
TEST(PriceWriterTest, WritesAPriceAsOneLine) {
  EXPECT_EQ(PriceLine(Priced(), Manifest()),
            "elective on 2021-05-01: base price of FF26B (elective) = 1,200.00; 12 days beyond "
            "the trim point of 5 × 250.00 = 3,000.00; total 4,200.00 XTS");
  PriceResult none;
  none.problems.push_back({NoPriceReason::kErrorGroup, "the spell grouped to the error HRG UZ01Z"});
  none.problems.push_back({NoPriceReason::kNoDate, "the record has no DISDATE"});
  EXPECT_EQ(PriceLine(none, Manifest()),
            "no price: the spell grouped to the error HRG UZ01Z; the record has no DISDATE");
}

// The member goes in before the closing brace, with a comma if the object already has members, and
// what surrounds it is kept, such as a newline after the brace. A text that is not an object gives
// false and stays as it was.
TEST(PriceWriterTest, AddsThePriceAsTheLastMember) {
  PriceResult none;
  none.problems.push_back({NoPriceReason::kNoHrg, "x"});
  // The expected results are built from PriceJson itself, so these cases check where the member is
  // placed and not what it contains.
  const std::string price = PriceJson(none, Manifest());
  struct Case {
    std::string response;
    bool added;
    std::string result;
  };
  const Case cases[] = {
      {R"({"Success":true,"Episodes":[]})", true,
       R"({"Success":true,"Episodes":[],"Price":)" + price + "}"},
      {"{\"Id\":\"1\"}\n", true, "{\"Id\":\"1\",\"Price\":" + price + "}\n"},
      {"{}", true, R"({"Price":)" + price + "}"},
      {"{ }", true, R"({ "Price":)" + price + "}"},
      {"[]", false, "[]"},
      {"}", false, "}"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    // The response is edited in place, so each case works on a copy.
    std::string response = c.response;
    EXPECT_EQ(AddPriceMember(response, none, Manifest()), c.added) << c.response;
    EXPECT_EQ(response, c.result);
  }
}

// Components may come without their explanation, as from a Pricer whose second option is false.
// The JSON then omits "Inputs" and "Arithmetic", and the line falls back on kind, HRG and amount.
TEST(PriceWriterTest, ComponentsWithoutTheirArithmeticAreWrittenWithout) {
  PriceResult price = Priced();
  for (PriceComponent& component : price.components) {
    component.inputs.clear();
    component.arithmetic.clear();
  }
  EXPECT_EQ(PriceJson(price, Manifest()),
            R"({"Currency":"XTS","Setting":"elective","Date":"2021-05-01","Total":"4200.00",)"
            R"("Components":[{"Kind":"base","HRG":"FF26B","Amount":"1200.00"},)"
            R"({"Kind":"excess days","HRG":"FF26B","Amount":"3000.00"}]})");
  EXPECT_EQ(PriceLine(price, Manifest()),
            "elective on 2021-05-01: base FF26B 1,200.00; excess days FF26B 3,000.00; total "
            "4,200.00 XTS");
}

}  // namespace
}  // namespace talvik::host
