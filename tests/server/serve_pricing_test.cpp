// talvik serve --tariffs: the tariff sets it lists, the price it gives a
// record (as talvik group --tariffs --explain gives it), the price against the
// length of stay, what it refuses, and the sets it refuses to start with.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cli/group_test_support.h"
#include "cli/tariff_test_support.h"
#include "support/serve_test_support.h"

namespace talvik {
namespace {

using serve_test::Get;
using serve_test::HttpResponse;
using serve_test::Post;
using serve_test::ServeProcess;
using test::CommandResult;
using test::kDemoTariffs;
using test::kNextTariffs;
using test::ReadFile;
using test::RunTalvik;
using test::TempDir;
using test::WriteFile;

// A non-elective laparoscopic appendicectomy at provider RX1 of `stay` days:
// FF26B under demo, whose non-elective price has its trim point at 10 days.
std::string Appendicectomy(int stay, const std::string& extra = "") {
  return R"({"Group":"APC","Spell":{"Id":"P1","Episodes":[{"Id":"01","PROCODET":"RX1",)"
         R"("Age":"34","SEX":"2","CLASSPAT":"1","ADMISORC":"19","ADMIMETH":"21","DISDEST":"19",)"
         R"("DISMETH":"1","EpiDur":")" +
         std::to_string(stay) + R"(","MAINSPEF":"100","TRETSPEF":"100",)" + extra +
         R"("Diagnosis":["K358","E119"],"Procedure":["H011","Y752"]}]}})";
}

// The value of the first `"name":` member after `from`, a string's without
// its quotes; "" when there is none.
std::string Member(const std::string& json, const std::string& name, size_t from = 0) {
  const std::regex pattern("\"" + name + "\":(\"([^\"]*)\"|[0-9]+)");
  std::smatch match;
  const std::string rest = json.substr(std::min(from, json.size()));
  if (!std::regex_search(rest, match, pattern)) return "";
  return match[2].matched ? match[2].str() : match[1].str();
}

// The curve's total at `stay`; "" when the curve has no such point.
std::string CurveTotal(const std::string& answer, int stay) {
  const std::string point = "{\"Stay\":" + std::to_string(stay) + ",\"Total\":\"";
  const size_t at = answer.find(point, answer.find("\"Points\":["));
  if (at == std::string::npos) return "";
  const size_t start = at + point.size();
  return answer.substr(start, answer.find('"', start) - start);
}

// The "Price" object a JSON line of talvik group --tariffs DIR --explain ends
// with, the record grouped by the tables in `tables`.
std::string GroupedPrice(const std::string& request, const std::string& tables,
                         const std::string& tariffs) {
  const TempDir dir;
  WriteFile(dir / "in.jsonl", request + "\n");
  const CommandResult run = RunTalvik(
      {"group", (dir / "in.jsonl").string(), "--tables", tables, "--tariffs", tariffs, "--explain"},
      dir);
  const size_t at = run.out.rfind(",\"Price\":");
  if (run.status != 0 || at == std::string::npos) return "talvik group: " + run.err;
  return run.out.substr(at + 9, run.out.rfind('}') - at - 9);
}

class ServePricingTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new ServeProcess({"--tables", std::string("now=") + TALVIK_DEMO_TABLES, "--tables",
                                std::string("next=") + TALVIK_DEMO_NEXT_TABLES, "--tariffs",
                                "demo=" + kDemoTariffs, "--tariffs", kNextTariffs});
  }
  static void TearDownTestSuite() {
    EXPECT_EQ(server_->stop(SIGTERM), 0) << server_->errors();
    delete server_;
  }
  void SetUp() override { ASSERT_GT(server_->port(), 0) << server_->errors(); }
  static int port() { return server_->port(); }

  static ServeProcess* server_;
};

ServeProcess* ServePricingTest::server_ = nullptr;

