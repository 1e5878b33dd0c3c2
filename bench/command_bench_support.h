// What the benchmarks of the talvik command share: a large admitted patient
// care extract generated from the APC example requests (each spell with its
// own Id, as JSON lines and as CSV with lists in one cell), and running the
// built command with its time and peak memory measured.
#ifndef TALVIK_BENCH_COMMAND_BENCH_SUPPORT_H_
#define TALVIK_BENCH_COMMAND_BENCH_SUPPORT_H_

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace talvik::bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Placeholder spell Id that LoadTemplates writes into each request and then searches for in the
// serialized text. It must hold no character that JSON escapes, or the search would miss it.
inline constexpr char kMarker[] = "@SPELL-ID@";

inline std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// Counts the CPUs in this process's affinity mask, so a run pinned to fewer cores gets the smaller
// number; falls back to 1 if the mask cannot be read.
inline int Cores() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// The compact writer adds no line breaks and escapes those inside strings, so each request stays
// on one line, as JSON lines need.
inline std::string Serialize(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return buffer.GetString();
}

// Turns a JSON value into the text of one CSV cell: ["K358","I10X"] becomes K358;I10X. Nothing is
// quoted, so values must hold no comma, quote or line break. Anything that is neither a string nor
// a list gives an empty cell.
inline std::string Cell(const rapidjson::Value& value) {
  if (value.IsString()) return value.GetString();
  std::string joined;
  if (!value.IsArray()) return joined;
  for (const auto& element : value.GetArray()) {
    if (!element.IsString()) continue;
    if (!joined.empty()) joined += ';';
    joined += element.GetString();
  }
  return joined;
}

// A request or a block of CSV rows, cut where the spell Id goes.
struct Template {
  std::string before;
  std::string after;
};

struct Templates {
  std::vector<Template> json;
  // Same index as json, so a spell's JSON line and its CSV rows come from the same request.
  std::vector<std::vector<Template>> csvRows;  // per request, one per episode
  std::string csvHeader;
  uint64_t episodes = 0;  // over one round of the templates
};

// Works in two passes: the first gathers the column names over all requests, the second builds the
// rows, so that every row has the same columns as the header.
inline Templates LoadTemplates(const fs::path& examples) {
  std::vector<rapidjson::Document> requests;
  for (const auto& entry : fs::directory_iterator(examples)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("apc-") || !name.ends_with(".jsonl") ||
        name.ends_with(".expected.jsonl") || name.ends_with(".explain.jsonl")) {
      continue;
    }
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      rapidjson::Document request;
      request.Parse(line.c_str());
      // A line that fails to parse leaves a null document, which the first test drops; the later
      // tests rely on the earlier ones having passed.
      if (!request.IsObject() || !request.HasMember("Spell") || !request["Spell"].IsObject() ||
          !request["Spell"].HasMember("Episodes") || !request["Spell"]["Episodes"].IsArray()) {
        continue;
      }
      requests.push_back(std::move(request));
    }
  }
  Templates templates;
  // Sorted sets keep the column order independent of the order in which the directory lists its
  // files.
  std::set<std::string> items;
  std::set<std::string> lists;
  for (auto& request : requests) {
    for (const auto& episode : request["Spell"]["Episodes"].GetArray()) {
      if (!episode.IsObject()) continue;
      for (const auto& member : episode.GetObject()) {
        const std::string name = member.name.GetString();
        if (name == "Id") continue;
        (member.value.IsArray() ? lists : items).insert(name);
      }
    }
  }
  std::vector<std::string> columns(items.begin(), items.end());
  columns.insert(columns.end(), lists.begin(), lists.end());
  templates.csvHeader = "SpellId,EpisodeId,Group";
  for (const std::string& name : columns) templates.csvHeader += "," + name;
  templates.csvHeader += "\n";
  for (auto& request : requests) {
    auto& spell = request["Spell"];
    // Removing the old Id first avoids a duplicate member. The new one is appended last, so the
    // episodes end up in the part before the marker.
    spell.RemoveMember("Id");
    spell.AddMember("Id", rapidjson::Value(kMarker, request.GetAllocator()),
                    request.GetAllocator());
    const std::string text = Serialize(request);
    const size_t at = text.find(kMarker);
    // sizeof counts the terminating null, hence the - 1. The quotes around the Id stay in the two
    // halves, so Generate inserts the bare Id.
    templates.json.push_back({text.substr(0, at), text.substr(at + sizeof kMarker - 1) + "\n"});
    std::vector<Template> rows;
    for (const auto& episode : spell["Episodes"].GetArray()) {
      if (!episode.IsObject()) continue;
      ++templates.episodes;
      // Starts with a comma because the spell Id goes in front: episode 1 of an APC request begins
      // ",1,APC".
      std::string row = ",";
      row += episode.HasMember("Id") ? Cell(episode["Id"]) : "";
      row += std::string(",") + request["Group"].GetString();
      for (const std::string& name : columns) {
        row += ",";
        if (episode.HasMember(name.c_str())) row += Cell(episode[name.c_str()]);
      }
      rows.push_back({"", row + "\n"});
    }
    templates.csvRows.push_back(std::move(rows));
  }
  return templates;
}

