// The counts of a comparison: summed across processes through their text
// form, transitions largest first with the spells behind them, and written
// as CSV and an HTML page.
#include "host/compare/comparison_summary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/compare/comparison_report.h"

namespace talvik::host {
namespace {

// A difference in one field with a single code transition, the smallest input that feeds both the
// changed counts and the transition list.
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
  // An empty difference is a record that came out the same: five records are counted here, but
  // changed() gives 4.
  a.count("APC", ResponseDifference());
  a.count("APC", Changed("HT11Z", "HT12A"));
  ComparisonSummary b;
  b.count("APC", Changed("FF26B", "FF26A"));
  b.count("NCC", Changed("XA01Z", "-"));
  ComparisonSummary sum;
  // The two encodings are simply joined and decoded in one call, so the text form has to stay
  // readable when several are run together, and decode has to add up repeated entries.
  EXPECT_TRUE(sum.decode(a.encode() + b.encode()));
  // These totals are set by hand to agree with the count calls above: four for APC (three in a,
  // one in b) and one for NCC.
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
  // FF26B to FF26A was counted once in a and once in b, hence 2 and first place. The Spells column
  // is empty because no spell Id was passed to count. The whole text is compared, so the order of
  // the two transitions that tie at 1 matters too.
  EXPECT_EQ(csv.str(), "From,To,Count,Spells\nFF26B,FF26A,2,\nHT11Z,HT12A,1,\nXA01Z,-,1,\n");

  ComparisonSummary broken;
  // Refused input: a T line that ends after its two codes, and a line that begins with an X.
  EXPECT_FALSE(broken.decode("T\tFF26B\tFF26A\n"));
  EXPECT_FALSE(broken.decode("X\tAPC\t1\n"));

