// talvik group reads and writes JSON lines and CSV: the example requests give
// their expected responses through the command, and the same requests as a
// CSV extract (lists in one cell or in numbered columns) give the same HRGs,
// flags and outcomes.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/group_test_support.h"
#include "host/csv/csv_result_columns.h"
#include "host/tables/mode_catalog.h"
#include "host/tables/table_set.h"
#include "talvik/talvik.h"

namespace talvik::test {
namespace {

namespace fs = std::filesystem;

// Runs the example requests that have a file of expected responses through talvik group, as JSON
// lines and as CSV made from them. ExampleFiles finds their names, sorted because a directory has
// no fixed order, and each becomes a parameter of GroupExampleTest. For CSV, ToCsv keeps the
// requests that CsvCanCarry accepts and records their line indexes, by which the output rows are
// matched to the expected responses. The last two tests stand apart: one covers the forms of
// headers and lists, the other compares a very large response with what CS_Process returns.
std::vector<std::string> ExampleFiles() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(TALVIK_SOURCE_DIR) / "examples")) {
    std::string name = entry.path().filename().string();
    if (name.ends_with(".expected.jsonl") || !name.ends_with(".jsonl")) continue;
    if (fs::exists(entry.path().parent_path() /
                   (name.substr(0, name.size() - 6) + ".expected.jsonl"))) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

fs::path Example(const std::string& name) {
  return fs::path(TALVIK_SOURCE_DIR) / "examples" / name;
}

// `name` must end in ".jsonl", whose 6 characters are cut off: "apc-one-episode.jsonl" gives
// "apc-one-episode.expected.jsonl".
fs::path Expected(const std::string& name) {
  return Example(name.substr(0, name.size() - 6) + ".expected.jsonl");
}

// Starts with one empty cell and adds one at each comma outside quotes, so an empty line gives one
// cell and a trailing comma a last empty one. The text a,"b,""c""" gives the two cells a and
// b,"c".
std::vector<std::string> ParseCsvLine(const std::string& line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        // Steps over the second quote of the pair, which would otherwise be taken for the closing
        // one.
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cells.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

// Quotes a cell only if it holds a comma or a quote, and doubles the quotes inside: a,"b becomes
// "a,""b".
std::string CsvCell(const std::string& text) {
  if (text.find_first_of(",\"") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Gives a value as it would stand in a CSV cell: a string as it is, a list joined with ";" (K358
// and E119 give K358;E119), and anything else as empty text. List elements must be strings, since
// GetString asserts on other types.
std::string Text(const rapidjson::Value& value) {
  if (value.IsString()) return value.GetString();
  std::string joined;
  if (!value.IsArray()) return joined;
  for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
    if (i > 0) joined += ';';
    joined += value[i].GetString();
  }
  return joined;
}

// Whether `mode` returns an item `name` it does not read: a CSV column of
// that name holds a result, which the command never reads as input (EM keeps
// an HRG a request gives it).
bool WrittenNotRead(const std::string& mode, const std::string& name) {
  // Built on the first call and kept, because this function is asked about every item of every
  // episode and the tables need reading only once.
  static const host::ModeCatalog catalog = [] {
    host::TableSet tables(TALVIK_DEMO_TABLES);
    host::ModeCatalog parsed;
    // The order matters: the schema is parsed only if prepare succeeded.
    EXPECT_TRUE(tables.prepare() && parsed.parse(tables.schema()));
    return parsed;
  }();
  const host::ModeFields* fields = catalog.find(mode);
  // A mode the catalog does not know has no such items, so the answer is false.
  return fields != nullptr && host::CsvResultColumns(catalog, fields, false).holdsResult(name);
}

// A request a CSV extract can carry exactly: string items and non-empty
// lists of plain values on episodes, none of them an item the mode returns
// without reading it, a spell Id and nothing else on the spell.
bool CsvCanCarry(const rapidjson::Document& request, const std::string& previousId) {
  if (!request.IsObject() || !request.HasMember("Group") || !request.HasMember("Spell")) {
    return false;
  }
  const rapidjson::Value& spell = request["Spell"];
  // Members and types are tested before they are used, since RapidJSON asserts on a missing member
  // or a wrong type. A spell with the same Id as the one carried before it is refused because in
  // CSV the rows of both would run together as one spell.
  if (!spell.IsObject() || !spell.HasMember("Id") || !spell["Id"].IsString() ||
      previousId == spell["Id"].GetString() || !spell.HasMember("Episodes") ||
      !spell["Episodes"].IsArray() || spell["Episodes"].Empty()) {
    return false;
  }
  for (const auto& member : spell.GetObject()) {
    std::string name = member.name.GetString();
    // Anything else on the spell has no column in the extract and would be lost without notice.
    if (name != "Id" && name != "Episodes") return false;
  }
  for (const auto& episode : spell["Episodes"].GetArray()) {
    if (!episode.IsObject()) return false;
    for (const auto& member : episode.GetObject()) {
      const rapidjson::Value& value = member.value;
      if (request["Group"].IsString() &&
          WrittenNotRead(request["Group"].GetString(), member.name.GetString())) {
        return false;
      }
      if (value.IsString()) {
        // A line break would end the row, and a ";" could be taken for the separator of a list.
        if (std::string(value.GetString()).find_first_of("\n;") != std::string::npos) return false;
        continue;
      }
      // An empty list would look the same as a missing one, both being an empty cell. Numbers,
      // objects and other plain types are refused here too.
      if (!value.IsArray() || value.Empty()) return false;
      for (const auto& element : value.GetArray()) {
        // An empty element at the end of a list would be dropped on reading, and one that holds
        // ";" would come back as two.
        if (!element.IsString() || element.GetStringLength() == 0 ||
            std::string(element.GetString()).find(';') != std::string::npos) {
          return false;
        }
      }
    }
  }
  return true;
}

struct CsvExtract {
  std::string text;
  std::vector<size_t> requests;  // the example lines it carries
};

// One row per episode; lists in one ";" cell, or in NAME_1, NAME_2, ... columns.
CsvExtract ToCsv(const std::vector<std::string>& lines, bool numbered) {
  // Works in two passes: the first chooses the requests and gathers their columns, the second
  // writes the rows. The header must come first and needs the longest length of each list, which
  // is known only after all requests have been seen.
  CsvExtract extract;
  std::vector<rapidjson::Document> requests;
  std::string previousId;
  std::map<std::string, size_t> lists;  // name -> longest
  std::set<std::string> items;
  for (size_t i = 0; i < lines.size(); ++i) {
    rapidjson::Document request;
    request.Parse(lines[i].c_str());
    if (!CsvCanCarry(request, previousId)) continue;
    // Set only for a request that is carried, as only those are neighbours in the extract.
    previousId = request["Spell"]["Id"].GetString();
    for (const auto& episode : request["Spell"]["Episodes"].GetArray()) {
      for (const auto& member : episode.GetObject()) {
        std::string name = member.name.GetString();
        // The episode's Id has its own column, EpisodeId, in the fixed part of the header.
        if (name == "Id") continue;
        if (member.value.IsArray()) {
          // A name seen for the first time starts at 0. Lists of 2, 5 and 3 values leave 5, and so
          // five numbered columns.
          lists[name] = std::max<size_t>(lists[name], member.value.Size());
        } else {
          items.insert(name);
        }
      }
    }
    extract.requests.push_back(i);
    requests.push_back(std::move(request));
  }
  std::vector<std::string> header = {"SpellId", "EpisodeId", "Group"};
  // The set and the map are walked in name order both here and for each row, which keeps the cells
  // under their headings.
  header.insert(header.end(), items.begin(), items.end());
  for (const auto& [name, longest] : lists) {
    if (!numbered) {
      header.push_back(name);
      continue;
    }
    for (size_t n = 1; n <= longest; ++n) header.push_back(name + "_" + std::to_string(n));
  }
  for (size_t i = 0; i < header.size(); ++i) extract.text += (i ? "," : "") + header[i];
  extract.text += "\n";
  for (const auto& request : requests) {
    const auto& spell = request["Spell"];
    for (const auto& episode : spell["Episodes"].GetArray()) {
      std::vector<std::string> row = {spell["Id"].GetString(),
                                      episode.HasMember("Id") ? Text(episode["Id"]) : "",
                                      request["Group"].GetString()};
      for (const std::string& name : items) {
        // An item that this episode lacks but another one has is left as an empty cell.
        row.push_back(episode.HasMember(name.c_str()) ? Text(episode[name.c_str()]) : "");
      }
      for (const auto& [name, longest] : lists) {
        const bool has = episode.HasMember(name.c_str());
        if (!numbered) {
          row.push_back(has ? Text(episode[name.c_str()]) : "");
          continue;
        }
        for (rapidjson::SizeType n = 0; n < longest; ++n) {
          // Shorter lists are filled up with empty cells: 2 values under 4 columns leave the last
          // two empty.
          const bool present = has && n < episode[name.c_str()].Size();
          row.push_back(present ? episode[name.c_str()][n].GetString() : "");
        }
      }
      for (size_t i = 0; i < row.size(); ++i) extract.text += (i ? "," : "") + CsvCell(row[i]);
      extract.text += "\n";
    }
  }
  return extract;
}

class GroupExampleTest : public testing::TestWithParam<std::string> {};

TEST_P(GroupExampleTest, JsonLinesGiveTheExpectedResponses) {
  TempDir dir;
  CommandResult run = RunTalvik({"group", "-q", "-j", "2", Example(GetParam()).string()}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  // The whole text is compared, so with -j 2 the responses must still come in the order of the
  // requests.
  EXPECT_EQ(run.out, ReadFile(Expected(GetParam())));
}

TEST_P(GroupExampleTest, CsvGivesTheSameOutcomes) {
  const std::vector<std::string> requests = Lines(ReadFile(Example(GetParam())));
  const std::vector<std::string> expected = Lines(ReadFile(Expected(GetParam())));
  // Request and response are paired by line index below, which works only if there is one response
  // for each request.
  ASSERT_EQ(requests.size(), expected.size());
  for (bool numbered : {false, true}) {
    SCOPED_TRACE(numbered ? "numbered list columns" : "lists in one cell");
    const CsvExtract extract = ToCsv(requests, numbered);
    // Which requests are carried does not depend on `numbered`, so if this skips, it does so in
    // the first round, before anything has run.
    if (extract.requests.empty()) GTEST_SKIP() << "no request a CSV extract can carry";
    TempDir dir;
    WriteFile(dir / "in.csv", extract.text);
    CommandResult run = RunTalvik({"group", "-q", (dir / "in.csv").string()}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> out = Lines(run.out);
    ASSERT_FALSE(out.empty());
    const std::vector<std::string> header = ParseCsvLine(out[0]);
    // A name that the header lacks gives header.size(); the loop over the response's items uses
    // that to pass over those without a column.
    auto column = [&](const std::string& name) {
      return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    // Row 0 is the header. The count runs on across requests, since the output has one row for
    // each episode in the order of the extract.
    size_t row = 1;
    for (size_t index : extract.requests) {
      rapidjson::Document response;
      response.Parse(expected[index].c_str());
      SCOPED_TRACE("request on line " + std::to_string(index + 1));
      // Items the request asked for beyond the mode's own are not in the CSV.
      rapidjson::Document request;
      request.Parse(requests[index].c_str());
      // ToCsv does not carry ExtraEpisodeItems, so the command cannot know of them and what they
      // add to the expected response is left out of the comparison.
      std::set<std::string> extra;
      if (request.HasMember("ExtraEpisodeItems")) {
        for (const auto& name : request["ExtraEpisodeItems"].GetArray()) {
          if (name.IsString()) extra.insert(name.GetString());
        }
      }
      for (const auto& episode : response["Episodes"].GetArray()) {
        ASSERT_LT(row, out.size());
        const std::vector<std::string> cells = ParseCsvLine(out[row++]);
        ASSERT_EQ(cells.size(), header.size()) << out[row - 1];
        // The outcome of the spell is repeated on the row of each of its episodes.
        EXPECT_EQ(cells[column("Spell.Success")], response["Success"].IsTrue() ? "true" : "false");
        EXPECT_EQ(cells[column("Success")], episode["Success"].IsTrue() ? "true" : "false");
        // Only whether there are errors is compared here, not their text.
        EXPECT_EQ(cells[column("Errors")].empty(), !episode.HasMember("Errors"))
            << cells[column("Errors")];
        for (const auto& member : episode.GetObject()) {
          const std::string name = member.name.GetString();
          if (name == "Id" || name == "Success" || name == "Errors") continue;
          if (extra.count(name) || column(name) == header.size()) continue;
          // Text joins lists with ";", the form in which the output has them in one cell,
          // whichever form the input used.
          EXPECT_EQ(cells[column(name)], Text(member.value)) << name;
        }
      }
    }
    // Every output row must have been matched to an expected episode; one too many fails here.
    EXPECT_EQ(row, out.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, GroupExampleTest, testing::ValuesIn(ExampleFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the ending goes and dashes are replaced:
                           // "apc-one-episode.jsonl" becomes "apc_one_episode".
                           std::string name = info.param.substr(0, info.param.size() - 6);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(GroupFormatsTest, CsvListsAndKeys) {
  // Each row is one EM attendance; the lists arrive in both forms, with an
  // inner empty value kept and trailing ones dropped.
  struct Case {
    const char* header;
    const char* row;
    const char* hrg;
  };
  // The first three write the same lists in different ways: in one cell, in numbered columns with
  // an empty last one, and as a mix in which Treat_2 stands before Treat_1, so that the number and
  // not the place gives the order. The others vary the trailing separators, blanks around header
  // names, quoted cells, and a byte order mark with a carriage return at the row's end.
  const Case cases[] = {
      {"SpellId,Group,Age,Invest,Treat", "S1,EM,40,13;03,11;01", "VB01Z"},
      {"SpellId,Group,Age,Invest_1,Invest_2,Treat_1,Treat_2,Treat_3", "S1,EM,40,13,03,11,01,",
       "VB01Z"},
      {"SpellId,Group,Age,Invest,Invest_1,Treat_2,Treat_1", "S1,EM,40,13,03,01,11", "VB01Z"},
      {"SpellId,Group,Age,Invest,Treat", "S1,EM,40,13;05,11;;", "VB04Z"},
      {"SpellId , Group,Age,Invest,Treat", "\"S1\",\"EM\",\"40\",\"13;05\",11", "VB04Z"},
      {"\xEF\xBB\xBFSpellId,Group,Age,Invest,Treat", "S1,EM,40,13;05,11\r", "VB04Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.header) + " / " + c.row);
    TempDir dir;
    WriteFile(dir / "in.csv", std::string(c.header) + "\n" + c.row + "\n");
    CommandResult run = RunTalvik({"group", "-q", (dir / "in.csv").string()}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> out = Lines(run.out);
    ASSERT_EQ(out.size(), 2u) << run.out;
    const std::vector<std::string> header = ParseCsvLine(out[0]);
    const std::vector<std::string> cells = ParseCsvLine(out[1]);
    ASSERT_EQ(header.size(), cells.size());
    // Also shows that the byte order mark is gone: if it were kept as part of the name, the first
    // column would not be equal to "SpellId".
    EXPECT_EQ(header.front(), "SpellId");
    EXPECT_EQ(cells.front(), "S1");
    const size_t hrg = std::find(header.begin(), header.end(), "HRG") - header.begin();
    ASSERT_LT(hrg, header.size());
    EXPECT_EQ(cells[hrg], c.hrg);
  }
}

TEST(GroupFormatsTest, ResponseLargerThanTheFirstBufferIsWrittenWhole) {
  // A list named twice among the extra items is written twice: a response of
  // several hundred kilobytes.
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("Group");
  writer.String("EM");
  writer.Key("Spell");
  writer.StartObject();
  writer.Key("Id");
  writer.String("BIG");
  writer.Key("Episodes");
  writer.StartArray();
  writer.StartObject();
  writer.Key("Id");
  writer.String("1");
  writer.Key("Age");
  writer.String("40");
  writer.Key("Invest");
  writer.StartArray();
  // Each element takes 5 bytes with its quotes and comma, so one copy of the list is about 100,000
  // bytes.
  for (int i = 0; i < 20000; ++i) writer.String("13");
  writer.EndArray();
  writer.EndObject();
  writer.EndArray();
  writer.EndObject();
  writer.Key("ExtraEpisodeItems");
  writer.StartArray();
  for (int i = 0; i < 3; ++i) writer.String("Invest");
  writer.EndArray();
  writer.EndObject();
  const std::string request = buffer.GetString();

  // The tables must be prepared before CS_Process is called. The library's own response then
  // serves as the expected text for the command.
  ASSERT_TRUE(CS_Prepare(TALVIK_DEMO_TABLES));
  std::vector<char> response(4u << 20);
  unsigned count = CS_Process(0, request.c_str(), response.data(), response.size());
  // A count below the buffer's 4,194,304 bytes shows that the response fitted, so it can be
  // compared in full. The lower bound of 200,000 is beyond what a single copy of the list would
  // reach.
  ASSERT_LT(count, response.size());
  ASSERT_GT(count, 200000u);

  TempDir dir;
  WriteFile(dir / "in.jsonl", request + "\n");
  CommandResult run = RunTalvik({"group", "-q", (dir / "in.jsonl").string()}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  // The command adds only the line end to what the library returns.
  EXPECT_EQ(run.out, std::string(response.data()) + "\n");
}

}  // namespace
}  // namespace talvik::test
