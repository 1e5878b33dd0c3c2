// What talvik group writes for CSV extracts: every row has the header's cells,
// a spell that lost a row is not passed off as grouped, and episodes without
// an Id column are numbered as the modes accept them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/group_test_support.h"
#include "host/csv/csv_codec.h"

namespace talvik::test {
namespace {

// Runs talvik group on small CSV extracts and checks the rows it writes, its warnings and its exit
// status. ReadCsv turns the output into a CsvTable, whose cells the tests look up by column name,
// so that column order matters only where a test checks the header itself. It also checks the
// width of each row, so every test that uses it checks that too. In these tests status 0 means
// that the input could be read, even if a spell got an error group, 1 that some row could not be
// processed, and 2 that an option does not suit the input.
struct CsvTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;

  // An unknown name is reported as a failure and gives header.size(), one past the last cell.
  // EXPECT is used because ASSERT returns without a value and so works only in void functions.
  size_t column(const std::string& name) const {
    const auto it = std::find(header.begin(), header.end(), name);
    EXPECT_NE(it, header.end()) << "no column " << name;
    return static_cast<size_t>(it - header.begin());
  }
  const std::string& cell(size_t row, const std::string& name) const {
    return rows.at(row).at(column(name));
  }
};

// Reads the command's output as a CSV reader would, checking that every row
// has as many cells as the header.
CsvTable ReadCsv(const std::string& text) {
  CsvTable table;
  std::string error;
  // The text is cut into lines before quotes are looked at, so this reader suits output whose
  // cells hold no line break.
  const std::vector<std::string> lines = Lines(text);
  EXPECT_FALSE(lines.empty());
  for (size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> cells;
    EXPECT_TRUE(host::SplitCsvRow(lines[i], ',', cells, error)) << lines[i];
    if (i == 0) {
      table.header = cells;
      continue;
    }
    EXPECT_EQ(cells.size(), table.header.size()) << "output line " << i + 1 << ": " << lines[i];
    // After a row of the wrong width has been reported it is padded or cut to the header's, so
    // that cell() can still look up each column: 3 cells under a header of 5 get two empty ones.
    cells.resize(table.header.size());
    table.rows.push_back(cells);
  }
  return table;
}

// There is no EpisodeId column, and diagnoses have two numbered columns. A later test cuts off the
// first 8 characters, "SpellId,", to put its own key columns in front, so that name has to stay
// first.
const char kApcHeader[] =
    "SpellId,Group,PROCODET,Age,SEX,CLASSPAT,ADMISORC,ADMIMETH,DISDEST,DISMETH,EpiDur,MAINSPEF,"
    "TRETSPEF,Diagnosis_1,Diagnosis_2\n";

// `diagnoses` fills the last two of the 15 columns and so must hold exactly one comma: "T222,T312"
// for two codes, "T212," for one. An empty `spell` makes the row begin with a comma.
std::string ApcRow(const std::string& spell, const std::string& days,
                   const std::string& diagnoses) {
  return spell + ",APC,RX1,45,1,1,19,21,19,1," + days + ",160,160," + diagnoses + "\n";
}

TEST(GroupCsvRowsTest, ErrorRowsHaveTheHeadersCellsWithTheMessageUnderErrors) {
  struct Case {
    std::string mode;
    std::string input;
  };
  const Case cases[] = {
      {"EM", "SpellId,EpisodeId,Group,Age,Invest,Treat\nA,1,EM,40,13;03,11;01\nB,1,EM,40\n"},
      {"APC", std::string(kApcHeader) + ApcRow("A", "10", "T222,T312") + "B,APC,RX1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TempDir dir;
    WriteFile(dir / "in.csv", c.input);
    CommandResult run = RunTalvik({"group", "-q", (dir / "in.csv").string()}, dir);
    EXPECT_EQ(run.status, 1) << run.err;
    const CsvTable out = ReadCsv(run.out);
    ASSERT_EQ(out.rows.size(), 2u) << run.out;
    EXPECT_EQ(out.cell(1, "SpellId"), "B");
    // The message belongs to the row and not to a spell result, so the spell's own error column
    // stays empty.
    EXPECT_EQ(out.cell(1, "Spell.Errors"), "");
    EXPECT_EQ(out.cell(1, "Success"), "false");
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with these words.
    EXPECT_EQ(out.cell(1, "Errors").rfind("INPUT: line 3 has ", 0), 0u) << out.cell(1, "Errors");
  }
}

TEST(GroupCsvRowsTest, ASpellThatLostARowIsNotGrouped) {
  TempDir dir;
  WriteFile(dir / "in.csv", std::string(kApcHeader) + ApcRow("S", "3", "T212,") + "S,APC,RX1,45\n" +
                                ApcRow("S", "4", "T212,") + ApcRow("T", "10", "T222,T312"));
  CommandResult run = RunTalvik({"group", (dir / "in.csv").string()}, dir);
  EXPECT_EQ(run.status, 1) << run.err;
  const CsvTable out = ReadCsv(run.out);
  ASSERT_EQ(out.rows.size(), 4u) << run.out;
  for (size_t row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(out.cell(row, "SpellId"), "S");
    // Row 1 is the one that could not be read and carries no spell result; the good rows on either
    // side of it say that their spell failed.
    EXPECT_EQ(out.cell(row, "Spell.Success"), row == 1 ? "" : "false");
    EXPECT_EQ(out.cell(row, "Success"), "false");
    // Grouping the two episodes that are left would give an HRG for a spell that is not complete,
    // so neither an HRG nor an episode count may appear.
    EXPECT_EQ(out.cell(row, "HRG"), "");
    EXPECT_EQ(out.cell(row, "Spell.EpiCount"), "");
    EXPECT_EQ(out.cell(row, "Errors").rfind("INPUT: line ", 0), 0u) << out.cell(row, "Errors");
  }
  // Row 0 was well formed itself; its message has to name the line that spoilt the spell.
  EXPECT_NE(out.cell(0, "Errors").find("line 3"), std::string::npos) << out.cell(0, "Errors");
  EXPECT_EQ(out.cell(3, "Spell.Success"), "true");
  // The three are all the rows of S, the two good ones included; T is not among them.
  EXPECT_NE(run.err.find("records written as error records: 3"), std::string::npos) << run.err;
}

// An extract sorted by date: a spell's rows come back after another spell's.
// Each run is grouped as a spell of its own, with the same Id; the row that
// begins the second is warned of, naming the first, and counted.
TEST(GroupCsvRowsTest, ASpellKeySeenAgainAfterOtherSpellsIsWarnedOf) {
  TempDir dir;
  WriteFile(dir / "in.csv", std::string(kApcHeader) + ApcRow("S", "3", "T212,") +
                                ApcRow("T", "10", "T222,T312") + ApcRow("S", "4", "T212,"));
  CommandResult run = RunTalvik({"group", "-j", "1", (dir / "in.csv").string()}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  const CsvTable out = ReadCsv(run.out);
  ASSERT_EQ(out.rows.size(), 3u) << run.out;
  EXPECT_EQ(out.cell(2, "SpellId"), "S");
  // Had the two runs of S been joined, this would be 2.
  EXPECT_EQ(out.cell(2, "Spell.EpiCount"), "1");
  EXPECT_NE(run.err.find("talvik group: warning: line 4 begins a spell with the key \"S\", as "
                         "line 2 did before other spells' rows"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("; warnings: 1\n"), std::string::npos) << run.err;
}

TEST(GroupCsvRowsTest, ErrorRowsKeepTheirKeysAndLinesForJoiningBack) {
  TempDir dir;
  // Ward stands before SpellId, so the key of a broken row has to be found by its place in the
  // header and not as the first cell.
  const std::string header = "Ward,SpellId,Group,Age,Invest,Treat\n";
  const std::string good = ",EM,40,13;03,11;01\n";
  WriteFile(dir / "in.csv", header +                     //
                                "W1,A" + good +          // line 2
                                "W2,A,EM\n" +            // 3: too few cells
                                "W3,A" + good +          // 4
                                "W4, B ,EM,\"40,13\n" +  // 5: broken quote, key in blanks
                                "W5,B" + good +          // 6
                                "\"W6,C,EM\n" +          // 7: nothing can be read
                                "W7,D,EM,\"40\"x\n" +    // 8: belongs to the spell after it
                                "W8,D" + good +          // 9
                                "W9,E" + good);          // 10
  CommandResult run =
      RunTalvik({"group", "-q", "--line-column", "Line", (dir / "in.csv").string()}, dir);
  EXPECT_EQ(run.status, 1) << run.err;
  const CsvTable out = ReadCsv(run.out);
  ASSERT_EQ(out.rows.size(), 9u) << run.out;
  EXPECT_EQ(out.header.back(), "Line");
  struct Expected {
    std::string spell, episode, group, ward, spellSuccess;
  };
  const Expected rows[] = {
      {"A", "01", "EM", "W1", "false"}, {"A", "", "EM", "W2", ""},
      {"A", "02", "EM", "W3", "false"}, {"B", "", "EM", "W4", ""},
      {"B", "01", "EM", "W5", "false"}, {"", "", "", "", ""},
      {"D", "", "EM", "W7", ""},        {"D", "01", "EM", "W8", "false"},
      {"E", "01", "EM", "W9", "true"},
  };
  for (size_t row = 0; row < out.rows.size(); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(out.cell(row, "Line"), std::to_string(row + 2));
    EXPECT_EQ(out.cell(row, "SpellId"), rows[row].spell);
    EXPECT_EQ(out.cell(row, "EpisodeId"), rows[row].episode);
    EXPECT_EQ(out.cell(row, "Group"), rows[row].group);
    EXPECT_EQ(out.cell(row, "Ward"), rows[row].ward);
    EXPECT_EQ(out.cell(row, "Spell.Success"), rows[row].spellSuccess);
  }
  // The line column is CSV output's, named apart from every other column.
  const CommandResult taken =
      RunTalvik({"group", "-q", "--line-column", "Ward", (dir / "in.csv").string()}, dir);
  // The input has a Ward column that is carried through, so a line column of that name would be
  // its double. The command refuses it as a misuse, with 2 and not the 1 of a broken row.
  EXPECT_EQ(taken.status, 2);
  EXPECT_NE(taken.err.find("two columns \"Ward\""), std::string::npos) << taken.err;
  WriteFile(dir / "in.jsonl", "{}\n");
  const CommandResult json =
      RunTalvik({"group", "-q", "--line-column", "Line", (dir / "in.jsonl").string()}, dir);
  EXPECT_EQ(json.status, 2);
  EXPECT_NE(json.err.find("--line-column is for CSV input"), std::string::npos) << json.err;
}

TEST(GroupCsvRowsTest, EpisodesWithoutAnIdColumnAreNumberedAsTheModesAcceptThem) {
  TempDir dir;
  WriteFile(dir / "in.csv", std::string(kApcHeader) + ApcRow("S", "1", "T222,T312") +
                                ApcRow("S", "2", "T222,T312") + ApcRow("T", "10", "T222,T312"));
  CommandResult run = RunTalvik({"group", "-q", (dir / "in.csv").string()}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  const CsvTable out = ReadCsv(run.out);
  ASSERT_EQ(out.rows.size(), 3u) << run.out;
  // The output has an EpisodeId column in second place although the input has none.
  EXPECT_EQ(out.header[0], "SpellId");
  EXPECT_EQ(out.header[1], "EpisodeId");
  // Numbers have two digits and start again with each spell: S has 01 and 02, T has 01.
  const std::vector<std::string> ids = {"01", "02", "01"};
  for (size_t row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(out.cell(row, "EpisodeId"), ids[row]);
    EXPECT_EQ(out.cell(row, "Spell.Success"), "true");
    EXPECT_EQ(out.cell(row, "Success"), "true");
    // UZ01Z is the HRG that the next test gets for Ids without the leading zero, so its absence
    // shows that the numbers made here are accepted.
    EXPECT_NE(out.cell(row, "HRG"), "UZ01Z");
  }
  EXPECT_EQ(out.cell(0, "Spell.EpiCount"), "2");
}

TEST(GroupCsvRowsTest, EpisodeIdsThatLostTheirLeadingZeroAreWarnedOfOnce) {
  // As pandas writes back an extract it read without dtype=str.
  std::string unpadded = "SpellId,EpisodeId," + std::string(kApcHeader).substr(8);
  std::string padded = unpadded;
  for (int spell = 0; spell < 40; ++spell) {
    const std::string id = "S" + std::to_string(spell);
    for (const char* episode : {"1", "2"}) {
      // ApcRow with an empty spell begins with a comma, which substr(1) removes. That leaves the
      // cells from Group on, to match the header without its "SpellId,".
      unpadded += id + "," + episode + "," + ApcRow("", "1", "T222,T312").substr(1);
      padded += id + ",0" + episode + "," + ApcRow("", "1", "T222,T312").substr(1);
    }
  }
  TempDir dir;
  WriteFile(dir / "unpadded.csv", unpadded);
  WriteFile(dir / "padded.csv", padded);
  // 40 spells of two episodes make 80 records. With -j 3 there must still be one warning that
  // counts them all, not one for each part of the work.
  CommandResult run = RunTalvik({"group", "-q", "-j", "3", (dir / "unpadded.csv").string()}, dir);
  EXPECT_EQ(run.status, 0) << run.err;  // error groups are results
  const CsvTable out = ReadCsv(run.out);
  ASSERT_EQ(out.rows.size(), 80u);
  EXPECT_EQ(out.cell(0, "HRG"), "UZ01Z");
  const std::vector<std::string> warnings = Lines(run.err);
  ASSERT_EQ(warnings.size(), 1u) << run.err;
  EXPECT_NE(warnings[0].find("80 records have an episode Id without its leading zero"),
            std::string::npos)
      << warnings[0];
  EXPECT_NE(warnings[0].find("dtype=str"), std::string::npos) << warnings[0];

  CommandResult fine = RunTalvik({"group", "-q", (dir / "padded.csv").string()}, dir);
  EXPECT_EQ(fine.status, 0) << fine.err;
  // The same data with "01" and "02" must leave the error output quite empty, so the warning
  // depends on the Ids alone.
  EXPECT_EQ(fine.err, "");
  EXPECT_EQ(ReadCsv(fine.out).cell(0, "Success"), "true");
}

TEST(GroupCsvRowsTest, ColumnsTheGrouperDoesNotKnowAreCarriedThrough) {
  TempDir dir;
  // PatientId and Ward are unknown to the grouper, and their blanks and the quoted comma must
  // survive. The second row has 4 of 7 cells, which gives each run below its status of 1.
  WriteFile(dir / "in.csv",
            "PatientId,SpellId,Group,Age,Invest,Treat,Ward\n"
            "P 7 ,A,EM,40,13;03,11;01,\" W,1\"\n"
            "P8,B,EM,40\n");
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> carried;  // the last columns of the output
  };
  // Keeping all is the default, and it means the columns the grouper does not read. Age, which it
  // does read, comes back only when named. Named columns follow the input's order: "Ward,Age"
  // gives Age, then Ward.
  const Case cases[] = {
      {{}, {"PatientId", "Ward"}},
      {{"--keep-columns", "all"}, {"PatientId", "Ward"}},
      {{"--keep-columns", "none"}, {}},
      {{"--keep-columns", "Ward,Age"}, {"Age", "Ward"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    std::vector<std::string> args = {"group", "-q", (dir / "in.csv").string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    CommandResult run = RunTalvik(args, dir);
    EXPECT_EQ(run.status, 1) << run.err;
    const CsvTable out = ReadCsv(run.out);
    ASSERT_EQ(out.rows.size(), 2u) << run.out;
    // Asserted first because the next check steps back this many columns from the end of the
    // header.
    ASSERT_GE(out.header.size(), c.carried.size());
    EXPECT_EQ(std::vector<std::string>(out.header.end() - c.carried.size(), out.header.end()),
              c.carried);
    // Carried columns come after all the command's own, of which Errors is the last; with none
    // carried it ends the header.
    EXPECT_EQ(out.header[out.header.size() - c.carried.size() - 1], "Errors");
    EXPECT_EQ(out.cell(0, "HRG"), "VB01Z");
    for (const std::string& name : c.carried) {
      if (name == "PatientId") {
        EXPECT_EQ(out.cell(0, name), "P 7 ");  // as it was, blanks and all
        EXPECT_EQ(out.cell(1, name), "P8");    // from a row that could not be read too
      }
      if (name == "Ward") {
        EXPECT_EQ(out.cell(0, name), " W,1");
      }
      if (name == "Age") {
        EXPECT_EQ(out.cell(0, name), "40");
      }
    }
  }
  const CommandResult unknown =
      RunTalvik({"group", "-q", (dir / "in.csv").string(), "--keep-columns", "Bed"}, dir);
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("\"Bed\", which the header does not have"), std::string::npos)
      << unknown.err;
}

TEST(GroupCsvRowsTest, ResultsInTheInputAreCarriedNeverRead) {
  // Last month's results beside the extract: EM would keep an HRG it is given.
  TempDir dir;
  // Four columns bear the names of results, with values that differ from what grouping gives, so a
  // value taken over from the input would show.
  WriteFile(dir / "in.csv",
            "SpellId,Group,Age,Invest,Treat,HRG,Success,Errors,Spell.HRG\n"
            "A,EM,40,13;03,11;01,VB09Z,false,old,VB09Z\n");
  CommandResult run = RunTalvik({"group", "-q", (dir / "in.csv").string()}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  const CsvTable out = ReadCsv(run.out);
  ASSERT_EQ(out.rows.size(), 1u) << run.out;
  EXPECT_EQ(out.cell(0, "HRG"), "VB01Z");
  EXPECT_EQ(out.cell(0, "Success"), "true");
  EXPECT_EQ(out.cell(0, "Errors"), "");
  // The old values are kept under the prefix "Input.", which leaves the plain names to the new
  // results.
  EXPECT_EQ(out.cell(0, "Input.HRG"), "VB09Z");
  EXPECT_EQ(out.cell(0, "Input.Success"), "false");
  EXPECT_EQ(out.cell(0, "Input.Errors"), "old");
  EXPECT_EQ(out.cell(0, "Input.Spell.HRG"), "VB09Z");
  const std::vector<std::string> warnings = Lines(run.err);
  ASSERT_EQ(warnings.size(), 1u) << run.err;
  // One warning names all four columns, in the header's order.
  EXPECT_NE(warnings[0].find("not read as input: \"HRG\" \"Success\" \"Errors\" \"Spell.HRG\""),
            std::string::npos)
      << run.err;
}

TEST(GroupCsvRowsTest, NoOutputHeaderNamesAColumnTwice) {
  TempDir dir;
  // Besides names of results the input already has an Input.HRG, the very name that its HRG column
  // would be given when carried. The second row is short, so the header must also serve an error
  // row.
  WriteFile(dir / "in.csv",
            "SpellId,EpisodeId,Group,Age,Invest,Treat,Errors,Success,HRG,Why,Spell.Why,"
            "Input.HRG,Ward\n"
            "A,1,EM,40,13;03,11;01,e,true,VB09Z,w,sw,i,W1\n"
            "B,1,EM,40\n");
  const std::vector<std::vector<std::string>> options = {
      {},
      {"--keep-columns", "none"},
      {"--keep-columns", "Errors,Success,Ward"},
      {"--keep-columns", "SpellId,EpisodeId,Group,HRG,Input.HRG"},
      {"--explain"},
      {"--explain", "--keep-columns", "Why,Spell.Why,Errors"},
      {"--mode", "APC", "--keep-columns", "all"},
  };
  for (const std::vector<std::string>& more : options) {
    SCOPED_TRACE(testing::PrintToString(more));
    std::vector<std::string> args = {"group", "-q", (dir / "in.csv").string()};
    args.insert(args.end(), more.begin(), more.end());
    CommandResult run = RunTalvik(args, dir);
    EXPECT_EQ(run.status, 1) << run.err;  // the short row
    const CsvTable out = ReadCsv(run.out);
    ASSERT_EQ(out.rows.size(), 2u) << run.out;
    std::vector<std::string> names = out.header;
    // Sorting brings equal names together, so adjacent_find reaches the end only if no name occurs
    // twice. It works on a copy because cell() needs the header in its real order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end())
        << Lines(run.out).front();
    // The row names EM as its Group, and gets the same HRG under --mode APC as without it.
    EXPECT_EQ(out.cell(0, "HRG"), "VB01Z");
  }
}

TEST(GroupCsvRowsTest, BlanksAroundCellsAreDroppedUnlessAskedToKeepThem) {
  TempDir dir;
  // Blanks, and one tab, stand around the cells, the Group and the list cells among them; if they
  // stayed, " EM " would not be known.
  WriteFile(dir / "in.csv", "SpellId,Group,Age,Invest,Treat\n S1 , EM ,40 , 13;03 ,\t11;01\n");
  CommandResult trimmed = RunTalvik({"group", "-q", (dir / "in.csv").string()}, dir);
  EXPECT_EQ(trimmed.status, 0) << trimmed.err;
  const CsvTable out = ReadCsv(trimmed.out);
  ASSERT_EQ(out.rows.size(), 1u);
  EXPECT_EQ(out.cell(0, "SpellId"), "S1");
  EXPECT_EQ(out.cell(0, "HRG"), "VB01Z");
  CommandResult kept = RunTalvik({"group", "-q", "--no-trim", (dir / "in.csv").string()}, dir);
  EXPECT_EQ(kept.status, 1) << kept.err;  // " EM " is no method
}

// The example extract: numbered diagnosis columns, ";" cells, a patient
// column carried through and one broken row.
TEST(GroupCsvRowsTest, TheExampleExtractGivesItsExpectedOutput) {
  TempDir dir;
  const std::string examples = std::string(TALVIK_SOURCE_DIR) + "examples/";
  CommandResult run = RunTalvik({"group", "-q", examples + "extract.csv"}, dir);
  EXPECT_EQ(run.status, 1) << run.err;  // the broken row
  // Compared byte for byte, so a change to column order, quoting or message text needs a new
  // expected file too.
  EXPECT_EQ(run.out, ReadFile(examples + "extract.expected.csv"));
}

}  // namespace
}  // namespace talvik::test
