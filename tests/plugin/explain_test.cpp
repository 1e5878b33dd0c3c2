// CS_ProcessExplained as a host sees it: the plain response with an "Explain"
// member on the spell and on each episode, under the buffer rules of CS_Process.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "plugin/plugin_host.h"
#include "refdata/reference_data.h"

namespace talvik {
namespace {

namespace fs = std::filesystem;

using ProcessFn = unsigned (*)(int32_t, const char*, char*, unsigned);

// Gathers the request lines of all example files, leaving out the answers and explanations stored
// beside them.
std::vector<std::string> ExampleRequests() {
  std::vector<std::string> requests;
  for (const auto& entry : fs::directory_iterator(fs::path(TALVIK_SOURCE_DIR) / "examples")) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".jsonl") || name.ends_with(".expected.jsonl") ||
        name.ends_with(".explain.jsonl")) {
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    for (std::string line; std::getline(in, line);) requests.push_back(line);
  }
  return requests;
}

// The response with every "Explain" member taken out, written as the plug-in
// writes; empty when the text is not a JSON object.
std::string WithoutExplain(const std::string& response) {
  rapidjson::Document document;
  document.Parse(response.data(), response.size());
  if (!document.IsObject()) return {};
  // RapidJSON's RemoveMember() moves the last member into the gap. The order of the rest survives
  // only if "Explain" is the last member or the one before it, which matters because callers
  // compare the text with the plain response.
  document.RemoveMember("Explain");
  if (document.HasMember("Episodes") && document["Episodes"].IsArray()) {
    for (auto& episode : document["Episodes"].GetArray()) {
      if (episode.IsObject()) episode.RemoveMember("Explain");
    }
  }
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  document.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

// Writes without whitespace, so equal values with equal member order give equal text.
std::string Compact(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

// Only the explanations of a response: {"Explain":...,"Episodes":[{"Explain":...}]}.
std::string ExplanationsOf(const std::string& response) {
  // Values belong to the allocator of their document, so each explanation is deep-copied with the
  // allocator of `out` before it is added.
  rapidjson::Document document;
  document.Parse(response.data(), response.size());
  rapidjson::Document out(rapidjson::kObjectType);
  auto& allocator = out.GetAllocator();
  if (document.IsObject() && document.HasMember("Explain")) {
    out.AddMember("Explain", rapidjson::Value(document["Explain"], allocator), allocator);
  }
  rapidjson::Value episodes(rapidjson::kArrayType);
  if (document.IsObject() && document.HasMember("Episodes")) {
    for (const auto& episode : document["Episodes"].GetArray()) {
      // An episode without an explanation becomes an empty object, which keeps the positions in
      // line with the response's episodes.
      rapidjson::Value one(rapidjson::kObjectType);
      if (episode.IsObject() && episode.HasMember("Explain")) {
        one.AddMember("Explain", rapidjson::Value(episode["Explain"], allocator), allocator);
      }
      episodes.PushBack(one, allocator);
    }
  }
  out.AddMember("Episodes", episodes, allocator);
  return Compact(out);
}

std::vector<std::string> Lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// examples/<name>.explain.jsonl holds, line by line, the explanations of the
// requests of examples/<name>.jsonl. TALVIK_WRITE_EXPLANATIONS=1 writes them
// anew from what the plug-in answers now, for review in the diff.
TEST(ExplainTest, ExamplesGiveTheirExpectedExplanations) {
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  ASSERT_TRUE(host.PrepareDemo());
  // Only the presence of the variable counts; even an empty value or "0" switches to writing.
  const bool write = std::getenv("TALVIK_WRITE_EXPLANATIONS") != nullptr;
  const fs::path dir = fs::path(TALVIK_SOURCE_DIR) / "examples";
  size_t checked = 0;
  std::set<std::string> modes;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".explain.jsonl")) continue;
    // Fourteen is the length of ".explain.jsonl": "apc-x.explain.jsonl" belongs to "apc-x.jsonl".
    const fs::path requests = dir / (name.substr(0, name.size() - 14) + ".jsonl");
    ASSERT_TRUE(fs::exists(requests)) << name << " explains no requests";
    const std::vector<std::string> lines = Lines(requests);
    std::vector<std::string> explained;
    for (const std::string& request : lines) {
      explained.push_back(ExplanationsOf(host.ProcessExplained(request)));
    }
    if (write) {
      // The loop visits existing explanation files, so a new one has to be created, even if empty,
      // before this can fill it. Nothing is compared in this mode.
      std::ofstream out(entry.path(), std::ios::binary | std::ios::trunc);
      for (const std::string& line : explained) out << line << "\n";
      continue;
    }
    const std::vector<std::string> expected = Lines(entry.path());
    ASSERT_EQ(expected.size(), explained.size()) << name;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(explained[i], expected[i]) << name << ":" << i + 1;
      ++checked;
    }
    // The method is the part of the file name before the first hyphen. The set below makes sure
    // that no grouping method is left without a checked explanation.
    modes.insert(name.substr(0, name.find('-')));
  }
  if (!write) {
    EXPECT_GT(checked, 0u);
    EXPECT_EQ(modes, (std::set<std::string>{"acc", "apc", "em", "nac", "ncc", "nrd", "pcc"}));
  }
}

