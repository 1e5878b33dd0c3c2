// Throughput of `talvik group` on a large admitted patient care extract, with
// one job and with every core, beside the cost of the CS_Process calls alone.
//
//   talvik_group_bench [--spells N] [--jobs J] [--dir DIR] [--examples DIR] [--repeat R]
//                      [--no-csv] [--no-gzip] [--tariffs DIR] [--baseline COMMAND]
//
// Generates N spells (default 1,000,000) from the APC example requests
// (examples/apc-*.jsonl of the source tree, or of --examples DIR), each
// with its own spell Id, as JSON lines and as CSV (lists in one cell) under
// DIR (default: a temporary folder, removed afterwards). Then it measures:
//   - CS_Process alone: the same requests, read into memory in blocks, through
//     the plug-in in this process on one core (only the calls are timed);
//   - the command: `talvik group -q -j 1` and `-j J` (default: every core) on
//     each file, plain and gzip (`gzip -1`), writing a plain and a gzip file
//     in DIR, timed from start to exit, the two job counts in turn R times
//     (default 2), so that the machine's other work weighs on both alike;
//   - peak memory: the largest resident set of the command or its workers, for
//     N/10 and for N spells, which should not differ by much.
// For each input and output it reports the fastest and the median of the R
// runs: records per second with J jobs, the scaling (the time of one job over
// that of J, run by run; target: at least 11 x with 15 jobs), the CPU time
// per spell with J jobs over that with one (target: at most 1.25) and the CPU
// time of one job over that of the CS_Process calls alone (target: at most
// 1.1), and the load average of the machine before and after. --baseline
// COMMAND runs another build of talvik in turn with this one, each
// measurement of it on the line below. With --tariffs DIR it then runs `talvik group`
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
  bool gzip = true;
  int repeat = 2;
  std::string tariffs;
  std::string baseline;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Fastest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// What R runs of one command on one input gave, with one job and with J.
struct Scaling {
  std::vector<double> seconds;    // with J jobs
  std::vector<double> speedup;    // one job's time over J jobs', run by run
  std::vector<double> cpuRatio;   // J jobs' CPU time over one job's
  std::vector<double> oneJobCpu;  // one job's CPU time
  bool failed = false;
};

void PrintScaling(const char* input, const char* output, const char* who, const Scaling& s,
                  uint64_t spells, double alone) {
  std::vector<double> overAlone;
  for (double cpu : s.oneJobCpu) overAlone.push_back(cpu / alone);
  std::printf(
      "%-16s %-6s %-9s %11s %11s %7.2f %7.2f %7.3f %7.3f %7.3f %7.3f%s\n", input, output, who,
      Thousands(spells / Fastest(s.seconds)).c_str(), Thousands(spells / Median(s.seconds)).c_str(),
      *std::max_element(s.speedup.begin(), s.speedup.end()), Median(s.speedup), Fastest(s.cpuRatio),
      Median(s.cpuRatio), Fastest(overAlone), Median(overAlone), s.failed ? "  (failed)" : "");
}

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
    } else if (arg == "--no-gzip") {
      options.gzip = false;
    } else if (arg == "--baseline" && i + 1 < argc) {
      options.baseline = argv[++i];
    } else if (arg == "--tariffs" && i + 1 < argc) {
      options.tariffs = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: %s [--spells N] [--jobs J] [--dir DIR] [--examples DIR] [--repeat R] "
                   "[--no-csv] [--no-gzip] [--tariffs DIR] [--baseline COMMAND]\n",
                   argv[0]);
      return 2;
    }
  }
  const bool temporary = options.dir.empty();
  const fs::path dir = BenchFolder(options.dir, "group");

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

  std::vector<std::pair<std::string, fs::path>> formats = {{"JSON lines", large.json}};
  if (options.csv) formats.push_back({"CSV", large.csv});
  std::vector<std::pair<std::string, fs::path>> inputs = formats;
  if (options.gzip) {
    for (const auto& [format, path] : formats) {
      const fs::path packed = path.string() + ".gz";
      const std::string command = "gzip -1 -c '" + path.string() + "' > '" + packed.string() + "'";
      if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "cannot run: %s\n", command.c_str());
        return 1;
      }
      inputs.push_back({format + " gz", packed});
    }
  }
  std::vector<std::string> commands = {TALVIK_CLI_PATH};
  if (!options.baseline.empty()) commands.push_back(options.baseline);
  std::printf(
      "\ntalvik group, %d runs each (one job and %d in turn; fastest and median):\n"
      "%-16s %-6s %-9s %11s %11s %7s %7s %7s %7s %7s %7s\n",
      options.repeat, options.jobs, "input", "output", "command", "spells/s", "median", "scaling",
      "median", "CPU/sp", "median", "1j/CSP", "median");
  for (const auto& [input, path] : inputs) {
    const std::string extension =
        path.string().ends_with(".csv") || path.string().ends_with(".csv.gz") ? ".csv" : ".jsonl";
    for (const char* packed : {"", ".gz"}) {
      if (!options.gzip && *packed) continue;
      const fs::path out = dir / ("out" + extension + packed);
      std::vector<Scaling> scalings(commands.size());
      for (int r = 0; r < options.repeat; ++r) {
        for (size_t c = 0; c < commands.size(); ++c) {
          Run one = RunCommand({"group", "-q", "-j", "1", path.string(), "-o", out.string()},
                               commands[c]);
          Run many = RunCommand({"group", "-q", "-j", std::to_string(options.jobs), path.string(),
                                 "-o", out.string()},
                                commands[c]);
          Scaling& s = scalings[c];
          s.seconds.push_back(many.seconds);
          s.speedup.push_back(one.seconds / many.seconds);
          s.cpuRatio.push_back(many.cpuSeconds / one.cpuSeconds);
          s.oneJobCpu.push_back(one.cpuSeconds);
          s.failed = s.failed || one.status > 1 || many.status > 1;
        }
      }
      fs::remove(out);
      for (size_t c = 0; c < commands.size(); ++c) {
        PrintScaling(input.c_str(), *packed ? "gzip" : "plain", c == 0 ? "this" : "baseline",
                     scalings[c], large.spells, alone);
      }
    }
  }
  std::printf(
      "(targets with 15 jobs: scaling at least 11 x, CPU per spell at most 1.25 x that of one "
      "job, one job's CPU at most 1.1 x CS_Process alone)\n");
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
