// CsvInputLayout: what each column of a CSV header means, which headers are
// refused, and how rows are checked against the header.
#include "host/csv/csv_input_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvik::host {
namespace {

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

std::vector<std::string> ItemNames(const CsvInputLayout& layout) {
  std::vector<std::string> names;
  for (const auto& item : layout.items())
    names.push_back(item.name + "@" + std::to_string(item.column));
  return names;
}

TEST(CsvInputLayoutTest, KeysGroupItemsAndListsFindTheirColumns) {
  // Byte order mark, blanks around names; the list's plain column comes
  // first, then its numbered ones in number order, whatever the header order.
  const Built b = Build(
      "\xEF\xBB\xBF SpellId ,Group,EpisodeId,Age,Diagnosis_10,Diagnosis,Diagnosis_2,Procedure_1");
  ASSERT_TRUE(b.ok) << b.error;
  EXPECT_EQ(b.layout.spellKeyColumn(), 0);
  EXPECT_EQ(b.layout.groupColumn(), 1);
  EXPECT_EQ(b.layout.episodeKeyColumn(), 2);
  EXPECT_EQ(ItemNames(b.layout), (std::vector<std::string>{"Age@3"}));
  ASSERT_EQ(b.layout.lists().size(), 2u);
  EXPECT_EQ(b.layout.lists()[0].name, "Diagnosis");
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
  ASSERT_EQ(withId.notes.size(), 1u);
  EXPECT_NE(withId.notes[0].find("\"Ward\""), std::string::npos) << withId.notes[0];

  // With an episode key named, an "Id" column is ignored, with a note.
  const Built both = Build("Key,Id,Age", {.episodeKey = "Key"});
  ASSERT_TRUE(both.ok) << both.error;
  EXPECT_EQ(both.layout.episodeKeyColumn(), 0);
  EXPECT_EQ(ItemNames(both.layout), (std::vector<std::string>{"Age@2"}));
  ASSERT_EQ(both.notes.size(), 1u);
  EXPECT_NE(both.notes[0].find("column \"Id\" is ignored"), std::string::npos) << both.notes[0];
}

TEST(CsvInputLayoutTest, UnusableHeadersAreRefusedSayingWhy) {
  struct Case {
    std::string header;
    CsvInputOptions options;
    std::string error;
  };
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
  ASSERT_TRUE(b.layout.splitRow("S1,40,\"A01;B02\"", cells, problem)) << problem;
  EXPECT_EQ(cells, (std::vector<std::string>{"S1", "40", "A01;B02"}));
  EXPECT_FALSE(b.layout.splitRow("S1,40", cells, problem));
  EXPECT_EQ(problem, "has 2 cells where the header has 3");
  EXPECT_FALSE(b.layout.splitRow("S1", cells, problem));
  EXPECT_EQ(problem, "has 1 cell where the header has 3");
  EXPECT_TRUE(IsBlankLine(" \t\r"));
  EXPECT_FALSE(IsBlankLine(" ,"));
}

}  // namespace
}  // namespace talvik::host
