// The cost of pricing a grouped record beside the cost of grouping it:
//   BM_Group/W          each request of workload W through the processor
//   BM_GroupAndPrice/W  the same, then priced with the demonstration tariffs and
//                       the "Price" member added to the response, as a command
//                       that groups with tariffs does
//   BM_GroupAndPriceAmounts/W  the same with the components' amounts alone, not
//                       their inputs and arithmetic (PricingOptions::explained)
//   BM_Price/W          the pricing alone, on the responses grouped beforehand
//   BM_Read/W           the reading of what pricing needs of the texts, alone
//   BM_PriceRead/W      the pricing of records read beforehand, for the amounts
// Workloads: apc, the admitted patient care examples; all, every example
// request (examples/*.jsonl), each asking for the stay pricing reads. After
// the run each ratio of grouping and pricing over grouping alone is printed
// with its target, at most 1.1.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/pricing/price_writer.h"
#include "host/pricing/pricer.h"
#include "host/pricing/pricing_request.h"
#include "host/tables/response_buffer.h"
#include "host/tables/table_set.h"
#include "ratio_reporter.h"

namespace {

namespace fs = std::filesystem;
using talvik::host::Pricer;

struct Workload {
  std::vector<std::string> requests;
  std::vector<std::string> responses;
};

// The example requests whose file name begins with `prefix`, grouped once.
Workload Load(const std::string& prefix, talvik::host::TableSet& tables) {
  Workload workload;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(TALVIK_SOURCE_DIR "examples")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".jsonl" && name.starts_with(prefix) &&
        name.find(".expected.") == std::string::npos &&
        name.find(".explain.") == std::string::npos) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) continue;
      workload.requests.push_back(talvik::host::RequestWithPricingItems(line));
      workload.responses.push_back(tables.group(workload.requests.back()));
    }
  }
  return workload;
}

struct Fixture {
  Fixture() : tables(TALVIK_DEMO_TABLES) {
    tables.prepare();
    std::vector<talvik::host::TariffFault> faults;
    tariffs = talvik::host::TariffSet::load(TALVIK_SOURCE_DIR "tariffs/demo", faults);
    apc = Load("apc-", tables);
    all = Load("", tables);
  }
  const Workload& workload(int64_t which) const { return which == 0 ? apc : all; }

  talvik::host::TableSet tables;
  std::unique_ptr<talvik::host::TariffSet> tariffs;
  Workload apc;
  Workload all;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// As a command would: the response written out with its price.
void PriceInto(Pricer& pricer, const std::string& request, std::string_view response,
               talvik::host::PriceResult& price, std::string& out) {
  pricer.price(request, response, price);
  out.assign(response);
  talvik::host::AddPriceMember(out, price, pricer.tariffs().manifest());
}

void BM_Group(benchmark::State& state) {
  Fixture& fixture = Shared();
  const Workload& workload = fixture.workload(state.range(0));
  talvik::host::ResponseBuffer buffer(fixture.tables.processor());
  for (auto _ : state) {
    for (const std::string& request : workload.requests) {
      benchmark::DoNotOptimize(buffer.process(request.c_str()).size());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(workload.requests.size()));
}

void GroupAndPrice(benchmark::State& state, bool explained) {
  Fixture& fixture = Shared();
  const Workload& workload = fixture.workload(state.range(0));
  talvik::host::ResponseBuffer buffer(fixture.tables.processor());
  Pricer pricer(*fixture.tariffs, {"", explained});
  talvik::host::PriceResult price;
  std::string out;
  for (auto _ : state) {
    for (const std::string& request : workload.requests) {
      PriceInto(pricer, request, buffer.process(request.c_str()), price, out);
      benchmark::DoNotOptimize(out.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(workload.requests.size()));
}

void BM_GroupAndPrice(benchmark::State& state) { GroupAndPrice(state, true); }
void BM_GroupAndPriceAmounts(benchmark::State& state) { GroupAndPrice(state, false); }

void BM_Price(benchmark::State& state) {
  Fixture& fixture = Shared();
  const Workload& workload = fixture.workload(state.range(0));
  Pricer pricer(*fixture.tariffs);
  talvik::host::PriceResult price;
  std::string out;
  for (auto _ : state) {
    for (size_t i = 0; i < workload.requests.size(); ++i) {
      PriceInto(pricer, workload.requests[i], workload.responses[i], price, out);
      benchmark::DoNotOptimize(out.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(workload.requests.size()));
}

// The reading of what pricing needs of the two texts, alone.
void BM_Read(benchmark::State& state) {
  Fixture& fixture = Shared();
  const Workload& workload = fixture.workload(state.range(0));
  talvik::host::GroupedRecordReader reader(
      talvik::host::PricedItems(*fixture.tariffs, talvik::host::PricingOptions()));
  talvik::host::GroupedRecord record;
  for (auto _ : state) {
    for (size_t i = 0; i < workload.requests.size(); ++i) {
      reader.read(workload.requests[i], workload.responses[i], record);
      benchmark::DoNotOptimize(record.hrg.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(workload.requests.size()));
}

// The pricing of records read beforehand, for the amounts alone.
void BM_PriceRead(benchmark::State& state) {
  Fixture& fixture = Shared();
  const Workload& workload = fixture.workload(state.range(0));
  const talvik::host::PricingOptions options{"", false};
  talvik::host::GroupedRecordReader reader(talvik::host::PricedItems(*fixture.tariffs, options));
  std::vector<talvik::host::GroupedRecord> records(workload.requests.size());
  for (size_t i = 0; i < records.size(); ++i) {
    reader.read(workload.requests[i], workload.responses[i], records[i]);
  }
  const Pricer pricer(*fixture.tariffs, options);
  talvik::host::PriceResult price;
  for (auto _ : state) {
    for (const talvik::host::GroupedRecord& record : records) {
      pricer.price(record, price);
      benchmark::DoNotOptimize(price.total);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
}

BENCHMARK(BM_Group)->Arg(0)->Arg(1)->ArgName("apc0_all1");
BENCHMARK(BM_GroupAndPrice)->Arg(0)->Arg(1)->ArgName("apc0_all1");
BENCHMARK(BM_GroupAndPriceAmounts)->Arg(0)->Arg(1)->ArgName("apc0_all1");
BENCHMARK(BM_Price)->Arg(0)->Arg(1)->ArgName("apc0_all1");
BENCHMARK(BM_Read)->Arg(0)->Arg(1)->ArgName("apc0_all1");
BENCHMARK(BM_PriceRead)->Arg(0)->Arg(1)->ArgName("apc0_all1");

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!Shared().tariffs) {
    std::fprintf(stderr, "the demonstration tariffs did not load\n");
    return 1;
  }
  talvik::RatioReporter reporter({
      {"BM_GroupAndPrice/apc0_all1:0", "BM_Group/apc0_all1:0", 1.1},
      {"BM_GroupAndPrice/apc0_all1:1", "BM_Group/apc0_all1:1", 1.1},
      {"BM_GroupAndPriceAmounts/apc0_all1:0", "BM_Group/apc0_all1:0", 1.1},
      {"BM_GroupAndPriceAmounts/apc0_all1:1", "BM_Group/apc0_all1:1", 1.1},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
