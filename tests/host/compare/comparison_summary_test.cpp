// The counts of a comparison: summed across processes through their text
// form, transitions largest first, and written as CSV and an HTML page.
#include "host/compare/comparison_summary.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "host/compare/comparison_report.h"

namespace talvik::host {
namespace {

ResponseDifference Changed(std::string from, std::string to) {
  ResponseDifference difference;
  difference.fields = {"HRG"};
  difference.transitions = {{std::move(from), std::move(to)}};
  return difference;
}

// Two workers' worth of records, summed the way the command sums them.
ComparisonSummary Sample() {
  ComparisonSummary a;
  a.count("APC", Changed("FF26B", "FF26A"));
  a.count("APC", ResponseDifference());
  a.count("APC", Changed("HT11Z", "HT12A"));
  ComparisonSummary b;
  b.count("APC", Changed("FF26B", "FF26A"));
  b.count("NCC", Changed("XA01Z", "-"));
  ComparisonSummary sum;
  EXPECT_TRUE(sum.decode(a.encode() + b.encode()));
  sum.stats().mode("APC").records = 4;
  sum.stats().mode("APC").spells = 4;
  sum.stats().mode("NCC").records = 1;
  sum.stats().mode("NCC").spells = 1;
  sum.stats().records = 5;
  return sum;
}

TEST(ComparisonSummaryTest, SumsAcrossProcessesLargestTransitionFirst) {
  const ComparisonSummary summary = Sample();
  EXPECT_EQ(summary.changed(), 4u);
  EXPECT_EQ(summary.changed("APC"), 3u);
  EXPECT_EQ(summary.changed("NCC"), 1u);
  std::ostringstream csv;
  WriteTransitionsCsv(csv, summary);
  EXPECT_EQ(csv.str(), "From,To,Count\nFF26B,FF26A,2\nHT11Z,HT12A,1\nXA01Z,-,1\n");

  ComparisonSummary broken;
  EXPECT_FALSE(broken.decode("T\tFF26B\tFF26A\n"));
  EXPECT_FALSE(broken.decode("X\tAPC\t1\n"));

  // A code from a file of expected responses with a tab in it cannot break
  // the text form.
  ComparisonSummary odd;
  odd.count("APC", Changed("FF\t26B", "FF26A"));
  ComparisonSummary copy;
  EXPECT_TRUE(copy.decode(odd.encode()));
  EXPECT_EQ(copy.transitions().front().transition.from, "FF?26B");
}

TEST(ComparisonReportTest, OneSelfContainedPageWithChartAndTable) {
  ComparisonSummary summary = Sample();
  for (int i = 0; i < 30; ++i) summary.count("APC", Changed("AA" + std::to_string(10 + i), "<b>"));
  std::ostringstream out;
  WriteComparisonReport(out, summary, {"tables/<2025>", "tables/\"next\""});
  const std::string page = out.str();
  for (const char* outside : {"<script", " src=", " href=", "url(", "@import"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  EXPECT_NE(page.find("<svg"), std::string::npos);
  size_t bars = 0;
  for (size_t at = page.find("<rect"); at != std::string::npos; at = page.find("<rect", at + 1)) {
    ++bars;
  }
  EXPECT_EQ(bars, kChartedTransitions);
  // The table lists every transition, the chart only the largest.
  EXPECT_NE(page.find("<td>AA39</td>"), std::string::npos);
  EXPECT_NE(page.find("<td>FF26B</td><td>FF26A</td><td class=\"n\">2</td>"), std::string::npos);
  // Names and codes are text, never markup.
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("tables/&lt;2025&gt;"), std::string::npos);
  EXPECT_NE(page.find("tables/&quot;next&quot;"), std::string::npos);
}

}  // namespace
}  // namespace talvik::host
