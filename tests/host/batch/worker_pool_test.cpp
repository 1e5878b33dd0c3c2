// WorkerPool: results come back in input order however the workers finish,
// and a worker that dies on a batch costs only the spell it died on.
#include "host/batch/worker_pool.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

namespace talvik::host {
namespace {

// A batch's lines; "slow" lines take a while, a "die" line kills the worker.
BatchResult Work(Batch& batch) {
  BatchResult result;
  result.sequence = batch.sequence;
  std::istringstream lines(batch.text);
  for (std::string line; std::getline(lines, line);) {
    if (line == "die") raise(SIGKILL);
    if (line.starts_with("slow")) usleep(20000);
    result.output += "grouped " + line + "\n";
    ++result.stats.records;
  }
  return result;
}

std::vector<Batch> SplitLines(const Batch& batch) {
  std::vector<Batch> pieces;
  std::istringstream lines(batch.text);
  for (std::string line; std::getline(lines, line);) {
    Batch piece;
    piece.text = line + "\n";
    pieces.push_back(piece);
  }
  return pieces;
}

BatchResult FailAll(const Batch& batch, const std::string& reason) {
  BatchResult result;
  result.output = "failed " + batch.text.substr(0, batch.text.find('\n')) + ": " + reason + "\n";
  result.stats.errorRecords = 1;
  return result;
}

struct PoolRun {
  bool ok = false;
  std::string error;
  std::string output;
  GroupStats stats;
  uint64_t replaced = 0;
  uint64_t split = 0;
};

// Feeds `batches` (one text each) through a pool of `workers`.
PoolRun RunPool(const std::vector<std::string>& batches, int workers, size_t deliverAtMost = ~0u) {
  PoolRun run;
  WorkerPool pool(Work, SplitLines, FailAll);
  if (!pool.start(workers, run.error)) return run;
  size_t taken = 0;
  size_t delivered = 0;
  run.ok = pool.run(
      [&](Batch& batch) {
        if (taken == batches.size()) return false;
        batch.text = batches[taken++];
        return true;
      },
      [&](BatchResult& result) {
        run.output += result.output;
        run.stats.add(result.stats);
        return ++delivered < deliverAtMost;
      },
      run.error);
  run.replaced = pool.replacedWorkers();
  run.split = pool.splitBatches();
  return run;
}

TEST(WorkerPoolTest, ResultsComeInInputOrderWhoeverFinishesFirst) {
  std::vector<std::string> batches;
  std::string expected;
  for (int i = 0; i < 24; ++i) {
    // Early batches are slow, so later ones finish first on other workers.
    const std::string line = (i % 4 == 0 ? "slow " : "fast ") + std::to_string(i);
    batches.push_back(line + "\n");
    expected += "grouped " + line + "\n";
  }
  for (int workers : {1, 3, 8}) {
    const PoolRun run = RunPool(batches, workers);
    ASSERT_TRUE(run.ok) << run.error;
    EXPECT_EQ(run.output, expected) << workers << " workers";
    EXPECT_EQ(run.stats.records, batches.size());
    EXPECT_EQ(run.replaced, 0u);
  }
  EXPECT_TRUE(RunPool({}, 2).ok);  // no input at all
}

TEST(WorkerPoolTest, AWorkerThatDiesCostsOnlyItsSpell) {
  const PoolRun run = RunPool({"a\nb\n", "c\ndie\nd\n", "e\n", "slow f\n"}, 2);
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output,
            "grouped a\ngrouped b\n"
            "grouped c\n"
            "failed die: stopped the grouper (signal 9, Killed) and is not grouped\n"
            "grouped d\n"
            "grouped e\ngrouped slow f\n");
  EXPECT_EQ(run.stats.records, 6u);
  EXPECT_EQ(run.stats.errorRecords, 1u);
  EXPECT_EQ(run.replaced, 2u);  // once on the batch, once on its single spell
  EXPECT_EQ(run.split, 1u);
}

TEST(WorkerPoolTest, StopsWhenTheWriterGivesUp) {
  const PoolRun run = RunPool({"a\n", "b\n", "c\n", "d\n", "e\n"}, 2, 2);
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output, "grouped a\ngrouped b\n");
}

}  // namespace
}  // namespace talvik::host
