// CSV read as JSON lines, because neither a name ending in .csv nor --format
// said otherwise: group and compare end their first warning with the hint to
// give --format csv, as they do when --mode is given for such an input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/group_test_support.h"

namespace talvik::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHint =
    "(for CSV from standard input or a file not named .csv, give --format csv)";

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(CsvFormatHintTest, CsvReadAsJsonLinesHintsAtFormatCsvOnce) {
  TempDir dir;
  const std::string extract = (fs::path(TALVIK_SOURCE_DIR) / "examples/extract.csv").string();
  WriteFile(dir / "extract.txt", ReadFile(extract));
  WriteFile(dir / "pipes.txt", "SpellId|Age|Diagnosis\nS1|40|K358\n");
  // Broken JSON that names items is no header, nor is a line without a separator.
  WriteFile(dir / "broken.jsonl", "{\"Group\",\"Age\"\n");
  WriteFile(dir / "word.jsonl", "Age\n");
  const std::string txt = (dir / "extract.txt").string();
  const std::vector<std::string> compare = {"compare", "--tables", TALVIK_DEMO_TABLES, "--tables",
                                            TALVIK_DEMO_TABLES};
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;  // standard input
    bool hinted;
  };
  auto comparing = [&](std::vector<std::string> args) {
    args.insert(args.begin(), compare.begin(), compare.end());
    return args;
  };
  const Case cases[] = {
      {"group, standard input", {"group"}, extract, true},
      {"group, a file not named .csv", {"group", txt}, "/dev/null", true},
      {"compare, standard input", comparing({}), extract, true},
      {"compare, a file not named .csv", comparing({txt}), "/dev/null", true},
      {"another separator",
       {"group", "--separator", "|", (dir / "pipes.txt").string()},
       "/dev/null",
       true},
      {"--format json given", {"group", "--format", "json", txt}, "/dev/null", false},
      {"broken JSON", {"group", (dir / "broken.jsonl").string()}, "/dev/null", false},
      {"one word", {"group", (dir / "word.jsonl").string()}, "/dev/null", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    args.insert(args.begin() + 1, "-q");
    CommandResult run = RunTalvik(args, dir, c.input);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> warnings = Lines(run.err);
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings[0].find("warning: line 1 is not valid JSON"), std::string::npos)
        << warnings[0];
    EXPECT_EQ(warnings[0].ends_with(kHint), c.hinted) << warnings[0];
    EXPECT_EQ(Occurrences(run.err, kHint), c.hinted ? 1u : 0u) << run.err;
  }
}

}  // namespace
}  // namespace talvik::test
