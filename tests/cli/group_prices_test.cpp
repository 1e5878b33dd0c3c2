// talvik group --tariffs: every JSON line ends with its price and is otherwise
// the line written without --tariffs; CSV rows get the price columns; the
// amounts are those the demonstration tariffs work out; the activity date
// chooses the rows; a faulty set is refused with each of its faults.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/group_test_support.h"
#include "cli/tariff_test_support.h"
#include "host/csv/csv_codec.h"

namespace talvik::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPriceMember = ",\"Price\":{";

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<fs::path> ExampleRequests() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(TALVIK_SOURCE_DIR) / "examples")) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".jsonl") && !name.ends_with(".expected.jsonl") &&
        !name.ends_with(".explain.jsonl")) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The line without its price, which is its last member.
std::string WithoutPrice(const std::string& line) {
  const size_t at = line.rfind(kPriceMember);
  return at == std::string::npos ? line : line.substr(0, at) + "}";
}

// The "Price" member of each line, by the spell's Id.
std::map<std::string, rapidjson::Document> PricesById(const std::string& output) {
  std::map<std::string, rapidjson::Document> prices;
  for (const std::string& line : Lines(output)) {
    rapidjson::Document response;
    response.Parse(line.c_str());
    EXPECT_TRUE(response.IsObject() && response.HasMember("Price")) << line;
    if (!response.IsObject() || !response.HasMember("Id") || !response.HasMember("Price")) continue;
    rapidjson::Document price;
    price.CopyFrom(response["Price"], price.GetAllocator());
    prices[response["Id"].GetString()] = std::move(price);
  }
  return prices;
}

TEST(GroupPricesTest, EveryExampleLineIsAsWithoutTariffsBesideItsPrice) {
  const TempDir dir;
  for (const fs::path& file : ExampleRequests()) {
    for (const bool explain : {false, true}) {
      SCOPED_TRACE(file.filename().string() + (explain ? " --explain" : ""));
      std::vector<std::string> args = {"group", "-q", file.string()};
      if (explain) args.push_back("--explain");
      const CommandResult plain = RunTalvik(args, dir);
      args.insert(args.end(), {"--tariffs", kDemoTariffs});
      const CommandResult priced = RunTalvik(args, dir);
      ASSERT_EQ(priced.status, plain.status) << priced.err;
      const std::vector<std::string> plainLines = Lines(plain.out);
      const std::vector<std::string> pricedLines = Lines(priced.out);
      ASSERT_EQ(pricedLines.size(), plainLines.size());
      for (size_t i = 0; i < plainLines.size(); ++i) {
        EXPECT_TRUE(Has(pricedLines[i], std::string(kPriceMember))) << pricedLines[i];
        EXPECT_EQ(WithoutPrice(pricedLines[i]), plainLines[i]);
      }
    }
  }
}

