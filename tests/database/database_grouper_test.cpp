// What a database's grouping functions get: responses as the plug-in writes
// them from the set the call names, error records for records that cannot be
// grouped, prices as `talvik group --tariffs` gives them, and failures naming
// what is wrong with a setting, a set or a tariff set.
#include "database/database_grouper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/pricing/tariff_folder.h"
#include "host/tables/response_buffer.h"
#include "host/tables/table_set.h"

namespace talvik::database {
namespace {

namespace fs = std::filesystem;
using Status = DatabaseGrouper::Status;

// These folder paths do double duty: a test joins them to NAME= to make a setting, or gives one
// bare, when the folder's last part becomes the set's name.
const std::string kDemo = TALVIK_DEMO_TABLES;
const std::string kNext = TALVIK_DEMO_NEXT_TABLES;
const std::string kTariffs = TALVIK_DEMO_TARIFFS;
// Grouped to FF26B by demo and FF26A by demo-next.
const std::string kRequest =
    R"({"Group":"APC","Spell":{"Id":"S1","Episodes":[{"Id":"01","PROCODET":"RX1","Age":"34",)"
    R"("SEX":"2","CLASSPAT":"1","ADMISORC":"19","ADMIMETH":"21","DISDEST":"19","DISMETH":"1",)"
    R"("EpiDur":"3","MAINSPEF":"100","TRETSPEF":"100","Diagnosis":["K358","E119"],)"
    R"("Procedure":["H011","Y752"]}]}})";

// Gives the reference answer by grouping with a freshly prepared table set and no DatabaseGrouper
// in between. Comparing whole texts with it shows that the database layer adds and loses nothing.
std::string GroupedBy(const std::string& tables, const std::string& request) {
  host::TableSet set(tables);
  EXPECT_TRUE(set.prepare());
  return set.group(request);
}

// Runs one call, checks its status and returns its text as a separate string. The default status
// is kGrouped, so a test that leaves it out also asserts that the call itself did not fail.
std::string Outcome(DatabaseGrouper& grouper, std::string_view setting, std::string_view set,
                    const std::string& request, Status expected = Status::kGrouped,
                    bool explained = false) {
  const DatabaseGrouper::Outcome outcome =
      grouper.group(setting, set, request.c_str(), request.size(), explained);
  EXPECT_EQ(outcome.status, expected) << outcome.text;
  // Reads the character just past the text on purpose: a NUL must follow it there, not counted in
  // size(), so that data() also works as a C string.
  EXPECT_EQ(outcome.text.data()[outcome.text.size()], '\0');
  return std::string(outcome.text);
}

TEST(DatabaseGrouperTest, GroupsWithTheSetTheCallNames) {
  DatabaseGrouper grouper;
  const std::string setting = "now=" + kDemo + ", next=" + kNext;
  const std::string now = GroupedBy(kDemo, kRequest);
  const std::string next = GroupedBy(kNext, kRequest);
  // If both sets gave the same response, the checks below could not tell which one had answered,
  // so the test stops here.
  ASSERT_NE(now, next);
  // An empty set name picks the first set of the setting, here now.
  EXPECT_EQ(Outcome(grouper, setting, "", kRequest), now);
  EXPECT_EQ(Outcome(grouper, setting, "now", kRequest), now);
  EXPECT_EQ(Outcome(grouper, setting, "next", kRequest), next);
  EXPECT_EQ(Outcome(grouper, kNext, "", kRequest), next);  // a bare folder, named demo-next

  // The explained response is compared with one from a ResponseBuffer built directly on the same
  // tables with its explaining flag on.
  host::TableSet demo(kDemo);
  ASSERT_TRUE(demo.prepare());
  host::ResponseBuffer explained(demo.processor(), true);
  EXPECT_EQ(Outcome(grouper, setting, "now", kRequest, Status::kGrouped, true),
            explained.process(kRequest.c_str()));

  // The message lists the sets in the order of the setting, not of the call.
  EXPECT_EQ(Outcome(grouper, setting, "later", kRequest, Status::kUnknownSet),
            "no table set is named \"later\"; the sets are now, next");
  EXPECT_EQ(Outcome(grouper, "now=/a,now=/b", "", kRequest, Status::kBadSetting),
            "the table sets setting names two table sets now; name them with NAME=DIR");
}

TEST(DatabaseGrouperTest, ASetThatDoesNotPrepareNamesItsFolderAndFiles) {
  DatabaseGrouper grouper;
  const std::string missing =
      Outcome(grouper, "gone=/nonexistent/talvik", "", kRequest, Status::kNotPrepared);
  // Only the first line is compared here, as the files follow on lines of their own. The setting
  // gave the folder without a final '/', and the message shows it with one.
  EXPECT_EQ(missing.substr(0, missing.find('\n')),
            "table set gone: the tables in /nonexistent/talvik/ did not prepare");
  // The newlines at both ends and the two spaces pin a whole indented line, not just part of one.
  EXPECT_NE(missing.find("\n  cannot open /nonexistent/talvik/ValidationLists.csv.enc\n"),
            std::string::npos);

  // A damaged set is refused; once mended, the next call prepares it.
  const fs::path folder = fs::temp_directory_path() / ("talvik-db-" + std::to_string(getpid()));
  // The process id keeps runs at the same time apart, but ids come round again, so a folder left
  // behind under the same one is cleared first.
  fs::remove_all(folder);
  fs::copy(kDemo, folder);
  const fs::path code = folder / "Code.csv.enc";
  // Five bytes are less than one cipher block of 8 or 16, so a length that was a multiple of the
  // block no longer is: 32 bytes, say, would become 27.
  fs::resize_file(code, fs::file_size(code) - 5);
  const std::string setting = "cut=" + folder.string();
  const std::string damaged = Outcome(grouper, setting, "", kRequest, Status::kDamaged);
  EXPECT_EQ(damaged.substr(0, damaged.find('\n')),
            "table set cut: the tables in " + folder.string() + "/ are damaged");
  EXPECT_NE(damaged.find(code.string() + ": is not a whole number of cipher blocks"),
            std::string::npos);
  // The text must not point to a command-line option, which the caller of a database function has
  // no place to give.
  EXPECT_EQ(damaged.find("--allow-damaged-tables"), std::string::npos) << damaged;
  // The cut file is still there, and without overwrite_existing copy_file would throw instead of
  // replacing it.
  fs::copy_file(fs::path(kDemo) / "Code.csv.enc", code, fs::copy_options::overwrite_existing);
  // Grouper and setting are the same as in the refused call, so this fails if the earlier failure
  // is remembered for the folder.
  EXPECT_EQ(Outcome(grouper, setting, "", kRequest), GroupedBy(kDemo, kRequest));
  fs::remove_all(folder);
}

// A bad record does not fail the call: the status stays kGrouped and the text is an error record,
// so one bad row need not stop a query over many.
TEST(DatabaseGrouperTest, ARecordThatCannotBeGroupedGetsAnErrorRecord) {
  // Builds the expected error record and leaves "Id" out when there is none. The message goes in
  // as it stands, so a quote inside it must already be escaped for JSON by the case that passes
  // it.
  auto record = [](const std::string& message, const std::string& id = "") {
    return R"({"Success":false,)" + (id.empty() ? "" : R"("Id":")" + id + R"(",)") +
           R"("Errors":[{"Field":"INPUT","Message":")" + message +
           R"(","Value":"","Index":""}],"Episodes":[]})";
  };
  std::string crowded = R"({"Group":"EM","Spell":{"Id":"C1","Episodes":[)";
  for (int i = 0; i < 5000; ++i) crowded += i == 0 ? "{}" : ",{}";
  crowded += "]}}";
  // The last case gives its length because a NUL is inside it: 14 characters of valid request, the
  // NUL and "{}" make 17. Built from the bare literal, the string would end at 14 and the NUL
  // would never be tested.
  const std::pair<std::string, std::string> cases[] = {
      {"not json", record("the request is not valid JSON: Invalid value. (at character 2)")},
      {"[1]", record("the request is not a JSON object")},
      {R"({"Spell":{"Id":"N1"}})",
       record("the request names no grouping method (no \\\"Group\\\")", "N1")},
      {std::string("{\"Group\":\"EM\"}\0{}", 17), record("the request holds a NUL character")},
  };
  // One grouper serves all the cases, so an error left over from one record would show up in the
  // next answer.
  DatabaseGrouper grouper;
  const std::string setting = "demo=" + kDemo;
  for (const auto& [request, response] : cases) {
    EXPECT_EQ(Outcome(grouper, setting, "", request), response) << request;
  }
  const std::string limited = Outcome(grouper, setting, "", crowded);
  // Finding the text at position 0 makes this a prefix check. It stops before the number, so the
  // test does not fix the limit, only that 5000 episodes exceed it.
  EXPECT_EQ(limited.find(R"({"Success":false,"Id":"C1","Errors":[{"Field":"INPUT","Message":)"
                         R"("the request has more than )"),
            0u)
      << limited;
  // An unknown method is the plug-in's own answer.
  const std::string unknown = R"({"Group":"XYZ","Spell":{"Id":"U1","Episodes":[{"Id":"1"}]}})";
  EXPECT_EQ(Outcome(grouper, setting, "", unknown), GroupedBy(kDemo, unknown));
}

