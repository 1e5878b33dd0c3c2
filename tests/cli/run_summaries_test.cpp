// The summaries the commands print at the end of a run, as text tables.
#include "cli/run_summaries.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace talvik::cli {
namespace {

// Checks two printed summaries by looking for expected pieces of text in what they write to a
// string stream. The comparison test takes its figures from Sample, which uses Changed to make
// differences of one HRG transition each; the group test fills its statistics by hand.
host::ResponseDifference Changed(std::string from, std::string to) {
  host::ResponseDifference difference;
  difference.fields = {"HRG"};
  difference.transitions = {{std::move(from), std::move(to)}};
  return difference;
}

host::ComparisonSummary Sample() {
  host::ComparisonSummary sum;
  // Two changed records of spell S1 count as one changed spell.
  sum.count("APC", Changed("FF26B", "FF26A"), "S1");
  sum.count("APC", Changed("HT11Z", "HT12A"), "S1", false);
  sum.count("APC", host::ResponseDifference(), "S2");
  sum.count("APC", Changed("FF26B", "FF26A"), "S3");
  sum.count("NCC", Changed("XA01Z", "-"), "N1");
  // Set by hand to agree with the counts above: APC has four records in spells S1, S2 and S3, of
  // which S2 is unchanged.
  sum.stats().mode("APC").records = 4;
  sum.stats().mode("APC").spells = 3;
  sum.stats().mode("NCC").records = 1;
  sum.stats().mode("NCC").spells = 1;
  sum.stats().records = 5;
  return sum;
}

TEST(ComparisonSummaryTest, TextSummaryShowsMethodsAndTheLargestTransitions) {
  std::ostringstream out;
  PrintComparisonSummary(out, Sample(), {"demo", "demo-next"}, 2);
  const std::string text = out.str();
  EXPECT_NE(text.find("5 records in 4 spells; 4 records of 3 spells differ between demo and "
                      "demo-next"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("mode  records  spells  changed records  changed spells"), std::string::npos)
      << text;
  EXPECT_NE(text.find("APC         4       3                3               2"),
            std::string::npos)
      << text;
  // Three transitions compete for the two places asked for: FF26B -> FF26A happened twice and
  // leads, one of the two that happened once follows, and XA01Z -> - is left over as the "1 more".
  EXPECT_NE(text.find("FF26B -> FF26A  2"), std::string::npos) << text;
  EXPECT_EQ(text.find("XA01Z -> -"), std::string::npos) << text;
  EXPECT_NE(text.find("and 1 more"), std::string::npos) << text;
}

TEST(GroupSummaryTest, TotalsThenOneLinePerMethod) {
  host::GroupStats stats;
  stats.records = 1234;
  stats.mode("APC") = {1000, 1, 1, 0};
  stats.mode("EM") = {234, 234, 200, 34};
  std::ostringstream out;
  PrintSummary(out, stats, 2.0);
  const std::string text = out.str();
  // Spells are summed over the methods, 1 + 234 = 235, as are the 1 + 200 = 201 grouped and the 0
  // + 34 with errors; 1,234 records in 2.00 s make 617 a second.
  EXPECT_NE(text.find("talvik group: 1,234 records in 235 spells read in 2.00 s (617 records/s)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("grouped successfully: 201 spells; with errors: 34 spells"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  EM        234     234         200           34"), std::string::npos)
      << text;
}

}  // namespace
}  // namespace talvik::cli
