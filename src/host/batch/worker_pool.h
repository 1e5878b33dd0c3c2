// WorkerPool: groups batches in worker processes forked from the command after
// the plug-in was prepared, so each worker has its own copy of the processor
// and none needs a lock. Batches go to whichever worker has room, at most
// kBatchesPerWorker at a time, and results come back in input order; the
// number of batches between reading and writing is bounded, so memory does
// not grow with the input. Each batch in flight has a shared slot (see
// shared_slots.h) its text and output travel in; the pipes carry the rest.
//
// A worker that dies (a fault in the grouper) is replaced. The batch it was
// grouping is split into single spells, which are grouped one by one, so
// that only a spell the grouper cannot get through is lost to grouping: it is
// written as error records, and no record is lost.
#ifndef TALVIK_HOST_BATCH_WORKER_POOL_H_
#define TALVIK_HOST_BATCH_WORKER_POOL_H_

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/batch/batch.h"
#include "host/batch/shared_slots.h"

namespace talvik::host {

class WorkerPool {
 public:
  // What a worker does with a batch.
  using Work = std::function<BatchResult(Batch&)>;
  // The batch as single spells, in order (at least one).
  using Split = std::function<std::vector<Batch>(const Batch&)>;
  // Error records for a batch the grouper could not get through.
  using Fail = std::function<BatchResult(const Batch&, const std::string& reason)>;

  static constexpr size_t kBatchesPerWorker = 2;

  WorkerPool(Work work, Split split, Fail fail);
  // Ends the workers and waits for them.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Forks the workers; false with `error` set when that failed.
  bool start(int workers, std::string& error);

  // Takes batches from `next` until it returns false and hands each result to
  // `deliver` in input order; stops when `deliver` returns false. False, with
  // `error` set, when the pool itself failed.
  bool run(const std::function<bool(Batch&)>& next,
           const std::function<bool(BatchResult&)>& deliver, std::string& error);

  // How many workers had to be replaced, and how many batches were grouped
  // again spell by spell because a worker died on them.
  uint64_t replacedWorkers() const { return replaced_; }
  uint64_t splitBatches() const { return splitBatches_; }

 private:
  struct Worker {
    pid_t pid = -1;
    int toWorker = -1;
    int fromWorker = -1;
    std::string outbox;
    size_t sent = 0;
    std::string inbox;
    size_t received = 0;
    std::deque<uint64_t> tasks;
  };
  struct Task {
    uint64_t sequence = 0;
    int piece = -1;  // index among the single spells of a split batch, or -1
    int slot = -1;   // the shared slot, while a worker holds the task
    Batch batch;
  };
  struct Pieces {
    std::vector<BatchResult> results;
    std::vector<bool> done;
    size_t remaining = 0;
  };

  bool spawn(Worker& worker, std::string& error);
  void stop(Worker& worker);
  void assign(Worker& worker, uint64_t taskId);
  bool flush(Worker& worker);
  // False when the worker is gone.
  bool receive(Worker& worker, std::string& error);
  bool replace(Worker& worker, std::string& error);
  void complete(uint64_t taskId, BatchResult&& result);
  void releaseSlot(uint64_t taskId);
  Worker* roomiest();

  Work work_;
  Split split_;
  Fail fail_;
  SharedSlots slots_;
  std::vector<Worker> workers_;
  std::map<uint64_t, Task> tasks_;  // in flight, by task id
  std::deque<uint64_t> retry_;      // tasks to send again
  std::map<uint64_t, Pieces> pieces_;
  std::map<uint64_t, BatchResult> ready_;
  uint64_t nextTask_ = 0;
  uint64_t replaced_ = 0;
  uint64_t splitBatches_ = 0;
  int idleDeaths_ = 0;  // workers in a row that died holding no work
};

// The cores this process may run on: the number of workers when none is asked for.
int AvailableCores();

}  // namespace talvik::host

#endif  // TALVIK_HOST_BATCH_WORKER_POOL_H_
