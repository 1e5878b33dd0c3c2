// ReferenceData: the loading rules of each table, the loader messages, missing
// files and reloading, on table sets written for each test.
#include "refdata/reference_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/table_fixture.h"

namespace talvik {
namespace {

using test::LoadTables;
using test::PlainTables;
using test::TableDirectory;

// The tables every test builds on: one list, one rule set per gate.
PlainTables BaseTables() {
  PlainTables t;
  // B01 has an empty value, which loads as -1. The rule set R1 below names L1, so a test that
  // takes the lists away must also replace RuleDefs, or loading stops with a LoadError.
  t.lists = "L1,A01,1\nL1,A02,2\nL_CC,B01,\n";
  t.ruleDefs = "TRUE,True,,,,,\nG_A,True,,,,,\nG_B,True,,,,,\nR1,DataItemInList,X,1,1,,L1\n";
  return t;
}

// The whole store as sorted lines, to compare two loads.
std::vector<std::string> Describe(const ReferenceData& data) {
  // Addresses differ from one load to the next, so rule sets and lists are looked up by address
  // here and written by name. A pointer to something the store does not hold would print as an
  // empty name.
  std::map<const void*, std::string> names;
  for (const auto& [name, set] : data.ruleSets()) names[&set] = name;
  for (const auto& [name, list] : data.lists()) names[&list] = name;
  auto rows = [&](const std::vector<TriggerRow>& rows) {
    std::string text;
    for (const TriggerRow& row : rows)
      text += " " + row.hrg + "/" + row.code2 + "/" + names[row.rules];
    return text;
  };
  std::vector<std::string> lines;
  for (const auto& [name, set] : data.validationLists()) {
    for (const std::string code : set) lines.push_back("V " + name + " " + code);
  }
  for (const auto& [name, list] : data.lists()) {
    for (const auto& [code, value] : list) {
      lines.push_back("L " + name + " " + std::string(code) + " " + std::to_string(value));
    }
  }
  for (const auto& [name, set] : data.ruleSets()) {
    std::string text = "R " + name;
    for (const RuleDef& r : set) {
      text += " " + std::to_string(static_cast<int>(r.type)) + ":" + r.dataItem + ":" +
              std::to_string(r.from) + ":" + std::to_string(r.to) + ":" +
              std::to_string(r.threshold) + ":" + (r.list ? names[r.list] : "-");
    }
    lines.push_back(text);
  }
  for (const auto& [hierarchy, items] : data.triggers()) {
    for (const auto& [item, values] : items) {
      for (const auto& [value, groups] : values) {
        std::string text = "T " + hierarchy + " " + item + " " + std::string(value);
        for (const TriggerGroup& g : groups) text += " [" + names[g.gate] + rows(g.rows) + "]";
        lines.push_back(text);
      }
    }
  }
  for (const auto& [code, r] : data.combinations()) lines.push_back("C " + code + rows(r));
  for (const auto& [code, text] : data.codes()) lines.push_back("K " + code + " " + text);
  // Sorting takes out the iteration order of the containers. The order of rules in a set, of
  // groups under a value and of rows in a group lies within a line and so still counts in a
  // comparison.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Unlike the trigger table, this one has no header line to skip: "List,Code" becomes a list named
// List that holds Code. A code may be in several lists, and list names are matched by case, so v1
// is not V1.
TEST(ValidationListsTest, FirstLineIsDataAndDuplicatesCollapse) {
  PlainTables t = BaseTables();
  t.validationLists = "List,Code\nV1,K358\nV1,K358\nV2,K358\nV1,H011\n";
  auto data = LoadTables(t);
  EXPECT_EQ(*data->validationList("V1"), (CodeSet{"K358", "H011"}));
  EXPECT_EQ(*data->validationList("V2"), (CodeSet{"K358"}));
  EXPECT_EQ(*data->validationList("List"), (CodeSet{"Code"}));
  EXPECT_EQ(data->validationList("v1"), nullptr);
}

struct ValueCase {
  std::string text;
  int32_t value;
};

// A value counts only if the whole field is one optional sign and decimal digits that fit 32 bits.
// Anything else, a blank before or after the digits included, gives -1, but the code itself stays
// in the list.
TEST(ListsTest, ValuesAreWholeIntegersOrMinusOne) {
  const std::vector<ValueCase> cases = {{"", -1},
                                        {"abc", -1},
                                        {"+7", 7},
                                        {"-7", -7},
                                        {"12", 12},
                                        {"007", 7},
                                        {" 7", -1},
                                        {"7 ", -1},
                                        {"1.5", -1},
                                        {"0x10", -1},
                                        {"7a", -1},
                                        {"+", -1},
                                        {"-", -1},
                                        {"+-7", -1},
                                        {"-+7", -1},
                                        {"--7", -1},
                                        {"-0", 0},
                                        {"\"1,000\"", -1},  // quoted, so one field
                                        {"2147483647", 2147483647},
                                        {"2147483648", -1},
                                        {"-2147483648", INT32_MIN},
                                        {"99999999999", -1}};
  PlainTables t = BaseTables();
  for (size_t i = 0; i < cases.size(); ++i) {
    // Each case gets a code of its own, C0, C1 and so on by its index, so that no case overwrites
    // another and the check below finds its value again.
    t.lists += "Values,C" + std::to_string(i) + "," + cases[i].text + "\n";
  }
  t.lists += "L1,A01,9\n";  // a repeated pair keeps the last value
  auto data = LoadTables(t);
  const ValueList* values = data->list("Values");
  ASSERT_NE(values, nullptr);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(values->at("C" + std::to_string(i)), cases[i].value) << "'" << cases[i].text << "'";
  }
  EXPECT_EQ(data->list("L1")->at("A01"), 9);
  EXPECT_EQ(data->list("L_CC")->at("B01"), -1);
}

// The table is cut off at the odd record without an error, and what came before it stays. Short
// keeps A and loses C, although C's own record is well formed; in the codes a blank line is enough
// to end the table.
TEST(LoaderTest, RecordOfAnotherFieldCountEndsTheTable) {
  PlainTables t = BaseTables();
  t.lists += "Short,A,1\nShort,B\nShort,C,3\n";
  t.validationLists = "V,A\nV,B,extra\nV,C\n";
  t.codes = "HRG6,,UZ01Z,First\n\nHRG6,,UZ02Z,Second\n";
  auto data = LoadTables(t);
  EXPECT_EQ(data->list("Short")->size(), 1u);
  EXPECT_EQ(*data->validationList("V"), (CodeSet{"A"}));
  EXPECT_EQ(data->codes().size(), 1u);
}

// One RuleDefs record and the rule it must load as. When kept is false the record must leave no
// rule set R, and the members after it are not looked at.
struct RuleCase {
  const char* what;
  std::string record;  // one RuleDefs record for the rule set "R"
  bool kept;
  RuleType type = RuleType::kTrue;
  std::string dataItem = "";
  int32_t from = 0;
  int32_t to = 0;
  int16_t threshold = 0;
  std::string list = "";  // the Lists entry, or "" for none
};

class RuleDefsCaseTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleDefsCaseTest, ReadsOneRule) {
  const RuleCase& c = GetParam();
  PlainTables t = BaseTables();
  // The record is added to the base tables, so that L1 and L_CC are there for it to name and R has
  // no other rules.
  t.ruleDefs += c.record + "\n";
  auto data = LoadTables(t);
  const RuleSet* set = data->ruleSet("R");
  if (!c.kept) {
    EXPECT_EQ(set, nullptr) << c.what;
    return;
  }
  ASSERT_NE(set, nullptr) << c.what;
  ASSERT_EQ(set->size(), 1u) << c.what;
  const RuleDef& rule = set->front();
  EXPECT_EQ(rule.type, c.type) << c.what;
  EXPECT_EQ(rule.dataItem, c.dataItem) << c.what;
  EXPECT_EQ(rule.from, c.from) << c.what;
  EXPECT_EQ(rule.to, c.to) << c.what;
  EXPECT_EQ(rule.threshold, c.threshold) << c.what;
  // The rule points at the list inside the store, so the addresses are compared and not the
  // contents. A rule without a list holds a null pointer.
  EXPECT_EQ(rule.list, c.list.empty() ? nullptr : data->list(c.list)) << c.what;
  // The kind must match the item name as loaded, after any renaming: a Diagnosis rule on L_CC has
  // the kind of DiagnosisCC, and its old item is DiagnosisCCOld.
  EXPECT_EQ(rule.kind, KindOf(rule.dataItem)) << c.what;
  EXPECT_EQ(rule.oldDataItem, rule.dataItem + "Old") << c.what;
}

// Empty number fields load as 0, but one unreadable number resets from, to and threshold together
// to 1, 1 and 0: "2,x,7" loses its 2 and its 7 as well. 40000 is unreadable in this sense, as a
// 16-bit threshold ends at 32767. EpiDur becomes EpiDurArray only when the upper bound is written
// exactly "4"; "04" gives the same number 4 and leaves the name alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleDefsCaseTest,
    ::testing::Values(RuleCase{"all columns", "R,DataItemInList,Procedure,1,3,2,L1", true,
                               RuleType::kDataItemInList, "Procedure", 1, 3, 2, "L1"},
                      RuleCase{"type name in lower case", "R,sumlistvalues,Procedure,1,99,-5,L1",
                               true, RuleType::kSumListValues, "Procedure", 1, 99, -5, "L1"},
                      RuleCase{"type name in mixed case", "R,nExTdAtAiTeMiNlIsT,Procedure,,,,L1",
                               true, RuleType::kNextDataItemInList, "Procedure", 0, 0, 0, "L1"},
                      RuleCase{"DGVP types are kept", "R,NestedDGVPInList,Procedure,1,2,,L1", true,
                               RuleType::kNestedDgvpInList, "Procedure", 1, 2, 0, "L1"},
                      RuleCase{"type name with a trailing blank", "R,True ,,,,,", false},
                      RuleCase{"unknown type name", "R,InList,Procedure,1,1,,L1", false},
                      RuleCase{"empty rule-set name", ",True,,,,,", false},
                      RuleCase{"Default is no list", "R,AllDataItemInList,Procedure,1,1,,Default",
                               true, RuleType::kAllDataItemInList, "Procedure", 1, 1, 0, ""},
                      RuleCase{"any type may name a list", "R,True,,,,,L1", true, RuleType::kTrue,
                               "", 0, 0, 0, "L1"},
                      RuleCase{"a bad number resets all three",
                               "R,SumDistinctValues,Procedure,2,x,7,L1", true,
                               RuleType::kSumDistinctValues, "Procedure", 1, 1, 0, "L1"},
                      RuleCase{"threshold beyond 16 bits is a bad number",
                               "R,SumListValues,Procedure,2,5,40000,L1", true,
                               RuleType::kSumListValues, "Procedure", 1, 1, 0, "L1"},
                      RuleCase{"signed numbers", "R,RelDataItemInList,Procedure,+2,-1,,L1", true,
                               RuleType::kRelDataItemInList, "Procedure", 2, -1, 0, "L1"},
                      RuleCase{"Diagnosis on a _CC list", "R,DataItemInList,Diagnosis,1,1,,L_CC",
                               true, RuleType::kDataItemInList, "DiagnosisCC", 1, 1, 0, "L_CC"},
                      RuleCase{"Diagnosis on another list", "R,DataItemInList,Diagnosis,1,1,,L1",
                               true, RuleType::kDataItemInList, "Diagnosis", 1, 1, 0, "L1"},
                      RuleCase{"EpiDur to 4", "R,DataItemInList,EpiDur,1,4,,L1", true,
                               RuleType::kDataItemInList, "EpiDurArray", 1, 4, 0, "L1"},
                      RuleCase{"EpiDur to 04 stays", "R,DataItemInList,EpiDur,1,04,,L1", true,
                               RuleType::kDataItemInList, "EpiDur", 1, 4, 0, "L1"},
                      RuleCase{"an unknown item is kept", "R,DataItemInList,Working,1,1,,L1", true,
                               RuleType::kDataItemInList, "Working", 1, 1, 0, "L1"}));

