// The table writer and the set builder: padding, chapters joined in name
// order, header lines, and errors that name the file.
#include "refdata/table_set_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "refdata/reference_data.h"
#include "refdata/table_key.h"
#include "refdata/table_reader.h"
#include "refdata/table_writer.h"
#include "support/table_fixture.h"

namespace talvik {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  // mkdtemp replaces the six X's in place, so it needs a writable string, and it gives each object
  // a folder of its own.
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "talvik-build-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  // Parent folders are made first, so "Lists/b.csv" can be written straight away. Binary mode
  // keeps "\r\n" and a missing last line feed as given.
  void write(const std::string& relative, const std::string& text) const {
    fs::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative, std::ios::binary) << text;
  }

 private:
  fs::path path_;
};

// Reads a built table back through TableReader. skipFirstLine must be true for a table that keeps
// a header line, or the header comes back as a record.
std::vector<std::vector<std::string>> ReadRecords(const fs::path& path, bool skipFirstLine) {
  TableReader reader;
  EXPECT_TRUE(reader.open(path.string(), kTableKey, {skipFirstLine, ',', '"'}));
  std::vector<std::vector<std::string>> records;
  while (reader.nextRecord() > 0)
    records.emplace_back(reader.fields().begin(), reader.fields().end());
  // The writer's padding: one field of blanks.
  if (!records.empty() && records.back().size() == 1 &&
      records.back()[0].find_first_not_of(' ') == std::string::npos) {
    // Only the last record is dropped. The 28 bytes of ValidationLists in the test below, for
    // example, are followed by 4 blanks, which would otherwise read as a third record.
    records.pop_back();
  }
  return records;
}

TEST(EncipherTableTest, PadsToWholeBlocksAfterALineFeed) {
  struct Case {
    std::string plain;
    size_t size;
  };
  // "a,b" gains a line feed and 4 blanks to make 8 bytes; "abcdefgh" already fills a block, but
  // its line feed starts a second one, so 7 blanks follow. Empty text stays empty.
  for (const Case& c : {Case{"", 0}, Case{"a,b,c\n", 8}, Case{"abcdefg\n", 8}, Case{"a,b", 8},
                        Case{"abcdefgh", 16}}) {
    const std::string enciphered = EncipherTable(c.plain, kTableKey);
    EXPECT_EQ(enciphered.size(), c.size) << c.plain;
    std::string text = enciphered;
    Blowfish cipher;
    cipher.setKey(kTableKey);
    cipher.decipherBuffer(reinterpret_cast<const uint8_t*>(text.data()),
                          reinterpret_cast<uint8_t*>(text.data()), text.size());
    std::string expected = c.plain;
    if (!expected.empty() && expected.back() != '\n') expected += '\n';
    expected.append(c.size - expected.size(), ' ');
    EXPECT_EQ(text, expected);
  }
  EXPECT_THROW(EncipherTable("a\n", ""), std::invalid_argument);
}

TEST(BuildTableSetTest, JoinsChaptersInNameOrderAndTakesFilesAsTheyStand) {
  TempDir src;
  TempDir out;
  src.write("ValidationLists.csv", "V,first line is data\nV,K358\n");
  // Written before a.csv, so the order of the result cannot come from the order of creation. The
  // carriage returns and the blank line must leave no trace in the records.
  src.write("Lists/b.csv", "List,Code,Value\nL,B1,2\r\n\r\nL,B2,\n");
  // Without a line feed added at the join, this last record would run into the first one of b.csv.
  src.write("Lists/a.csv", "List,Code,Value\nL,A1,1");  // no final line feed
  src.write("Lists/notes.txt", "not a chapter\n");
  src.write("RuleDefs/common.csv",
            "RuleSet,Type,DataItem,From,To,Threshold,List\n"
            "TRUE,True,,,,,\n\"R,1\",True,,,,,\n");
  // The quoted field holds both a separator and a line feed, yet the record counts as one of 9
  // fields, within the 8 or more allowed. The one-field header is not held to that count.
  src.write("TriggerAndRulesToHrg/x.csv", "header\nH,I,V,TRUE,FF01A,\"a,\nb\",TRUE,,more\n");
  src.write("Combination/x.csv", "Code,RuleSet,Replacement\nH011,TRUE,H011X\n");
  src.write("Code/x.csv", "Type,Unused,Code,Text\n");
  // Neither "new" nor "set" exists yet, so the build has to create both.
  BuildTableSet(src.path(), out.path() / "new" / "set", kTableKey);
  const fs::path set = out.path() / "new" / "set";
  EXPECT_EQ(ReadRecords(set / "ValidationLists.csv.enc", false),
            (std::vector<std::vector<std::string>>{{"V", "first line is data"}, {"V", "K358"}}));
  // Read without skipping a line, so this also shows that the chapters' own header lines are gone
  // and none was put in their place.
  EXPECT_EQ(
      ReadRecords(set / "Lists.csv.enc", false),
      (std::vector<std::vector<std::string>>{{"L", "A1", "1"}, {"L", "B1", "2"}, {"L", "B2", ""}}));
  // This table does keep a header line, so the first line is skipped before the data is compared.
  EXPECT_EQ(ReadRecords(set / "Combination.csv.enc", true).front(),
            (std::vector<std::string>{"H011", "TRUE", "H011X"}));
  ReferenceData data;
  ASSERT_TRUE(data.load(set.string() + "/"));
  EXPECT_EQ(data.list("L")->size(), 3u);
  EXPECT_NE(data.ruleSet("R,1"), nullptr);
  EXPECT_NE(data.triggerGroups("H", "I", "V"), nullptr);
  EXPECT_NE(data.combination("H011"), nullptr);
  EXPECT_TRUE(data.codes().empty());
}

