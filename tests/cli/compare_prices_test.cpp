// talvik compare --tariffs: the money moved between the two demonstration
// years, in all and per HRG transition, splits into what the new tables and
// what the new prices moved, as pricing each side with `talvik group` adds
// up; one tariff set prices both sides; misuses are refused.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/group_test_support.h"
#include "cli/tariff_test_support.h"

namespace talvik::test {
namespace {

namespace fs = std::filesystem;

const std::string kTables = TALVIK_DEMO_TABLES;
const std::string kNextTables = TALVIK_DEMO_NEXT_TABLES;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Every example request in one file.
fs::path AllExamples(const TempDir& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(TALVIK_SOURCE_DIR) / "examples")) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".jsonl") && !name.ends_with(".expected.jsonl") &&
        !name.ends_with(".explain.jsonl")) {
      files.push_back(entry);
    }
  }
  std::sort(files.begin(), files.end());
  std::string all;
  for (const fs::path& file : files) all += ReadFile(file);
  WriteFile(dir / "all.jsonl", all);
  return dir / "all.jsonl";
}

// What `talvik group --tables T --tariffs P` pays for the input, in minor
// units, and how many records it leaves without a price.
struct Paid {
  int64_t minor = 0;
  int unpriced = 0;
};
Paid PaidBy(const std::string& tables, const std::string& tariffs, const fs::path& input,
            const TempDir& dir) {
  const CommandResult run =
      RunTalvik({"group", "-q", "--tables", tables, "--tariffs", tariffs, input.string()}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  Paid paid;
  for (const std::string& line : Lines(run.out)) {
    rapidjson::Document response;
    response.Parse(line.c_str());
    const rapidjson::Value& price = response["Price"];
    if (!price.HasMember("Total")) {
      ++paid.unpriced;
      continue;
    }
    const std::string total = price["Total"].GetString();
    const size_t point = total.find('.');
    paid.minor += std::stoll(total.substr(0, point)) * 100 + std::stoll(total.substr(point + 1));
  }
  return paid;
}

std::string Amount(int64_t minor) {
  std::string text = std::to_string(minor / 100) + "." + std::to_string(minor % 100 / 10) +
                     std::to_string(minor % 10);
  for (int at = static_cast<int>(text.find('.')) - 3; at > 0; at -= 3) text.insert(at, ",");
  return text;
}

TEST(ComparePricesTest, TheMoneyMovedSplitsIntoTablesAndPrices) {
  const TempDir dir;
  const fs::path input = AllExamples(dir);
  const CommandResult run = RunTalvik(
      {"compare", "--tables", "demo=" + kTables, "--tables", "next=" + kNextTables, "--tariffs",
       kDemoTariffs, "--tariffs", kNextTariffs, input.string(), "-o", (dir / "out").string(),
       "--summary", (dir / "summary.csv").string(), "--report", (dir / "report.html").string()},
      dir);
  ASSERT_EQ(run.status, 1) << run.err;  // the tables differ
  // The records written are those without --tariffs.
  const CommandResult unpriced =
      RunTalvik({"compare", "--tables", "demo=" + kTables, "--tables", "next=" + kNextTables,
                 input.string(), "-o", (dir / "unpriced").string()},
                dir);
  EXPECT_EQ(ReadFile(dir / "out"), ReadFile(dir / "unpriced"));

  // Each side as talvik group prices it.
  const Paid before = PaidBy(kTables, kDemoTariffs, input, dir);
  const Paid after = PaidBy(kNextTables, kNextTariffs, input, dir);
  const Paid atOldPrices = PaidBy(kNextTables, kDemoTariffs, input, dir);
  EXPECT_TRUE(Has(run.err, "  paid under demo                        " + Amount(before.minor)))
      << run.err;
  EXPECT_TRUE(Has(run.err, "  paid under next                        " + Amount(after.minor)))
      << run.err;
  EXPECT_TRUE(Has(run.err, "-" + Amount(before.minor - after.minor) + "\n")) << run.err;
  EXPECT_TRUE(Has(run.err, "  by the new tables at the old prices   -" +
                               Amount(before.minor - atOldPrices.minor)))
      << run.err;
  EXPECT_TRUE(Has(run.err, "    by the new prices                     +" +
                               Amount(after.minor - atOldPrices.minor)))
      << run.err;
  EXPECT_TRUE(Has(
      run.err, "spells without a price, counted as nothing: " + std::to_string(before.unpriced) +
                   " spells under demo, " + std::to_string(after.unpriced) + " under next, " +
                   std::to_string(atOldPrices.unpriced) + " of next's results at the old prices"))
      << run.err;

  // Per transition, worked from the tariffs: APC-ME-1 and APC-1E-1 are paid
  // FF26B 3,250.00 × 1.0350 = 3,363.75 each before; FF26A at the old prices
  // 2,690.00 × 1.0350 = 2,784.15, at the new 2,420.00 × 1.0200 = 2,468.40.
  // AA37Z has no old price: APC-ME-2 moves all its old price by the tables,
  // and all its new one, (1,065.00 + 170.00 + 14 × 410.00) × 1.0200, by the
  // prices. The spells whose HRG did not change moved by the prices alone
  // (EY41A's trim point, VC41Z, RX1's factor).
  const std::vector<std::string> rows = Lines(ReadFile(dir / "summary.csv"));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], "From,To,Count,Moved,MovedByTables,MovedByPrices,Before,After,Spells");
  EXPECT_EQ(rows[1], "FF26B,FF26A,2,-1790.70,-1159.20,-631.50,6727.50,4936.80,APC-ME-1;APC-1E-1");
  EXPECT_EQ(rows[2], "AA35A,AA37Z,1,715.50,-6582.60,7298.10,6582.60,7298.10,APC-ME-2");
  EXPECT_TRUE(rows[3].starts_with("HT11Z,HT12A,1,")) << rows[3];
  EXPECT_TRUE(rows[4].starts_with(",,126,")) << rows[4];
  EXPECT_TRUE(Has(rows[4], ",0.00,")) << rows[4];

  const std::string page = ReadFile(dir / "report.html");
  for (const std::string& shown :
       {std::string("<h2>Money moved</h2>"),
        "<tr><td>Paid under demo</td><td class=\"n\">" + Amount(before.minor) + "</td></tr>",
        std::string("<th class=\"n\">Moved (XTS)</th>"),
        std::string("<td class=\"n\">-1,790.70</td><td class=\"n\">-1,159.20</td>"
                    "<td class=\"n\">-631.50</td>")}) {
    EXPECT_TRUE(Has(page, shown)) << shown;
  }
}