// The two rules of S are parted by a rule of another set and must still end up in one set, A
// before B, so a set is extended when its name comes back and not started afresh.
TEST(RuleDefsTest, RulesOfOneSetKeepFileOrderAcrossOtherSets) {
  PlainTables t = BaseTables();
  t.ruleDefs += "S,DataItemInList,A,1,1,,L1\nOther,True,,,,,\nS,DataItemInList,B,1,1,,L1\n";
  auto data = LoadTables(t);
  const RuleSet* set = data->ruleSet("S");
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->size(), 2u);
  EXPECT_EQ((*set)[0].dataItem, "A");
  EXPECT_EQ((*set)[1].dataItem, "B");
}

// "Hrg/Code2" per row, rows of one group in brackets.
std::string GroupsText(const TriggerGroups* groups, const ReferenceData& data) {
  // A value with no groups at all reads "none", which keeps it apart from an empty list of groups,
  // written as an empty string.
  if (groups == nullptr) return "none";
  std::string text;
  for (const TriggerGroup& g : *groups) {
    // Gates are told apart by address, as a group points at the rule set in the store; "[?" marks
    // a gate that is neither G_A nor G_B.
    text += g.gate == data.ruleSet("G_A") ? "[A" : g.gate == data.ruleSet("G_B") ? "[B" : "[?";
    for (const TriggerRow& row : g.rows) {
      // A "!" after a row means that its rules are not R1, so a row tied to the wrong rule set
      // fails the comparison of texts.
      text += " " + row.hrg + "/" + row.code2 + (row.rules == data.ruleSet("R1") ? "" : "!");
    }
    text += "]";
  }
  return text;
}

