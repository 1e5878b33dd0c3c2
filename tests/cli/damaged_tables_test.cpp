// Every command that prepares tables refuses a set whose files are cut short
// or damaged, naming the file and record, unless told to use it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cut_table_file.h"
#include "cli/group_test_support.h"

namespace talvik::test {
namespace {

namespace fs = std::filesystem;

const char kRequest[] =
    R"({"Group":"EM","Spell":{"Id":"G","Episodes":[{"Id":"1","Age":"40","Invest":["13","03"],"Treat":["11","01"]}]}})"
    "\n";

// A copy of the demonstration set whose ValidationLists file lost its last
// blocks: it still prepares, with the last lists short.
void CopyCutShort(const TempDir& dir) {
  fs::create_directory(dir / "set");
  for (const auto& entry : fs::directory_iterator(TALVIK_DEMO_TABLES)) {
    if (entry.path().extension() == ".enc") {
      fs::copy_file(entry.path(), dir / "set" / entry.path().filename());
    }
  }
  const fs::path file = dir / "set" / "ValidationLists.csv.enc";
  fs::resize_file(file, (fs::file_size(file) - 24) / 8 * 8);
}

// A copy of the demonstration set whose ValidationLists file was cut on a
// record's end at a block's end: it deciphers whole, only lists are missing.
void CopyCutOnARecordEnd(const TempDir& dir) {
  fs::create_directory(dir / "set");
  for (const auto& entry : fs::directory_iterator(TALVIK_DEMO_TABLES)) {
    if (entry.path().extension() == ".enc") {
      fs::copy_file(entry.path(), dir / "set" / entry.path().filename());
    }
  }
  CutTableFile(dir / "set" / "ValidationLists.csv.enc", 0.1, true);
}

TEST(DamagedTablesTest, EveryCommandRefusesThemUnlessAllowed) {
  TempDir dir;
  CopyCutShort(dir);
  WriteFile(dir / "in.jsonl", kRequest);
  const std::string tables = (dir / "set").string();
  const std::vector<std::vector<std::string>> commands = {
      {"group", "-q", "--tables", tables, (dir / "in.jsonl").string()},
      {"schema", "--compact", "--tables", tables},
      {"explain", "--tables", tables, (dir / "in.jsonl").string()},
      {"compare", "-q", "--tables", TALVIK_DEMO_TABLES, "--tables", tables,
       (dir / "in.jsonl").string()},
      {"serve", "--port", "0", "--tables", tables},
  };
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0]);
    const CommandResult run = RunTalvik(args, dir);
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("ValidationLists.csv.enc: record "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--allow-damaged-tables"), std::string::npos) << run.err;
  }
  for (size_t i = 0; i < 3; ++i) {  // group, schema and explain
    std::vector<std::string> args = commands[i];
    args.push_back("--allow-damaged-tables");
    SCOPED_TRACE(args[0]);
    const CommandResult run = RunTalvik(args, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out, "");
    EXPECT_NE(run.err.find("warning: the tables in"), std::string::npos) << run.err;
  }
}

// Cut on a record's end, a file deciphers whole: what it lost is what the
// modes name and do not find, and that is enough to refuse it.
TEST(DamagedTablesTest, AFileCutOnARecordEndIsRefusedByEveryCommand) {
  TempDir dir;
  CopyCutOnARecordEnd(dir);
  WriteFile(dir / "in.jsonl", kRequest);
  const std::string tables = (dir / "set").string();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"group", "-q", "--tables", tables, (dir / "in.jsonl").string()},
           {"schema", "--compact", "--tables", tables},
           {"compare", "-q", "--tables", TALVIK_DEMO_TABLES, "--tables", tables,
            (dir / "in.jsonl").string()},
           {"serve", "--port", "0", "--tables", tables},
           {"explain", "--tables", tables, (dir / "in.jsonl").string()},
       }) {
    SCOPED_TRACE(args[0]);
    const CommandResult run = RunTalvik(args, dir);
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("ValidationLists.csv.enc: holds no validation list \""),
              std::string::npos)
        << run.err;
  }
}

}  // namespace
}  // namespace talvik::test
