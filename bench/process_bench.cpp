// The cost of CS_Process in every mode beside the floor of only reading the
// request and writing its response with RapidJSON:
//   BM_Process/W   CS_Process on each request of workload W in turn
//   BM_ProcessExplained/W
//                  CS_ProcessExplained on the same requests: every step traces
//                  what it does and the response explains it
//   BM_Floor/W     the same request text parsed into a RapidJSON document, and
//                  the response CS_Process gave for it written with the compact
//                  writer (from its document, read once beforehand: the bytes
//                  CS_Process wrote, which the program checks)
// Each request goes through the call and then through the floor, in turn, and
// each benchmark reports the time of its own part (the clock read around each),
// so that the floor meets the caches a grouping call leaves, as the reading and
// writing around every call of a host does.
// Workloads: apc-generated, admitted spells of 1 to 5 episodes, each with 3 to
// 15 diagnoses and 0 to 10 procedures drawn from the demonstration tables'
// codes; apc-20-episodes and apc-87-episodes, such spells of exactly that many
// episodes (as many episodes in all); and <mode>-examples, every example
// request of that mode (examples/<mode>-*.jsonl). After the run each ratio is
// printed with its target: APC at most 1.6, every other mode at most 1.2; the
// explained call over the plain one, at most 3; and the cost per episode of
// spells of 87 episodes over that of spells of 20, at most 1.1.
//
// On a shared machine the clock is noisy; instruction counts are not. With
// --count WORKLOAD the program instead passes every request of the workload
// 20 times through CS_Process (in CountProcess), CS_ProcessExplained (in
// CountExplained) and then the floor (in CountFloor), in turn, for a count
// under callgrind, one function at a time:
//   valgrind --tool=callgrind --toggle-collect='*CountProcess*'
//       talvik_process_bench --count apc-generated
// (and the same with CountExplained or CountFloor); the ratio of two counts is
// the figure.
//
// Why the clock ratio on apc-generated (5.2) stands above its instruction
// ratio (3.1), and above the 2.5 another harness gave on similar spells
// (figures of the README's machine, medians of interleaved runs):
// - Its floor, in part. It ran in a loop of its own, its few KiB of RapidJSON
//   code and its documents in the first-level caches for the whole run: 2.1 us
//   a request there, 2.3 to 2.6 us in turn with CS_Process (5.44 -> 5.25).
// - Its workload. Each generated episode carries 3 to 15 diagnoses and up to 10
//   procedures, each weighed by the rule steps, for a few bytes of JSON; the
//   example spells carry a few codes. Instructions, CS_Process over the floor:
//   3.13 on apc-generated, 2.34 on apc-examples (clock 5.25 and 3.07).
// - CS_Process's cycles per instruction. Its path through the validation, the
//   derivations, the grouping steps and the spell phase is longer than the 32
//   KiB of first-level instruction cache, and it branches on the data. Per
//   request under callgrind's simulation: CS_Process 150 k instructions, 2,400
//   I1 misses, 940 D1 misses, 2,200 mispredicted branches; the floor 48 k, 130,
//   120 and 500 (in turn). So clock over instructions is about 1.7 on
//   apc-generated and 1.3 on the examples. The heap is not in it (neither part
//   faults memory in per call, as the record arena keeps its chunks), nor the
//   tables' size (codes drawn from 10 of each list rather than all move the
//   ratio by under 10 %).
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ratio_reporter.h"
#include "refdata/reference_data.h"
#include "talvik/talvik.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kSpells = 512;
// The episodes of each workload of long spells, in spells of one length.
constexpr int kLongSpellEpisodes = 20 * 87 * 2;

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