// For K358 the gates run A, A, B, A, A once the row without an HRG is dropped, which gives three
// groups. FF03A opens a second group for G_A because G_B came between, and FF05A joins it, since
// neither the row for K359 nor the dropped row ends the run.
TEST(TriggersTest, ConsecutiveRowsOfOneGateFormAGroup) {
  PlainTables t = BaseTables();
  // The fields are hierarchy, item, value, the row's rule set, HRG, description, gate and second
  // code. A longer record is accepted here and its surplus fields are ignored.
  t.triggers =
      "H1,Diagnosis,K358,R1,FF01A,desc,G_A,\n"
      "H1,Diagnosis,K358,R1,FF01B,desc,G_A,UZ01\n"
      "H1,Diagnosis,K358,R1,FF02A,desc,G_B,\n"
      "H1,Diagnosis,K358,R1,FF03A,desc,G_A,,ignored,columns\n"
      "H1,Diagnosis,K359,R1,FF04A,desc,G_B,\n"
      "H1,Diagnosis,K358,R1,,desc,G_B,\n"  // no HRG: skipped, and no new group
      "H1,Diagnosis,K358,R1,FF05A,desc,G_A,\n";
  auto data = LoadTables(t);
  EXPECT_EQ(GroupsText(data->triggerGroups("H1", "Diagnosis", "K358"), *data),
            "[A FF01A/ FF01B/UZ01][B FF02A/][A FF03A/ FF05A/]");
  EXPECT_EQ(GroupsText(data->triggerGroups("H1", "Diagnosis", "K359"), *data), "[B FF04A/]");
  EXPECT_EQ(data->triggerItems("H1", "Diagnosis")->size(), 2u);
  // An unknown value, item or hierarchy gives a null pointer, and not an empty container.
  EXPECT_EQ(data->triggerGroups("H1", "Diagnosis", "K357"), nullptr);
  EXPECT_EQ(data->triggerItems("H1", "Procedure"), nullptr);
  EXPECT_EQ(data->triggerItems("H2", "Diagnosis"), nullptr);
}