// A bare DIR is named after its last folder, as --tables names a set.
TEST_F(ServePricingTest, ListsTheTariffSetsByTheirNames) {
  const HttpResponse listed = Get(port(), "/api/tariffs");
  EXPECT_EQ(listed.status, 200);
  EXPECT_EQ(listed.body,
            R"({"Tariffs":[{"Name":"demo","Title":"Talvik demonstration tariffs 2021/22",)"
            R"("Currency":"XTS"},{"Name":"demo-next","Title":"Talvik demonstration tariffs )"
            R"(2022/23","Currency":"XTS"}]})");
}

// The price is the one talvik group gives the record, under each pair of
// table set and tariff set; grouping answers as it does without prices.
TEST_F(ServePricingTest, PricesAsTalvikGroupDoes) {
  struct Case {
    std::string query;
    std::string tables;
    std::string tariffs;
  };
  const Case cases[] = {
      {"?tariffs=demo", TALVIK_DEMO_TABLES, kDemoTariffs},
      {"?tariffs=demo&tables=now", TALVIK_DEMO_TABLES, kDemoTariffs},
      {"?tables=next&tariffs=demo-next", TALVIK_DEMO_NEXT_TABLES, kNextTariffs},
      {"?tariffs=demo-next", TALVIK_DEMO_TABLES, kNextTariffs},
  };
  for (const std::string& request :
       {Appendicectomy(14), Appendicectomy(0), std::string(R"({"Group":"EM"})")}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.query + " " + request);
      const HttpResponse answer = Post(port(), "/api/price" + c.query, request);
      ASSERT_EQ(answer.status, 200) << answer.body;
      EXPECT_EQ(answer.header("content-type"), "application/json; charset=utf-8");
      const size_t price = answer.body.find(",\"Price\":");
      ASSERT_NE(price, std::string::npos) << answer.body;
      size_t end = answer.body.find(",\"Stays\":");
      if (end == std::string::npos) end = answer.body.size() - 1;
      EXPECT_EQ(answer.body.substr(price + 9, end - price - 9),
                GroupedPrice(request, c.tables, c.tariffs));
    }
  }
  EXPECT_EQ(Member(Post(port(), "/api/price?tariffs=demo", Appendicectomy(14)).body, "Total"),
            "4108.95");
  // What no grouper can read has no price either, and says so.
  EXPECT_NE(
      Post(port(), "/api/price?tariffs=demo", "not json")
          .body.find(R"("Reasons":[{"Reason":"unreadable","Message":"the request is not JSON"}])"),
      std::string::npos);
  ServeProcess plain({"--tables", TALVIK_DEMO_TABLES});
  ASSERT_GT(plain.port(), 0) << plain.errors();
  for (const char* path : {"/api/group", "/api/explain"}) {
    EXPECT_EQ(Post(port(), path, Appendicectomy(14)).body,
              Post(plain.port(), path, Appendicectomy(14)).body)
        << path;
  }
}

// Each point of the curve is the price of the record at that stay, from 0 to
// a week past the later of the stay and the trim point; it never falls past
// the trim point. Only an admitted spell with a price has one.
TEST_F(ServePricingTest, TheCurveIsTheRecordPricedAtEachStay) {
  const std::string answer = Post(port(), "/api/price?tariffs=demo", Appendicectomy(14)).body;
  const size_t stays = answer.find(",\"Stays\":");
  ASSERT_NE(stays, std::string::npos) << answer;
  EXPECT_EQ(answer.substr(stays, 52), R"(,"Stays":{"Stay":14,"TrimDays":10,"ShortStayDays":1,)");
  for (const int stay : {0, 1, 2, 9, 10, 11, 14, 21}) {
    SCOPED_TRACE(stay);
    const std::string alone = Post(port(), "/api/price?tariffs=demo", Appendicectomy(stay)).body;
    EXPECT_EQ(CurveTotal(answer, stay), Member(alone, "Total"));
  }
  EXPECT_EQ(CurveTotal(answer, 22), "");
  long previous = 0;
  for (int stay = 10; stay <= 21; ++stay) {
    const std::string total = CurveTotal(answer, stay);
    const long minor =
        std::stol(total.substr(0, total.find('.')) + total.substr(total.find('.') + 1));
    EXPECT_GE(minor, previous) << stay;
    previous = minor;
  }
  // A stay beyond the daily points still has its own point, and the last is
  // a week past it.
  const std::string longStay = Post(port(), "/api/price?tariffs=demo", Appendicectomy(450)).body;
  EXPECT_EQ(CurveTotal(longStay, 450), Member(longStay, "Total"));
  EXPECT_NE(CurveTotal(longStay, 457), "");
  EXPECT_NE(CurveTotal(longStay, 10), "");
  EXPECT_NE(CurveTotal(longStay, 11), "");
  // No curve where the stay does not count or there is no price.
  for (const std::string& request :
       {std::string(R"({"Group":"EM","Spell":{"Episodes":[{"Id":"01"}]}})"),
        Appendicectomy(14).replace(Appendicectomy(14).find("K358"), 4, "Q9Z9")}) {
    const std::string none = Post(port(), "/api/price?tariffs=demo", request).body;
    EXPECT_EQ(none.find("\"Stays\""), std::string::npos) << none;
    EXPECT_NE(none.find("\"Reasons\""), std::string::npos) << none;
  }
}

