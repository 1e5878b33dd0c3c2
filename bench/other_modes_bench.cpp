// The cost of one request in the emergency medicine, non-admitted consultation
// and renal modes, with the demonstration tables, response included:
//   BM_Emergency/N     an attendance of N investigations and N treatments
//                      (N * N combinations tried)
//   BM_Consultation    an attendance with an operative procedure, a combination,
//                      three unbundled procedures and palliative care
//   BM_Renal           a haemodialysis record with its virus markers
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "plugin/processor.h"

namespace {

// `count` two-digit codes from `first` on, as JSON strings.
std::string Codes(int count, int first) {
  std::string codes;
  for (int i = 0; i < count; ++i) {
    const int value = first + i;
    codes += i ? ",\"" : "\"";
    codes += static_cast<char>('0' + value / 10 % 10);
    codes += static_cast<char>('0' + value % 10);
    codes += '"';
  }
  return codes;
}

void Run(benchmark::State& state, const std::string& request) {
  auto processor = std::make_unique<talvik::Processor>();
  if (!processor->Prepare(TALVIK_DEMO_TABLES)) {
    state.SkipWithError("the demonstration tables did not prepare");
    return;
  }
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    benchmark::DoNotOptimize(processor->Process(0, request.c_str(), buffer.data(),
                                                static_cast<unsigned>(buffer.size())));
  }
}

void BM_Emergency(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Run(state, R"({"Group":"EM","Spell":{"Id":"S","Episodes":[{"Id":"1","Age":"40",)"
             R"("AEPatGroup":"70","Invest":[)" +
                 Codes(n, 1) + R"(],"Treat":[)" + Codes(n, 1) + "]}]}}");
}
BENCHMARK(BM_Emergency)->Arg(1)->Arg(5)->Arg(20);

void BM_Consultation(benchmark::State& state) {
  Run(state, R"({"Group":"NAC","Spell":{"Id":"S","Episodes":[{"Id":"1","Age":"70","SEX":"2",)"
             R"("MAINSPEF":"300","TRETSPEF":"315","FIRSTATT":"1","SPCDAYS":"3",)"
             R"("Procedure":["g451","U211","Y981","X701","U501","X403"]}]}})");
}
BENCHMARK(BM_Consultation);

void BM_Renal(benchmark::State& state) {
  Run(state, R"({"Group":"NRD","Spell":{"Id":"S","Episodes":[{"Id":"1","RenalMod":"HD",)"
             R"("RenalSite":"HOSP","RenalAccess":"AVF","HBV":"neg","HCV":"pos","HIV":"NEG",)"
             R"("Age":"50"}]}})");
}
BENCHMARK(BM_Renal);

}  // namespace

BENCHMARK_MAIN();