// Each run of rows goes to its group when it ends, after the values and
// groups read before it have grown (and moved) their vectors; the second
// pass comes back to every value once all of them are there.
TEST(TriggersTest, RunsKeepTheirRowsWhileTheTablesGrowAroundThem) {
  PlainTables t = BaseTables();
  constexpr int kValues = 300;
  // 100 + v keeps the names at one width and distinct: K100 for the first value, K399 for the
  // last.
  auto value = [](int v) { return "K" + std::to_string(100 + v); };
  for (const char* pass : {"1", "2"}) {
    // A value's three rows stand together, one for G_A and two for G_B, so each pass adds two
    // groups to it. The second pass starts with G_A after the G_B group of the first, so it opens
    // new groups and the total is four.
    for (int v = 0; v < kValues; ++v) {
      t.triggers += "H1,Diagnosis," + value(v) + ",R1,FF0" + pass + "A,,G_A,\n";
      t.triggers += "H1,Diagnosis," + value(v) + ",R1,FF0" + pass + "B,,G_B,\n";
      t.triggers += "H1,Diagnosis," + value(v) + ",R1,FF0" + pass + "C,,G_B,\n";
    }
  }
  auto data = LoadTables(t);
  ASSERT_EQ(data->triggerItems("H1", "Diagnosis")->size(), size_t{kValues});
  for (int v = 0; v < kValues; ++v) {
    EXPECT_EQ(GroupsText(data->triggerGroups("H1", "Diagnosis", value(v)), *data),
              "[A FF01A/][B FF01B/ FF01C/][A FF02A/][B FF02B/ FF02C/]")
        << value(v);
  }
}

