// The cost of CS_Process in every mode beside the floor of only reading the
// request and writing its response with RapidJSON:
//   BM_Process/W   CS_Process on each request of workload W in turn
//   BM_ProcessExplained/W
//                  CS_ProcessExplained on the same requests: every step traces
//                  what it does and the response explains it
//   BM_Floor/W     the same request text parsed into a RapidJSON document, and
//                  the response CS_Process gave for it (read once beforehand)
//                  written with the compact writer
// Workloads: apc-generated, admitted spells of 1 to 5 episodes, each with 3 to
// 15 diagnoses and 0 to 10 procedures drawn from the demonstration tables'
// codes; and <mode>-examples, every example request of that mode
// (examples/<mode>-*.jsonl). After the run each ratio is printed with its
// target: APC at most 2, every other mode at most 1.6; and the explained call
// over the plain one, at most 3.
//
// On a shared machine the clock is noisy; instruction counts are not. With
// --count WORKLOAD the program instead passes every request of the workload
// 20 times through CS_Process (in CountProcess), through CS_ProcessExplained
// (in CountExplained) and then through the floor (in CountFloor), for a count
// under callgrind, one function at a time:
//   valgrind --tool=callgrind --toggle-collect='*CountProcess*'
//       talvik_process_bench --count apc-generated
// (and the same with CountExplained or CountFloor); the ratio of two counts is
// the figure.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ratio_reporter.h"
#include "refdata/reference_data.h"
#include "talvik/talvik.h"

namespace {

namespace fs = std::filesystem;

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

// The example requests of one mode, in file and line order.
std::vector<std::string> ExampleRequests(const std::string& mode) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(TALVIK_SOURCE_DIR) / "examples")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(mode + "-") && name.ends_with(".jsonl") &&
        !name.ends_with(".expected.jsonl") && !name.ends_with(".explain.jsonl")) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> requests;
  for (const fs::path& file : files) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) requests.push_back(line);
    }
  }
  return requests;
}

// A workload: its requests and, read once, the responses CS_Process gives them.
struct Workload {
  std::vector<std::string> requests;
  std::vector<rapidjson::Document> responses;
};

constexpr unsigned kBufferSize = 1 << 18;

void Respond(Workload& workload) {
  std::vector<char> buffer(kBufferSize);
  for (const std::string& request : workload.requests) {
    CS_Process(0, request.c_str(), buffer.data(), kBufferSize);
    workload.responses.emplace_back().Parse(buffer.data());
  }
}

using ProcessFn = unsigned (*)(int32_t, const char*, char*, unsigned);

void ProcessEach(benchmark::State& state, const Workload* workload, ProcessFn process) {
  std::vector<char> buffer(kBufferSize);
  size_t next = 0;
  for (auto _ : state) {
    const std::string& request = workload->requests[next++ % workload->requests.size()];
    benchmark::DoNotOptimize(process(0, request.c_str(), buffer.data(), kBufferSize));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_Process(benchmark::State& state, const Workload* workload) {
  ProcessEach(state, workload, CS_Process);
}

void BM_ProcessExplained(benchmark::State& state, const Workload* workload) {
  ProcessEach(state, workload, CS_ProcessExplained);
}

void BM_Floor(benchmark::State& state, const Workload* workload) {
  rapidjson::StringBuffer out;
  size_t next = 0;
  for (auto _ : state) {
    const size_t i = next++ % workload->requests.size();
    rapidjson::Document document;
    document.Parse(workload->requests[i].c_str());
    benchmark::DoNotOptimize(document.IsObject());
    out.Clear();
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    workload->responses[i].Accept(writer);
    benchmark::DoNotOptimize(out.GetString());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

constexpr int kCountRounds = 20;

__attribute__((noinline)) void CountProcess(const Workload& workload, std::vector<char>& buffer) {
  for (int round = 0; round < kCountRounds; ++round) {
    for (const std::string& request : workload.requests) {
      benchmark::DoNotOptimize(CS_Process(0, request.c_str(), buffer.data(), kBufferSize));
    }
  }
}

__attribute__((noinline)) void CountExplained(const Workload& workload, std::vector<char>& buffer) {
  for (int round = 0; round < kCountRounds; ++round) {
    for (const std::string& request : workload.requests) {
      benchmark::DoNotOptimize(CS_ProcessExplained(0, request.c_str(), buffer.data(), kBufferSize));
    }
  }
}

__attribute__((noinline)) void CountFloor(const Workload& workload) {
  rapidjson::StringBuffer out;
  for (int round = 0; round < kCountRounds; ++round) {
    for (size_t i = 0; i < workload.requests.size(); ++i) {
      rapidjson::Document document;
      document.Parse(workload.requests[i].c_str());
      benchmark::DoNotOptimize(document.IsObject());
      out.Clear();
      rapidjson::Writer<rapidjson::StringBuffer> writer(out);
      workload.responses[i].Accept(writer);
      benchmark::DoNotOptimize(out.GetString());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool count = argc == 3 && std::string(argv[1]) == "--count";
  if (!count) benchmark::Initialize(&argc, argv);
  if (!count && benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!CS_Prepare(TALVIK_DEMO_TABLES)) {
    std::fprintf(stderr, "the demonstration tables did not prepare\n");
    return 1;
  }
  // Registered pairwise, so each floor runs right after what it is the floor of.
  std::vector<std::pair<std::string, Workload>> workloads;
  workloads.emplace_back("apc-generated", Workload{GenerateSpells(), {}});
  for (const char* mode : {"apc", "acc", "pcc", "ncc", "nac", "em", "nrd"}) {
    workloads.emplace_back(std::string(mode) + "-examples", Workload{ExampleRequests(mode), {}});
  }
  if (count) {
    for (auto& [name, workload] : workloads) {
      if (name != argv[2]) continue;
      Respond(workload);
      std::vector<char> buffer(kBufferSize);
      // The first explained call after a preparation names the tables' rows
      // once; the count is of the calls after it, as the timed runs measure.
      CS_ProcessExplained(0, workload.requests.front().c_str(), buffer.data(), kBufferSize);
      CountProcess(workload, buffer);
      CountExplained(workload, buffer);
      CountFloor(workload);
      return 0;
    }
    std::fprintf(stderr, "no workload %s\n", argv[2]);
    return 2;
  }
  std::vector<talvik::BenchRatio> ratios;
  for (auto& [name, workload] : workloads) {
    if (workload.requests.empty()) {
      std::fprintf(stderr, "workload %s has no requests\n", name.c_str());
      return 1;
    }
    Respond(workload);
    benchmark::RegisterBenchmark(("BM_Process/" + name).c_str(), BM_Process, &workload);
    benchmark::RegisterBenchmark(("BM_ProcessExplained/" + name).c_str(), BM_ProcessExplained,
                                 &workload);
    benchmark::RegisterBenchmark(("BM_Floor/" + name).c_str(), BM_Floor, &workload);
    ratios.push_back(
        {"BM_Process/" + name, "BM_Floor/" + name, name.starts_with("apc") ? 2.0 : 1.6});
    ratios.push_back({"BM_ProcessExplained/" + name, "BM_Process/" + name, 3.0});
  }
  talvik::RatioReporter reporter(std::move(ratios));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
