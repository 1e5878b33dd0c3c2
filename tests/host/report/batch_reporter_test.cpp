// BatchReporter: each record is counted once, under the spell it belongs to
// and from the line it is on, whether the grouper grouped it or wrote it as
// an error record; input that is `talvik group` output is counted as the
// records it was grouped from; a tariff set prices each spell.
#include "host/report/batch_reporter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "report_fixture.h"

namespace talvik::host {
namespace {

std::string Good(const std::string& id) {
  return "{\"Group\":\"APC\",\"Spell\":{\"Id\":\"" + id +
         "\",\"Episodes\":[{\"Id\":\"01\",\"PROCODET\":\"RX1\","
         "\"Age\":\"34\",\"SEX\":\"2\",\"CLASSPAT\":\"1\",\"ADMISORC\":\"19\",\"ADMIMETH\":\"21\","
         "\"DISDEST\":\"19\",\"DISMETH\":\"1\",\"EpiDur\":\"12\",\"MAINSPEF\":\"300\",\"TRETSPEF\":"
         "\"300\",\"Diagnosis\":[\"K358\"],\"Procedure\":[\"H011\",\"Y752\"]}]}}";
}

const std::string kGood = Good("S1");

class BatchReporterTest : public ReportFixture {};

TEST_F(BatchReporterTest, CountsEveryJsonLineOnceFromItsLine) {
  std::string index;
  const ReportTally tally = ReportJson(kGood + "\nnot json\n\n" + Good("S2") + "\n" +
                                           "{\"Group\":\"XYZ\",\"Spell\":{\"Id\":\"Q\"}}\n",
                                       nullptr, &index);
  EXPECT_EQ(tally.stats().records, 4u);
  const HRGFigure& grouped = tally.hrgs().at({"APC", "FF26B"});
  EXPECT_EQ(grouped.count, 2u);
  ASSERT_EQ(grouped.examples.kept().size(), 2u);
  EXPECT_EQ(grouped.examples.kept()[0].line, 1u);
  EXPECT_EQ(grouped.examples.kept()[1].line, 4u);
  const ErrorFigure& unread = tally.errors().at(
      {"(unknown)", "INPUT", "is not valid JSON: Invalid value. (at character N)"});
  EXPECT_EQ(unread.count, 1u);
  EXPECT_EQ(unread.examples.kept().front().line, 2u);
  EXPECT_EQ(tally.hrgs().at({"(unknown)", "(none)"}).count, 2u);
  // The index names each count's spell in input order.
  EXPECT_EQ(index.substr(0, index.find('\n')), "hrg,APC,FF26B,,S1,1");
  EXPECT_NE(index.find("error,(unknown),INPUT,"), std::string::npos);
}

TEST_F(BatchReporterTest, CountsTheRowsOfACsvSpellAsOneSpellWhetherGroupedOrNot) {
  const std::string header = "SpellId,Group,Age,SEX,EpiDur,Diagnosis,PatientNo\n";
  const ReportTally tally = ReportCsv(header +
                                      "A,APC,30,1,2,K359,P1\n"
                                      "A,APC,30,1,3,K358,P1\n"
                                      "B,APC,40,1,1,K359,P2\n"
                                      "B,APC,40\n"  // cannot be read: spell B is not grouped
                                      "B,APC,40,1,1,K359,P2\n"
                                      "\"C,EM,50\n"  // cannot be read, nor its spell told
                                      "D,EM,50,,,,P3\n");
  EXPECT_EQ(tally.stats().records, 7u);
  const HRGFigure& a = tally.hrgs().at({"APC", "UZ01Z"});
  EXPECT_EQ(a.count, 1u);  // spell A, its two rows once
  EXPECT_EQ(a.examples.kept().front(), (SpellExample{"A", 2}));
  const ErrorFigure& blank = tally.errors().at({"APC", "PROCODET", "is blank"});
  EXPECT_EQ(blank.count, 2u);  // each episode of A
  EXPECT_EQ(blank.spells, 1u);
  // B's rows are one spell not grouped; the row that cannot be told is its own.
  EXPECT_EQ(tally.hrgs().at({"APC", "(none)"}).count, 1u);
  const ErrorFigure& lost = tally.errors().at(
      {"APC", "INPUT", "is in a spell whose line N could not be read; the spell is not grouped"});
  EXPECT_EQ(lost.count, 2u);
  EXPECT_EQ(lost.spells, 1u);
  EXPECT_EQ(lost.examples.kept().front(), (SpellExample{"B", 4}));
  EXPECT_EQ(tally.errors().at({"APC", "INPUT", "has N cells where the header has N"}).count, 1u);
  EXPECT_EQ(tally.hrgs().at({"EM", "UZ01Z"}).examples.kept().front(), (SpellExample{"D", 8}));
  // PatientNo is a column of every row that can be read, found once per spell.
  const FindingFigure& column = tally.findings().begin()->second;
  EXPECT_EQ(column.count, 5u);
  EXPECT_EQ(column.spells, 3u);
}

TEST_F(BatchReporterTest, ReadsGroupOutputAsTheRecordsItWasGroupedFrom) {
  const std::string records = kGood + "\n" + kGood + "\nnot json\n";
  const ReportTally grouped = ReportJson(records);
  const std::string output = set_->group(kGood) + "\n" + set_->group(kGood) + "\n";
  JsonLinesForm form(*catalog_);
  const ReportTally read =
      Report(output +
                 "{\"Success\":false,\"Errors\":[{\"Field\":\"INPUT\",\"Message\":\"line 3 "
                 "is not valid JSON: Invalid value. (at character 2)\",\"Value\":\"\","
                 "\"Index\":\"\"}],\"Episodes\":[]}\n",
             1, nullptr, nullptr, form, nullptr, nullptr, nullptr, true);
  EXPECT_EQ(read.hrgs(), grouped.hrgs());
  EXPECT_EQ(read.errors().size(), grouped.errors().size());
  EXPECT_EQ(read.stats().modes.at("APC").spells, 2u);
  EXPECT_EQ(read.stats().errorRecords, 1u);
  EXPECT_TRUE(read.findings().empty());
}

TEST_F(BatchReporterTest, PricesEachSpellAndPlacesItsStayAgainstTheTrimPoint) {
  std::vector<TariffFault> faults;
  const std::unique_ptr<TariffSet> tariffs = TariffSet::load(TALVIK_DEMO_TARIFFS, faults);
  ASSERT_TRUE(tariffs) << faults.front().text();
  std::string index;
  const ReportTally tally = ReportJson(kGood + "\n", tariffs.get(), &index);
  ASSERT_EQ(tally.stays().size(), 1u);
  const auto& [key, stay] = *tally.stays().begin();
  // A non-elective spell of 12 days, 2 beyond the trim point of FF26B.
  EXPECT_EQ(key, (StayKey{"FF26B", "non-elective", 10, 1}));
  EXPECT_EQ(stay.bands[static_cast<size_t>(StayBand::kBeyond)], 1u);
  EXPECT_EQ(stay.days[12], 1u);
  EXPECT_EQ(tally.paidTotals().priced, 1u);
  const MoneyFigure& paid = tally.money().at({"APC", "FF26B"});
  EXPECT_EQ(paid.core.minor(), 325000);
  EXPECT_EQ(paid.excess.minor(), 2 * 18000);
  // Its base price and days beyond trim are one HRG's: the spell counts once.
  EXPECT_EQ(paid.components, 2u);
  EXPECT_EQ(paid.spells, 1u);
  ASSERT_EQ(paid.examples.kept().size(), 1u);
  EXPECT_EQ(paid.examples.kept()[0], (SpellExample{"S1", 1}));
  EXPECT_NE(index.find("money,APC,FF26B,,S1,1\n"), std::string::npos) << index;
  EXPECT_EQ(tally.paidTotals().excess.minor(), 2 * 18000);
  EXPECT_EQ(paid.core.minor() + paid.excess.minor() + paid.unbundled.minor() +
                tally.paidTotals().providerFactors.minor(),
            tally.paidTotals().total.minor());
  EXPECT_NE(index.find("stay,APC,"), std::string::npos);
}

// A spell with nothing a finding is about is counted from one pass over its
// texts, one with a finding is read whole: both are priced alike.
TEST_F(BatchReporterTest, PricesASpellAlikeWhetherReadWholeOrNot) {
  std::vector<TariffFault> faults;
  const std::unique_ptr<TariffSet> tariffs = TariffSet::load(TALVIK_DEMO_TARIFFS, faults);
  ASSERT_TRUE(tariffs) << faults.front().text();
  std::string withFinding = Good("S2");
  withFinding.replace(withFinding.find("K358"), 4, "k358");  // read in capitals
  const ReportTally plain = ReportJson(kGood + "\n", tariffs.get());
  const ReportTally found = ReportJson(withFinding + "\n", tariffs.get());
  ASSERT_TRUE(plain.findings().empty());
  ASSERT_FALSE(found.findings().empty());
  for (const ReportTally* tally : {&plain, &found}) {
    ASSERT_EQ(tally->stays().size(), 1u);
    EXPECT_EQ(tally->stays().begin()->first, (StayKey{"FF26B", "non-elective", 10, 1}));
    EXPECT_EQ(tally->stays().begin()->second.days.at(12), 1u);
    EXPECT_EQ(tally->paidTotals().priced, 1u);
  }
  EXPECT_EQ(plain.paidTotals().total.minor(), found.paidTotals().total.minor());
  EXPECT_EQ(plain.paidTotals().excess.minor(), found.paidTotals().excess.minor());
}

TEST_F(BatchReporterTest, NamesTheMethodsAResponseFits) {
  for (const auto& [request, mode] : std::vector<std::pair<std::string, std::string>>{
           {kGood, "APC"},
           {"{\"Group\":\"ACC\",\"Spell\":{\"Id\":\"C\",\"Episodes\":[{\"Id\":\"1\",\"ACC_CCUF\":"
            "\"01\",\"CC_Start_Date\":\"20210401\",\"CC_Discharge_Date\":\"20210402\"}]}}",
            "ACC"},
           {"{\"Group\":\"EM\",\"Spell\":{\"Id\":\"E\",\"Episodes\":[{\"Id\":\"1\",\"Age\":\"4\","
            "\"Invest\":[\"13\"],\"Treat\":[\"11\"]}]}}",
            "EM/NCC/NRD/PCC"}}) {
    rapidjson::Document response;
    const std::string text = set_->group(request);
    response.Parse(text.c_str());
    EXPECT_EQ(InferredMode(response, *catalog_), mode) << text;
  }
}

}  // namespace
}  // namespace talvik::host