// Explaining must not influence grouping: once the explanations are removed, the response has to
// equal the plain one character for character.
TEST(ExplainTest, EveryExampleAnswersAsThePlainCallWithAnExplanationOnEachRecord) {
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  ASSERT_TRUE(host.PrepareDemo());
  const std::vector<std::string> requests = ExampleRequests();
  ASSERT_FALSE(requests.empty());
  for (const std::string& request : requests) {
    const std::string plain = host.Process(request);
    const std::string explained = host.ProcessExplained(request);
    EXPECT_EQ(WithoutExplain(explained), plain) << request;
    rapidjson::Document document;
    document.Parse(explained.c_str());
    ASSERT_TRUE(document.IsObject()) << explained;
    if (!document.HasMember("Episodes")) continue;  // not understood: {}
    EXPECT_TRUE(document.HasMember("Explain")) << explained;
    for (const auto& episode : document["Episodes"].GetArray()) {
      EXPECT_TRUE(episode.HasMember("Explain")) << explained;
    }
  }
}

// Calls the exported function directly, since the rules for size, null pointers and the returned
// count would not show through the host's string wrapper.
TEST(ExplainTest, KeepsTheBufferRulesOfThePlainCall) {
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  ASSERT_TRUE(host.PrepareDemo());
  auto explained = reinterpret_cast<ProcessFn>(host.symbol("CS_ProcessExplained"));
  ASSERT_NE(explained, nullptr);
  const std::string request =
      R"({"Group":"APC","Spell":{"Id":"S1","Episodes":[{"Id":"E1","Diagnosis":["A000"]}]}})";
  std::vector<char> small(300, 'x');
  // A size of 255 and a null buffer are both refused with 0, and the buffer keeps every "x".
  EXPECT_EQ(explained(0, request.c_str(), small.data(), 255), 0u);
  EXPECT_EQ(explained(0, request.c_str(), nullptr, 1000), 0u);
  EXPECT_EQ(std::string(small.begin(), small.end()), std::string(300, 'x'));

  const std::string whole = host.ProcessExplained(request);
  ASSERT_GT(whole.size(), 300u) << "the case needs a response longer than the buffer";
  const unsigned count = explained(0, request.c_str(), small.data(), 300);
  // The count covers the whole response even though it was cut, so a caller can notice the
  // truncation. The buffer holds 299 characters and the terminating zero.
  EXPECT_EQ(count, whole.size());
  EXPECT_EQ(std::string(small.data()), whole.substr(0, 299));
  // A null request is answered with "{}"; the count of 3 is two characters plus the terminator.
  EXPECT_EQ(explained(0, nullptr, small.data(), 300), 3u);
  EXPECT_STREQ(small.data(), "{}");
}

