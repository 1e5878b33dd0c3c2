// Preparation on a synthetic full-size table set (tools/table_generator.h,
// about a million records; TALVIK_BENCH_ROWS sets another size), beside the
// floor of merely reading, deciphering and splitting the same files:
//   BM_DecipherOnly  read and decipher the six files
//   BM_ReadFields    ... and split them into fields (TableReader only): the floor
//   BM_Load          ReferenceData::load
//   BM_Prepare       a processor's first Prepare, what a host's CS_Prepare does
//   BM_Reprepare     a repeated Prepare, which loads beside the current tables
//                    and then frees them
//   BM_ReadWrongKey, BM_RecordWithoutLineFeed  damaged input at full size
// After the run the first and the repeated preparation are each given as a
// ratio to the floor (target: at most 2). A benchmark here runs only a few
// iterations; on a loaded machine take the medians of interleaved repetitions:
//   --benchmark_filter='BM_ReadFields|BM_Prepare|BM_Reprepare'
//   --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
// Counters: plain bytes per second, and peak_x_plain, the peak resident memory
// that one load or preparation adds, as a multiple of the plain text size. It
// is measured in a fresh process (this program run with --peak-of WHAT DIR),
// because memory freed by earlier iterations stays with the allocator.
// On a shared machine the clock is noisy; instruction counts are not. With
// --count the program instead reads the set once as the floor does (in
// CountFloor), prepares a processor (CountPrepare) and prepares it again
// (CountReprepare), for a count of each under callgrind:
//   valgrind --tool=callgrind --toggle-collect='*CountReprepare*'
//       talvik_prepare_bench --count
// (and the same with CountFloor, CountPrepare); the ratio of two counts is
// the figure.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "plugin/processor.h"
#include "ratio_reporter.h"
#include "refdata/blowfish.h"
#include "refdata/reference_data.h"
#include "refdata/table_key.h"
#include "refdata/table_layout.h"
#include "refdata/table_reader.h"
#include "refdata/table_scan.h"
#include "refdata/table_set_builder.h"
#include "tools/table_generator.h"

