// talvik explain --tariffs: the price follows the path, component by
// component, and leaves the rest of what explain shows as it is.
#include <gtest/gtest.h>

#include <string>

#include "cli/group_test_support.h"
#include "cli/tariff_test_support.h"

namespace talvik::test {
namespace {

// APC-ME-3: EY41A, non-elective, a stay of 10 days.
std::string Request() {
  for (const std::string& line : Lines(ReadFile(TALVIK_SOURCE_DIR "examples/apc-episodes.jsonl"))) {
    if (line.find("\"APC-ME-3\"") != std::string::npos) return line;
  }
  return "";
}

TEST(ExplainPricesTest, TheBreakdownFollowsThePath) {
  const TempDir dir;
  WriteFile(dir / "request.json", Request());
  const std::string request = (dir / "request.json").string();
  const CommandResult plain = RunTalvik({"explain", request}, dir);
  const CommandResult priced = RunTalvik({"explain", request, "--tariffs", kDemoTariffs}, dir);
  ASSERT_EQ(priced.status, 0) << priced.err;
  EXPECT_EQ(priced.out, plain.out +
                            "\nPrice (Talvik demonstration tariffs 2021/22)\n"
                            "├─ non-elective, on 2021-04-01, provider RX1\n"
                            "├─ base price of EY41A (non-elective) = 3,360.00\n"
                            "├─ 2 days beyond the trim point of 8 × 200.00 = 400.00\n"
                            "├─ provider RX1: 3,760.00 × 1.0350 = 3,891.60, +131.60\n"
                            "└─ total 3,891.60 XTS\n");

  // The response as JSON has the price as its last member, the rest as it is.
  const CommandResult json = RunTalvik({"explain", "--json", request}, dir);
  const CommandResult pricedJson =
      RunTalvik({"explain", "--json", request, "--tariffs", kDemoTariffs}, dir);
  ASSERT_EQ(pricedJson.status, 0) << pricedJson.err;
  const size_t price = pricedJson.out.rfind(",\n  \"Price\": {");
  ASSERT_NE(price, std::string::npos) << pricedJson.out;
  EXPECT_EQ(pricedJson.out.substr(0, price) + "\n}\n", json.out);
  EXPECT_NE(pricedJson.out.find("\"Total\": \"3891.60\""), std::string::npos);
}

TEST(ExplainPricesTest, ACsvSpellIsPricedOnTheDateOfItsColumn) {
  const TempDir dir;
  const auto both = dir / "both";
  WriteBothYears(both);
  WriteFile(dir / "spell.csv",
            "SpellId,Seen,Group,PROCODET,Age,SEX,CLASSPAT,ADMISORC,ADMIMETH,DISDEST,DISMETH,"
            "EpiDur,MAINSPEF,TRETSPEF,Diagnosis,Procedure\n"
            "S1,2022-06-01,APC,RX1,34,2,1,19,21,19,1,3,100,100,K358;E119,H011;Y752\n");
  const std::string spell = (dir / "spell.csv").string();
  const CommandResult run =
      RunTalvik({"explain", spell, "--tariffs", both.string(), "--date-column", "Seen"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\nPrice (Both demonstration years)\n"
                         "├─ non-elective, on 2022-06-01, provider RX1\n"
                         "├─ base price of FF26B (non-elective) = 3,250.00\n"
                         "├─ provider RX1: 3,250.00 × 1.0200 = 3,315.00, +65.00\n"
                         "└─ total 3,315.00 XTS\n"),
            std::string::npos)
      << run.out;
  // Without a date the two years cannot be told apart; a column the CSV lacks
  // is a misuse.
  for (const auto& args : {std::vector<std::string>{"explain", spell, "--tariffs", both.string()},
                           std::vector<std::string>{"explain", spell, "--tariffs", both.string(),
                                                    "--date-column", "Missing"}}) {
    const CommandResult refused = RunTalvik(args, dir);
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_EQ(refused.out, "");
  }
}

}  // namespace
}  // namespace talvik::test