// An admitted spell of one episode with the given codes, its other items valid.
std::string ApcRequest(const std::vector<std::string>& diagnoses,
                       const std::vector<std::string>& procedures) {
  auto list = [](const std::vector<std::string>& codes) {
    std::string text = "[";
    for (const std::string& code : codes) text += (text.size() > 1 ? ",\"" : "\"") + code + "\"";
    return text + "]";
  };
  return R"({"Group":"APC","Spell":{"Id":"S1","Episodes":[{"Id":"01","PROCODET":"RX1",)"
         R"("Age":"45","SEX":"1","CLASSPAT":"1","ADMISORC":"19","ADMIMETH":"11","DISDEST":"19",)"
         R"("DISMETH":"1","EpiDur":"2","MAINSPEF":"100","TRETSPEF":"100","Diagnosis":)" +
         list(diagnoses) + R"(,"Procedure":)" + list(procedures) + "}]}}";
}

// The first entry of the explanation's "Codes" for that element, or null.
const rapidjson::Value* CodeEntry(const rapidjson::Value& explain, const std::string& list,
                                  int position) {
  if (!explain.HasMember("Codes")) return nullptr;
  for (const auto& code : explain["Codes"].GetArray()) {
    if (code["List"].GetString() == list && code["Position"].GetInt() == position) return &code;
  }
  return nullptr;
}

std::string TextOf(const rapidjson::Value& object, const char* key) {
  return object.HasMember(key) && object[key].IsString() ? object[key].GetString() : "";
}

struct InvalidCase {
  const char* what;
  std::string request;
  std::string list;
  int position;
  std::string step;
  std::string row;
  std::string by;
};

// A code a table row gives an error through is invalid where that row fired,
// not at validation; validation is named only for what it found itself, and is
// then the first step of the path.
TEST(ExplainTest, AnInvalidCodeNamesTheStepAndRowThatFoundIt) {
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  ASSERT_TRUE(host.PrepareDemo());
  const InvalidCase cases[] = {
      {"a poorly coded primary diagnosis", ApcRequest({"R69X"}, {}), "Diagnosis", 1,
       "Diagnosis chapter", "Core1 ICD R69X #1", "UZ02 - Poorly Coded Primary Diagnosis"},
      {"an unbundled procedure's error", ApcRequest({"K358"}, {"H011", "X709"}), "Procedure", 2,
       "Unbundled", "UChem1 OPCS X709 #1",
       "UZ06 - Poorly coded procedure for Casemix grouping purposes"},
      {"a code not in the validation list", ApcRequest({"K358", "K999"}, {}), "Diagnosis", 2,
       "Validation", "", "is invalid"},
  };
  for (const InvalidCase& c : cases) {
    rapidjson::Document response;
    response.Parse(host.ProcessExplained(c.request).c_str());
    ASSERT_TRUE(response.IsObject()) << c.what;
    const rapidjson::Value& explain = response["Episodes"][0]["Explain"];
    const rapidjson::Value* code = CodeEntry(explain, c.list, c.position);
    ASSERT_NE(code, nullptr) << c.what;
    EXPECT_EQ(TextOf(*code, "Role"), "invalid") << c.what;
    EXPECT_EQ(TextOf(*code, "Step"), c.step) << c.what;
    EXPECT_EQ(TextOf(*code, "Row"), c.row) << c.what;
    EXPECT_EQ(TextOf(*code, "By"), c.by) << c.what;
    const std::string first = TextOf(explain["Steps"][0], "Step");
    EXPECT_EQ(first == "Validation", c.step == "Validation") << c.what << ": first step " << first;
  }
}