  // A code from a file of expected responses with a tab in it cannot break
  // the text form.
  ComparisonSummary odd;
  odd.count("APC", Changed("FF\t26B", "FF26A"));
  ComparisonSummary copy;
  EXPECT_TRUE(copy.decode(odd.encode()));
  // The tab comes back as a question mark, so the code stays one field at the price of no longer
  // being the exact code counted.
  EXPECT_EQ(copy.transitions().front().transition.from, "FF?26B");
}

TEST(ComparisonReportTest, OneSelfContainedPageWithChartAndTable) {
  ComparisonSummary summary = Sample();
  // Adds AA10 to AA39, each once, to the three transitions of the sample. That makes 33, which
  // must stay above kChartedTransitions for the chart to leave some out. The target code doubles
  // as markup that the page has to escape.
  for (int i = 0; i < 30; ++i) summary.count("APC", Changed("AA" + std::to_string(10 + i), "<b>"));
  std::ostringstream out;
  ReportContext context;
  context.sides = {"tables/<2025>", "tables/\"next\""};
  WriteComparisonReport(out, summary, context);
  const std::string page = out.str();
  for (const char* outside : {"<script", " src=", " href=", "url(", "@import"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  EXPECT_NE(page.find("<svg"), std::string::npos);
  size_t bars = 0;
  // Every rect on the page is taken for a bar, so drawing any other rect, such as a background,
  // would break this count.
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

TEST(ComparisonSummaryTest, CountsChangedSpellsAndTheSpellsBehindEachTransition) {
  ComparisonSummary a;
  // S1, two rows of one spell, changes once; S2 has a transition in two
  // episodes, which names it once.
  a.count("APC", Changed("FF26B", "FF26A"), "S1", true);
  // A changed field without a transition: it raises the changed records but adds nothing to the
  // transitions. The false keeps S1 from being counted as a changed spell a second time.
  a.count("APC", ResponseDifference{{"Episodes[0].HRG"}, {}}, "S1", false);
  ResponseDifference twice = Changed("XA01Z", "-");
  // The same transition twice in one record gives a count of 2, yet one changed record and one
  // spell.
  twice.transitions.push_back({"XA01Z", "-"});
  a.count("NCC", twice, "S2", true);
  ComparisonSummary b;
  b.count("APC", Changed("FF26B", "FF26A"), "S\t3", true);
  b.count("APC", Changed("FF26B", "FF26A"), "", true);

  // The limit cuts only the names that are listed. With 1 kept, FF26B to FF26A still has a
  // spellCount of 2, though the CSV names S1 alone.
  for (size_t kept : {size_t(10), size_t(1)}) {
    SCOPED_TRACE(kept);
    ComparisonSummary sum;
    sum.keepSpells(kept);
    ASSERT_TRUE(sum.decode(a.encode() + b.encode()));
    // Three records from a and two from b make 5; the four calls that passed true make 4 changed
    // spells, the one without an Id included.
    EXPECT_EQ(sum.changed(), 5u);
    EXPECT_EQ(sum.changedSpells(), 4u);
    EXPECT_EQ(sum.changed("APC"), 4u);
    EXPECT_EQ(sum.changedSpells("APC"), 3u);
    const std::vector<TransitionCount> transitions = sum.transitions();
    ASSERT_EQ(transitions.size(), 2u);
    EXPECT_EQ(transitions[0].count, 3u);
    EXPECT_EQ(transitions[0].spellCount, 2u) << "a spell without an Id is counted, not named";
    EXPECT_EQ(transitions[1].count, 2u);
    EXPECT_EQ(transitions[1].spellCount, 1u);
    EXPECT_EQ(transitions[1].spells, std::vector<std::string>{"S2"});
    std::ostringstream csv;
    WriteTransitionsCsv(csv, sum);
    EXPECT_EQ(csv.str(), kept == 10 ? "From,To,Count,Spells\nFF26B,FF26A,3,S1;S?3\nXA01Z,-,2,S2\n"
                                    : "From,To,Count,Spells\nFF26B,FF26A,3,S1\nXA01Z,-,2,S2\n");
  }
}

// Checks the page's wording against figures that can be traced: seven spells with one changed
// record each and S8 with two give 9 changed records in 8 spells.
TEST(ComparisonReportTest, NamesTheSetsTheDateTheWordsTheSpellsAndWhatWasNotCompared) {
  ComparisonSummary summary;
  for (int i = 1; i <= 7; ++i) {
    summary.count("APC", Changed("FF26B", "FF26A"), "S" + std::to_string(i), true);
  }
  summary.count("APC", Changed("HT11Z", "NEW1Z"), "S8", true);
  summary.count("APC", ResponseDifference{{"Episodes[0].HRG"}, {}}, "S8", false);
  // Of 12 records, 2 were errors, which leaves the 10 given for APC. Three warnings are counted
  // but only two texts are passed in the context, hence the "and 1 more" expected below.
  summary.stats().records = 12;
  summary.stats().errorRecords = 2;
  summary.stats().warnings = 3;
  summary.stats().mode("APC") = {10, 9, 0, 9};
  CodeDescriptions before;
  CodeDescriptions after;
  const std::string beforeFile = testing::TempDir() + "/before-words.csv";
  const std::string afterFile = testing::TempDir() + "/after-words.csv";
  // Each temporary stream is closed at the end of its statement, so the file is complete before
  // load reads it.
  std::ofstream(beforeFile) << "Code,Description\nFF26B,Appendicectomy & <CC>\nHT11Z,Hip\n";
  std::ofstream(afterFile) << "Code,Description\nNEW1Z,A new group\n";
  ASSERT_TRUE(before.load(beforeFile).empty());
  ASSERT_TRUE(after.load(afterFile).empty());
  // The context holds pointers to before and after, so both must outlive the call that writes the
  // report.
  ReportContext context{{"demo", "next"},
                        "2025-04-01 09:30",
                        &before,
                        &after,
                        {"line 4 is not valid JSON", "line 9 is not valid JSON"}};
  std::ostringstream out;
  WriteComparisonReport(out, summary, context);
  const std::string page = out.str();
  // FF26A is in neither file and so has no words, while NEW1Z gets its words from the second.
  // Seven spells share the first transition: five are named and the other two only counted.
  for (const char* shown : {
           "<h1>HRG changes from demo to next</h1>",
           "Compared on 2025-04-01 09:30.",
           "12 records in 9 spells; 9 records in 8 spells differ.",
           "<th class=\"n\">Changed records</th><th class=\"n\">Changed spells</th>",
           "<td class=\"n\">9</td><td class=\"n\">8</td></tr>",
           // Words from each side, else from the other; none for a code without.
           "<td>FF26B <span class=\"words\">Appendicectomy &amp; &lt;CC&gt;</span></td>"
           "<td>FF26A</td><td class=\"n\">7</td>"
           "<td class=\"spells\">S1, S2, S3, S4, S5 and 2 more</td>",
           "<td>HT11Z <span class=\"words\">Hip</span></td>"
           "<td>NEW1Z <span class=\"words\">A new group</span></td>",
           "<h2>Records not compared</h2>\n<p>2 records could not be read or grouped.",
           "<li>line 9 is not valid JSON</li>",
           "<p>and 1 more.</p>",
       }) {
    // EXPECT rather than ASSERT lets every fragment be tried and the files below be removed even
    // after a mismatch.
    EXPECT_NE(page.find(shown), std::string::npos) << shown << "\n" << page;
  }
  std::remove(beforeFile.c_str());
  std::remove(afterFile.c_str());
}

}  // namespace
}  // namespace talvik::host
