// Reading what pricing needs of a request and its response, and asking the
// grouper for the stay.
#include "host/pricing/grouped_record.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/pricing/pricing_request.h"

namespace talvik::host {
namespace {

TEST(GroupedRecordTest, ReadsTheSpellAndTheWantedItems) {
  GroupedRecordReader reader({"ADMIMETH", "PROCODET", "AdmiType"});
  GroupedRecord record;
  reader.read(R"({"Group":"APC","Spell":{"Id":"S1","PROCODET":"SPELL","Episodes":[)"
              R"({"Id":"01","ADMIMETH":"21","PROCODET":"RX1","Diagnosis":["K358"],"SEX":"1"},)"
              R"({"Id":"02","ADMIMETH":"11","PROCODET":"RX2"}]},"ExtraSpellItems":["AdmiType"]})",
              R"({"Success":true,"Errors":[{"Field":"HRG","Message":"x"}],"Id":"S1","HRG":"FF26B",)"
              R"("UnbundledHRG":["RD20A","VC41Z*14"],"SpellReportingEpiDur":"4","AdmiType":"NON",)"
              R"("Episodes":[{"Id":"01","Success":true,"HRG":"FF42B"}]})",
              record);
  EXPECT_EQ(record.problem, "");
  EXPECT_EQ(record.mode, "APC");
  EXPECT_TRUE(record.success);
  EXPECT_EQ(record.hrg, "FF26B");
  EXPECT_EQ(record.stay, "4");
  EXPECT_EQ(record.unbundled, (std::vector<std::string>{"RD20A", "VC41Z*14"}));
  EXPECT_TRUE(record.episodes.empty());  // a spell is priced as a whole
  // The first episode's items as received; the response's spell comes first.
  EXPECT_EQ(*record.item("ADMIMETH"), "21");
  EXPECT_EQ(*record.item("PROCODET"), "RX1");
  EXPECT_EQ(*record.item("AdmiType"), "NON");
  EXPECT_EQ(record.item("SEX"), nullptr);  // not wanted
}

TEST(GroupedRecordTest, ReadsEachEpisodeOfOtherModes) {
  GroupedRecordReader reader({});
  GroupedRecord record;
  reader.read(R"({"Spell":{"Episodes":[{"Id":"1"}]},"Group":"NAC"})",
              R"({"Success":false,"Id":"S","Episodes":[)"
              R"({"Id":"1","Success":true,"HRG":"WF01A","UnbundledHRG":["VC40Z*4"]},)"
              R"({"Id":"2","Success":false,"Errors":[],"HRG":"UZ01Z","Calc_CC_Days":"3"}]})",
              record);
  EXPECT_EQ(record.mode, "NAC");  // read after the spell too
  ASSERT_EQ(record.episodes.size(), 2u);
  EXPECT_TRUE(record.episodes[0].success);
  EXPECT_EQ(record.episodes[0].hrg, "WF01A");
  EXPECT_EQ(record.episodes[0].unbundled, std::vector<std::string>{"VC40Z*4"});
  EXPECT_FALSE(record.episodes[1].success);
  EXPECT_EQ(record.episodes[1].criticalCareDays, "3");
  // The next read starts afresh.
  reader.read(R"({"Group":"EM","Spell":{"Episodes":[]}})", R"({"Success":true,"Episodes":[]})",
              record);
  EXPECT_EQ(record.mode, "EM");
  EXPECT_TRUE(record.episodes.empty());
}

TEST(GroupedRecordTest, TextsThatAreNotJsonAreNamed) {
  GroupedRecordReader reader({"ADMIMETH"});
  GroupedRecord record;
  for (const char* bad : {"", "{", "[1,", "{\"Group\":\"APC\",}", "nul"}) {
    reader.read(bad, "{}", record);
    EXPECT_EQ(record.problem, "the request is not JSON") << bad;
  }
  reader.read(R"({"Group":"APC"})", R"({"Success":true,"HRG":)", record);
  EXPECT_EQ(record.problem, "the response is not JSON");
  // JSON of another shape reads as a record with nothing in it.
  for (const char* other : {"[]", "\"APC\"", "3", "{\"Group\":3}", "{\"Spell\":[[{}]]}"}) {
    reader.read(other, other, record);
    EXPECT_EQ(record.problem, "") << other;
    EXPECT_EQ(record.hrg, "") << other;
  }
  // Deep nesting is read without recursion.
  const std::string deep =
      "{\"Group\":\"APC\",\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  reader.read(deep, deep, record);
  EXPECT_EQ(record.mode, "APC");
}

TEST(GroupedRecordTest, AnyTextIsReadWithoutHarm) {
  const std::string request =
      R"({"Group":"APC","Spell":{"Id":"S1","Episodes":[{"Id":"01","ADMIMETH":"21",)"
      R"("PROCODET":"RX1","Diagnosis":["K358"]},{"Id":"02"}]},"ExtraSpellItems":["X"]})";
  const std::string response =
      R"({"Success":true,"Id":"S1","HRG":"FF26B","UnbundledHRG":["VC41Z*14"],)"
      R"("SpellReportingEpiDur":"4","Episodes":[{"Id":"01","Success":true,"HRG":"FF42B"}]})";
  GroupedRecordReader reader({"ADMIMETH", "PROCODET"});
  GroupedRecord record;
  std::mt19937 random(11);
  const char bytes[] = "{}[],:\"\\ 0tfnu\x01\xff";
  for (int i = 0; i < 20000; ++i) {
    std::string a = request;
    std::string b = response;
    for (std::string* text : {&a, &b}) {
      for (int n = static_cast<int>(random() % 4); n > 0; --n) {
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
    reader.read(a, b, record);
    // Either the texts could not be read, or what was read is of them.
    if (record.problem.empty() && record.mode == "APC") {
      EXPECT_LE(record.hrg.size(), b.size());
    }
  }
}

TEST(PricingRequestTest, AsksForTheStay) {
  struct Case {
    const char* request;
    const char* asked;
  };
  const Case cases[] = {
      {R"({"Group":"APC","Spell":{}})",
       R"({"ExtraSpellItems":["SpellReportingEpiDur"],"Group":"APC","Spell":{}})"},
      {R"(  {})", R"(  {"ExtraSpellItems":["SpellReportingEpiDur"]})"},
      {R"({"Group":"APC","ExtraSpellItems":["AgeType"]})",
       R"({"Group":"APC","ExtraSpellItems":["AgeType","SpellReportingEpiDur"]})"},
      {R"({"ExtraSpellItems":["SpellReportingEpiDur"],"Group":"APC"})",
       R"({"ExtraSpellItems":["SpellReportingEpiDur"],"Group":"APC"})"},
      // A name only a value has is no list of its own.
      {R"({"Id":"ExtraSpellItems"})",
       R"({"ExtraSpellItems":["SpellReportingEpiDur"],"Id":"ExtraSpellItems"})"},
      // A list named with an escape is the request's own, which the grouper
      // reads before one put in front of it.
      {R"({"Group":"APC","Extra\u0053pellItems":[ "AgeType" ]})",
       R"({"Group":"APC","Extra\u0053pellItems":[ "AgeType" ,"SpellReportingEpiDur"]})"},
      // Only the first list counts, as the grouper reads it; a list inside the
      // list is one of its elements.
      {R"({"ExtraSpellItems":[["x"]],"ExtraSpellItems":[],"Spell":{"ExtraSpellItems":[]}})",
       R"({"ExtraSpellItems":[["x"],"SpellReportingEpiDur"],"ExtraSpellItems":[],"Spell":{"ExtraSpellItems":[]}})"},
      {R"({"Spell":{"ExtraSpellItems":[]}})",
       R"({"ExtraSpellItems":["SpellReportingEpiDur"],"Spell":{"ExtraSpellItems":[]}})"},
      {R"({"ExtraSpellItems":[],"x":1} trailing)",
       R"({"ExtraSpellItems":["SpellReportingEpiDur"],"x":1} trailing)"},
      {R"({"x":1,"ExtraSpellItems" trailing)", R"({"x":1,"ExtraSpellItems" trailing)"},
      {R"({"Id":"a\/b"})", R"({"ExtraSpellItems":["SpellReportingEpiDur"],"Id":"a\/b"})"},
      // A first member of the name that is no list leaves the grouper without
      // extra items, and the request as it is.
      {R"({"ExtraSpellItems":"AgeType","Group":"APC"})",
       R"({"ExtraSpellItems":"AgeType","Group":"APC"})"},
      {"not json", "not json"},
      {"[1]", "[1]"},
  };
  for (const Case& c : cases) EXPECT_EQ(RequestWithPricingItems(c.request), c.asked) << c.request;
  // A request nested deep is read without recursion, and asked all the same.
  const std::string nested = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(RequestWithPricingItems("{\"x\":" + nested + ",\"ExtraSpellItems\":[]}"),
            "{\"x\":" + nested + ",\"ExtraSpellItems\":[\"SpellReportingEpiDur\"]}");
  // The texts appended reuse what the buffer held, and say whether they asked.
  std::string out = "kept:";
  EXPECT_TRUE(AppendRequestWithPricingItems(R"({"Group":"APC"})", out));
  EXPECT_FALSE(AppendRequestWithPricingItems("[1]", out));
  EXPECT_EQ(out, R"(kept:{"ExtraSpellItems":["SpellReportingEpiDur"],"Group":"APC"}[1])");
}

// A request that escapes nothing is searched for its own list by hand, one
// that escapes a character with RapidJSON: the two find the same, on lists
// of every kind and on damaged requests. The escaped twin of a request names
// its first member "\u0041" where the request names it "A".
TEST(PricingRequestTest, OwnListsFoundByHandAsRapidJsonFindsThem) {
  const std::string plain = R"("A":0,)";
  const std::string escaped = R"("\u0041":0,)";
  auto twinOf = [&](std::string text) {
    const size_t at = text.find(plain);
    return at == std::string::npos ? text : text.replace(at, plain.size(), escaped);
  };
  const std::vector<std::string> bodies = {
      R"("Group":"APC","ExtraSpellItems":["AgeType"],"Spell":{}})",
      R"("ExtraSpellItems" : [ "AgeType" , 7, null, {"a":["SpellReportingEpiDur"]} ] })",
      R"("ExtraSpellItems":[],"x":1})",
      R"("ExtraSpellItems":["SpellReportingEpiDur"],"Group":"APC"})",
      R"("ExtraSpellItems":{"a":1},"Group":"APC"})",
      R"("ExtraSpellItems":12,"Group":"APC"})",
      R"("Spell":{"ExtraSpellItems":[]},"n":[1.5,-0,true,false]})",
      R"("Spell":{"ExtraSpellItems":[]},"n":1e5})",
      R"("ExtraSpellItems":[[["x"]]],"ExtraSpellItems":[]})",
  };
  std::mt19937 random(11);
  const char bytes[] = "{}[],:\" 0-.etfn\x01";
  for (const std::string& body : bodies) {
    for (int i = 0; i < 400; ++i) {
      std::string request = "{" + plain + body;
      for (int changes = i == 0 ? 0 : 1 + static_cast<int>(random() % 2); changes > 0; --changes) {
        // Damage after the twin's member, which stays as it is.
        const size_t at = 1 + plain.size() + random() % body.size();
        if (at >= request.size()) continue;
        if (random() % 2) {
          request[at] = bytes[random() % (sizeof bytes - 1)];
        } else {
          request.erase(at, 1 + random() % 4);
        }
      }
      // One without the name is asked without being read, either way.
      if (request.find("ExtraSpellItems") == std::string::npos) continue;
      EXPECT_EQ(twinOf(RequestWithPricingItems(request)), RequestWithPricingItems(twinOf(request)))
          << request;
    }
  }
}

TEST(PricingRequestTest, TakesTheStayOutOfTheResponseAgain) {
  struct Case {
    const char* response;
    const char* without;
  };
  const Case cases[] = {
      {R"({"Success":true,"HRG":"FF26B","SpellReportingEpiDur":"12","Episodes":[]})",
       R"({"Success":true,"HRG":"FF26B","Episodes":[]})"},
      // The spell's own, never an episode's or an explanation's.
      {R"({"Success":true,"Episodes":[{"SpellReportingEpiDur":"3"}]})",
       R"({"Success":true,"Episodes":[{"SpellReportingEpiDur":"3"}]})"},
      // A value that reads like the item is no member.
      {R"({"Success":true,"Id":"x,\"SpellReportingEpiDur\":\"1\"","Episodes":[]})",
       R"({"Success":true,"Id":"x,\"SpellReportingEpiDur\":\"1\"","Episodes":[]})"},
      {R"({"Success":true,"SpellReportingEpiDur":"1)",
       R"({"Success":true,"SpellReportingEpiDur":"1)"},
      {"{}", "{}"},
  };
  for (const Case& c : cases) {
    std::string text = c.response;
    text.resize(RemoveStayItem(text.data(), text.size()));
    EXPECT_EQ(text, c.without) << c.response;
  }
}

}  // namespace
}  // namespace talvik::host