// The procedures an unbundled row empties with its trigger (an approach code
// after it) are named, with the step and row that emptied them.
TEST(ExplainTest, ProceduresEmptiedWithAnUnbundledTriggerAreNamed) {
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  ASSERT_TRUE(host.PrepareDemo());
  const std::string nac =
      R"({"Group":"NAC","Spell":{"Id":"N1","Episodes":[{"Id":"1","Age":"40","SEX":"1",)"
      R"("MAINSPEF":"100","TRETSPEF":"100","FIRSTATT":"2","Procedure":["X723","Y752","H011"]}]}})";
  for (const std::string& request : {ApcRequest({"K358"}, {"X723", "Y752", "H011"}), nac}) {
    const std::string explained = host.ProcessExplained(request);
    rapidjson::Document response;
    response.Parse(explained.c_str());
    ASSERT_TRUE(response.IsObject()) << request;
    // The response shows the approach code gone with its procedure.
    EXPECT_EQ(WithoutExplain(explained), host.Process(request));
    const rapidjson::Value* code = CodeEntry(response["Episodes"][0]["Explain"], "Procedure", 2);
    ASSERT_NE(code, nullptr) << request;
    EXPECT_EQ(TextOf(*code, "Code"), "Y752");
    EXPECT_EQ(TextOf(*code, "Role"), "deleted with a trigger") << request;
    EXPECT_EQ(TextOf(*code, "Step"), "Unbundled");
    EXPECT_EQ(TextOf(*code, "Row"), "UChem2 OPCS X723 #1");
    EXPECT_EQ(TextOf(*code, "By"), "emptied with X723");
  }
}

// The value of an explanation's "Values" entry for `item`; empty when none.
std::string ValueOf(const rapidjson::Value& explain, const std::string& item) {
  if (!explain.HasMember("Values")) return {};
  for (const auto& value : explain["Values"].GetArray()) {
    if (value["Item"].GetString() == item) return value["Value"].GetString();
  }
  return {};
}

// Rules read lists by position, so a list worked out shows every element in
// its place, an empty one too.
TEST(ExplainTest, ListValuesShowEveryElementInPlace) {
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  ASSERT_TRUE(host.PrepareDemo());
  const struct {
    std::string request;
    std::string item;
    std::string value;
  } cases[] = {
      {ApcRequest({"K358", "", "E119"}, {}), "DiagnosisCC", "K358, (empty), E119"},
      {R"({"Group":"NRD","Spell":{"Id":"R1","Episodes":[{"Id":"1","RenalMod":"HD",)"
       R"("RenalSite":"HOSP","RenalAccess":"AVF","HBV":"NEG","HIV":"NEG","Age":"50"}]}})",
       "RenalBBV", "(empty), NEG, NEG"},
  };
  for (const auto& c : cases) {
    rapidjson::Document response;
    response.Parse(host.ProcessExplained(c.request).c_str());
    ASSERT_TRUE(response.IsObject()) << c.request;
    EXPECT_EQ(ValueOf(response["Episodes"][0]["Explain"], c.item), c.value) << c.request;
  }
}

// What the example requests of one method hold: every value seen for each
// single item and every element seen in each list item.
struct ValuePools {
  // Repeated values are kept, so a value frequent in the examples is also drawn more often.
  std::map<std::string, std::vector<std::string>> items;
  std::map<std::string, std::vector<std::string>> lists;
};

// Sorts the example values by the request's "Group". Lines that lack the expected shape are passed
// over, as the examples may hold malformed requests too.
std::map<std::string, ValuePools> PoolsFromExamples() {
  std::map<std::string, ValuePools> pools;
  for (const std::string& line : ExampleRequests()) {
    rapidjson::Document request;
    request.Parse(line.c_str());
    if (!request.IsObject() || !request.HasMember("Group") || !request["Group"].IsString() ||
        !request.HasMember("Spell") || !request["Spell"].IsObject() ||
        !request["Spell"].HasMember("Episodes") || !request["Spell"]["Episodes"].IsArray()) {
      continue;
    }
    ValuePools& pool = pools[request["Group"].GetString()];
    for (const auto& episode : request["Spell"]["Episodes"].GetArray()) {
      if (!episode.IsObject()) continue;
      for (const auto& member : episode.GetObject()) {
        const std::string name = member.name.GetString();
        // Identifiers are left out because the random requests number their own episodes.
        if (name == "Id") continue;
        if (member.value.IsString()) pool.items[name].push_back(member.value.GetString());
        if (!member.value.IsArray()) continue;
        // Creates the entry even when the array is empty, so a list pool may hold no values. The
        // generator has to check for that before it picks; an entry in `items` holds at least one
        // value.
        std::vector<std::string>& elements = pool.lists[name];
        for (const auto& element : member.value.GetArray()) {
          if (element.IsString()) elements.push_back(element.GetString());
        }
      }
    }
  }
  return pools;
}