TEST(GroupPricesTest, AmountsAreThoseOfTheDemonstrationTariffs) {
  const TempDir dir;
  std::string all;
  for (const fs::path& file : ExampleRequests()) all += ReadFile(file);
  WriteFile(dir / "all.jsonl", all + "not a request\n");
  const CommandResult run =
      RunTalvik({"group", "-q", (dir / "all.jsonl").string(), "--tariffs", kDemoTariffs}, dir);
  ASSERT_EQ(run.status, 1) << run.err;  // the line that is no request
  const CommandResult explained = RunTalvik(
      {"group", "-q", "--explain", (dir / "all.jsonl").string(), "--tariffs", kDemoTariffs}, dir);
  const auto prices = PricesById(run.out);
  const auto breakdowns = PricesById(explained.out);
  struct Case {
    const char* id;
    const char* setting;
    const char* total;  // "" for none
    std::vector<std::string> kinds;
  };
  // Worked from tariffs/demo: RX1's factor is 1.0350, rounded half up.
  const Case cases[] = {
      // 3,250.00 × 1.0350
      {"APC-1E-1", "non-elective", "3363.75", {"base", "provider factor"}},
      // a stay of 1 day: the short-stay price 455.00 × 1.0350 = 470.925
      {"APC-1E-5", "non-elective", "470.93", {"short stay", "provider factor"}},
      // 10 days, trim point 8: (3,360.00 + 2 × 200.00) × 1.0350
      {"APC-ME-3", "non-elective", "3891.60", {"base", "excess days", "provider factor"}},
      // (730.00 + RD20A 170.00 + VC41Z 14 × 390.00) × 1.0350
      {"APC-ME-2",
       "non-elective",
       "6582.60",
       {"base", "unbundled", "unbundled", "provider factor"}},
      {"APC-1E-3", "day-case", "2023.43", {"base", "provider factor"}},
      // WF01A 105.00 + VC40Z 4 × 225.00; no provider, whose factor (*) is 1
      {"NAC-U3", "outpatient", "1005.00", {"base", "unbundled"}},
      // 10 days of XC05Z at 1,330.00
      {"ACC-F2", "critical-care", "13300.00", {"base"}},
      {"APC-ER-1", "elective", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_EQ(prices.count(c.id), 1u);
    const rapidjson::Value& price = prices.at(c.id);
    EXPECT_STREQ(price["Currency"].GetString(), "XTS");
    EXPECT_STREQ(price["Setting"].GetString(), c.setting);
    EXPECT_STREQ(price["Date"].GetString(), "2021-04-01");  // the set's one period
    // Without --explain, what the record is paid; with it, how.
    EXPECT_FALSE(price.HasMember("Components"));
    const rapidjson::Value& breakdown = breakdowns.at(c.id);
    std::vector<std::string> kinds;
    for (const auto& component : breakdown["Components"].GetArray()) {
      kinds.push_back(component["Kind"].GetString());
    }
    if (*c.total) {
      EXPECT_STREQ(price["Total"].GetString(), c.total);
      EXPECT_STREQ(breakdown["Total"].GetString(), c.total);
      EXPECT_EQ(kinds, c.kinds);
    } else {
      EXPECT_FALSE(price.HasMember("Total"));
      EXPECT_STREQ(price["Reasons"][0]["Reason"].GetString(), "error-group");
    }
  }
  // A line that could not be grouped has a price of none, and says why.
  const std::string last = Lines(run.out).back();
  EXPECT_TRUE(Has(last,
                  ",\"Price\":{\"Currency\":\"XTS\",\"Reasons\":[{\"Reason\":\"unreadable\","
                  "\"Message\":\"the record was not grouped (see its errors)\"}]}}"))
      << last;
}

TEST(GroupPricesTest, ExplainedPricesCarryTheirArithmetic) {
  const TempDir dir;
  const fs::path file = fs::path(TALVIK_SOURCE_DIR) / "examples" / "apc-episodes.jsonl";
  const CommandResult run =
      RunTalvik({"group", "-q", "--explain", file.string(), "--tariffs", kDemoTariffs}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto prices = PricesById(run.out);
  const rapidjson::Value& components = prices.at("APC-ME-3")["Components"];
  EXPECT_STREQ(components[1]["Arithmetic"].GetString(),
               "2 days beyond the trim point of 8 × 200.00 = 400.00");
  EXPECT_STREQ(components[1]["Inputs"]["TrimDays"].GetString(), "8");
  EXPECT_STREQ(components[2]["Arithmetic"].GetString(),
               "provider RX1: 3,760.00 × 1.0350 = 3,891.60, +131.60");
}

struct CsvRows {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;

  std::string cell(size_t row, const std::string& name) const {
    const auto at = std::find(header.begin(), header.end(), name);
    EXPECT_NE(at, header.end()) << name;
    return at == header.end() ? "" : rows.at(row).at(static_cast<size_t>(at - header.begin()));
  }
};

CsvRows ReadCsv(const std::string& text) {
  CsvRows table;
  std::string error;
  for (const std::string& line : Lines(text)) {
    std::vector<std::string> cells;
    EXPECT_TRUE(host::SplitCsvRow(line, ',', cells, error)) << line;
    if (table.header.empty()) {
      table.header = cells;
    } else {
      EXPECT_EQ(cells.size(), table.header.size()) << line;
      table.rows.push_back(cells);
    }
  }
  return table;
}

TEST(GroupPricesTest, CsvRowsGetThePriceColumnsBeforeTheCarriedOnes) {
  const TempDir dir;
  const std::string extract = TALVIK_SOURCE_DIR "examples/extract.csv";
  const CommandResult plain = RunTalvik({"group", "-q", "--explain", extract}, dir);
  const CommandResult priced =
      RunTalvik({"group", "-q", "--explain", extract, "--tariffs", kDemoTariffs}, dir);
  ASSERT_EQ(priced.status, plain.status) << priced.err;
  const CsvRows without = ReadCsv(plain.out);
  const CsvRows with = ReadCsv(priced.out);
  ASSERT_EQ(with.rows.size(), without.rows.size());
  // The price columns come before the carried column; take them out and the
  // rows are those written without --tariffs.
  const auto why = std::find(with.header.begin(), with.header.end(), "Why");
  ASSERT_NE(why, with.header.end());
  const size_t first = static_cast<size_t>(why - with.header.begin()) + 1;
  EXPECT_EQ(std::vector<std::string>(with.header.begin() + first, with.header.end()),
            (std::vector<std::string>{"Price.Total", "Price.Setting", "Price.Flags", "Price.Why",
                                      "PatientId"}));
  for (size_t r = 0; r < with.rows.size(); ++r) {
    std::vector<std::string> row = with.rows[r];
    row.erase(row.begin() + first, row.begin() + first + 4);
    EXPECT_EQ(row, without.rows[r]);
  }
  // S1's two rows are one spell: its price is on its first row.
  EXPECT_EQ(with.cell(0, "Price.Total"), "3363.75");
  EXPECT_EQ(with.cell(0, "Price.Setting"), "non-elective");
  EXPECT_EQ(with.cell(0, "Price.Flags"), "provider-factor");
  EXPECT_EQ(with.cell(0, "Price.Why"),
            "non-elective on 2021-04-01: base price of FF26B (non-elective) = 3,250.00; provider "
            "RX1: 3,250.00 × 1.0350 = 3,363.75, +113.75; total 3,363.75 XTS");
  for (const char* column : {"Price.Total", "Price.Setting", "Price.Flags", "Price.Why"}) {
    EXPECT_EQ(with.cell(1, column), "") << column;
  }
  // A row of a spell that was not grouped has no price.
  EXPECT_EQ(with.cell(3, "SpellId"), "S3");
  EXPECT_EQ(with.cell(3, "Price.Total"), "");
  EXPECT_EQ(with.cell(3, "Price.Flags"), "unreadable");
}

// Both years in one set: the activity date chooses the year, from a request's
// item or a CSV column that is no data item.
TEST(GroupPricesTest, TheActivityDateChoosesTheRows) {
  const TempDir dir;
  const fs::path both = dir / "both";
  WriteBothYears(both);
  // APC-1E-1 (FF26B, non-elective) with the date in its episode.
  std::string request = Lines(ReadFile(TALVIK_SOURCE_DIR "examples/apc-one-episode.jsonl")).front();
  request.insert(request.find("\"Episodes\":[{") + 13, "\"ActivityDate\":\"@\",");
  std::string requests;
  for (const char* date : {"20210601", "2022-06-01", "2025-01-01", "June"}) {
    std::string line = request;
    line.replace(line.find('@'), 1, date);
    requests += line + "\n";
  }
  WriteFile(dir / "dated.jsonl", requests);
  const CommandResult json = RunTalvik({"group", "-q", (dir / "dated.jsonl").string(), "--tariffs",
                                        both.string(), "--date-column", "ActivityDate"},
                                       dir);
  ASSERT_EQ(json.status, 0) << json.err;
  const std::vector<std::string> lines = Lines(json.out);
  ASSERT_EQ(lines.size(), 4u);
  // 3,250.00 × 1.0350, then × 1.0200, RX1's factor of the next year.
  EXPECT_TRUE(Has(lines[0], "\"Date\":\"2021-06-01\",\"Provider\":\"RX1\",\"Total\":\"3363.75\""))
      << lines[0];
  EXPECT_TRUE(Has(lines[1], "\"Date\":\"2022-06-01\",\"Provider\":\"RX1\",\"Total\":\"3315.00\""))
      << lines[1];
  EXPECT_TRUE(Has(lines[2], "\"Reason\":\"no-row-on-date\"")) << lines[2];
  EXPECT_TRUE(Has(lines[3], "\"Reason\":\"no-date\"")) << lines[3];

  // The same from a CSV column that never reaches the request.
  WriteFile(dir / "dated.csv",
            "SpellId,Group,Seen,PROCODET,Age,SEX,CLASSPAT,ADMISORC,ADMIMETH,DISDEST,DISMETH,"
            "EpiDur,MAINSPEF,TRETSPEF,Diagnosis,Procedure\n"
            "A,APC,20210601,RX1,34,2,1,19,21,19,1,3,100,100,K358;E119,H011;Y752\n"
            "B,APC,20220601,RX1,34,2,1,19,21,19,1,3,100,100,K358;E119,H011;Y752\n"
            "C,APC,,RX1,34,2,1,19,21,19,1,3,100,100,K358;E119,H011;Y752\n");
  const CommandResult csv = RunTalvik({"group", "-q", (dir / "dated.csv").string(), "--tariffs",
                                       both.string(), "--date-column", "Seen"},
                                      dir);
  ASSERT_EQ(csv.status, 0) << csv.err;
  const CsvRows rows = ReadCsv(csv.out);
  ASSERT_EQ(rows.rows.size(), 3u);
  EXPECT_EQ(rows.cell(0, "Price.Total"), "3363.75");
  EXPECT_EQ(rows.cell(1, "Price.Total"), "3315.00");
  EXPECT_EQ(rows.cell(2, "Price.Total"), "");
  EXPECT_EQ(rows.cell(2, "Price.Flags"), "no-date");
  EXPECT_EQ(rows.cell(2, "Seen"), "");  // still carried as it was

  // A set of two years needs the date; a column the header lacks, and a date
  // without a set to price with, are misuses.
  for (const auto& args :
       {std::vector<std::string>{"group", (dir / "dated.csv").string(), "--tariffs", both.string()},
        std::vector<std::string>{"group", (dir / "dated.csv").string(), "--tariffs", both.string(),
                                 "--date-column", "Missing"},
        std::vector<std::string>{"group", (dir / "dated.csv").string(), "--date-column", "Seen"}}) {
    const CommandResult refused = RunTalvik(args, dir);
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_EQ(refused.out, "");
  }
}

TEST(GroupPricesTest, AFaultySetIsRefusedWithEachFault) {
  const TempDir dir;
  const fs::path broken = dir / "broken";
  fs::copy(kDemoTariffs, broken);
  WriteFile(broken / "prices.csv",
            ReadFile(broken / "prices.csv") + "FF26B,elective,2021-04-01,2022-03-31,-1.00,,,,\n");
  WriteFile(broken / "factors.csv", "Provider,ValidFrom,Factor\nRX1,2021-04-01,1.0\n");
  const std::string example = TALVIK_SOURCE_DIR "examples/apc-one-episode.jsonl";
  for (const char* command : {"group", "explain"}) {
    const CommandResult run = RunTalvik({command, example, "--tariffs", broken.string()}, dir);
    EXPECT_EQ(run.status, 3) << command << run.err;
    EXPECT_EQ(run.out, "") << command;
    const std::string folder = broken.string();
    for (const std::string& fault :
         {"the tariff set " + folder + " has 4 faults, so it cannot price:",
          folder + "/manifest.csv:7: prices.csv has the checksum ",
          folder + "/manifest.csv:9: factors.csv has the checksum ",
          folder + "/prices.csv:" +
              std::to_string(Lines(ReadFile(kDemoTariffs + "prices.csv")).size() + 1) +
              ": the Base -1.00 is negative",
          folder + "/factors.csv:1: the header lacks the column ValidTo"}) {
      EXPECT_TRUE(Has(run.err, fault)) << command << ": " << fault << "\n" << run.err;
    }
  }
}

}  // namespace
}  // namespace talvik::test