// The item is renamed only when the hierarchy name starts with Core or URad. XCore merely contains
// Core and keeps Combination, and an item other than Combination is left alone even under Core4.
TEST(TriggersTest, CombinationItemOfCoreAndURadHierarchiesIsOpcs) {
  PlainTables t = BaseTables();
  t.triggers =
      "Core4,Combination,H011,R1,FF01A,,G_A,\n"
      "URad2,Combination,H012,R1,FF01B,,G_A,\n"
      "ACC1,Combination,H013,R1,FF01C,,G_A,\n"
      "XCore,Combination,H014,R1,FF01D,,G_A,\n"
      "Core4,Procedure,H015,R1,FF01E,,G_A,\n";
  auto data = LoadTables(t);
  EXPECT_NE(data->triggerGroups("Core4", "OPCS", "H011"), nullptr);
  // The renamed item replaces the original and is not stored beside it.
  EXPECT_EQ(data->triggerItems("Core4", "Combination"), nullptr);
  EXPECT_NE(data->triggerGroups("URad2", "OPCS", "H012"), nullptr);
  EXPECT_NE(data->triggerGroups("ACC1", "Combination", "H013"), nullptr);
  EXPECT_NE(data->triggerGroups("XCore", "Combination", "H014"), nullptr);
  EXPECT_NE(data->triggerGroups("Core4", "Procedure", "H015"), nullptr);
}

TEST(TriggersTest, FirstLineIsNeverLoadedAndShortRecordsEndTheTable) {
  PlainTables t = BaseTables();
  // The first of these records lacks the last comma and so has seven fields instead of eight. It
  // ends the table, and the well-formed K359 record after it is not loaded either.
  t.triggers = "H1,Diagnosis,K358,R1,FF01A,,G_A\nH1,Diagnosis,K359,R1,FF01A,,G_A,\n";
  TableDirectory dir(t);
  // The first line of the file is a record like any other, yet it is skipped.
  dir.writeTable("TriggerAndRulesToHrg.csv.enc", "H0,Diagnosis,K357,R1,FF00A,,G_A,\n" + t.triggers);
  ReferenceData data;
  // A table cut short is no failure: load still returns true, with no triggers.
  ASSERT_TRUE(data.load(dir.prefix()));
  EXPECT_TRUE(data.triggers().empty());
  // The same K359 record now follows the skipped first line directly and does load, so it was the
  // short record that kept it out before.
  dir.writeTable("TriggerAndRulesToHrg.csv.enc",
                 "H0,Diagnosis,K357,R1,FF00A,,G_A,\nH1,Diagnosis,K359,R1,FF01A,,G_A,\n");
  ASSERT_TRUE(data.load(dir.prefix()));
  EXPECT_EQ(data.triggerItems("H0", "Diagnosis"), nullptr);
  EXPECT_NE(data.triggerGroups("H1", "Diagnosis", "K359"), nullptr);
}