// A table list that does not exist adds nothing.
void AddKeys(std::vector<std::string>& to, const ValueList* list) {
  if (list == nullptr) return;
  for (const auto& entry : *list) to.push_back(entry.first);
}

struct RoleCase {
  const char* what;
  std::string request;
  std::string list;
  int position;
  std::string role;
  std::string step;
  std::string row;
  std::string by;
};

// The codes that decided a result are named with the step and row that used
// them: the dominant procedure that gave the trauma HRG and the injuries whose
// count made the spell multiple trauma, the diagnoses that added to a CC score
// (named at their place in the request, not in "DiagnosisCC"), the primary
// diagnosis that gave the programme budgeting category when another chapter
// won, and a code no rule read as not read.
TEST(ExplainTest, TheCodesThatDecidedTheResultHaveTheirRoles) {
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  ASSERT_TRUE(host.PrepareDemo());
  const std::vector<std::string> trauma =
      Lines(fs::path(TALVIK_SOURCE_DIR) / "examples" / "apc-trauma.jsonl");
  ASSERT_GE(trauma.size(), 2u);
  const std::string cc = ApcRequest({"K358", "K359", "E119", "I500"}, {});
  const RoleCase cases[] = {
      {"the dominant trauma procedure", trauma[0], "Procedure", 3, "grouped on", "Trauma chapter",
       "Core4 OPCS A401 #1", "the dominant trauma procedure"},
      {"an injury of multiple trauma", trauma[0], "Diagnosis", 2, "counted by a rule",
       "Trauma chapter", "Core4 ICD S720 #3", "APC_MULTIPLE_TRAUMA adds 1"},
      {"a procedure ranked below the dominant one", trauma[0], "Procedure", 1,
       "read but not decisive", "Trauma chapter", "Core4 OPCS A401 #1",
       "ranked for the dominant trauma procedure"},
      {"a diagnosis adding to the CC score", cc, "Diagnosis", 4, "counted by a rule",
       "Diagnosis chapter", "Core1 ICD K358 #2", "APC_CC_2 adds 3"},
      {"a restatement of the primary diagnosis", cc, "Diagnosis", 2, "not read", "", "",
       "no step read it"},
      {"the primary diagnosis giving the PBC", trauma[1], "Diagnosis", 1, "grouped on",
       "Programme budgeting", "PBC1 ICD S720 #1", "gives PBC16A"},
      {"a diagnosis read by a gate that did not hold", trauma[1], "Diagnosis", 2,
       "read but not decisive", "Trauma chapter", "Core4 ICD S720 #1",
       "read by APC_MULTIPLE_TRAUMA, a gate that failed"},
      {"a diagnosis adding too little to a CC score", ApcRequest({"K358", "E119"}, {"H011"}),
       "Diagnosis", 2, "read but not decisive", "Procedure chapter", "Core1 OPCS H011 #2",
       "counted by APC_CC_2, which failed"},
  };
  for (const RoleCase& c : cases) {
    rapidjson::Document response;
    response.Parse(host.ProcessExplained(c.request).c_str());
    ASSERT_TRUE(response.IsObject()) << c.what;
    const rapidjson::Value* code =
        CodeEntry(response["Episodes"][0]["Explain"], c.list, c.position);
    ASSERT_NE(code, nullptr) << c.what;
    EXPECT_EQ(TextOf(*code, "Role"), c.role) << c.what;
    EXPECT_EQ(TextOf(*code, "Step"), c.step) << c.what;
    EXPECT_EQ(TextOf(*code, "Row"), c.row) << c.what;
    EXPECT_EQ(TextOf(*code, "By"), c.by) << c.what;
  }
}

// The diagnoses or procedures a record of the explained response was given:
// of which list, of which episode (for a spell that merges its episodes'
// lists; else 0), how many.
struct GivenCodes {
  std::string list;
  int episode;
  size_t count;
};

