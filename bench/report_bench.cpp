// Cost of `talvik report` beside `talvik group` on the same large admitted
// patient care extract with the same jobs, and its peak memory.
//
//   talvik_report_bench [--spells N] [--jobs J] [--dir DIR] [--examples DIR] [--repeat R]
//
// Generates N spells (default 1,000,000) from the APC example requests as
// JSON lines under DIR (default: a temporary folder, removed afterwards),
// then times `talvik group -q -j J` and `talvik report -q -j J` on it, each
// the fastest of R runs (default 2), side by side, and reports the ratio
// (target: report at most 1.5 x group); then the report with its CSV tables
// and spell index (--csv) and with the demonstration tariffs (--tariffs),
// each the fastest of R runs too.
// Peak memory, the largest resident set of the command or its workers, is
// measured for N/10 and N spells and should not grow with the input.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "command_bench_support.h"

namespace {

using namespace talvik::bench;

struct Options {
  uint64_t spells = 1000000;
  int jobs = 0;
  std::string dir;
  std::string examples = std::string(TALVIK_SOURCE_DIR) + "examples";
  int repeat = 2;
};

std::vector<std::string> ReportArgs(int jobs, const fs::path& input, const fs::path& page,
                                    std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"report",       "-q", "-j",         std::to_string(jobs),
                                   input.string(), "-o", page.string()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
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
    } else {
      std::fprintf(stderr,
                   "usage: %s [--spells N] [--jobs J] [--dir DIR] [--examples DIR] [--repeat R]\n",
                   argv[0]);
      return 2;
    }
  }
  const bool temporary = options.dir.empty();
  const fs::path dir = BenchFolder(options.dir, "report");
  const Templates templates = LoadTemplates(options.examples);
  if (templates.json.empty()) {
    std::fprintf(stderr, "no APC example requests under %s\n", options.examples.c_str());
    return 1;
  }
  const fs::path small = dir / "small.jsonl";
  const fs::path large = dir / "large.jsonl";
  Generate(templates, options.spells / 10, small, {});
  Generate(templates, options.spells, large, {});
  std::printf("input: %s APC spells from %zu example requests, JSON lines %.0f MB\n",
              Thousands(options.spells).c_str(), templates.json.size(), fs::file_size(large) / 1e6);

  const fs::path out = dir / "out.jsonl";
  const fs::path page = dir / "report.html";
  const std::string tables = (dir / "tables").string();
  const std::string tariffs = std::string(TALVIK_SOURCE_DIR) + "tariffs/demo";
  const Run group = FastestRun(GroupArgs(options.jobs, large, out), options.repeat);
  fs::remove(out);
  const Run report = FastestRun(ReportArgs(options.jobs, large, page), options.repeat);
  // Each the fastest of as many runs as the others: one run set beside the
  // fastest of three would count the machine's noise against it.
  const Run withCsv =
      FastestRun(ReportArgs(options.jobs, large, page, {"--csv", tables}), options.repeat);
  const Run priced =
      FastestRun(ReportArgs(options.jobs, large, page, {"--tariffs", tariffs}), options.repeat);
  std::printf("\n%-30s %5s %9s %14s %9s %11s\n", "command", "jobs", "seconds", "spells/s", "CPU s",
              "peak MB");
  for (const auto& [name, run] : {std::pair{"talvik group", group},
                                  {"talvik report", report},
                                  {"talvik report --csv", withCsv},
                                  {"talvik report --tariffs", priced}}) {
    std::printf("%-30s %5d %9.2f %14s %9.1f %11.1f%s\n", name, options.jobs, run.seconds,
                Thousands(options.spells / run.seconds).c_str(), run.cpuSeconds,
                run.maxRssKb / 1024.0, run.status > 1 ? "  (failed)" : "");
  }
  std::printf(
      "report / group: %.2f x (target: at most 1.50 x); with --csv %.2f x, with "
      "--tariffs %.2f x\n",
      report.seconds / group.seconds, withCsv.seconds / group.seconds,
      priced.seconds / group.seconds);

  std::printf("\npeak memory of talvik report --csv, %d jobs:\n", options.jobs);
  for (const auto& [spells, path] :
       {std::pair{options.spells / 10, small}, std::pair{options.spells, large}}) {
    const Run run = RunCommand(ReportArgs(options.jobs, path, page, {"--csv", tables}));
    std::printf("  %11s spells: %6.1f MB\n", Thousands(spells).c_str(), run.maxRssKb / 1024.0);
  }
  std::printf("\nload average after: %s\n", LoadAverage().c_str());
  if (temporary) fs::remove_all(dir);
  return 0;
}