TEST(CombinationsTest, RowsInFileOrderWithTheReplacementCode) {
  PlainTables t = BaseTables();
  // The fields are code, rule set and replacement code. The record without a code is skipped,
  // while the one without a replacement is kept with an empty hrg. The two H011 records gather
  // under one code although others stand between them.
  t.combinations = "H011,R1,H011X\n,R1,ZZZZ\nH012,R1,\nH011,TRUE,H011Y\n";
  TableDirectory dir(t);
  ReferenceData data;
  ASSERT_TRUE(data.load(dir.prefix()));
  const std::vector<TriggerRow>* rows = data.combination("H011");
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].hrg, "H011X");
  EXPECT_EQ((*rows)[0].rules, data.ruleSet("R1"));
  EXPECT_EQ((*rows)[1].hrg, "H011Y");
  EXPECT_EQ((*rows)[1].rules, data.ruleSet("TRUE"));
  EXPECT_TRUE((*rows)[1].code2.empty());
  EXPECT_EQ(data.combination("H012")->front().hrg, "");
  EXPECT_EQ(data.combination(""), nullptr);
  EXPECT_EQ(data.combination("Code"), nullptr);  // the header line
}

// The first field must be HRG6 in that very case and the code must begin with UZ. UZ01Z occurs
// twice, and the later text replaces the earlier.
TEST(CodesTest, OnlyUzCodesOfHrg6AreKept) {
  PlainTables t = BaseTables();
  t.codes =
      "HRG6,x,UZ01Z,Invalid\n"
      "HRG5,,UZ02Z,Old classification\n"
      "HRG6,,FF01A,Not an error code\n"
      "hrg6,,UZ03Z,Wrong case\n"
      "HRG6,,UZ01Z,Invalid Primary Diagnosis\n";
  auto data = LoadTables(t);
  EXPECT_EQ(data->codes().size(), 1u);
  EXPECT_EQ(*data->code("UZ01Z"), "Invalid Primary Diagnosis");
}

struct MessageCase {
  const char* what;
  PlainTables tables;
  std::string message;
};

