// CsvInputLayout: what each column of a CSV header means, which headers are
// refused, and how rows are checked against the header.
#include "host/csv/csv_input_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/tables/mode_catalog.h"
#include "host/tables/table_set.h"

namespace talvik::host {
namespace {

// Keeps the layout beside the outcome of building it, so that a test can look at the error of a
// refused header and at the notes of an accepted one.
struct Built {
  bool ok = false;
  CsvInputLayout layout;
  std::string error;
  std::vector<std::string> notes;
};

Built Build(std::string_view header, CsvInputOptions options = {}) {
  Built built;
  built.ok = built.layout.build(header, options, built.error, built.notes);
  return built;
}

// Writes each single item as name@column, the column counted from 0, so one comparison checks
// names, positions and order. List columns are not among them; they come from lists().
std::vector<std::string> ItemNames(const CsvInputLayout& layout) {
  std::vector<std::string> names;
  for (const auto& item : layout.items())
    names.push_back(item.name + "@" + std::to_string(item.column));
  return names;
}

// The methods of the demonstration tables.
const ModeCatalog& DemoCatalog() {
  // Loaded on first use and kept until the program ends, because the options of many cases hold a
  // pointer to it.
  static const ModeCatalog catalog = [] {
    TableSet tables(TALVIK_DEMO_TABLES);
    ModeCatalog parsed;
    // The schema is read only once prepare() has succeeded. ASSERT_TRUE cannot be used in a lambda
    // that returns a value, so a failure is recorded here and the catalog is returned all the
    // same.
    EXPECT_TRUE(tables.prepare() && parsed.parse(tables.schema()));
    return parsed;
  }();
  return catalog;
}

std::vector<std::string> Names(const CsvInputLayout& layout, const std::vector<size_t>& columns) {
  std::vector<std::string> names;
  for (size_t column : columns) names.push_back(layout.header()[column]);
  return names;
}

// Gives the names the carried columns have in the output, which may differ from the header's: HRG
// can come out as Input.HRG. Names() above gives the header's own.
std::vector<std::string> CarriedNames(const CsvInputLayout& layout) {
  std::vector<std::string> names;
  for (size_t column : layout.carriedColumns()) names.push_back(layout.carriedName(column));
  return names;
}

TEST(CsvInputLayoutTest, KeysGroupItemsAndListsFindTheirColumns) {
  // Byte order mark, blanks around names; the list's plain column comes
  // first, then its numbered ones in number order, whatever the header order.
  const Built b = Build(
      "\xEF\xBB\xBF SpellId ,Group,EpisodeId,Age,Diagnosis_10,Diagnosis,Diagnosis_2,Procedure_1");
  ASSERT_TRUE(b.ok) << b.error;
  // The key is found only if the byte order mark and the blanks around SpellId are taken off
  // before the name is compared.
  EXPECT_EQ(b.layout.spellKeyColumn(), 0);
  EXPECT_EQ(b.layout.groupColumn(), 1);
  EXPECT_EQ(b.layout.episodeKeyColumn(), 2);
  EXPECT_EQ(ItemNames(b.layout), (std::vector<std::string>{"Age@3"}));
  ASSERT_EQ(b.layout.lists().size(), 2u);
  EXPECT_EQ(b.layout.lists()[0].name, "Diagnosis");
  // Diagnosis stands in column 5, Diagnosis_2 in 6 and Diagnosis_10 in 4. The suffixes are ordered
  // as numbers; as text, 10 would come before 2 and give 5, 4, 6.
  EXPECT_EQ(b.layout.lists()[0].columns, (std::vector<size_t>{5, 6, 4}));
  EXPECT_EQ(b.layout.lists()[1].name, "Procedure");
  EXPECT_EQ(b.layout.lists()[1].columns, (std::vector<size_t>{7}));
  EXPECT_TRUE(b.notes.empty());
}

TEST(CsvInputLayoutTest, EpisodeKeyFallsBackToIdAndUnknownColumnsAreNoted) {
  const Built withId = Build("Id;Age;Ward", {.separator = ';'});
  ASSERT_TRUE(withId.ok) << withId.error;
  EXPECT_EQ(withId.layout.spellKeyColumn(), -1);  // each row a spell
  EXPECT_EQ(withId.layout.episodeKeyColumn(), 0);
  EXPECT_EQ(withId.layout.groupColumn(), -1);
  EXPECT_EQ(ItemNames(withId.layout), (std::vector<std::string>{"Age@1", "Ward@2"}));
  // The note is only a warning: Ward is still read as an item, as the check above shows. Age is
  // known and causes no note.
  ASSERT_EQ(withId.notes.size(), 1u);
  EXPECT_NE(withId.notes[0].find("\"Ward\""), std::string::npos) << withId.notes[0];

  // With an episode key named, an "Id" column is ignored, with a note.
  const Built both = Build("Key,Id,Age", {.episodeKey = "Key"});
  ASSERT_TRUE(both.ok) << both.error;
  // Id in column 1 is neither the key nor an item here, so Age@2 is the only item left.
  EXPECT_EQ(both.layout.episodeKeyColumn(), 0);
  EXPECT_EQ(ItemNames(both.layout), (std::vector<std::string>{"Age@2"}));
  ASSERT_EQ(both.notes.size(), 1u);
  EXPECT_NE(both.notes[0].find("column \"Id\" is ignored"), std::string::npos) << both.notes[0];
}

TEST(CsvInputLayoutTest, UnusableHeadersAreRefusedSayingWhy) {
  struct Case {
    std::string header;
    CsvInputOptions options;
    // A fragment that the message must contain, not the whole message. Columns are counted from 1
    // in it, so the empty name in Age,,Sex is column 2.
    std::string error;
  };
  // List numbers are compared by value, so Diagnosis_1 and Diagnosis_01 are the same column twice.
  // A missing spell key is an error only when spellKeyRequired is set.
  const Case cases[] = {
      {"  ", {}, "it is blank"},
      {"Age,,Sex", {}, "column 2 of the header has no name"},
      {"Age,Sex,Age", {}, "names column \"Age\" twice"},
      {"Diagnosis_1,Diagnosis_01", {}, "numbers column \"Diagnosis_01\" twice"},
      {"Age,\"Sex", {}, "the header "},
      {"Age", {.spellKey = "Key", .spellKeyRequired = true}, "no spell key column \"Key\""},
  };
  for (const Case& c : cases) {
    const Built b = Build(c.header, c.options);
    EXPECT_FALSE(b.ok) << c.header;
    EXPECT_NE(b.error.find(c.error), std::string::npos) << c.header << ": " << b.error;
  }
  // A spell key that is only the default may be missing.
  EXPECT_TRUE(Build("Age").ok);
}

TEST(CsvInputLayoutTest, RowsMustHaveTheHeadersCells) {
  const Built b = Build("SpellId,Age,Diagnosis");
  ASSERT_TRUE(b.ok) << b.error;
  std::vector<std::string> cells;
  std::string problem;
  // The semicolon inside the quoted cell does not split it: splitRow gives one string for each
  // header column and leaves the list's codes together.
  ASSERT_TRUE(b.layout.splitRow("S1,40,\"A01;B02\"", cells, problem)) << problem;
  EXPECT_EQ(cells, (std::vector<std::string>{"S1", "40", "A01;B02"}));
  EXPECT_FALSE(b.layout.splitRow("S1,40", cells, problem));
  EXPECT_EQ(problem, "has 2 cells where the header has 3");
  EXPECT_FALSE(b.layout.splitRow("S1", cells, problem));
  EXPECT_EQ(problem, "has 1 cell where the header has 3");
  // What could be read of a row that cannot is kept, trimmed alike, so that
  // its key names its spell; a broken quote spoils its own cell.
  EXPECT_FALSE(b.layout.splitRow(" S1 , 40 ", cells, problem));
  EXPECT_EQ(cells, (std::vector<std::string>{"S1", "40"}));
  // The quote opened before 40 never closes, so it takes the comma and A01 with it, and the cell
  // before it is the only one kept.
  EXPECT_FALSE(b.layout.splitRow(" S1 ,\"40,A01", cells, problem));
  EXPECT_EQ(cells, (std::vector<std::string>{"S1"}));
  // Text after a closing quote breaks the cell too. Reading stops there, so A01 is not kept
  // although it is well formed.
  EXPECT_FALSE(b.layout.splitRow(" S1 ,\"40\"x,A01", cells, problem));
  EXPECT_EQ(cells, (std::vector<std::string>{"S1"}));
  EXPECT_TRUE(IsBlankLine(" \t\r"));
  // A separator is enough to make a line a row, if one of empty cells; only white space is blank.
  EXPECT_FALSE(IsBlankLine(" ,"));
}

// The spell key read alone is the key cell splitRow gives, and a row is
// readable for the one as for the other, quoted or not, trimmed or not.
TEST(CsvInputLayoutTest, TheSpellKeyReadAloneIsSplitRowsKey) {
  struct Layout {
    const char* header;
    char separator;
    bool trim;
  };
  // The key comes first, last and in the middle, so reading it alone has to deal with cells before
  // and after it. The last layout also leaves blanks untrimmed.
  const Layout layouts[] = {{"SpellId,Age,Diagnosis", ',', true},
                            {"Age,Diagnosis,SpellId", ',', true},
                            {"Age|SpellId|Diagnosis", '|', false}};
  // Each line is read with every layout, whichever separator it was written for. S1|40|A01| is a
  // single cell under the comma layouts and one cell too many under the bar layout.
  const std::vector<std::string> lines = {
      "S1,40,A01",
      " S1 ,40, A01 ",
      "S1,40,A01\r",
      "S1,40",
      "S1,40,A01,",
      ",,",
      "",
      "\t,\t,\t",
      "S1,\"4,0\",A01",
      "\"S,1\",40,A01",
      "S1,\"40,A01",
      "S\"1,40,A01",
      " S1 |40|A01",
      "S1|40|A01|",
      "S1|40",
      "a,b|c|d,e",
      "x|\" y \"|z\r",
  };
  for (const Layout& l : layouts) {
    CsvInputOptions options;
    options.separator = l.separator;
    options.trim = l.trim;
    const Built b = Build(l.header, options);
    ASSERT_TRUE(b.ok) << b.error;
    // The column is -1 when there is no spell key, which would index far outside the cells below,
    // so the test stops here in that case.
    ASSERT_GE(b.layout.spellKeyColumn(), 0);
    for (const std::string& line : lines) {
      SCOPED_TRACE(std::string(l.header) + ": " + line);
      std::vector<std::string> cells, room;
      std::string problem, key;
      const bool readable = b.layout.splitRow(line, cells, problem);
      // readSpellKey must refuse the same rows as splitRow, even when the fault lies after the
      // key, as in S1,40. The wording of the two problems is not compared.
      EXPECT_EQ(b.layout.readSpellKey(line, key, room, problem), readable);
      // For a refused row the cells may end before the key's column, so the keys are compared only
      // when splitRow succeeded.
      if (readable) {
        EXPECT_EQ(key, cells[b.layout.spellKeyColumn()]);
      }
    }
  }
}

TEST(CsvInputLayoutTest, ColumnsNamedAfterWhatTheGrouperWritesAreSetAside) {
  struct Case {
    std::string what;
    std::string header;
    std::string mode;
    // Why is written only when explanations are asked for, so the same header column is an item
    // when this is false and set aside when it is true.
    bool explained;
    std::vector<std::string> items;     // read as single items, with their columns
    std::vector<std::string> setAside;  // never read
  };
  // What is set aside depends on the mode: PBC is read as input for EM, but once a Group column
  // lets rows name their own methods, the results of all methods count and PBC is set aside. A
  // name that the mode both reads and writes, such as EpiDur for APC, stays an input.
  const Case cases[] = {
      {"an EM extract with last month's results",
       "SpellId,Age,HRG,Success,Errors,Why",
       "EM",
       false,
       {"Age@1", "Why@5"},
       {"HRG", "Success", "Errors"}},
      {"explained, the paths too",
       "SpellId,Age,Why,Spell.Why",
       "EM",
       true,
       {"Age@1"},
       {"Why", "Spell.Why"}},
      {"what APC reads and writes is read",
       "SpellId,EpiDur,CRITICALCAREDAYS,PDiag",
       "APC",
       false,
       {"EpiDur@1", "CRITICALCAREDAYS@2"},
       {"PDiag"}},
      {"spell columns and numbered list columns",
       "SpellId,Spell.HRG,UnbundledHRG_1",
       "APC",
       false,
       {},
       {"Spell.HRG", "UnbundledHRG_1"}},
      {"an item EM does not write is read", "SpellId,PBC,Age", "EM", false, {"PBC@1", "Age@2"}, {}},
      {"rows that name their methods: every method's",
       "SpellId,Group,PBC,Flag",
       "EM",
       false,
       {},
       {"PBC", "Flag"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Built b =
        Build(c.header, {.catalog = &DemoCatalog(), .mode = c.mode, .explained = c.explained});
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_EQ(ItemNames(b.layout), c.items);
    EXPECT_TRUE(b.layout.lists().empty());
    EXPECT_EQ(Names(b.layout, b.layout.setAsideColumns()), c.setAside);
    // Carried by default, each under a name the output does not have, and
    // named once in one note.
    std::vector<std::string> expected;
    for (const std::string& name : c.setAside) expected.push_back("Input." + name);
    std::vector<std::string> carried = CarriedNames(b.layout);
    // Other columns may be carried under their own names. Dropping those leaves the prefixed ones,
    // which must match the columns set aside, in the same order.
    std::erase_if(carried, [](const std::string& name) { return !name.starts_with("Input."); });
    EXPECT_EQ(carried, expected);
    // Counts notes and not columns: three columns set aside still give one note, and none set
    // aside gives none.
    const size_t noted = std::count_if(b.notes.begin(), b.notes.end(), [](const std::string& note) {
      return note.find("not read as input") != std::string::npos;
    });
    EXPECT_EQ(noted, c.setAside.empty() ? 0u : 1u) << testing::PrintToString(b.notes);
  }
  // Without the methods, every column is read as it always was.
  const Built plain = Build("SpellId,Age,HRG");
  ASSERT_TRUE(plain.ok) << plain.error;
  // With no catalog there is nothing to tell results from input, so HRG is an ordinary item.
  EXPECT_EQ(ItemNames(plain.layout), (std::vector<std::string>{"Age@1", "HRG@2"}));
  EXPECT_TRUE(plain.layout.setAsideColumns().empty());
}

TEST(CsvInputLayoutTest, CarriedColumnsNeverTakeANameTheOutputHas) {
  struct Case {
    std::string what;
    std::string header;
    CsvInputOptions options;
    std::vector<std::string> carried;
  };
  // In the first case HRG would become Input.HRG, which the header already has, so it is prefixed
  // again to Input.Input.HRG and the existing column keeps its name. In the second, the columns
  // come out in header order, not in the order in which they were named.
  const Case cases[] = {
      {"a prefixed name that is taken is prefixed again",
       "SpellId,Age,HRG,Input.HRG",
       {.catalog = &DemoCatalog(), .mode = "EM"},
       {"Input.Input.HRG", "Input.HRG"}},
      {"keys and the method, named to keep",
       "SpellId,EpisodeId,Group,Age,Ward",
       {.carry = CsvInputOptions::Carry::kNamed,
        .carried = {"Ward", "Group", "EpisodeId", "SpellId"},
        .catalog = &DemoCatalog()},
       {"Input.SpellId", "Input.EpisodeId", "Input.Group", "Ward"}},
      {"a column set aside, named by its input or its carried name",
       "SpellId,Age,HRG,Errors",
       {.carry = CsvInputOptions::Carry::kNamed,
        .carried = {"Input.HRG", "Errors"},
        .catalog = &DemoCatalog(),
        .mode = "EM"},
       {"Input.HRG", "Input.Errors"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Built b = Build(c.header, c.options);
    ASSERT_TRUE(b.ok) << b.error;
    // The whole list is compared, so a column carried without being asked for fails the test as
    // much as one that is missing.
    EXPECT_EQ(CarriedNames(b.layout), c.carried);
  }
}

TEST(CsvInputLayoutTest, KeysThatWouldNameTwoOutputColumnsAreRefused) {
  struct Case {
    std::string header;
    CsvInputOptions options;
  };
  // The clash may be with a result of the mode, with another key, with Group or with an ordinary
  // column such as Ward. The name need not be in the header: Errors as the episode key is refused
  // for SpellId,Age because EM writes a column of that name.
  const Case cases[] = {
      {"HRG,Age", {.spellKey = "HRG", .catalog = &DemoCatalog(), .mode = "EM"}},
      {"SpellId,Group,Age", {.spellKey = "Group"}},
      {"SpellId,Age", {.episodeKey = "SpellId"}},
      {"SpellId,Age", {.episodeKey = "Errors", .catalog = &DemoCatalog(), .mode = "EM"}},
      {"SpellId,Age,Ward", {.lineColumn = "Ward"}},
      {"SpellId,Age", {.lineColumn = "SpellId"}},
      {"SpellId,Age", {.catalog = &DemoCatalog(), .mode = "EM", .lineColumn = "HRG"}},
  };
  for (const Case& c : cases) {
    const Built b = Build(c.header, c.options);
    EXPECT_FALSE(b.ok) << c.header;
    EXPECT_NE(b.error.find("the output would have two columns"), std::string::npos) << b.error;
  }
  // An "Id" that keys the spells leaves the episodes numbered.
  const Built id = Build("Id,Age", {.spellKey = "Id"});
  ASSERT_TRUE(id.ok) << id.error;
  EXPECT_EQ(id.layout.spellKeyColumn(), 0);
  // Id is already taken as the spell key, so the fallback that makes it the episode key does not
  // apply. The episode column still has a name for the output, the default EpisodeId.
  EXPECT_EQ(id.layout.episodeKeyColumn(), -1);
  EXPECT_EQ(id.layout.episodeKeyName(), "EpisodeId");
}

}  // namespace
}  // namespace talvik::host