// A pricing request names one tariff set the server has, exactly; it is
// refused as a grouping request is when its body is.
TEST_F(ServePricingTest, RefusesWhatNamesNoSet) {
  struct Case {
    const char* target;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"/api/price", 400, "names its tariff set with ?tariffs=NAME"},
      {"/api/price?tariffs=", 400, "?tariffs= names no tariff set"},
      {"/api/price?tariffs=later", 404, "No tariff set of that name"},
      {"/api/price?tariffs=DEMO", 404, "No tariff set of that name"},
      {"/api/price?Tariffs=demo", 400, "only ?tables=NAME and ?tariffs=NAME are taken"},
      {"/api/price?tariffs=demo&tariffs=demo", 400, "?tariffs= twice"},
      {"/api/price?tariffs=demo&tables=later", 404, "No table set of that name"},
      {"/api/price?tariffs=demo&extra=1", 400, "only ?tables=NAME"},
      {"/api/price?tariffs=%zz", 400, "escapes no character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const HttpResponse answer = Post(port(), c.target, Appendicectomy(3));
    EXPECT_EQ(answer.status, c.status) << answer.body;
    EXPECT_NE(answer.body.find(c.says), std::string::npos) << answer.body;
  }
  EXPECT_NE(Post(port(), "/api/price", Appendicectomy(3)).body.find("demo, demo-next"),
            std::string::npos);
  EXPECT_EQ(Post(port(), "/api/price?tariffs=demo", Appendicectomy(3), "text/plain").status, 415);
  const HttpResponse get = Get(port(), "/api/price?tariffs=demo");
  EXPECT_EQ(get.status, 405);
  EXPECT_EQ(get.header("allow"), "POST");

  ServeProcess without;
  ASSERT_GT(without.port(), 0) << without.errors();
  EXPECT_EQ(Get(without.port(), "/api/tariffs").body, R"({"Tariffs":[]})");
  const HttpResponse none = Post(without.port(), "/api/price?tariffs=demo", Appendicectomy(3));
  EXPECT_EQ(none.status, 404);
  EXPECT_NE(none.body.find("serves no tariff set (talvik serve --tariffs)"), std::string::npos);
}

// The schema is that of the set asked for, and a set the server does not
// have is refused, as every other endpoint refuses it.
TEST_F(ServePricingTest, TheSchemaIsThatOfTheSetNamed) {
  ServeProcess now({"--tables", TALVIK_DEMO_TABLES});
  ServeProcess next({"--tables", TALVIK_DEMO_NEXT_TABLES});
  ASSERT_GT(now.port(), 0) << now.errors();
  ASSERT_GT(next.port(), 0) << next.errors();
  struct Case {
    const char* target;
    int status;
    int alone;  // the port of the server of that set alone
  };
  for (const Case& c :
       {Case{"/api/schema", 200, now.port()}, Case{"/api/schema?tables=now", 200, now.port()},
        Case{"/api/schema?tables=next", 200, next.port()}, Case{"/api/schema?tables=later", 404, 0},
        Case{"/api/schema?tables=", 400, 0}, Case{"/api/schema?Tables=next", 400, 0}}) {
    SCOPED_TRACE(c.target);
    const HttpResponse answer = Get(port(), c.target);
    EXPECT_EQ(answer.status, c.status) << answer.body;
    if (c.status == 200) {
      EXPECT_EQ(answer.body, Get(c.alone, "/api/schema").body);
      EXPECT_EQ(answer.body.find("{\"SchemaHeader\""), 0u);
    } else {
      EXPECT_NE(answer.body.find("this server serves now, next\n"), std::string::npos)
          << answer.body;
    }
  }
}