TEST(DatabaseGrouperTest, GroupsASpellFromItsEpisodesRows) {
  DatabaseGrouper grouper;
  const std::string setting = "demo=" + kDemo;
  // The same spell as kRequest in other forms: Age and EpiDur are numbers instead of text, and
  // Procedure is one text split at ';' instead of an array. The response must still be identical.
  const std::string rows =
      R"([{"SpellId":"S1","EpisodeId":"01","PROCODET":"RX1","Age":34,"SEX":"2","CLASSPAT":"1",)"
      R"("ADMISORC":"19","ADMIMETH":"21","DISDEST":"19","DISMETH":"1","EpiDur":3,)"
      R"("MAINSPEF":"100","TRETSPEF":"100","Diagnosis":["K358","E119"],"Procedure":"H011;Y752"}])";
  DatabaseGrouper::Outcome outcome = grouper.groupSpell(setting, "", "APC", rows);
  EXPECT_EQ(outcome.status, Status::kGrouped);
  EXPECT_EQ(outcome.text, GroupedBy(kDemo, kRequest));

  // The array itself is valid but its element is no object, so this is again an error record under
  // kGrouped. Rows are counted from 1.
  outcome = grouper.groupSpell(setting, "", "APC", "[1]");
  EXPECT_EQ(outcome.status, Status::kGrouped);
  EXPECT_EQ(outcome.text,
            R"({"Success":false,"Errors":[{"Field":"INPUT","Message":"episode row 1 is not a )"
            R"(JSON object","Value":"","Index":""}],"Episodes":[]})");
  // An unknown set, unlike an unreadable row, fails the call itself.
  EXPECT_EQ(grouper.groupSpell(setting, "other", "APC", rows).status, Status::kUnknownSet);
}