void AddGiven(std::vector<GivenCodes>& given, const rapidjson::Value& record, int episode) {
  for (const char* list : {"Diagnosis", "Procedure"}) {
    if (record.IsObject() && record.HasMember(list) && record[list].IsArray()) {
      given.push_back({list, episode, record[list].Size()});
    }
  }
}

// The sum rule of a rule set (the demonstration sets have one at most), or null.
const RuleDef* SumRule(const ReferenceData& data, const std::string& ruleSet) {
  const RuleSet* rules = data.ruleSet(ruleSet);
  if (rules == nullptr) return nullptr;
  for (const RuleDef& rule : *rules) {
    if (rule.type == RuleType::kSumListValues || rule.type == RuleType::kSumDistinctValues) {
      return &rule;
    }
  }
  return nullptr;
}

// A rule that sums shows the sum of the values it read, each as the tables
// value that code, and the sum reaches the rule's threshold just when it held.
void ExpectSumOfReads(const rapidjson::Value& rule, const ReferenceData& data,
                      const std::string& where) {
  if (!rule.HasMember("Sum")) return;
  const int64_t sum = rule["Sum"].GetInt64();
  EXPECT_TRUE(std::string(rule["Rule"].GetString()).ends_with("(here " + std::to_string(sum) + ")"))
      << where << ": " << Compact(rule);
  const RuleDef* def = SumRule(data, rule["RuleSet"].GetString());
  ASSERT_NE(def, nullptr) << where << ": " << Compact(rule);
  int64_t recomputed = 0;
  const rapidjson::Value none(rapidjson::kArrayType);  // a rule on an empty range
  for (const auto& read : (rule.HasMember("Read") ? rule["Read"] : none).GetArray()) {
    auto listed = def->list->find(read["Code"].GetString());
    if (listed == def->list->end()) {
      EXPECT_FALSE(read["Counted"].GetBool()) << where << ": " << Compact(read);
      continue;
    }
    EXPECT_EQ(read["Value"].GetInt(), listed->second) << where << ": " << Compact(read);
    if (read["Counted"].GetBool()) recomputed += read["Value"].GetInt();
  }
  EXPECT_EQ(recomputed, sum) << where << ": " << Compact(rule);
  EXPECT_EQ(sum >= def->threshold, rule["Held"].GetBool()) << where << ": " << Compact(rule);
}

// What every record's explanation holds besides its HRG: each diagnosis and
// procedure it was given has exactly one role, whose step and row are a step
// of its path (a code no step read names none); and each sum a rule shows is
// the sum of the values it read, as the tables value those codes, and reaches
// the rule's threshold when the rule held (falls short of it when a row tried
// failed on it).
void ExpectTruthfulExplanation(const rapidjson::Value& explain,
                               const std::vector<GivenCodes>& given, const ReferenceData& data,
                               const std::string& where) {
  std::map<std::tuple<std::string, int, int>, int> roles;
  const rapidjson::Value& steps = explain["Steps"];
  if (explain.HasMember("Codes")) {
    for (const auto& code : explain["Codes"].GetArray()) {
      const std::string list = code["List"].GetString();
      if (list != "Diagnosis" && list != "Procedure") continue;
      const int episode = code.HasMember("Episode") ? code["Episode"].GetInt() : 0;
      ++roles[{list, episode, code["Position"].GetInt()}];
      const std::string step = TextOf(code, "Step");
      const std::string row = TextOf(code, "Row");
      if (TextOf(code, "Role") == "not read") {
        EXPECT_EQ(step, "") << where << ": " << Compact(code);
        EXPECT_EQ(episode, 0) << where << ": " << Compact(code);
        continue;
      }
      if (episode > 0) {
        EXPECT_NE(TextOf(code, "Role"), "read but not decisive") << where << ": " << Compact(code);
      }
      // The row that fired in the step, or one it tried before.
      bool found = false;
      for (const auto& traced : steps.GetArray()) {
        if (TextOf(traced, "Step") != step) continue;
        found = found || TextOf(traced, "Row") == row;
        if (!traced.HasMember("Tried")) continue;
        for (const auto& tried : traced["Tried"].GetArray()) {
          found = found || TextOf(tried, "Row") == row;
        }
      }
      EXPECT_TRUE(found) << where << ": the step of " << Compact(code) << " is not in the path";
    }
  }
  // A spell's own codes have one role each; of its episodes' codes (for a
  // spell grouped from their lists) it names at most one, for what it decided
  // on or changed.
  size_t expected = 0;
  for (const GivenCodes& codes : given) {
    for (size_t p = 1; p <= codes.count; ++p) {
      const int count = roles[{codes.list, codes.episode, static_cast<int>(p)}];
      if (codes.episode == 0) {
        EXPECT_EQ(count, 1) << where << ": " << codes.list << " " << p;
      } else {
        EXPECT_LE(count, 1) << where << ": " << codes.list << " " << p << " of episode "
                            << codes.episode;
      }
    }
    expected += codes.count;
  }
  size_t noted = 0;
  for (const auto& [key, count] : roles) noted += static_cast<size_t>(count);
  EXPECT_LE(noted, expected) << where << ": roles for codes the record was not given";

  for (const auto& step : steps.GetArray()) {
    if (step.HasMember("Rules")) {
      for (const auto& rule : step["Rules"].GetArray()) ExpectSumOfReads(rule, data, where);
    }
    if (step.HasMember("Tried")) {
      for (const auto& tried : step["Tried"].GetArray()) {
        if (tried.HasMember("Failed")) ExpectSumOfReads(tried["Failed"], data, where);
      }
    }
  }
}

