// RatioReporter: the console report of a benchmark run, followed by the ratio
// of each measured benchmark to its floor, both taken in the same run (of the
// medians, with repetitions), so the machine's load weighs on both alike.
#ifndef TALVIK_BENCH_RATIO_REPORTER_H_
#define TALVIK_BENCH_RATIO_REPORTER_H_

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace talvik {

struct BenchRatio {
  std::string measured;  // a benchmark's full name, as the console shows it
  std::string floor;
  double target;  // the ratio it should stay within
  // The measured time is multiplied by this before the ratio is taken: the
  // floor's work over the measured one's, where they differ (episodes, say).
  double scale = 1.0;
  std::string label = "floor";  // what the floor is called in the report
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<BenchRatio> ratios) : ratios_(std::move(ratios)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median) {
        // The median comes after the repetitions, so it is the one kept.
        seconds_[run.run_name.str()] = run.GetAdjustedRealTime();
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const BenchRatio& ratio : ratios_) {
      auto measured = seconds_.find(ratio.measured);
      auto floor = seconds_.find(ratio.floor);
      if (measured == seconds_.end() || floor == seconds_.end() || floor->second <= 0) continue;
      const double value = measured->second * ratio.scale / floor->second;
      std::printf("%-44s / %s: %5.2f (target: at most %.1f)%s\n", ratio.measured.c_str(),
                  ratio.label.c_str(), value, ratio.target, value > ratio.target ? "  MISSED" : "");
    }
  }

 private:
  std::vector<BenchRatio> ratios_;
  std::map<std::string, double> seconds_;
};

}  // namespace talvik

#endif  // TALVIK_BENCH_RATIO_REPORTER_H_
