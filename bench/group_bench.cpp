// Throughput of `talvik group` on a large admitted patient care extract, with
// one job and with every core, beside the cost of the CS_Process calls alone.
//
//   talvik_group_bench [--spells N] [--jobs J] [--dir DIR] [--examples DIR] [--repeat R]
//                      [--no-csv] [--tariffs DIR]
//
// Generates N spells (default 1,000,000) from the APC example requests
// (examples/apc-*.jsonl of the source tree, or of --examples DIR), each
// with its own spell Id, as JSON lines and as CSV (lists in one cell) under
// DIR (default: a temporary folder, removed afterwards). Then it measures:
//   - CS_Process alone: the same requests, read into memory in blocks, through
//     the plug-in in this process on one core (only the calls are timed);
//   - the command: `talvik group -q -j 1` and `-j J` (default: every core) on
//     each file, writing to a file in DIR, timed from start to exit;
//   - peak memory: the largest resident set of the command or its workers, for
//     N/10 and for N spells, which should not differ by much.
// Each time is the fastest of R runs (default 2), since other work on the
// machine only ever slows a run down. It reports records per second, the
// command's cost beyond the calls with one job (target: at most 10 %), the
// scaling with J jobs (target: at least 0.85 x J) and the load average of the
// machine before and after. With --tariffs DIR it then runs `talvik group`
// and `talvik group --tariffs DIR` in turn on each file, with one job and
// with J, and reports the CPU time of pricing over grouping alone (target:
// at most 1.1).
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "command_bench_support.h"
#include "talvik/talvik.h"

namespace {

using namespace talvik::bench;

struct Options {
  uint64_t spells = 1000000;
  int jobs = 0;
  std::string dir;
  std::string examples = std::string(TALVIK_SOURCE_DIR) + "examples";
  bool csv = true;
  int repeat = 2;
  std::string tariffs;
};

// Seconds spent in CS_Process over every request of the file.
double TimeCsProcess(const fs::path& json, uint64_t& successful) {
  std::vector<char> response(1u << 20);
  std::ifstream in(json, std::ios::binary);
  std::vector<std::string> requests;
  double seconds = 0;
  successful = 0;
  for (;;) {
    requests.clear();
    for (std::string line; requests.size() < 8192 && std::getline(in, line);) {
      requests.push_back(std::move(line));
    }
    if (requests.empty()) break;
    const auto start = Clock::now();
    for (const std::string& request : requests) {
      unsigned count = CS_Process(0, request.c_str(), response.data(), response.size());
      successful += count > 15 && std::strncmp(response.data(), "{\"Success\":true", 15) == 0;
    }
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  return seconds;
}

// `talvik group` beside `talvik group --tariffs`, run in turn so that the
// machine's other work weighs on both alike; the fastest of the runs each.
void ComparePricing(const std::vector<std::pair<std::string, fs::path>>& formats, uint64_t spells,
                    const Options& options, const fs::path& dir) {
  std::printf("\ntalvik group --tariffs %s beside talvik group, the fastest of %d runs each:\n",
              options.tariffs.c_str(), options.repeat);
  std::printf("%-12s %5s %9s %9s %9s %9s %11s\n", "format", "jobs", "seconds", "priced s", "CPU s",
              "priced", "CPU ratio");
  for (const auto& [format, path] : formats) {
    for (int jobs : {1, options.jobs}) {
      const fs::path out = dir / ("out" + path.extension().string());
      std::vector<std::string> plain = {"group",       "-q", "-j",        std::to_string(jobs),
                                        path.string(), "-o", out.string()};
      std::vector<std::string> priced = plain;
      priced.insert(priced.begin() + 1, {"--tariffs", options.tariffs});
      Run alone, withPrices;
      for (int r = 0; r < options.repeat; ++r) {
        const Run a = RunCommand(plain);
        const Run b = RunCommand(priced);
        if (r == 0 || a.cpuSeconds < alone.cpuSeconds) alone = a;
        if (r == 0 || b.cpuSeconds < withPrices.cpuSeconds) withPrices = b;
      }
      fs::remove(out);
      std::printf("%-12s %5d %9.2f %9.2f %9.1f %9.1f %10.3f x%s\n", format.c_str(), jobs,
                  alone.seconds, withPrices.seconds, alone.cpuSeconds, withPrices.cpuSeconds,
                  withPrices.cpuSeconds / alone.cpuSeconds,
                  alone.status > 1 || withPrices.status > 1 ? "  (failed)" : "");
    }
  }
  std::printf("(%s spells; target: pricing at most 1.1 x the CPU time of grouping alone)\n",
              Thousands(static_cast<double>(spells)).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  options.jobs = Cores();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--spells" && i + 1 < argc) {
      options.spells = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--jobs" && i + 1 < argc) {
      options.jobs = std::atoi(argv[++i]);
    } else if (arg == "--dir" && i + 1 < argc) {
      options.dir = argv[++i];
    } else if (arg == "--examples" && i + 1 < argc) {
      options.examples = argv[++i];
    } else if (arg == "--repeat" && i + 1 < argc) {
      options.repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--no-csv") {
      options.csv = false;
    } else if (arg == "--tariffs" && i + 1 < argc) {
      options.tariffs = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: %s [--spells N] [--jobs J] [--dir DIR] [--examples DIR] [--repeat R] "
                   "[--no-csv] [--tariffs DIR]\n",
                   argv[0]);
      return 2;
    }
  }
  const bool temporary = options.dir.empty();
  if (temporary) {
    std::string pattern = (fs::temp_directory_path() / "talvik-group-bench-XXXXXX").string();
    options.dir = mkdtemp(pattern.data());
  }
  const fs::path dir = options.dir;
  fs::create_directories(dir);
  std::printf("machine: %d cores available; load average before: %s\n", Cores(),
              LoadAverage().c_str());