// Writes spells B0, B1 and so on, taking the templates in turn, and returns the number of
// episodes. An empty csv path means no CSV, though episodes are still counted. There must be at
// least one template, since the index is taken modulo their number.
inline uint64_t Generate(const Templates& templates, uint64_t spells, const fs::path& json,
                         const fs::path& csv) {
  std::ofstream jsonOut(json, std::ios::binary);
  std::ofstream csvOut;
  if (!csv.empty()) {
    csvOut.open(csv, std::ios::binary);
    csvOut << templates.csvHeader;
  }
  uint64_t episodes = 0;
  std::string block;
  std::string csvBlock;
  for (uint64_t i = 0; i < spells; ++i) {
    std::string id = "B";
    id += std::to_string(i);
    const size_t t = i % templates.json.size();
    block += templates.json[t].before;
    block += id;
    block += templates.json[t].after;
    for (const Template& row : templates.csvRows[t]) {
      if (!csv.empty()) {
        csvBlock += id;
        csvBlock += row.after;
      }
      ++episodes;
    }
    // Flushing at about 1 MiB of JSON keeps memory bounded however many spells are asked for; the
    // remainder is written after the loop.
    if (block.size() > (1u << 20)) {
      jsonOut << block;
      csvOut << csvBlock;
      block.clear();
      csvBlock.clear();
    }
  }
  jsonOut << block;
  if (!csv.empty()) csvOut << csvBlock;
  return episodes;
}

struct Run {
  double seconds = 0;
  double cpuSeconds = 0;
  // The largest single process, not a sum over the workers, in kilobytes as Linux reports it.
  long maxRssKb = 0;
  int status = -1;
};

// Runs the talvik command `program` (default: the one built beside) with `args`.
inline Run RunCommand(const std::vector<std::string>& args,
                      const std::string& program = TALVIK_CLI_PATH) {
  Run run;
  const auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    std::string path = program;
    argv.push_back(path.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  // The workers are the command's children: their peak is in RUSAGE_CHILDREN
  // of the command, which wait4 reports together with its own.
  run.maxRssKb = usage.ru_maxrss;
  run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The arguments of `talvik group` that the command benches set beside theirs.
inline std::vector<std::string> GroupArgs(int jobs, const fs::path& input, const fs::path& output) {
  return {"group", "-q", "-j", std::to_string(jobs), input.string(), "-o", output.string()};
}

// The fastest of `repeat` runs: each figure set beside another is the fastest
// of as many runs, so that the machine's noise counts alike on both sides.
inline Run FastestRun(const std::vector<std::string>& args, int repeat) {
  Run best;
  for (int r = 0; r < repeat; ++r) {
    Run once = RunCommand(args);
    if (r == 0 || once.seconds < best.seconds) best = once;
  }
  return best;
}

// The bench's folder: `dir`, or when empty a new temporary one named after
// `bench` (whose name is then put in `dir`); the machine's cores and load are
// printed first, as every figure depends on them.
inline fs::path BenchFolder(std::string& dir, const std::string& bench) {
  if (dir.empty()) {
    std::string pattern =
        (fs::temp_directory_path() / ("talvik-" + bench + "-bench-XXXXXX")).string();
    dir = mkdtemp(pattern.data());
  }
  fs::create_directories(dir);
  std::printf("machine: %d cores available; load average before: %s\n", Cores(),
              LoadAverage().c_str());
  return dir;
}

// Rounds to the nearest whole number and puts a comma wherever a multiple of three digits remains:
// 1234567.6 gives 1,234,568. The value must not be negative, as it is converted to an unsigned
// type.
inline std::string Thousands(double value) {
  std::string digits = std::to_string(static_cast<uint64_t>(value + 0.5));
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

}  // namespace talvik::bench

#endif  // TALVIK_BENCH_COMMAND_BENCH_SUPPORT_H_