// Checks the explanation of every record of a response to `request`.
void ExpectTruthfulExplanations(const std::string& request, const rapidjson::Value& response,
                                const ReferenceData& data) {
  rapidjson::Document sent;
  sent.Parse(request.c_str());
  const rapidjson::Value& spell = sent["Spell"];
  // A spell sent without episodes (answered with an error) has none to check.
  const rapidjson::Value none(rapidjson::kArrayType);
  const rapidjson::Value& episodes =
      spell.HasMember("Episodes") && spell["Episodes"].IsArray() ? spell["Episodes"] : none;
  std::vector<GivenCodes> spellCodes;
  AddGiven(spellCodes, spell, 0);
  // An admitted spell of several episodes is grouped from their lists.
  if (std::string(sent["Group"].GetString()) == "APC" && episodes.Size() != 1) {
    for (rapidjson::SizeType e = 0; e < episodes.Size(); ++e) {
      AddGiven(spellCodes, episodes[e], static_cast<int>(e + 1));
    }
  }
  ExpectTruthfulExplanation(response["Explain"], spellCodes, data, "spell of " + request);
  for (rapidjson::SizeType e = 0; e < response["Episodes"].Size() && e < episodes.Size(); ++e) {
    std::vector<GivenCodes> codes;
    AddGiven(codes, episodes[e], 0);
    ExpectTruthfulExplanation(response["Episodes"][e]["Explain"], codes, data,
                              "episode " + std::to_string(e + 1) + " of " + request);
  }
}

TEST(ExplainTest, EveryExampleExplainsEveryCodeTruthfully) {
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  ASSERT_TRUE(host.PrepareDemo());
  ReferenceData data;
  ASSERT_TRUE(data.load(TALVIK_DEMO_TABLES));
  size_t checked = 0;
  for (const std::string& request : ExampleRequests()) {
    rapidjson::Document response;
    response.Parse(host.ProcessExplained(request).c_str());
    if (!response.IsObject() || !response.HasMember("Episodes")) continue;
    ExpectTruthfulExplanations(request, response, data);
    ++checked;
  }
  EXPECT_GT(checked, 50u);
}

// Random requests of every method, built from the values the examples use and,
// for admitted care, the codes of the table set's lists, grouped with each
// demonstration set: for each the explanation ends at the HRG the response
// gives, for the spell and for every episode, and tells the truth of every code.
class ExplainRandomTest : public testing::TestWithParam<const char*> {};