// A set that prices several periods takes each record's date from the item
// --date-column names.
TEST(ServePricingOptionsTest, PricesOnTheDateOfTheItemNamed) {
  const TempDir dir;
  const auto both = dir / "both";
  test::WriteBothYears(both);
  ServeProcess server({"--tariffs", both.string(), "--date-column", "Seen"});
  ASSERT_GT(server.port(), 0) << server.errors();
  struct Case {
    const char* seen;
    const char* date;
  };
  for (const Case& c : {Case{"2021-06-01", "2021-06-01"}, Case{"20220601", "2022-06-01"}}) {
    const std::string answer = Post(server.port(), "/api/price?tariffs=both",
                                    Appendicectomy(3, std::string(R"("Seen":")") + c.seen + "\","))
                                   .body;
    EXPECT_EQ(Member(answer, "Date"), c.date) << answer;
  }
  const std::string undated =
      Post(server.port(), "/api/price?tariffs=both", Appendicectomy(3)).body;
  EXPECT_NE(undated.find(R"({"Reason":"no-date","Message":"the record has no Seen"})"),
            std::string::npos)
      << undated;
}

// talvik serve does not start with a tariff set it cannot price with: every
// fault of a faulty set is said, as talvik tariffs check says it.
TEST(ServePricingOptionsTest, RefusesToStartWithAFaultySet) {
  const TempDir dir;
  const auto faulty = dir / "faulty";
  std::filesystem::copy(kDemoTariffs, faulty);
  const std::string prices = ReadFile(faulty / "prices.csv");
  const std::string first = prices.substr(
      prices.find('\n') + 1, prices.find('\n', prices.find('\n') + 1) - prices.find('\n'));
  WriteFile(faulty / "prices.csv",
            prices + first + "ZZ99Z,elective,2021-04-01,2022-03-31,-5.00,,,,\n");
  test::WriteManifest(faulty, "Faulty");
  const CommandResult check = RunTalvik({"tariffs", "check", faulty.string()}, dir);
  ASSERT_EQ(check.status, 1) << check.out << check.err;
  ServeProcess server({"--tariffs", "faulty=" + faulty.string()});
  EXPECT_EQ(server.waitForExit(), 3);
  size_t faults = 0;
  for (const std::string& line : test::Lines(check.out + check.err)) {
    const size_t at = line.find(faulty.string() + "/prices.csv:");
    if (at == std::string::npos) continue;
    ++faults;
    EXPECT_NE(server.errors().find(line.substr(at)), std::string::npos) << line << "\n"
                                                                        << server.errors();
  }
  EXPECT_GE(faults, 2u) << check.out << check.err;

  struct Case {
    std::vector<std::string> options;
    std::string says;
  };
  const Case refused[] = {
      {{"--tariffs", "a=" + kDemoTariffs, "--tariffs", "a=" + kNextTariffs},
       "two tariff sets are named a"},
      {{"--tariffs", "=" + kDemoTariffs}, "--tariffs =" + kDemoTariffs},
      {{"--date-column", "Seen"}, "give --tariffs too"},
      {{"--tariffs", (dir / "both").string()}, "prices several periods"},
  };
  test::WriteBothYears(dir / "both");
  for (const Case& c : refused) {
    SCOPED_TRACE(c.says);
    ServeProcess bad(c.options);
    EXPECT_EQ(bad.waitForExit(), 2);
    EXPECT_NE(bad.errors().find(c.says), std::string::npos) << bad.errors();
  }
}

}  // namespace
}  // namespace talvik
