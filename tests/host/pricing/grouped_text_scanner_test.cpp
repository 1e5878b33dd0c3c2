// The quick scan of a grouped record reads what RapidJSON's reading reads,
// to the same record, or declines: on every example, grouped and explained,
// on texts laid out in other ways, and on damaged ones.
#include "host/pricing/grouped_text_scanner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/pricing/grouped_record.h"
#include "host/pricing/pricing_request.h"
#include "host/tables/response_buffer.h"
#include "host/tables/table_set.h"

namespace talvik::host {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kWanted = {"CLASSPAT", "ADMIMETH", "PROCODET", "AdmiType",
                                          "DISDATE"};

// What the two readings made of the texts, as text.
std::string Described(const GroupedRecord& record) {
  std::string text = record.problem + "|" + record.mode + "|" + (record.success ? "ok" : "no") +
                     "|" + record.hrg + "|" + record.stay.value_or("(none)") + "|";
  for (const std::string& entry : record.unbundled) text += entry + ";";
  for (const GroupedEpisode& episode : record.episodes) {
    text += "|ep " + std::string(episode.success ? "ok " : "no ") + episode.hrg + " " +
            episode.criticalCareDays.value_or("(none)") + " ";
    for (const std::string& entry : episode.unbundled) text += entry + ";";
  }
  for (const auto* items : {&record.responseItems, &record.requestItems}) {
    text += "|";
    for (const auto& [name, value] : *items) text += name + "=" + value + ";";
  }
  return text;
}

// Reads the texts both ways; true when the scan took them.
bool ReadBothWays(const std::string& request, const std::string& response) {
  GroupedRecordReader reader(kWanted);
  GroupedRecord quick, thorough, scanned;
  reader.read(request, response, quick);
  reader.readThoroughly(request, response, thorough);
  EXPECT_EQ(Described(quick), Described(thorough)) << request << "\n" << response;
  // Where the scan saw the stay item is where a search finds it.
  if (quick.stayPlace) {
    const std::optional<StayItemPlace> found = FindStayItem(response);
    EXPECT_TRUE(found && found->offset == quick.stayPlace->offset &&
                found->length == quick.stayPlace->length)
        << response;
  }
  return ScanGroupedTexts(request, response, WantedItems(kWanted), scanned);
}

TEST(GroupedTextScannerTest, EveryExampleReadsAsRapidJsonReadsIt) {
  TableSet tables(TALVIK_DEMO_TABLES);
  ASSERT_TRUE(tables.prepare());
  size_t examples = 0;
  size_t scanned = 0;
  for (const auto& entry : fs::directory_iterator(TALVIK_SOURCE_DIR "examples")) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".jsonl") || name.find(".expected.") != std::string::npos) continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) continue;
      const std::string request = RequestWithPricingItems(line);
      for (const bool explained : {false, true}) {
        ResponseBuffer buffer(tables.processor(), explained);
        const std::string response(buffer.process(request.c_str()));
        ++examples;
        scanned += ReadBothWays(request, response);
      }
    }
  }
  ASSERT_GT(examples, 200u);
  // Nearly all are scanned: what is declined is read the slow way.
  EXPECT_GT(scanned * 10, examples * 9) << scanned << " of " << examples;
}

TEST(GroupedTextScannerTest, OtherLayoutsReadAlike) {
  struct Case {
    const char* request;
    const char* response;
  };
  const Case cases[] = {
      // The method after the spell; a number for a method; a second method.
      {R"({"Spell":{"Episodes":[{"CLASSPAT":"1"}]},"Group":"APC"})", R"({"HRG":"X"})"},
      {R"({"Group":5,"Spell":{"Episodes":[{"CLASSPAT":"1"}]}})", R"({})"},
      {R"({"Group":["APC"],"Group":"NAC","Spell":{"Episodes":[{"CLASSPAT":"1"}]}})", R"({})"},
      // Items given twice, as numbers, nested, and after every wanted one.
      {R"({"Group":"APC","Spell":{"Episodes":[{"CLASSPAT":"1","CLASSPAT":"2","ADMIMETH":21,)"
       R"("PROCODET":{"a":[1,2]},"AdmiType":"x","DISDATE":"20210401","PROCODET":"RX1"}]}})",
       R"({"Success":true,"HRG":"A","HRG":"B","Success":false,"AdmiType":"y","Episodes":[1]})"},
      // The first episode is the first object of any Episodes list.
      {R"({"Group":"NAC","Spell":{"Id":"x","Episodes0":[1,"a",[{}]],"Episodes":[{"PROCODET":)"
       R"("R"},{"PROCODET":"S"}],"Spell":{}}})",
       R"( { "Success" : true , "Episodes" : [ "a", {"HRG":"WF01A","Success":true,)"
       R"("UnbundledHRG":["VC40Z*4",3,null,true],"Calc_CC_Days":7,"Explain":{"Success":false}},)"
       R"(7,{"Success":false}],"Episodes":[{"HRG":"WF02A"}],"UnbundledHRG":["RD01A"] } )"},
      // A spell that is not an object, a root that is not one.
      {R"({"Group":"APC","Spell":"S","Spell":{"Episodes":[{"CLASSPAT":"1"}]}})", R"([1])"},
      // Escapes, which the scan declines.
      {R"({"Group":"APC","Spell":{"Episodes":[{"CLASSPAT":"\u0031"}]}})",
       R"({"Id":"a\"b","HRG":"X"})"},
      // Numbers RapidJSON may refuse, and ones it reads.
      {R"({"Group":"APC","Spell":{"Episodes":[{"CLASSPAT":1e999,"ADMIMETH":-0.5}]}})", R"({})"},
      {R"({"Group":"APC","Spell":{"Episodes":[{"ADMIMETH":-0.5,"x":01}]}})", R"({})"},
  };
  for (const Case& c : cases) ReadBothWays(c.request, c.response);
}

TEST(GroupedTextScannerTest, DamagedTextsReadAlike) {
  const std::string request =
      R"({"Group":"NAC","Spell":{"Id":"S1","Episodes":[{"Id":"01","ADMIMETH":"21",)"
      R"("PROCODET":"RX1","Diagnosis":["K358"],"Age":40},{"Id":"02"}]},"ExtraSpellItems":["X"]})";
  const std::string response =
      R"({"Success":true,"Id":"S1","HRG":"FF26B","UnbundledHRG":["VC41Z*14"],"Errors":[{)"
      R"("Field":"F"}],"SpellReportingEpiDur":"4","Episodes":[{"Id":"01","Success":true,)"
      R"("HRG":"FF42B","Calc_CC_Days":"2","UnbundledHRG":["RD20A"]}],"Explain":{"a":[true]}})";
  std::mt19937 random(7);
  const char bytes[] = "{}[],:\"\\ 0-.eEtfnu\x01\xff";
  for (int i = 0; i < 30000; ++i) {
    std::string a = i % 2 ? request : std::string(request).replace(9, 3, "APC");
    std::string b = response;
    for (std::string* text : {&a, &b}) {
      for (int changes = 1 + static_cast<int>(random() % 3); changes > 0; --changes) {
        const size_t at = random() % text->size();
        switch (random() % 3) {
          case 0:
            (*text)[at] = bytes[random() % (sizeof bytes - 1)];
            break;
          case 1:
            text->erase(at, 1 + random() % 8);
            break;
          default:
            text->insert(at, 1, bytes[random() % (sizeof bytes - 1)]);
        }
        if (text->empty()) *text = "{";
      }
    }
    ReadBothWays(a, b);
  }
}

}  // namespace
}  // namespace talvik::host