TEST_P(ExplainRandomTest, RandomRequestsEndWhereTheirResponsesDo) {
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  ASSERT_TRUE(host.Prepare(GetParam()));
  std::map<std::string, ValuePools> pools = PoolsFromExamples();
  ASSERT_EQ(pools.size(), 7u);
  ReferenceData data;
  ASSERT_TRUE(data.load(GetParam()));
  for (const char* list : {"DiagHier", "APC_CC_SCORE", "APC_SIGNIFICANT_INJURY"}) {
    AddKeys(pools["APC"].lists["Diagnosis"], data.list(list));
  }
  for (const char* list : {"ProcHier", "Approach", "Site"}) {
    AddKeys(pools["APC"].lists["Procedure"], data.list(list));
  }
  for (auto& [name, values] : pools["APC"].lists) std::sort(values.begin(), values.end());

  std::mt19937 random(20261225);
  auto pick = [&](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
  };
  auto chance = [&](int percent) {
    return std::uniform_int_distribution<int>(1, 100)(random) <= percent;
  };
  size_t episodesChecked = 0;
  for (int round = 0; round < 150; ++round) {
    for (const auto& [mode, pool] : pools) {
      rapidjson::Document request(rapidjson::kObjectType);
      auto& a = request.GetAllocator();
      rapidjson::Value episodes(rapidjson::kArrayType);
      const int count = std::uniform_int_distribution<int>(1, 4)(random);
      for (int e = 1; e <= count; ++e) {
        rapidjson::Value episode(rapidjson::kObjectType);
        episode.AddMember("Id", rapidjson::Value(("0" + std::to_string(e)).c_str(), a), a);
        for (const auto& [name, values] : pool.items) {
          if (!chance(90)) continue;
          episode.AddMember(rapidjson::Value(name.c_str(), a),
                            rapidjson::Value(pick(values).c_str(), a), a);
        }
        for (const auto& [name, values] : pool.lists) {
          if (values.empty() || !chance(90)) continue;
          rapidjson::Value list(rapidjson::kArrayType);
          for (int n = std::uniform_int_distribution<int>(0, 6)(random); n > 0; --n) {
            // Now and then an empty element, which rules count positions past.
            list.PushBack(rapidjson::Value(chance(5) ? "" : pick(values).c_str(), a), a);
          }
          episode.AddMember(rapidjson::Value(name.c_str(), a), list, a);
        }
        episodes.PushBack(episode, a);
      }
      rapidjson::Value spell(rapidjson::kObjectType);
      spell.AddMember("Id", rapidjson::Value(("R" + std::to_string(round)).c_str(), a), a);
      spell.AddMember("Episodes", episodes, a);
      request.AddMember("Group", rapidjson::Value(mode.c_str(), a), a);
      request.AddMember("Spell", spell, a);
      const std::string text = Compact(request);

      const std::string explained = host.ProcessExplained(text);
      ASSERT_EQ(WithoutExplain(explained), host.Process(text)) << text;
      rapidjson::Document response;
      response.Parse(explained.c_str());
      ASSERT_TRUE(response.IsObject() && response.HasMember("Explain")) << text;
      auto hrgOf = [](const rapidjson::Value& record) {
        return record.HasMember("HRG") && record["HRG"].IsString() ? record["HRG"].GetString() : "";
      };
      if (response.HasMember("HRG")) {
        EXPECT_STREQ(hrgOf(response["Explain"]), hrgOf(response)) << mode << " spell of " << text;
      }
      for (const auto& episode : response["Episodes"].GetArray()) {
        ASSERT_TRUE(episode.HasMember("Explain")) << text;
        EXPECT_STREQ(hrgOf(episode["Explain"]), hrgOf(episode)) << mode << " episode of " << text;
        ++episodesChecked;
      }
      ExpectTruthfulExplanations(text, response, data);
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(episodesChecked, 1000u);
}

INSTANTIATE_TEST_SUITE_P(DemonstrationSets, ExplainRandomTest,
                         testing::Values(TALVIK_DEMO_TABLES, TALVIK_DEMO_NEXT_TABLES),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "demo" : "demo_next");
                         });

}  // namespace
}  // namespace talvik
