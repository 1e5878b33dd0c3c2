// The cost of grouping admitted patient care spells beside the floor of only
// reading and writing their JSON:
//   BM_GroupApcSpell   CS_Process on a spell of 1 to 5 episodes, each with 3 to
//                      15 diagnoses and 0 to 10 procedures drawn from the
//                      demonstration tables' codes
//   BM_GroupApcSpellExplained
//                      CS_ProcessExplained on the same spells: every step
//                      traces what it does and the response explains it
//   BM_JsonFloor       the same request text parsed into a RapidJSON document
//                      and written back with the compact writer
// Each iteration takes the next of a fixed set of generated spells. After the
// run the ratios are printed (of the medians, with repetitions): grouping over
// the floor and the explained call over the plain one, both with a target of at
// most 3.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "refdata/reference_data.h"
#include "talvik/talvik.h"

namespace {

constexpr size_t kSpells = 512;

std::vector<std::string> SortedKeys(const talvik::ValueList* list) {
  std::vector<std::string> keys;
  if (list != nullptr) {
    for (const auto& entry : *list) keys.push_back(entry.first);
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::vector<std::string> SortedCodes(const talvik::CodeSet* set) {
  std::vector<std::string> codes;
  if (set != nullptr) codes.assign(set->begin(), set->end());
  std::sort(codes.begin(), codes.end());
  return codes;
}

void AppendCodes(std::string& json, const char* name, const std::vector<std::string>& codes) {
  json.append(",\"").append(name).append("\":[");
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i) json += ',';
    json.append("\"").append(codes[i]).append("\"");
  }
  json += ']';
}

// Spells shaped like a hospital's: one patient per spell, a primary diagnosis
// that groups, secondary diagnoses and procedures from the whole code lists.
std::vector<std::string> GenerateSpells() {
  talvik::ReferenceData data;
  if (!data.load(TALVIK_DEMO_TABLES)) return {};
  const std::vector<std::string> primaries = SortedKeys(data.list("DiagHier"));
  const std::vector<std::string> diagnoses = SortedCodes(data.validationList("ICD"));
  const std::vector<std::string> procedures = SortedCodes(data.validationList("OPCS"));
  const std::vector<std::string> ranked = SortedKeys(data.list("ProcHier"));
  if (primaries.empty() || diagnoses.empty() || procedures.empty() || ranked.empty()) return {};
  const std::vector<std::string> specialties = {"100", "110", "300", "320", "340", "370", "420"};

  std::mt19937 random(20240611);
  auto pick = [&](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
  };
  auto between = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };

  std::vector<std::string> spells;
  for (size_t s = 0; s < kSpells; ++s) {
    const std::string age = std::to_string(between(0, 99));
    const std::string sex = between(0, 1) ? "1" : "2";
    const std::string classification = between(0, 3) ? "1" : "2";
    const std::string method = between(0, 1) ? "11" : "21";
    std::string json =
        R"({"Group":"APC","Spell":{"Id":"S)" + std::to_string(s) + R"(","Episodes":[)";
    const int episodes = between(1, 5);
    for (int e = 1; e <= episodes; ++e) {
      const std::string specialty = pick(specialties);
      json += e > 1 ? ",{" : "{";
      json += R"("Id":"0)" + std::to_string(e) + R"(","PROCODET":"RX1","Age":")" + age +
              R"(","SEX":")" + sex + R"(","CLASSPAT":")" + classification +
              R"(","ADMISORC":"19","ADMIMETH":")" + method +
              R"(","DISDEST":"19","DISMETH":"1","EpiDur":")" + std::to_string(between(0, 20)) +
              R"(","MAINSPEF":")" + specialty + R"(","TRETSPEF":")" + specialty + "\"";
      std::vector<std::string> codes = {pick(primaries)};
      for (int d = between(3, 15); d > 1; --d) codes.push_back(pick(diagnoses));
      AppendCodes(json, "Diagnosis", codes);
      codes.clear();
      for (int p = between(0, 10); p > 0; --p) {
        codes.push_back(between(0, 2) ? pick(procedures) : pick(ranked));
      }
      // Combined codes are made by the grouper, never sent.
      std::erase_if(codes, [](const std::string& code) { return code.find('+') != code.npos; });
      AppendCodes(json, "Procedure", codes);
      json += '}';
    }
    json += "]}}";
    spells.push_back(std::move(json));
  }
  return spells;
}

const std::vector<std::string>& Spells() {
  static const std::vector<std::string> spells = GenerateSpells();
  return spells;
}

using ProcessFn = unsigned (*)(int32_t, const char*, char*, unsigned);

void GroupSpells(benchmark::State& state, ProcessFn process) {
  const std::vector<std::string>& spells = Spells();
  if (spells.empty() || !CS_Prepare(TALVIK_DEMO_TABLES)) {
    state.SkipWithError("the demonstration tables did not load");
    return;
  }
  std::vector<char> buffer(1 << 18);
  size_t next = 0;
  for (auto _ : state) {
    const std::string& request = spells[next++ % spells.size()];
    benchmark::DoNotOptimize(
        process(0, request.c_str(), buffer.data(), static_cast<unsigned>(buffer.size())));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_GroupApcSpell(benchmark::State& state) { GroupSpells(state, CS_Process); }
BENCHMARK(BM_GroupApcSpell);

void BM_GroupApcSpellExplained(benchmark::State& state) {
  GroupSpells(state, CS_ProcessExplained);
}
BENCHMARK(BM_GroupApcSpellExplained);

void BM_JsonFloor(benchmark::State& state) {
  const std::vector<std::string>& spells = Spells();
  if (spells.empty()) {
    state.SkipWithError("the demonstration tables did not load");
    return;
  }
  rapidjson::StringBuffer out;
  size_t next = 0;
  for (auto _ : state) {
    const std::string& request = spells[next++ % spells.size()];
    rapidjson::Document document;
    document.Parse(request.c_str());
    out.Clear();
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    document.Accept(writer);
    benchmark::DoNotOptimize(out.GetString());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_JsonFloor);

// Prints the usual table, then grouping time over the floor.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With repetitions the median stands for the benchmark.
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median) {
        seconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto group = seconds_.find("BM_GroupApcSpell");
    auto floor = seconds_.find("BM_JsonFloor");
    if (group != seconds_.end() && floor != seconds_.end() && floor->second > 0) {
      std::printf("grouping / JSON floor: %.2f (target: at most 3)\n",
                  group->second / floor->second);
    }
    auto explained = seconds_.find("BM_GroupApcSpellExplained");
    if (group != seconds_.end() && explained != seconds_.end() && group->second > 0) {
      std::printf("explained / plain grouping: %.2f (target: at most 3)\n",
                  explained->second / group->second);
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
