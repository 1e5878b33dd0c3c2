// What a database's grouping functions get: responses as the plug-in writes
// them from the set the call names, error records for records that cannot be
// grouped, and failures naming what is wrong with a setting or a set.
#include "database/database_grouper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/tables/response_buffer.h"
#include "host/tables/table_set.h"

namespace talvik::database {
namespace {

namespace fs = std::filesystem;
using Status = DatabaseGrouper::Status;

const std::string kDemo = TALVIK_DEMO_TABLES;
const std::string kNext = TALVIK_DEMO_NEXT_TABLES;
// Grouped to FF26B by demo and FF26A by demo-next.
const std::string kRequest =
    R"({"Group":"APC","Spell":{"Id":"S1","Episodes":[{"Id":"01","PROCODET":"RX1","Age":"34",)"
    R"("SEX":"2","CLASSPAT":"1","ADMISORC":"19","ADMIMETH":"21","DISDEST":"19","DISMETH":"1",)"
    R"("EpiDur":"3","MAINSPEF":"100","TRETSPEF":"100","Diagnosis":["K358","E119"],)"
    R"("Procedure":["H011","Y752"]}]}})";

std::string GroupedBy(const std::string& tables, const std::string& request) {
  host::TableSet set(tables);
  EXPECT_TRUE(set.prepare());
  return set.group(request);
}

std::string Outcome(DatabaseGrouper& grouper, std::string_view setting, std::string_view set,
                    const std::string& request, Status expected = Status::kGrouped,
                    bool explained = false) {
  const DatabaseGrouper::Outcome outcome =
      grouper.group(setting, set, request.c_str(), request.size(), explained);
  EXPECT_EQ(outcome.status, expected) << outcome.text;
  EXPECT_EQ(outcome.text.data()[outcome.text.size()], '\0');
  return std::string(outcome.text);
}

TEST(DatabaseGrouperTest, GroupsWithTheSetTheCallNames) {
  DatabaseGrouper grouper;
  const std::string setting = "now=" + kDemo + ", next=" + kNext;
  const std::string now = GroupedBy(kDemo, kRequest);
  const std::string next = GroupedBy(kNext, kRequest);
  ASSERT_NE(now, next);
  EXPECT_EQ(Outcome(grouper, setting, "", kRequest), now);
  EXPECT_EQ(Outcome(grouper, setting, "now", kRequest), now);
  EXPECT_EQ(Outcome(grouper, setting, "next", kRequest), next);
  EXPECT_EQ(Outcome(grouper, kNext, "", kRequest), next);  // a bare folder, named demo-next

  host::TableSet demo(kDemo);
  ASSERT_TRUE(demo.prepare());
  host::ResponseBuffer explained(demo.processor(), true);
  EXPECT_EQ(Outcome(grouper, setting, "now", kRequest, Status::kGrouped, true),
            explained.process(kRequest.c_str()));

  EXPECT_EQ(Outcome(grouper, setting, "later", kRequest, Status::kUnknownSet),
            "no table set is named \"later\"; the sets are now, next");
  EXPECT_EQ(Outcome(grouper, "now=/a,now=/b", "", kRequest, Status::kBadSetting),
            "the table sets setting names two table sets now; name them with NAME=DIR");
}

TEST(DatabaseGrouperTest, ASetThatDoesNotPrepareNamesItsFolderAndFiles) {
  DatabaseGrouper grouper;
  const std::string missing =
      Outcome(grouper, "gone=/nonexistent/talvik", "", kRequest, Status::kNotPrepared);
  EXPECT_EQ(missing.substr(0, missing.find('\n')),
            "table set gone: the tables in /nonexistent/talvik/ did not prepare");
  EXPECT_NE(missing.find("\n  cannot open /nonexistent/talvik/ValidationLists.csv.enc\n"),
            std::string::npos);

  // A damaged set is refused; once mended, the next call prepares it.
  const fs::path folder = fs::temp_directory_path() / ("talvik-db-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::copy(kDemo, folder);
  const fs::path code = folder / "Code.csv.enc";
  fs::resize_file(code, fs::file_size(code) - 5);
  const std::string setting = "cut=" + folder.string();
  const std::string damaged = Outcome(grouper, setting, "", kRequest, Status::kDamaged);
  EXPECT_EQ(damaged.substr(0, damaged.find('\n')),
            "table set cut: the tables in " + folder.string() + "/ are damaged");
  EXPECT_NE(damaged.find(code.string() + ": is not a whole number of cipher blocks"),
            std::string::npos);
  EXPECT_EQ(damaged.find("--allow-damaged-tables"), std::string::npos) << damaged;
  fs::copy_file(fs::path(kDemo) / "Code.csv.enc", code, fs::copy_options::overwrite_existing);
  EXPECT_EQ(Outcome(grouper, setting, "", kRequest), GroupedBy(kDemo, kRequest));
  fs::remove_all(folder);
}

TEST(DatabaseGrouperTest, ARecordThatCannotBeGroupedGetsAnErrorRecord) {
  auto record = [](const std::string& message, const std::string& id = "") {
    return R"({"Success":false,)" + (id.empty() ? "" : R"("Id":")" + id + R"(",)") +
           R"("Errors":[{"Field":"INPUT","Message":")" + message +
           R"(","Value":"","Index":""}],"Episodes":[]})";
  };
  std::string crowded = R"({"Group":"EM","Spell":{"Id":"C1","Episodes":[)";
  for (int i = 0; i < 5000; ++i) crowded += i == 0 ? "{}" : ",{}";
  crowded += "]}}";
  const std::pair<std::string, std::string> cases[] = {
      {"not json", record("the request is not valid JSON: Invalid value. (at character 2)")},
      {"[1]", record("the request is not a JSON object")},
      {R"({"Spell":{"Id":"N1"}})",
       record("the request names no grouping method (no \\\"Group\\\")", "N1")},
      {std::string("{\"Group\":\"EM\"}\0{}", 17), record("the request holds a NUL character")},
  };
  DatabaseGrouper grouper;
  const std::string setting = "demo=" + kDemo;
  for (const auto& [request, response] : cases) {
    EXPECT_EQ(Outcome(grouper, setting, "", request), response) << request;
  }
  const std::string limited = Outcome(grouper, setting, "", crowded);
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
  const std::string rows =
      R"([{"SpellId":"S1","EpisodeId":"01","PROCODET":"RX1","Age":34,"SEX":"2","CLASSPAT":"1",)"
      R"("ADMISORC":"19","ADMIMETH":"21","DISDEST":"19","DISMETH":"1","EpiDur":3,)"
      R"("MAINSPEF":"100","TRETSPEF":"100","Diagnosis":["K358","E119"],"Procedure":"H011;Y752"}])";
  DatabaseGrouper::Outcome outcome = grouper.groupSpell(setting, "", "APC", rows);
  EXPECT_EQ(outcome.status, Status::kGrouped);
  EXPECT_EQ(outcome.text, GroupedBy(kDemo, kRequest));

  outcome = grouper.groupSpell(setting, "", "APC", "[1]");
  EXPECT_EQ(outcome.status, Status::kGrouped);
  EXPECT_EQ(outcome.text,
            R"({"Success":false,"Errors":[{"Field":"INPUT","Message":"episode row 1 is not a )"
            R"(JSON object","Value":"","Index":""}],"Episodes":[]})");
  EXPECT_EQ(grouper.groupSpell(setting, "other", "APC", rows).status, Status::kUnknownSet);
}

TEST(KeptTableSetsTest, LetsGoOfTheSetsASettingNoLongerNames) {
  KeptTableSets kept;
  host::CheckedPreparation failure;
  ASSERT_NE(kept.find(kDemo, failure), nullptr);
  ASSERT_NE(kept.find(kNext, failure), nullptr);
  EXPECT_EQ(kept.find(kDemo, failure), kept.find(kDemo, failure));
  EXPECT_EQ(kept.find("/nonexistent/", failure), nullptr);
  EXPECT_EQ(kept.size(), 2u);
  kept.keepOnly({kNext});
  EXPECT_EQ(kept.size(), 1u);
}

}  // namespace
}  // namespace talvik::database