TEST(ComparePricesTest, OneSetPricesBothSidesAndCsvSpellsCountOnce) {
  const TempDir dir;
  const CommandResult run =
      RunTalvik({"compare", "--tables", kTables, "--tables", kNextTables, "--tariffs", kDemoTariffs,
                 TALVIK_SOURCE_DIR "examples/extract.csv", "-o", (dir / "out").string(),
                 "--summary", (dir / "summary.csv").string()},
                dir);
  ASSERT_EQ(run.status, 1) << run.err;
  // S1, two rows, FF26B to FF26A: (2,690.00 - 3,250.00) × 1.0350, all of it
  // by the tables.
  const std::vector<std::string> rows = Lines(ReadFile(dir / "summary.csv"));
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[1], "FF26B,FF26A,1,-579.60,-579.60,0.00,3363.75,2784.15,S1");
  const std::vector<std::string> lines = Lines(run.err);
  const auto byPrices = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("    by the new prices ");
  });
  ASSERT_NE(byPrices, lines.end()) << run.err;
  EXPECT_TRUE(byPrices->ends_with(" 0.00")) << *byPrices;
}

TEST(ComparePricesTest, MisusesAreRefused) {
  const TempDir dir;
  const fs::path euro = dir / "euro";
  fs::copy(kNextTariffs, euro);
  WriteManifest(euro, "In euro", "EUR");
  const std::string input = TALVIK_SOURCE_DIR "examples/apc-episodes.jsonl";
  const std::vector<std::vector<std::string>> misuses = {
      {"compare", "--tables", kTables, "--tables", kNextTables, "--tariffs", kDemoTariffs,
       "--tariffs", kNextTariffs, "--tariffs", kDemoTariffs, input},
      {"compare", "--expected", TALVIK_SOURCE_DIR "examples/apc-episodes.expected.jsonl",
       "--tariffs", kDemoTariffs, input},
      {"compare", "--tables", kTables, "--tables", kNextTables, "--tariffs", kDemoTariffs,
       "--tariffs", euro.string(), input},
  };
  for (const auto& args : misuses) {
    const CommandResult refused = RunTalvik(args, dir);
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_EQ(refused.out, "");
  }
}

}  // namespace
}  // namespace talvik::test
