// The demonstration tariffs: sound, an invented price for every HRG each
// demonstration table set can give and for nothing else, a price for every
// example that groups, and the next year's differences as its README names
// them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/csv/csv_codec.h"
#include "host/pricing/price_writer.h"
#include "host/pricing/pricer.h"
#include "host/pricing/pricing_request.h"
#include "host/pricing/tariff_diff.h"
#include "host/tables/table_set.h"

namespace talvik::host {
namespace {

namespace fs = std::filesystem;
using Codes = std::set<std::string>;

std::unique_ptr<TariffSet> Load(const std::string& folder) {
  std::vector<TariffFault> faults;
  std::unique_ptr<TariffSet> set = TariffSet::load(folder, faults);
  for (const TariffFault& fault : faults) ADD_FAILURE() << fault.text();
  return set;
}

// The HRGs of a table set's trigger rows, by the hierarchy and trigger item
// that give them; error HRGs and the rows that give no HRG (programme budgeting
// categories, best-practice markers) left out.
std::map<std::string, std::map<std::string, Codes>> TriggerHrgs(const std::string& tables) {
  std::map<std::string, std::map<std::string, Codes>> hrgs;
  for (const auto& entry : fs::directory_iterator(tables + "/TriggerAndRulesToHrg")) {
    std::ifstream in(entry.path());
    std::string line;
    std::getline(in, line);  // the header
    std::vector<std::string> cells;
    std::string error;
    while (std::getline(in, line)) {
      if (!SplitCsvRow(line, ',', cells, error) || cells.size() < 5) continue;
      const std::string& hierarchy = cells[0];
      const std::string& hrg = cells[4];
      if (hierarchy == "PBC1" || hierarchy == "ABP1" || hrg.starts_with("UZ")) continue;
      hrgs[hierarchy][cells[1]].insert(hrg);
    }
  }
  return hrgs;
}

// The HRGs that each setting and the unbundled prices must price.
std::map<std::string, Codes> Expected(const std::string& tables) {
  const auto hrgs = TriggerHrgs(tables);
  auto of = [&hrgs](const std::string& hierarchy, const std::string& item = "") {
    Codes codes;
    if (!hrgs.contains(hierarchy)) return codes;
    for (const auto& [trigger, found] : hrgs.at(hierarchy)) {
      if (item.empty() || trigger == item) codes.insert(found.begin(), found.end());
    }
    return codes;
  };
  auto join = [](std::initializer_list<Codes> parts) {
    Codes all;
    for (const Codes& part : parts) all.insert(part.begin(), part.end());
    return all;
  };
  const Codes admitted = join({of("Core1"), of("Core3"), of("Core4"), of("Core5"), of("Core7")});
  // An attendance's own HRGs, which the outpatient mode writes without a table row.
  const Codes attendances{"WF01A", "WF01B", "WF01C", "WF01D", "WF02A", "WF02B", "WF02C", "WF02D"};
  std::map<std::string, Codes> expected{
      {"elective", admitted},
      {"non-elective", admitted},
      {"day-case", admitted},
      {"outpatient", join({of("Core1", "OPCS"), of("Core5"), of("Core6"), attendances})},
      {"emergency", of("EM")},
      {"critical-care", join({of("ACC1"), of("PCC1"), of("PCC2"), of("NCC1")})},
      {"renal", of("Renal")},
  };
  Codes unbundled;
  for (const char* hierarchy :
       {"Uassess", "UChem1", "UChem2", "UDrugs", "URad", "URadiot1", "URadiot2", "Urehab", "URenal",
        "UNPCC", "USPC1", "USPC2", "USPC3"}) {
    const Codes codes = of(hierarchy);
    unbundled.insert(codes.begin(), codes.end());
  }
  expected["unbundled"] = unbundled;
  return expected;
}

struct DemoPair {
  const char* tables;   // the plain sources
  const char* tariffs;  // as the build copies them
  const char* enciphered;
};
const DemoPair kDemos[] = {
    {"tables/demo", TALVIK_DEMO_TARIFFS, TALVIK_DEMO_TABLES},
    {"tables/demo-next", TALVIK_DEMO_NEXT_TARIFFS, TALVIK_DEMO_NEXT_TABLES},
};

TEST(DemoTariffsTest, PriceEveryHrgOfTheirTablesAndNothingElse) {
  for (const DemoPair& demo : kDemos) {
    SCOPED_TRACE(demo.tariffs);
    const std::unique_ptr<TariffSet> set = Load(demo.tariffs);
    ASSERT_NE(set, nullptr);
    std::map<std::string, Codes> priced;
    for (const PriceRow& row : set->contents().prices) priced[row.setting].insert(row.hrg);
    for (const UnbundledPrice& row : set->contents().unbundled) priced["unbundled"].insert(row.hrg);
    const std::map<std::string, Codes> expected =
        Expected(TALVIK_SOURCE_DIR + std::string(demo.tables));
    EXPECT_EQ(priced, expected);
    // One period, so that no record needs a date.
    EXPECT_TRUE(set->singlePeriod().has_value());
  }
}

TEST(DemoTariffsTest, EveryExampleThatGroupsHasAPrice) {
  std::vector<std::string> requests;
  for (const auto& entry : fs::directory_iterator(TALVIK_SOURCE_DIR "examples")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".jsonl" || name.find(".expected.") != std::string::npos ||
        name.find(".explain.") != std::string::npos) {
      continue;
    }
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) requests.push_back(line);
    }
  }
  ASSERT_GT(requests.size(), 100u);
  for (const DemoPair& demo : kDemos) {
    SCOPED_TRACE(demo.tariffs);
    const std::unique_ptr<TariffSet> tariffs = Load(demo.tariffs);
    ASSERT_NE(tariffs, nullptr);
    TableSet tables(demo.enciphered);
    ASSERT_TRUE(tables.prepare());
    Pricer pricer(*tariffs);
    size_t priced = 0;
    for (const std::string& line : requests) {
      const std::string request = RequestWithPricingItems(line);
      const std::string response = tables.group(request);
      const PriceResult price = pricer.price(request, response);
      if (price.priced()) {
        ++priced;
        continue;
      }
      // An example may lack a price for a reason of its own (an error group, an
      // episode without an HRG, a spell without episodes), never for want of a
      // tariff.
      bool ownReason = false;
      for (const PriceProblem& problem : price.problems) {
        EXPECT_NE(problem.reason, NoPriceReason::kUnpricedHrg) << problem.message;
        EXPECT_NE(problem.reason, NoPriceReason::kNoRowOnDate) << problem.message;
        EXPECT_NE(problem.reason, NoPriceReason::kNoFactor) << problem.message;
        ownReason = ownReason || problem.reason == NoPriceReason::kErrorGroup ||
                    problem.reason == NoPriceReason::kNoHrg ||
                    problem.reason == NoPriceReason::kNoStay;
      }
      EXPECT_TRUE(ownReason) << PriceLine(price, tariffs->manifest()) << "\n"
                             << request << "\n"
                             << response;
    }
    EXPECT_GT(priced, 70u);
  }
}

