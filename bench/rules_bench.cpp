// The rule engine on one realistic admitted-care record (12 diagnoses, 10
// procedures with approach and site codes) against a table set shaped like a
// classification year's (CC list of 600 codes, 300 combination codes, a
// procedure trigger six groups deep):
//   BM_MatchTrigger/0|1   the trigger search that fires on the last row of the
//                         last group (36 rule sets), without and with the DGVP
//                         exclusion
//   BM_MatchTriggerFirst  a search that fires on its first row
//   BM_CombinationNoHit   CombinationLogic::apply where no code combines
//   BM_CombinationHits    ... where two codes are looked at and one combines
//                         (includes restoring the list, see BM_RestoreOnly)
//   BM_RestoreOnly        copying the ten procedures back, the floor of the above
//   BM_ProcedureHrg       dominant procedure and its trigger search
//   BM_DiagnosisHrg       primary diagnosis and its trigger search
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "refdata/reference_data.h"
#include "rules/code_delete_logic.h"
#include "rules/combination_logic.h"
#include "rules/diagnosis_hrg_logic.h"
#include "rules/procedure_hrg_logic.h"
#include "rules/rule_evaluator.h"
#include "support/table_fixture.h"

namespace talvik {
namespace {

std::string Code(char letter, int number) {
  char text[8];
  std::snprintf(text, sizeof text, "%c%03d", letter, number % 1000);
  return text;
}

test::PlainTables BenchTables() {
  test::PlainTables t;
  std::string& lists = t.lists;
  for (int i = 0; i < 18; ++i) lists += "Approach," + Code('Y', 751 + i) + ",0\n";
  for (int i = 0; i < 12; ++i) lists += "Site," + Code('Z', 941 + i) + ",0\n";
  for (int i = 0; i < 600; ++i)
    lists += "APC_CC," + Code('J', i) + "," + std::to_string(i % 9) + "\n";
  for (int i = 0; i < 400; ++i)
    lists += "ProcHier," + Code('H', i) + "," + std::to_string(i) + "\n";
  for (int k = 0; k < 40; ++k) {
    for (int i = 0; i < 50; ++i) {
      lists += "APC_PROC_" + std::to_string(k) + "," + Code('Q', k * 50 + i) + ",0\n";
    }
  }
  for (int age = 0; age < 19; ++age) lists += "APC_CHILD," + std::to_string(age) + ",0\n";
  lists += "APC_SEX,1,0\nAPC_SEX,2,0\nAPC_ELECTIVE,11,0\nAPC_ELECTIVE,12,0\nAPC_ELECTIVE,13,0\n";

  std::string& rules = t.ruleDefs;
  rules += "APC_TRUE,True,,,,,\n";
  rules += "APC_CHILD,DataItemInList,Age,1,1,,APC_CHILD\n";
  rules += "APC_ELECTIVE,DataItemInList,ADMIMETH,1,1,,APC_ELECTIVE\n";
  rules += "APC_ANY_SEX,DataItemInList,SEX,1,1,,APC_SEX\n";
  for (int k = 0; k < 40; ++k) {
    // A procedure in a list, then a CC score over the secondary diagnoses.
    const std::string name = "APC_ROW_" + std::to_string(k);
    rules += name + ",DataItemInList,Procedure,1,99,,APC_PROC_" + std::to_string(k) + "\n";
    rules += name + ",SumListValues,Diagnosis,2,99," + std::to_string(k % 7 + 2) + ",APC_CC\n";
    rules += "APC_CC_" + std::to_string(k) + ",SumListValues,Diagnosis,2,99," +
             std::to_string(40 - k) + ",APC_CC\n";
  }
  rules += "APC_WITH_SITE,RelDataItemInList,Procedure,,,,Site\n";
  rules += "APC_NEVER,DataItemInList,Procedure,1,99,,APC_PROC_39\n";

  // H011: the gates of groups 0-2 fail (child), 3-4 hold but every row fails,
  // group 5 holds and fires on its last row. H120: fires at once.
  std::string& triggers = t.triggers;
  const char* gates[] = {"APC_CHILD",   "APC_ELECTIVE", "APC_CHILD",
                         "APC_ANY_SEX", "APC_ELECTIVE", "APC_ANY_SEX"};
  for (int g = 0; g < 6; ++g) {
    for (int r = 0; r < 6; ++r) {
      const bool last = g == 5 && r == 5;
      const std::string rule = last ? "APC_CC_39" : "APC_ROW_" + std::to_string(g * 6 + r);
      triggers += "Core1,OPCS,H011," + rule + ",FZ" + std::to_string(10 + g) +
                  static_cast<char>('A' + r) + ",," + gates[g] + ",\n";
    }
  }
  triggers += "Core1,OPCS,H120,APC_TRUE,FZ20A,,APC_ANY_SEX,\n";
  triggers += "Core1,ICD,J012,APC_CC_30,DZ10A,,APC_ANY_SEX,\n";
  triggers += "Core1,ICD,J012,APC_CC_38,DZ10B,,APC_ANY_SEX,\n";

  for (int i = 0; i < 300; ++i) {
    t.combinations += Code('W', i) + ",APC_NEVER," + Code('X', i) + "\n";
    t.combinations += Code('W', i) + ",APC_WITH_SITE," + Code('X', i + 300) + "\n";
  }
  return t;
}

struct Bench {
  Bench() : data(test::LoadTables(BenchTables())) {
    if (!evaluator.prepare(*data) || !deleter.prepare(*data) ||
        !combination.prepare(deleter, evaluator, *data) || !diagnosis.prepare(evaluator, *data) ||
        !procedure.prepare(evaluator, *data)) {
      std::abort();
    }
    record.items = {{"Age", "67"},
                    {"SEX", "2"},
                    {"ADMIMETH", "11"},
                    {"DGVP", "H011"},
                    {"GateTriggerField", "Procedure"},
                    {"GateTriggerPos", "0"}};
    record.arrays["Diagnosis"] = {"J012", "J003", "I10X", "J010", "E119", "J040",
                                  "N183", "J050", "Z921", "J060", "F171", "J070"};
    // Rules on CC lists read "DiagnosisCC" (the loader renames them).
    record.arrays["DiagnosisCC"] = record.arrays["Diagnosis"];
    record.arrays["Procedure"] = {"H011", "Y751", "Z941", "H120", "Y752",
                                  "",     "W017", "Z943", "H300", "Y761"};
    record.arrays["ProcedureOld"] = record.arrays["Procedure"];
  }

