// talvik schema, run as a user runs it.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "talvik/talvik.h"

namespace talvik {
namespace {

// Runs the built command through the shell and compares its schema output with the document the
// library writes in this process. RunCli catches the exit status and both output streams, and
// LibrarySchema supplies the document to compare with. The describe tests read the listing line by
// line into a map keyed by field name, then look up the fields they expect there.
struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as empty text, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::string text;
  if (FILE* file = fopen(path.c_str(), "rb")) {
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
    fclose(file);
  }
  return text;
}

CliRun RunCli(const std::string& arguments) {
  // The name of the running test is part of the file names, so tests running at the same time do
  // not overwrite each other's output. Calls within one test share the names, one after the other.
  const std::string base = testing::TempDir() + "talvik-schema-" +
                           testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::string command =
      std::string(TALVIK_CLI_PATH) + " " + arguments + " >" + base + ".out 2>" + base + ".err";
  CliRun run;
  const int raw = std::system(command.c_str());
  // The raw value is a wait status, not the exit code, and has to be unpacked; -1 stands for a
  // command that did not exit normally.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadFile(base + ".out");
  run.err = ReadFile(base + ".err");
  std::remove((base + ".out").c_str());
  std::remove((base + ".err").c_str());
  return run;
}

// The document the library writes after preparing with the demonstration tables.
std::string LibrarySchema() {
  CS_Prepare(TALVIK_DEMO_TABLES);
  // The first call has no buffer and only gives the length. The extra byte leaves room for the
  // terminator, which is dropped again below so that the text compares equal to printed output.
  std::string text(CS_GetSchema(nullptr, 0) + 1, '\0');
  CS_GetSchema(text.data(), static_cast<unsigned>(text.size()));
  text.pop_back();
  return text;
}

TEST(SchemaCommandTest, CompactIsWhatTheLibraryWrites) {
  const CliRun run = RunCli("schema --compact");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, LibrarySchema() + "\n");
}

TEST(SchemaCommandTest, IndentedIsTheSameDocument) {
  const CliRun run = RunCli("schema");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\n  \"SchemaHeader\": {\n"), std::string::npos) << run.out;
  rapidjson::Document printed, library;
  printed.Parse(run.out.c_str());
  const std::string compact = LibrarySchema();
  library.Parse(compact.c_str());
  ASSERT_FALSE(printed.HasParseError());
  // Compares values, not text: layout and the order of members in an object do not matter, the
  // order of array elements does.
  EXPECT_TRUE(printed == library);
}

TEST(SchemaCommandTest, FailedPreparationWarnsAndStillPrints) {
  const CliRun run = RunCli("schema --compact --tables /nonexistent");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("warning"), std::string::npos) << run.err;
  // The folder was given without a trailing separator, so the command has to put one before the
  // file name.
  EXPECT_NE(run.err.find("/nonexistent/Code.csv.enc"), std::string::npos) << run.err;
  EXPECT_EQ(
      run.out,
      R"({"SchemaHeader":{"Format":"SpellEpisode","Version":"1.4"},"SpellEpisode":{"Modes":[]}})"
      "\n");
}

// Every field any mode publishes is listed once, with words of its own.
TEST(SchemaCommandTest, DescribeListsEveryFieldWithItsDescription) {
  const CliRun run = RunCli("schema --describe");
  EXPECT_EQ(run.status, 0) << run.err;
  std::map<std::string, std::string> listed;  // name to the rest of its line
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const std::string name = line.substr(0, line.find(' '));
    // emplace refuses a name already in the map, which is how a field listed twice is found.
    EXPECT_TRUE(listed.emplace(name, line.substr(name.size())).second) << name << " twice";
  }
  rapidjson::Document library;
  const std::string compact = LibrarySchema();
  library.Parse(compact.c_str());
  ASSERT_TRUE(library.IsObject());
  for (const auto& mode : library["SpellEpisode"]["Modes"].GetArray()) {
    for (const char* list :
         {"InputSpellFields", "InputEpisodeFields", "OutputSpellFields", "OutputEpisodeFields"}) {
      for (const auto& field : mode[list].GetArray()) {
        const auto found = listed.find(field["Name"].GetString());
        // Must stop the test, because the lines below dereference the iterator. A field shared by
        // several modes is looked up once for each of them and finds the same line.
        ASSERT_NE(found, listed.end()) << field["Name"].GetString() << " not listed";
        // Blanks, the description, then the modes in brackets.
        EXPECT_LT(found->second.find_first_not_of(' '), found->second.find(" (")) << found->first;
        EXPECT_NE(found->second.find(mode["Name"].GetString()), std::string::npos);
      }
    }
  }
  // The loop only shows that modes publishing a field are named; this fixed text also rules out
  // any further mode for Age and settles the order.
  EXPECT_NE(listed["Age"].find("(APC, EM, NAC, NRD)"), std::string::npos) << listed["Age"];
}

// A field checked against a list says which values it takes, leading zeros
// and all; the episode Id says how episodes are numbered.
TEST(SchemaCommandTest, DescribeSaysTheValuesAListedFieldTakes) {
  const CliRun run = RunCli("schema --describe");
  EXPECT_EQ(run.status, 0) << run.err;
  std::map<std::string, std::string> listed;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    // Keeps the whole line, name included, so that a failure prints it in full.
    listed[line.substr(0, line.find(' '))] = line;
  }
  const std::pair<const char*, const char*> cases[] = {
      {"Id", "its number in the spell with the leading zero: 01, 02, ..."},
      {"ACC_CCUF", "; values 01 to 12, "},
      {"Invest", "; values 01 to 24 (EM)"},
      {"Age", "; values 0 to 120 ("},
  };
  for (const auto& [name, text] : cases) {
    EXPECT_NE(listed[name].find(text), std::string::npos) << listed[name];
  }
  EXPECT_EQ(listed["PerWt"].find("values"), std::string::npos) << listed["PerWt"];
}

}  // namespace
}  // namespace talvik