namespace talvik {
namespace {

namespace fs = std::filesystem;

// The generated set, enciphered once for all benchmarks and removed at exit.
class GeneratedSet {
 public:
  GeneratedSet() {
    std::string pattern = (fs::temp_directory_path() / "talvik-prepare-bench-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    const char* rows = getenv("TALVIK_BENCH_ROWS");
    const GeneratedSources made =
        GenerateTableSources(root_ / "src", fs::path(TALVIK_SOURCE_DIR) / "tables" / "demo",
                             rows ? std::strtoull(rows, nullptr, 10) : 1000000);
    BuildTableSet(root_ / "src", root_ / "set", kTableKey);
    BuildTableSet(root_ / "src", root_ / "wrong-key", "another key");
    prefix_ = (root_ / "set").string() + "/";
    wrongKeyPrefix_ = (root_ / "wrong-key").string() + "/";
    for (const TableLayout& layout : kTableLayouts) {
      plainBytes_ += fs::file_size(prefix_ + std::string(layout.fileName));
    }
    std::cerr << "generated set: " << made.rows << " records, " << plainBytes_ << " plain bytes in "
              << prefix_ << "\n";
  }
  ~GeneratedSet() { fs::remove_all(root_); }

  const std::string& prefix() const { return prefix_; }
  // The same set enciphered with another key: garbage to the loader.
  const std::string& wrongKeyPrefix() const { return wrongKeyPrefix_; }
  const fs::path& root() const { return root_; }
  uint64_t plainBytes() const { return plainBytes_; }

 private:
  fs::path root_;
  std::string prefix_;
  std::string wrongKeyPrefix_;
  uint64_t plainBytes_ = 0;
};

const GeneratedSet& Set() {
  static GeneratedSet set;
  return set;
}

long ResidentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs in a fresh process (the benchmark program started again with
// --peak-of): loads or prepares once and prints the peak resident memory that
// added, in bytes. A fresh process, because memory freed by earlier runs stays
// with the allocator and would hide the peak.
int MeasurePeak(const std::string& what, const std::string& prefix) {
  const long before = ResidentKilobytes();
  if (what == "load") {
    ReferenceData data;
    if (!data.load(prefix)) return 1;
  } else {
    Processor processor;
    processor.Prepare(prefix.c_str());
    if (what == "reprepare") processor.Prepare(prefix.c_str());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::cout << (usage.ru_maxrss - before) * 1024 << "\n";
  return 0;
}

// The peak of `what` on the generated set as a multiple of its plain size.
double PeakTimesPlain(const std::string& what) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return -1;
  std::string command = "'";
  command.append(self.string()).append("' --peak-of ").append(what);
  command.append(" '").append(Set().prefix()).append("'");
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  double bytes = -1;
  if (fscanf(pipe, "%lf", &bytes) != 1) bytes = -1;
  if (pclose(pipe) != 0) return -1;
  return bytes / static_cast<double>(Set().plainBytes());
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Set().plainBytes()));
}

void BM_DecipherOnly(benchmark::State& state) {
  const std::string& prefix = Set().prefix();
  Blowfish cipher;
  cipher.setKey(kTableKey);
  char buffer[4096];
  for (auto _ : state) {
    for (const TableLayout& layout : kTableLayouts) {
      std::ifstream in(prefix + std::string(layout.fileName), std::ios::binary);
      while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        auto* bytes = reinterpret_cast<uint8_t*>(buffer);
        cipher.decipherBuffer(bytes, bytes, static_cast<size_t>(in.gcount()));
        benchmark::DoNotOptimize(buffer);
      }
    }
  }
  SetBytes(state);
}
BENCHMARK(BM_DecipherOnly)->Unit(benchmark::kMillisecond);

void BM_ReadFields(benchmark::State& state) {
  const std::string& prefix = Set().prefix();
  for (auto _ : state) {
    for (const TableLayout& layout : kTableLayouts) {
      TableScan scan = ScanTable(prefix + std::string(layout.fileName), layout, kTableKey);
      benchmark::DoNotOptimize(scan);
      if (!scan.clean()) state.SkipWithError("the generated set does not read cleanly");
    }
  }
  SetBytes(state);
}
BENCHMARK(BM_ReadFields)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  const std::string& prefix = Set().prefix();
  for (auto _ : state) {
    state.PauseTiming();
    auto data = std::make_unique<ReferenceData>();
    state.ResumeTiming();
    try {
      if (!data->load(prefix)) state.SkipWithError("the generated set does not load");
    } catch (const LoadError& e) {
      state.SkipWithError(e.what());
    }
    state.PauseTiming();
    data.reset();  // freeing the tables is not part of loading
    state.ResumeTiming();
  }
  SetBytes(state);
  state.counters["peak_x_plain"] = PeakTimesPlain("load");
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// Damaged input at full size ends cleanly and no slower than good input: the
// set enciphered with another key, and one record of 256 MiB without a line
// feed (blocks of "xxxxxxxx", alike under the block-by-block cipher).
void BM_ReadWrongKey(benchmark::State& state) {
  const std::string& prefix = Set().wrongKeyPrefix();
  for (auto _ : state) {
    for (const TableLayout& layout : kTableLayouts) {
      TableScan scan = ScanTable(prefix + std::string(layout.fileName), layout, kTableKey);
      benchmark::DoNotOptimize(scan);
    }
  }
  SetBytes(state);
}
BENCHMARK(BM_ReadWrongKey)->Unit(benchmark::kMillisecond);

void BM_RecordWithoutLineFeed(benchmark::State& state) {
  constexpr size_t kSize = size_t{256} << 20;
  const std::string path = (Set().root() / "no-line-feed.csv.enc").string();
  if (!fs::exists(path)) {
    std::string block = "xxxxxxxx";
    Blowfish cipher;
    cipher.setKey(kTableKey);
    auto* bytes = reinterpret_cast<uint8_t*>(block.data());
    cipher.encipherBuffer(bytes, bytes, block.size());
    std::string chunk;
    for (int i = 0; i < 8192; ++i) chunk += block;
    std::ofstream out(path, std::ios::binary);
    for (size_t written = 0; written < kSize; written += chunk.size()) out << chunk;
  }
  for (auto _ : state) {
    TableReader reader;
    reader.open(path, kTableKey, {});
    if (reader.nextRecord() != 1 || reader.fields()[0].size() != kSize ||
        reader.nextRecord() != 0) {
      state.SkipWithError("the long record was not read whole");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_RecordWithoutLineFeed)->Unit(benchmark::kMillisecond);

// The first preparation of a processor, as a host's CS_Prepare after loading
// the plug-in.
void BM_Prepare(benchmark::State& state) {
  const std::string& prefix = Set().prefix();
  bool prepared = true;
  for (auto _ : state) {
    state.PauseTiming();
    auto processor = std::make_unique<Processor>();
    state.ResumeTiming();
    prepared = processor->Prepare(prefix.c_str()) && prepared;
    if (!processor->lastPrepare().loaded) state.SkipWithError("the generated set does not load");
    state.PauseTiming();
    state.counters["modes_failed"] =
        static_cast<double>(processor->lastPrepare().failedModes.size());
    processor.reset();
    state.ResumeTiming();
  }
  SetBytes(state);
  state.counters["peak_x_plain"] = PeakTimesPlain("prepare");
}
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond);

// A repeated preparation, which also frees the tables of the one before.
void BM_Reprepare(benchmark::State& state) {
  const std::string& prefix = Set().prefix();
  auto processor = std::make_unique<Processor>();
  processor->Prepare(prefix.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(processor->Prepare(prefix.c_str()));
  if (!processor->lastPrepare().loaded) state.SkipWithError("the generated set does not load");
  SetBytes(state);
  state.counters["peak_x_plain"] = PeakTimesPlain("reprepare");
}
BENCHMARK(BM_Reprepare)->Unit(benchmark::kMillisecond);

__attribute__((noipa)) bool CountFloor(const std::string& prefix) {
  bool clean = true;
  for (const TableLayout& layout : kTableLayouts) {
    TableScan scan = ScanTable(prefix + std::string(layout.fileName), layout, kTableKey);
    benchmark::DoNotOptimize(scan);
    clean = scan.clean() && clean;
  }
  return clean;
}

__attribute__((noipa)) bool CountPrepare(Processor& processor, const std::string& prefix) {
  processor.Prepare(prefix.c_str());
  return processor.lastPrepare().loaded;
}

__attribute__((noipa)) bool CountReprepare(Processor& processor, const std::string& prefix) {
  processor.Prepare(prefix.c_str());
  return processor.lastPrepare().loaded;
}

int CountAll() {
  const std::string& prefix = Set().prefix();
  Processor processor;
  const bool counted =
      CountFloor(prefix) && CountPrepare(processor, prefix) && CountReprepare(processor, prefix);
  if (!counted) std::fprintf(stderr, "the generated set does not read or load cleanly\n");
  return counted ? 0 : 1;
}

}  // namespace
}  // namespace talvik

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--peak-of") {
    return talvik::MeasurePeak(argv[2], argv[3]);
  }
  if (argc == 2 && std::string(argv[1]) == "--count") return talvik::CountAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  talvik::RatioReporter reporter(
      {{"BM_Prepare", "BM_ReadFields", 2.0}, {"BM_Reprepare", "BM_ReadFields", 2.0}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
