// talvik group and compare bound each response as talvik serve does: a record
// whose response would be beyond kMaxResponseBytes becomes an INPUT error
// record naming the limit (each row of its spell, for CSV), and the output
// stays small however much the request asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/group_test_support.h"

namespace talvik::test {
namespace {

constexpr const char* kLimit = "more than the 8 MiB one response may take";

// A request asking for one episode's diagnoses 17,000 times: about 12 MB of
// response from 200 KB.
std::string RepeatedListLine() {
  std::string diagnoses = R"("K358")";
  for (int i = 0; i < 100; ++i) diagnoses += R"(,"E119")";
  std::string extra;
  for (int i = 0; i < 17000; ++i) extra += std::string(i ? "," : "") + R"("Diagnosis")";
  return R"({"Group":"APC","Spell":{"Id":"S","Episodes":[{"Id":"1","Age":"34","Diagnosis":[)" +
         diagnoses + R"(]}]},"ExtraEpisodeItems":[)" + extra + "]}\n";
}

// A spell of eight rows, each with 20,000 diagnoses no list holds: each gives
// an error, about 12 MB of them from 800 KB.
std::string ManyErrorsSpell() {
  std::string text = "SpellId,EpisodeId,Group,Age,Diagnosis\n";
  for (int row = 1; row <= 8; ++row) {
    text += "S1,0" + std::to_string(row) + ",APC,34,K358";
    for (int i = 0; i < 20000; ++i) text += ";Q" + std::to_string(100 + i % 900);
    text += "\n";
  }
  return text + "S2,01,APC,34,K358\n";
}

TEST(ResponseBoundTest, AResponseBeyondTheBoundIsAnErrorRecordNamingTheLimit) {
  TempDir dir;
  const std::string good = R"({"Group":"EM","Spell":{"Id":"G","Episodes":[{"Id":"1","Age":"40"}]}})"
                           "\n";
  WriteFile(dir / "in.jsonl", good + RepeatedListLine() + good);
  WriteFile(dir / "in.csv", ManyErrorsSpell());
  struct Case {
    const char* file;
    size_t records;
    size_t errorRecords;
    std::string warning;
  };
  const Case cases[] = {
      {"in.jsonl", 3, 1, "line 2 has a response of "},
      {"in.csv", 9, 8, "spell S1 from line 2 has a response of "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string in = (dir / c.file).string();
    CommandResult run = RunTalvik({"group", "-q", in}, dir);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(kLimit), std::string::npos) << run.err;
    EXPECT_LT(run.out.size(), 64u * 1024) << "the response was written after all";
    const std::vector<std::string> out = Lines(run.out);
    size_t errors = 0;
    for (const std::string& line : out) {
      errors += line.find(kLimit) != std::string::npos && line.find("INPUT") != std::string::npos;
    }
    EXPECT_EQ(errors, c.errorRecords) << run.out;
    EXPECT_EQ(out.size(), c.records + (c.file == std::string("in.csv")));

    // Compared, it is the same error record on both sides: not compared.
    CommandResult compared = RunTalvik(
        {"compare", "-q", "--tables", TALVIK_DEMO_TABLES, "--tables", TALVIK_DEMO_TABLES, in}, dir);
    EXPECT_EQ(compared.status, 1) << compared.err;
    EXPECT_EQ(compared.out, "");
    EXPECT_NE(compared.err.find(std::to_string(c.errorRecords) +
                                (c.errorRecords == 1 ? " record" : " records") +
                                " could not be read or grouped"),
              std::string::npos)
        << compared.err;
  }
}

}  // namespace
}  // namespace talvik::test
