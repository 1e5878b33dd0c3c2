// The cost of the plug-in boundary per request, apart from any grouping:
//   BM_ReadAndAnswer/N  a request of N episodes naming no mode: parsing it into
//                       records and writing the response (the unknown-method
//                       answer, which lists every episode)
//   BM_Schema           writing the schema document of the prepared modes
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "plugin/processor.h"

namespace {

std::string Request(int episodes) {
  std::string request = R"({"Group":"NONE","Spell":{"Id":"S1","Episodes":[)";
  for (int i = 0; i < episodes; ++i) {
    if (i) request += ',';
    request += R"({"Id":")" + std::to_string(i) +
               R"(","Age":"54","SEX":"1","CLASSPAT":"1","ADMIMETH":"11","EpiDur":"3",)"
               R"("Diagnosis":["K358","I10X","E119"],"Procedure":["H011","Y751","Z942"]})";
  }
  return request + "]}}";
}

void BM_ReadAndAnswer(benchmark::State& state) {
  auto processor = std::make_unique<talvik::Processor>();
  const std::string request = Request(static_cast<int>(state.range(0)));
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    benchmark::DoNotOptimize(processor->Process(0, request.c_str(), buffer.data(),
                                                static_cast<unsigned>(buffer.size())));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * request.size()));
}
BENCHMARK(BM_ReadAndAnswer)->Arg(1)->Arg(87);

void BM_Schema(benchmark::State& state) {
  auto processor = std::make_unique<talvik::Processor>();
  processor->Prepare(TALVIK_DEMO_TABLES);
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        processor->GetSchema(buffer.data(), static_cast<unsigned>(buffer.size())));
  }
}
BENCHMARK(BM_Schema);

}  // namespace

BENCHMARK_MAIN();