TEST(DemoTariffsTest, TheNextYearDiffersAsItsReadmeSays) {
  const std::unique_ptr<TariffSet> demo = Load(TALVIK_DEMO_TARIFFS);
  const std::unique_ptr<TariffSet> next = Load(TALVIK_DEMO_NEXT_TARIFFS);
  ASSERT_NE(demo, nullptr);
  ASSERT_NE(next, nullptr);
  std::vector<std::string> changes;
  for (const TariffChange& change : DiffTariffSets(*demo, *next)) changes.push_back(change.what);
  EXPECT_EQ(changes,
            (std::vector<std::string>{
                "manifest Name", "price AA37Z (day-case)", "price AA37Z (elective)",
                "price AA37Z (non-elective)", "price EY41A (non-elective)",
                "price FF26A (non-elective)", "price HT11Z (day-case)", "price HT11Z (elective)",
                "price HT11Z (non-elective)", "unbundled VC41Z", "factor RX1"}));
  // The copies the build makes are the sources as they stand.
  for (const char* file : {"manifest.csv", "prices.csv"}) {
    std::ifstream source(TALVIK_SOURCE_DIR "tariffs/demo/" + std::string(file));
    std::ifstream copy(TALVIK_DEMO_TARIFFS + std::string(file));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(source), {}),
              std::string(std::istreambuf_iterator<char>(copy), {}));
  }
}

}  // namespace
}  // namespace talvik::host