// The price of `request`, grouped with demo, with the tariff set named
// `tariffs` of `setting`.
std::string Price(DatabaseGrouper& grouper, std::string_view setting, std::string_view tariffs,
                  const std::string& request, std::string_view date = {},
                  Status expected = Status::kGrouped, bool explained = false) {
  const std::string tables = "demo=" + kDemo;
  DatabaseGrouper::PriceCall call;
  call.tablesSetting = tables;
  call.tariffsSetting = setting;
  call.tariffsName = tariffs;
  // Left empty, the date is taken from the tariff set if it prices a single period; with several
  // periods the call ends in kNoDate.
  call.activityDate = date;
  call.explained = explained;
  const DatabaseGrouper::Outcome outcome = grouper.price(call, request.c_str(), request.size());
  EXPECT_EQ(outcome.status, expected) << outcome.text;
  EXPECT_EQ(outcome.text.data()[outcome.text.size()], '\0');
  return std::string(outcome.text);
}

TEST(DatabaseGrouperTest, PricesTheRecordARequestGroupsTo) {
  DatabaseGrouper grouper;
  const std::string setting = "demo=" + kTariffs;
  // FF26B non-elective, 3 days (within the trim point), provider RX1 (× 1.0350).
  const std::string terms =
      R"({"Currency":"XTS","Setting":"non-elective","Date":"2021-04-01","Provider":"RX1",)"
      R"("Total":"3363.75")";
  // The terms are kept without their closing brace so that the explained price below can be
  // checked as the same text carried on. The total is 3250.00 × 1.0350 = 3363.75.
  EXPECT_EQ(Price(grouper, setting, "", kRequest), terms + "}");
  EXPECT_EQ(Price(grouper, setting, "demo", kRequest, "2021-06-30"),
            R"({"Currency":"XTS","Setting":"non-elective","Date":"2021-06-30","Provider":"RX1",)"
            R"("Total":"3363.75"})");
  const std::string explained = Price(grouper, setting, "", kRequest, {}, Status::kGrouped, true);
  EXPECT_EQ(explained.find(terms + R"(,"Components":[{"Kind":"base","HRG":"FF26B","Inputs":)"), 0u)
      << explained;
  EXPECT_NE(explained.find(R"("Kind":"provider factor")"), std::string::npos) << explained;

  // No price, and why: never a total of nought.
  const std::pair<std::string, std::string> unpriced[] = {
      {"2020-01-01", R"("Reasons":[{"Reason":"no-row-on-date")"},
      {"infinity", R"("Reasons":[{"Reason":"no-date","Message":"the activity date \"infinity\")"},
  };
  for (const auto& [date, reason] : unpriced) {
    const std::string price = Price(grouper, setting, "", kRequest, date);
    EXPECT_NE(price.find(reason), std::string::npos) << date << ": " << price;
    EXPECT_EQ(price.find("Total"), std::string::npos) << price;
  }
  // The raw string needs its x delimiter because the text contains a bracket followed by a quote,
  // which would end a plain one early.
  EXPECT_EQ(Price(grouper, setting, "", "[1]"),
            R"x({"Currency":"XTS","Reasons":[{"Reason":"unreadable","Message":"the record was )x"
            R"x(not grouped (see its errors)"}]})x");

  // The request's bytes that are not UTF-8 are not passed on.
  std::string stranger = kRequest;
  // The byte 0xFF occurs nowhere in valid UTF-8. In the answer U+FFFD stands in its place, and the
  // record still gets a total.
  stranger.replace(stranger.find("RX1"), 3, "R\xffX");
  EXPECT_NE(Price(grouper, setting, "", stranger).find("\"Provider\":\"R\uFFFDX\",\"Total\""),
            std::string::npos);

  EXPECT_EQ(Price(grouper, setting, "later", kRequest, {}, Status::kUnknownSet),
            "no tariff set is named \"later\"; the sets are demo");
  EXPECT_EQ(Price(grouper, "a=/x,a=/y", "", kRequest, {}, Status::kBadSetting),
            "the tariff sets setting names two tariff sets a; name them with NAME=DIR");
}