TEST(BuildTableSetTest, ErrorsNameTheFile) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string mentions;
  };
  // Five tables and no Code, so this set by itself is the "table missing" case and the other cases
  // add their own Code. Empty files are accepted as tables.
  const std::vector<std::pair<std::string, std::string>> good = {{"ValidationLists.csv", ""},
                                                                 {"Lists.csv", ""},
                                                                 {"RuleDefs.csv", ""},
                                                                 {"TriggerAndRulesToHrg.csv", ""},
                                                                 {"Combination.csv", ""}};
  auto plus = [&](std::vector<std::pair<std::string, std::string>> extra) {
    auto files = good;
    files.insert(files.end(), extra.begin(), extra.end());
    return files;
  };
  const Case cases[] = {
      {"table missing", good, "Code"},
      {"table twice", plus({{"Code.csv", ""}, {"Code/a.csv", "h\n"}}), "Code"},
      {"folder without chapters", plus({{"Code/readme.txt", ""}}), "holds no .csv chapter"},
      {"wrong field count", plus({{"Code/a.csv", "h\nHRG6,,UZ01Z,x\nHRG6,UZ02Z,x\n"}}),
       "a.csv:3: 3 fields, but Code records have 4"},
      {"too few trigger fields",
       {{"ValidationLists.csv", ""},
        {"Lists.csv", ""},
        {"RuleDefs.csv", ""},
        {"TriggerAndRulesToHrg/t.csv", "h\na,b,c\n"},
        {"Combination.csv", ""},
        {"Code.csv", ""}},
       "t.csv:2: 3 fields, but TriggerAndRulesToHrg records have 8 or more"},
      {"quote never closed", plus({{"Code/a.csv", "h\nHRG6,,\"UZ01Z,x\n"}}),
       "a.csv:2: a quote is never closed"},
  };
  // Fresh folders for each case keep one case's files from changing the outcome of the next.
  for (const Case& c : cases) {
    TempDir src;
    TempDir out;
    for (const auto& [name, text] : c.files) src.write(name, text);
    try {
      BuildTableSet(src.path(), out.path(), kTableKey);
      ADD_FAILURE() << c.what << ": built";
    } catch (const TableBuildError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos)
          << c.what << ": " << e.what();
    }
    // Even a fault in Code, with the other five tables sound, must leave nothing behind, so no
    // table may stay written once another has failed.
    EXPECT_TRUE(fs::is_empty(out.path())) << c.what << ": a partial set was written";
  }
}

TEST(BuildTableSetTest, UnwritableOutputIsAnError) {
  TempDir src;
  // Every table is present, so the output folder is the only thing that can fail.
  for (const TableLayout& layout : kTableLayouts) src.write(std::string(layout.name) + ".csv", "");
  src.write("file", "");
  // "file" is a regular file, so no folder can be made beneath it, whatever rights the user
  // running the test has.
  EXPECT_THROW(BuildTableSet(src.path(), src.path() / "file" / "out", kTableKey), TableBuildError);
}

// The demonstration sources build into the same tables as the build made.
TEST(BuildTableSetTest, DemonstrationSourcesMatchTheBuiltSet) {
  TempDir out;
  BuildTableSet(fs::path(TALVIK_SOURCE_DIR) / "tables" / "demo", out.path(), kTableKey);
  // Enciphered bytes can be compared directly, since the same text under the same key gives the
  // same blocks.
  for (const std::string& name : ReferenceData::FileNames()) {
    std::ifstream built(std::string(TALVIK_DEMO_TABLES) + name, std::ios::binary);
    std::ifstream again(out.path() / name, std::ios::binary);
    // Stream buffer iterators take every byte, whereas formatted reading would skip those that
    // look like white space.
    const std::string a((std::istreambuf_iterator<char>(built)), {});
    const std::string b((std::istreambuf_iterator<char>(again)), {});
    EXPECT_EQ(a, b) << name;
  }
}

}  // namespace
}  // namespace talvik