  std::unique_ptr<ReferenceData> data;
  RuleEvaluator evaluator;
  CodeDeleteLogic deleter;
  CombinationLogic combination;
  DiagnosisHRGLogic diagnosis;
  ProcedureHRGLogic procedure;
  EpisodeRecord record;
};

Bench& Shared() {
  static Bench bench;
  return bench;
}

void BM_MatchTrigger(benchmark::State& state) {
  Bench& b = Shared();
  const TriggerGroups& groups = *b.data->triggerGroups("Core1", "OPCS", "H011");
  const bool excludeDgvp = state.range(0) != 0;
  TriggerMatch match;
  for (auto _ : state) {
    bool found = b.evaluator.matchTrigger(b.record, groups, match, excludeDgvp);
    benchmark::DoNotOptimize(found);
  }
  if (match.row == nullptr || match.row->hrg != "FZ15F") state.SkipWithError("wrong row");
}
BENCHMARK(BM_MatchTrigger)->Arg(0)->Arg(1);

void BM_MatchTriggerFirst(benchmark::State& state) {
  Bench& b = Shared();
  const TriggerGroups& groups = *b.data->triggerGroups("Core1", "OPCS", "H120");
  TriggerMatch match;
  for (auto _ : state) {
    bool found = b.evaluator.matchTrigger(b.record, groups, match, false);
    benchmark::DoNotOptimize(found);
  }
  if (match.row == nullptr) state.SkipWithError("no row");
}
BENCHMARK(BM_MatchTriggerFirst);

void BM_CombinationNoHit(benchmark::State& state) {
  Bench& b = Shared();
  EpisodeRecord record = b.record;
  record.arrays["Procedure"][6] = "H301";
  for (auto _ : state) {
    bool applied = b.combination.apply(record);
    benchmark::DoNotOptimize(applied);
  }
}
BENCHMARK(BM_CombinationNoHit);

void BM_CombinationHits(benchmark::State& state) {
  Bench& b = Shared();
  EpisodeRecord record = b.record;
  StringList& procedures = record.arrays["Procedure"];
  const StringList& original = b.record.arrays.at("Procedure");
  for (auto _ : state) {
    procedures = original;
    bool applied = b.combination.apply(record);
    benchmark::DoNotOptimize(applied);
  }
  if (procedures[6] != "X317" || !procedures[7].empty()) state.SkipWithError("not combined");
}
BENCHMARK(BM_CombinationHits);

void BM_RestoreOnly(benchmark::State& state) {
  Bench& b = Shared();
  EpisodeRecord record = b.record;
  StringList& procedures = record.arrays["Procedure"];
  const StringList& original = b.record.arrays.at("Procedure");
  for (auto _ : state) {
    procedures = original;
    benchmark::DoNotOptimize(procedures.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RestoreOnly);

void BM_ProcedureHrg(benchmark::State& state) {
  Bench& b = Shared();
  EpisodeRecord record = b.record;
  for (auto _ : state) {
    bool grouped = b.procedure.group(record);
    benchmark::DoNotOptimize(grouped);
  }
  if (record.itemOrEmpty("DGVP") != "H300") state.SkipWithError("wrong DGVP");
}
BENCHMARK(BM_ProcedureHrg);

void BM_DiagnosisHrg(benchmark::State& state) {
  Bench& b = Shared();
  EpisodeRecord record = b.record;
  for (auto _ : state) {
    bool grouped = b.diagnosis.group(record);
    benchmark::DoNotOptimize(grouped);
  }
  if (!record.hasValue("DiagHRG")) state.SkipWithError("no candidate");
}
BENCHMARK(BM_DiagnosisHrg);

}  // namespace
}  // namespace talvik

BENCHMARK_MAIN();