TEST(LoaderMessagesTest, InconsistentTablesStopLoadingWithTheirMessage) {
  const PlainTables base = BaseTables();
  // Adds the text to the one table that the member pointer selects, leaving the others as in the
  // base. The codes row is there so that an empty codes table afterwards shows that loading
  // stopped before that file.
  auto with = [&](std::string PlainTables::*table, std::string text) {
    PlainTables t = base;
    t.*table += text;
    t.codes = "HRG6,,UZ01Z,Invalid\n";
    return t;
  };
  const MessageCase cases[] = {
      {"rule naming a missing list", with(&PlainTables::ruleDefs, "R,True,,,,,Missing\n"),
       "InputRules - Rule list missing from list database"},
      {"only Default itself means no list", with(&PlainTables::ruleDefs, "R,True,,,,,default\n"),
       "InputRules - Rule list missing from list database"},
      {"trigger naming a missing row rule set",
       with(&PlainTables::triggers, "H,Item,V,Missing,FF01A,,G_A,\n"),
       "ImportTriggers  - Rule missing from table"},
      {"trigger naming a missing gate", with(&PlainTables::triggers, "H,Item,V,R1,FF01A,,Nope,\n"),
       "ImportTriggers  - Rule missing from table"},
      {"combination naming a missing rule set",
       with(&PlainTables::combinations, "H011,Missing,H011X\n"),
       "ImportCombination - Rule missing from table"},
  };
  for (const MessageCase& c : cases) {
    TableDirectory dir(c.tables);
    ReferenceData data;
    // A try block is used because the message is compared as well as the type. If nothing is
    // thrown, ADD_FAILURE reports the case and the checks below still run.
    try {
      data.load(dir.prefix());
      ADD_FAILURE() << c.what << ": no LoadError";
    } catch (const LoadError& e) {
      // The whole text must match, down to the two blanks before the dash in the ImportTriggers
      // message.
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
    // What was read before stays; the later files are not read.
    EXPECT_NE(data.list("L1"), nullptr) << c.what;
    EXPECT_TRUE(data.codes().empty()) << c.what;
  }
}

// What the stopped table read before the record that stopped it stays, the
// earlier records of that record's own rule set, group or code among it.
TEST(LoaderMessagesTest, RecordsBeforeTheInconsistentOneStay) {
  struct KeptCase {
    const char* what;
    std::string PlainTables::*table;
    std::string records;  // a good record, then one of the same run naming what is missing
    // Counts the records kept in the run that was broken off; 1 means that the good record is
    // there and the bad one is not.
    std::function<size_t(const ReferenceData&)> kept;
  };
  const KeptCase cases[] = {
      {"rule set", &PlainTables::ruleDefs, "R,True,,,,,\nR,True,,,,,Missing\n",
       [](const ReferenceData& data) {
         const RuleSet* set = data.ruleSet("R");
         return set == nullptr ? 0 : set->size();
       }},
      {"trigger group", &PlainTables::triggers,
       "H,Item,V,R1,FF01A,,G_A,\nH,Item,V,Missing,FF01B,,G_A,\n",
       [](const ReferenceData& data) {
         const TriggerGroups* groups = data.triggerGroups("H", "Item", "V");
         // More than one group counts as 0 too, so the good row must stand in a single group.
         return groups == nullptr || groups->size() != 1 ? 0 : groups->front().rows.size();
       }},
      {"combination", &PlainTables::combinations, "H011,R1,H011W\nH011,Missing,H011X\n",
       [](const ReferenceData& data) {
         const std::vector<TriggerRow>* rows = data.combination("H011");
         return rows == nullptr ? 0 : rows->size();
       }},
  };
  for (const KeptCase& c : cases) {
    PlainTables t = BaseTables();
    // The dot binds tighter than the member-pointer operator, so this reads c.table first and then
    // selects that table in t.
    t.*c.table += c.records;
    TableDirectory dir(t);
    ReferenceData data;
    EXPECT_THROW(data.load(dir.prefix()), LoadError) << c.what;
    EXPECT_EQ(c.kept(data), 1u) << c.what;
  }
}

// Names are looked up only for records that are kept. Here a trigger has no HRG, a combination has
// no code, one rule has an unknown type and another has no set name; each is dropped before the
// missing name in it could matter.
TEST(LoaderMessagesTest, MissingRuleSetOfASkippedRecordIsNoError) {
  PlainTables t = BaseTables();
  t.triggers = "H,Item,V,Missing,,,Missing,\n";
  t.combinations = ",Missing,H011X\n";
  t.ruleDefs += "R,Unknown,,,,,Missing\n,True,,,,,Missing\n";
  EXPECT_NO_THROW(LoadTables(t));
}

TEST(LoadTest, MissingFilesAreNamedAndTheOthersStillLoad) {
  PlainTables t = BaseTables();
  t.codes = "HRG6,,UZ01Z,Invalid\n";
  TableDirectory dir(t);
  dir.remove("Lists.csv.enc");
  dir.remove("Combination.csv.enc");
  ReferenceData data;
  // Without its lists the rule R1 names a missing list.
  EXPECT_THROW(data.load(dir.prefix()), LoadError);
  // With R1 gone nothing refers to a list any more, so the absence of the list file no longer
  // stops the load.
  dir.writeTable("RuleDefs.csv.enc", "TRUE,True,,,,,\n");
  // A missing file makes load return false without throwing, and the files after it are still
  // read: the codes below are there although Combination is not.
  EXPECT_FALSE(data.load(dir.prefix()));
  EXPECT_EQ(data.missingFiles(),
            (std::vector<std::string>{"Lists.csv.enc", "Combination.csv.enc"}));
  EXPECT_NE(data.ruleSet("TRUE"), nullptr);
  EXPECT_NE(data.code("UZ01Z"), nullptr);
}

TEST(LoadTest, DirectoryWithoutTrailingSeparatorFails) {
  TableDirectory dir(BaseTables());
  std::string withoutSeparator = dir.prefix();
  // The prefix is put before each file name as it stands. Without its last character the names
  // point beside the directory, and no file is found.
  withoutSeparator.pop_back();
  ReferenceData data;
  EXPECT_FALSE(data.load(withoutSeparator));
  EXPECT_EQ(data.missingFiles(), ReferenceData::FileNames());
  EXPECT_TRUE(data.load(dir.prefix()));
  // The names from the failed load are gone, so the list describes the latest load alone.
  EXPECT_TRUE(data.missingFiles().empty());
}

TEST(LoadTest, LoadingTwiceGivesTheSameTables) {
  for (const std::string& prefix : {std::string(TALVIK_DEMO_TABLES)}) {
    ReferenceData once;
    ASSERT_TRUE(once.load(prefix));
    ReferenceData twice;
    ASSERT_TRUE(twice.load(prefix));
    // The second load must replace the first. If it added to it, rule sets, groups and rows would
    // appear twice and the texts would differ.
    ASSERT_TRUE(twice.load(prefix));
    EXPECT_EQ(Describe(twice), Describe(once));
    // Two empty stores would compare equal as well, so this makes sure that there was something to
    // compare.
    EXPECT_FALSE(Describe(once).empty());
  }
}

// After a load stopped by a message, no table holds rows of the load before
// it, which would point into rule sets that are gone.
TEST(LoadTest, StoppedReloadKeepsNothingOfTheLoadBefore) {
  PlainTables t = BaseTables();
  t.triggers = "H1,Diagnosis,K358,R1,FF01A,,G_A,\n";
  t.combinations = "H011,R1,H011X\n";
  t.codes = "HRG6,,UZ01Z,Invalid\n";
  TableDirectory dir(t);
  ReferenceData data;
  // This load fills every table checked below, which gives the stopped reload something to clear.
  ASSERT_TRUE(data.load(dir.prefix()));
  // The only rule names a missing list, so loading stops in this file. The set TRUE must not be
  // left behind as an empty entry.
  dir.writeTable("RuleDefs.csv.enc", "TRUE,True,,,,,Missing\n");
  EXPECT_THROW(data.load(dir.prefix()), LoadError);
  EXPECT_TRUE(data.ruleSets().empty());
  EXPECT_TRUE(data.triggers().empty());
  EXPECT_TRUE(data.combinations().empty());
  EXPECT_TRUE(data.codes().empty());
  // The lists are read before the rules, so those of the reload are already in place when it
  // stops.
  EXPECT_NE(data.list("L1"), nullptr);
}

TEST(LoadTest, FileEncipheredWithAnotherKeyLoadsAsNoRows) {
  PlainTables t = BaseTables();
  TableDirectory dir(t);
  dir.writeTable("Lists.csv.enc", t.lists, "another key");
  // The rules must name no list here, since L1 will not be found.
  dir.writeTable("RuleDefs.csv.enc", "TRUE,True,,,,,\n");
  ReferenceData data;
  // The file exists, so it is not counted as missing, and load returns true. Only the absent list
  // shows that nothing could be read from it.
  EXPECT_TRUE(data.load(dir.prefix()));
  EXPECT_EQ(data.list("L1"), nullptr);
}

}  // namespace
}  // namespace talvik