// `count` spells shaped like a hospital's: one patient per spell, a primary
// diagnosis that groups, secondary diagnoses and procedures from the whole code
// lists; `fewest` to `most` episodes each.
std::vector<std::string> GenerateSpells(size_t count, int fewest, int most) {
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
  for (size_t s = 0; s < count; ++s) {
    const std::string age = std::to_string(between(0, 99));
    const std::string sex = between(0, 1) ? "1" : "2";
    const std::string classification = between(0, 3) ? "1" : "2";
    const std::string method = between(0, 1) ? "11" : "21";
    std::string json =
        R"({"Group":"APC","Spell":{"Id":"S)" + std::to_string(s) + R"(","Episodes":[)";
    const int episodes = between(fewest, most);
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

// The floor of one request: its text parsed into a RapidJSON document, and the
// response CS_Process gave it written with the compact writer (from the
// document of that response, read once beforehand: the same bytes, see
// Respond). Not inlined, so that callgrind can count it on its own.
__attribute__((noinline)) size_t CountFloor(const std::string& request,
                                            const rapidjson::Document& response,
                                            rapidjson::StringBuffer& out) {
  rapidjson::Document document;
  document.Parse(request.c_str());
  benchmark::DoNotOptimize(document.IsObject());
  out.Clear();
  rapidjson::Writer<rapidjson::StringBuffer> writer(out);
  response.Accept(writer);
  benchmark::DoNotOptimize(out.GetString());
  return out.GetSize();
}

using ProcessFn = unsigned (*)(int32_t, const char*, char*, unsigned);

// The explained call, counted apart from the plain one (CountExplained).
__attribute__((noinline)) unsigned CountExplained(const std::string& request,
                                                  std::vector<char>& buffer) {
  return CS_ProcessExplained(0, request.c_str(), buffer.data(), kBufferSize);
}

__attribute__((noinline)) unsigned CountProcess(ProcessFn process, const std::string& request,
                                                std::vector<char>& buffer) {
  return process(0, request.c_str(), buffer.data(), kBufferSize);
}

// Reads each request's response once; false when the floor would not write
// exactly the bytes CS_Process wrote.
bool Respond(Workload& workload) {
  std::vector<char> buffer(kBufferSize);
  rapidjson::StringBuffer out;
  for (const std::string& request : workload.requests) {
    CS_Process(0, request.c_str(), buffer.data(), kBufferSize);
    workload.responses.emplace_back().Parse(buffer.data());
    CountFloor(request, workload.responses.back(), out);
    if (std::string_view(out.GetString(), out.GetSize()) != buffer.data()) return false;
  }
  return true;
}

// Which part of a turn a benchmark reports.
enum class Part { kProcess, kFloor };

// Turns of a request through `process`, then through the floor, the requests
// of the workload in order; the time of `part` alone is reported. In turn, so
// that each part meets the caches the other leaves, as the reading and
// writing around every call of a host would: run on its own in a loop, the
// floor keeps its few KiB of code and its documents in the first-level caches
// for the whole run, which no host's parsing does (see the note at the top).
void Turns(benchmark::State& state, const Workload* workload, ProcessFn process, Part part) {
  using Clock = std::chrono::steady_clock;
  std::vector<char> buffer(kBufferSize);
  rapidjson::StringBuffer out;
  size_t next = 0;
  for (auto _ : state) {
    const size_t i = next++ % workload->requests.size();
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(CountProcess(process, workload->requests[i], buffer));
    const Clock::time_point processed = Clock::now();
    benchmark::DoNotOptimize(CountFloor(workload->requests[i], workload->responses[i], out));
    const Clock::time_point floored = Clock::now();
    const Clock::duration taken = part == Part::kProcess ? processed - start : floored - processed;
    state.SetIterationTime(std::chrono::duration<double>(taken).count());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_Process(benchmark::State& state, const Workload* workload) {
  Turns(state, workload, CS_Process, Part::kProcess);
}

void BM_ProcessExplained(benchmark::State& state, const Workload* workload) {
  Turns(state, workload, CS_ProcessExplained, Part::kProcess);
}

void BM_Floor(benchmark::State& state, const Workload* workload) {
  Turns(state, workload, CS_Process, Part::kFloor);
}

// The name the console gives a benchmark that reports the time it measures.
std::string Timed(const std::string& name) { return name + "/manual_time"; }

constexpr int kCountRounds = 20;

// The turns of --count: the workload's requests kCountRounds times.
void CountTurns(const Workload& workload) {
  std::vector<char> buffer(kBufferSize);
  rapidjson::StringBuffer out;
  for (int round = 0; round < kCountRounds; ++round) {
    for (size_t i = 0; i < workload.requests.size(); ++i) {
      benchmark::DoNotOptimize(CountProcess(CS_Process, workload.requests[i], buffer));
      benchmark::DoNotOptimize(CountExplained(workload.requests[i], buffer));
      benchmark::DoNotOptimize(CountFloor(workload.requests[i], workload.responses[i], out));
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
  workloads.emplace_back("apc-generated", Workload{GenerateSpells(kSpells, 1, 5), {}});
  // Long spells, as many episodes in all as each other: the cost of an
  // episode should not grow with the spell's length.
  workloads.emplace_back("apc-20-episodes",
                         Workload{GenerateSpells(kLongSpellEpisodes / 20, 20, 20), {}});
  workloads.emplace_back("apc-87-episodes",
                         Workload{GenerateSpells(kLongSpellEpisodes / 87, 87, 87), {}});
  for (const char* mode : {"apc", "acc", "pcc", "ncc", "nac", "em", "nrd"}) {
    workloads.emplace_back(std::string(mode) + "-examples", Workload{ExampleRequests(mode), {}});
  }
  if (count) {
    for (auto& [name, workload] : workloads) {
      if (name != argv[2]) continue;
      if (!Respond(workload)) return 1;
      // The first explained call builds the names of the tables' parts, once
      // for the process: not part of the count.
      std::vector<char> buffer(kBufferSize);
      CS_ProcessExplained(0, workload.requests.front().c_str(), buffer.data(), kBufferSize);
      CountTurns(workload);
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
    if (!Respond(workload)) {
      std::fprintf(stderr, "workload %s: the floor writes other bytes than CS_Process\n",
                   name.c_str());
      return 1;
    }
    benchmark::RegisterBenchmark(("BM_Process/" + name).c_str(), BM_Process, &workload)
        ->UseManualTime();
    benchmark::RegisterBenchmark(("BM_ProcessExplained/" + name).c_str(), BM_ProcessExplained,
                                 &workload)
        ->UseManualTime();
    benchmark::RegisterBenchmark(("BM_Floor/" + name).c_str(), BM_Floor, &workload)
        ->UseManualTime();
    ratios.push_back({Timed("BM_Process/" + name), Timed("BM_Floor/" + name),
                      name.starts_with("apc") ? 1.6 : 1.2});
    ratios.push_back({Timed("BM_ProcessExplained/" + name), Timed("BM_Process/" + name), 3.0, 1.0,
                      "plain call"});
  }
  ratios.push_back({Timed("BM_Process/apc-87-episodes"), Timed("BM_Process/apc-20-episodes"), 1.1,
                    20.0 / 87, "20 episodes, per episode"});
  talvik::RatioReporter reporter(std::move(ratios));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