  const Templates templates = LoadTemplates(options.examples);
  if (templates.json.empty()) {
    std::fprintf(stderr, "no APC example requests under %s\n", options.examples.c_str());
    return 1;
  }
  struct Size {
    uint64_t spells;
    fs::path json;
    fs::path csv;
    uint64_t episodes = 0;
  };
  std::vector<Size> sizes = {{options.spells / 10, dir / "small.jsonl", dir / "small.csv"},
                             {options.spells, dir / "large.jsonl", dir / "large.csv"}};
  for (Size& size : sizes) {
    if (!options.csv) size.csv.clear();
    size.episodes = Generate(templates, size.spells, size.json, size.csv);
  }
  const Size& large = sizes.back();
  std::printf("input: %s APC spells, %s episodes, from %zu example requests; JSON lines %.0f MB",
              Thousands(large.spells).c_str(), Thousands(large.episodes).c_str(),
              templates.json.size(), fs::file_size(large.json) / 1e6);
  if (options.csv) std::printf(", CSV %.0f MB", fs::file_size(large.csv) / 1e6);
  std::printf("\n");

  if (!CS_Prepare(TALVIK_DEMO_TABLES)) {
    std::fprintf(stderr, "the demonstration tables did not prepare\n");
    return 1;
  }
  uint64_t successful = 0;
  double alone = TimeCsProcess(large.json, successful);
  for (int r = 1; r < options.repeat; ++r) {
    alone = std::min(alone, TimeCsProcess(large.json, successful));
  }
  std::printf("\nCS_Process alone, one core: %.2f s, %s spells/s (%s grouped successfully)\n",
              alone, Thousands(large.spells / alone).c_str(), Thousands(successful).c_str());

  std::printf("\n%-12s %5s %9s %14s %9s %10s %11s\n", "talvik group", "jobs", "seconds", "spells/s",
              "CPU s", "vs alone", "scaling");
  std::vector<std::pair<std::string, fs::path>> formats = {{"JSON lines", large.json}};
  if (options.csv) formats.push_back({"CSV", large.csv});
  for (const auto& [format, path] : formats) {
    double oneJob = 0;
    for (int jobs : {1, options.jobs}) {
      const fs::path out = dir / ("out" + path.extension().string());
      Run run;
      for (int r = 0; r < options.repeat; ++r) {
        Run once = RunCommand(
            {"group", "-q", "-j", std::to_string(jobs), path.string(), "-o", out.string()});
        if (r == 0 || once.seconds < run.seconds) run = once;
      }
      fs::remove(out);
      if (jobs == 1) oneJob = run.seconds;
      char scaling[32] = "";
      if (jobs != 1) {
        std::snprintf(scaling, sizeof scaling, "%.2f x", oneJob / run.seconds);
      }
      std::printf("%-12s %5d %9.2f %14s %9.1f %+9.1f%% %11s%s\n", format.c_str(), jobs, run.seconds,
                  Thousands(large.spells / run.seconds).c_str(), run.cpuSeconds,
                  (run.seconds / alone - 1) * 100, scaling, run.status > 1 ? "  (failed)" : "");
    }
  }
  std::printf("(target: one job at most +10 %% over CS_Process alone; %d jobs at least %.2f x)\n",
              options.jobs, 0.85 * options.jobs);

  std::printf("\npeak memory of the largest process, %d jobs:\n", options.jobs);
  for (const Size& size : sizes) {
    const fs::path out = dir / "out.jsonl";
    Run run = RunCommand({"group", "-q", "-j", std::to_string(options.jobs), size.json.string(),
                          "-o", out.string()});
    fs::remove(out);
    std::printf("  %11s spells: %6.1f MB\n", Thousands(size.spells).c_str(), run.maxRssKb / 1024.0);
  }
  if (!options.tariffs.empty()) ComparePricing(formats, large.spells, options, dir);
  std::printf("\nload average after: %s\n", LoadAverage().c_str());
  if (temporary) fs::remove_all(dir);
  return 0;
}