TEST(DatabaseGrouperTest, ATariffSetWithFaultsNamesEachAndOneMendedIsLoaded) {
  host::test::TariffBodies bodies;
  bodies.prices += "FF26B,non-elective,2021-04-01,2022-03-31,-3250.00,10,180.00,,\n";
  bodies.factors += "*,2021-04-01,2022-03-31,1.0000\n";
  host::test::TariffFolder folder(bodies);
  // Overwrites the file with a header that is cut short, after the folder has been made whole.
  folder.write("unbundled.csv", "HRG,ValidFrom\n");
  DatabaseGrouper grouper;
  const std::string setting = "bad=" + folder.path();
  const std::string faults = Price(grouper, setting, "", kRequest, {}, Status::kFaultyTariffs);
  EXPECT_EQ(faults.substr(0, faults.find('\n')), "tariff set bad: the tariff set " + folder.path() +
                                                     "/ has 4 faults, so it cannot price")
      << faults;
  for (const std::string& fault :
       {folder.file("prices.csv") + ":2: ", folder.file("unbundled.csv") + ":1: ",
        folder.file("manifest.csv") + ":"}) {
    EXPECT_NE(faults.find("\n  " + fault), std::string::npos) << fault << " in " << faults;
  }

  // Mended in place, the next call loads it; its two periods need each
  // record's date.
  bodies.prices = host::test::TariffBodies().prices +
                  "FF26B,non-elective,2021-04-01,2022-03-31,3250.00,10,180.00,,\n"
                  "FF26B,non-elective,2022-04-01,2023-03-31,3400.00,10,180.00,,\n";
  // The prices above start again from the defaults, which drops the negative row, but the factors
  // keep their 2021 row and gain one for 2022, so both periods have a factor.
  bodies.factors += "*,2022-04-01,2023-03-31,1.0000\n";
  const host::test::TariffFolder mended(bodies);
  fs::copy(mended.path(), folder.path(),
           fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  EXPECT_EQ(Price(grouper, setting, "", kRequest, {}, Status::kNoDate),
            "tariff set bad prices several periods: give each record's activity date");
  // The date may come without hyphens and is written back with them. It falls in the second
  // period, so the total is 3400.00 × 1.0000 = 3400.00.
  EXPECT_EQ(Price(grouper, setting, "", kRequest, "20220401"),
            R"({"Currency":"XTS","Setting":"non-elective","Date":"2022-04-01","Provider":"RX1",)"
            R"("Total":"3400.00"})");
}

TEST(KeptTableSetsTest, LetsGoOfTheSetsASettingNoLongerNames) {
  KeptTableSets kept;
  host::CheckedPreparation failure;
  ASSERT_NE(kept.find(kDemo, failure), nullptr);
  ASSERT_NE(kept.find(kNext, failure), nullptr);
  // Comparing the two results shows that a second find gives back the kept set instead of
  // preparing another.
  EXPECT_EQ(kept.find(kDemo, failure), kept.find(kDemo, failure));
  EXPECT_EQ(kept.find("/nonexistent/", failure), nullptr);
  // The folder that failed is not kept, so only the two good sets count.
  EXPECT_EQ(kept.size(), 2u);
  kept.keepOnly({kNext});
  EXPECT_EQ(kept.size(), 1u);
}

}  // namespace
}  // namespace talvik::database
