// ReportTally: the text form that carries a worker's tally to the command
// sums as the tallies do, keeps the first examples of the whole input, holds
// any text a record can give, and refuses what it did not write; and memory
// stays bounded however many distinct values and errors an input has.
#include "host/report/report_tally.h"

#include <gtest/gtest.h>

#include <string>

namespace talvik::host {
namespace {

ReportTally Sample(const std::string& spell) {
  ReportTally tally;
  tally.countHrg("APC", "FF26B", spell, 2);
  tally.countError({"APC", "Diagnosis", "is invalid"}, "K35\t9\\", spell, 3, true);
  tally.countFinding(
      {FindingKind::kDottedCode, "APC", "Diagnosis", FindingEffect::kRefused, "is invalid"},
      "K35.9", spell, 3, true);
  tally.countStay({"FF26B", "elective", 5, 1}, StayBand::kBeyond, 9, spell, 2);
  tally.countStay({"FF26B", "elective", 5, 1}, StayBand::kWithin, 500, spell, 2);
  MoneyFigure paid;
  paid.core = Money::fromMinor(125000);
  paid.excess = Money::fromMinor(-50);
  paid.components = 2;
  tally.countMoney("APC", "FF26B", paid, spell, 2);
  tally.countPriced(Money::fromMinor(124950), Money::fromMinor(-50), Money());
  tally.countUnpriced("APC", "no-date", spell, 4);
  return tally;
}

TEST(ReportTallyTest, TextsOfSeveralTalliesDecodeAsTheirSumWithTheFirstExamples) {
  ReportTally sum;
  ASSERT_TRUE(sum.decode(Sample("first\nline").encode() + Sample("second").encode()));
  const HRGFigure& hrg = sum.hrgs().at({"APC", "FF26B"});
  EXPECT_EQ(hrg.count, 2u);
  ASSERT_EQ(hrg.examples.kept().size(), 2u);
  EXPECT_EQ(hrg.examples.kept()[0].spell, "first\nline");
  EXPECT_EQ(hrg.examples.kept()[1].spell, "second");
  const ErrorFigure& error = sum.errors().at({"APC", "Diagnosis", "is invalid"});
  EXPECT_EQ(error.count, 2u);
  EXPECT_EQ(error.spells, 2u);
  EXPECT_EQ(error.values.counts().at("K35\t9\\"), 2u);
  EXPECT_EQ(sum.findings().begin()->second.count, 2u);
  const StayFigure& stay = sum.stays().at({"FF26B", "elective", 5, 1});
  EXPECT_EQ(stay.bands[static_cast<size_t>(StayBand::kBeyond)], 2u);
  EXPECT_EQ(stay.days[9], 2u);
  EXPECT_EQ(stay.days[StayFigure::kStayBins - 1], 2u);  // the longest stays share the last bin
  EXPECT_EQ(sum.money().at({"APC", "FF26B"}).core.minor(), 250000);
  EXPECT_EQ(sum.money().at({"APC", "FF26B"}).excess.minor(), -100);
  EXPECT_EQ(sum.money().at({"APC", "FF26B"}).spells, 2u);
  EXPECT_EQ(sum.money().at({"APC", "FF26B"}).examples.kept()[1].spell, "second");
  EXPECT_EQ(sum.paidTotals().priced, 2u);
  EXPECT_EQ(sum.paidTotals().total.minor(), 249900);
  EXPECT_EQ(sum.unpriced().at({"APC", "no-date"}).count, 2u);
  // Decoding into a tally and encoding it again writes the same text.
  ReportTally again;
  ASSERT_TRUE(again.decode(sum.encode()));
  EXPECT_EQ(again.encode(), sum.encode());
}

TEST(ReportTallyTest, RefusesTextItDidNotWrite) {
  const std::string good = Sample("S1").encode();
  for (const std::string& bad :
       {std::string("X\t1\n"), std::string("H\tAPC\n"), good.substr(0, good.size() - 3) + "\n",
        std::string("H\tAPC\tFF26B\t1\t1\tS1\tnot a line\n"),
        std::string("F\tno-such-kind\tAPC\t"
                    "x\tread\t\t1\t1\t0\t0\t0\n")}) {
    ReportTally tally;
    EXPECT_FALSE(tally.decode(bad)) << bad;
  }
}

TEST(ReportTallyTest, KeepsMemoryBoundedWhateverTheInput) {
  ReportTally tally;
  for (size_t i = 0; i < ReportTally::kErrorKinds + 10; ++i) {
    tally.countError({"APC", "Field", "message " + std::to_string(i)}, "v" + std::to_string(i),
                     "S" + std::to_string(i), i, true);
  }
  EXPECT_EQ(tally.errors().size(), ReportTally::kErrorKinds);
  EXPECT_EQ(tally.otherErrors(), 10u);
  ValueCounts values;
  for (size_t i = 0; i < ValueCounts::kDistinct + 5; ++i) values.add("v" + std::to_string(i));
  values.add("v0", 3);
  EXPECT_EQ(values.counts().size(), ValueCounts::kDistinct);
  EXPECT_EQ(values.others(), 5u);
  EXPECT_EQ(values.top(1).front(), (std::pair<std::string, uint64_t>{"v0", 4}));
  SpellExamples examples;
  for (int i = 0; i < 20; ++i) examples.add("S" + std::to_string(i / 2), i);
  EXPECT_EQ(examples.kept().size(), SpellExamples::kKept);
  EXPECT_EQ(examples.kept()[1].spell, "S1");  // a spell's episodes name it once
}

}  // namespace
}  // namespace talvik::host
