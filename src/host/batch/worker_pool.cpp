#include "host/batch/worker_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/batch/batch_wire.h"

namespace talvik::host {

namespace {

// A pipe holds 64 KiB, so a read brings at most that much.
constexpr size_t kReadChunk = 1u << 16;
// Workers that die before taking any work point at a fault of the pool, not
// of a record; this many in a row end the run.
constexpr int kMaxIdleDeaths = 3;

bool ReadExactly(int fd, char* data, size_t size) {
  while (size > 0) {
    ssize_t n = read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The life of a worker process: batches in, results out, until the command
// closes the pipe. It never returns, and never runs the command's exit code.
[[noreturn]] void WorkerMain(int in, int out, const WorkerPool::Work& work,
                             const SharedSlots& slots) {
  std::string frame;
  std::string reply;
  for (;;) {
    uint64_t length = 0;
    if (!ReadExactly(in, reinterpret_cast<char*>(&length), sizeof length)) _exit(0);
    frame.resize(sizeof length + length);
    std::memcpy(frame.data(), &length, sizeof length);
    if (!ReadExactly(in, frame.data() + sizeof length, length)) _exit(1);
    Batch batch;
    FrameSlot slot{&slots};
    if (!DecodeBatchFrame(frame, batch, &slot)) _exit(2);
    reply.clear();
    try {
      BatchResult result = work(batch);
      AppendResultFrame(result, reply, slot);
    } catch (...) {
      _exit(3);
    }
    if (!WriteAll(out, reply.data(), reply.size())) _exit(4);
  }
}

std::string DeathReason(int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    return std::string("stopped the grouper (signal ") + std::to_string(signal) + ", " +
           strsignal(signal) + ") and is not grouped";
  }
  if (WIFEXITED(status)) {
    return "stopped the grouper (its process exited with status " +
           std::to_string(WEXITSTATUS(status)) + ") and is not grouped";
  }
  return "stopped the grouper and is not grouped";
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

int AvailableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

WorkerPool::WorkerPool(Work work, Split split, Fail fail)
    : work_(std::move(work)), split_(std::move(split)), fail_(std::move(fail)) {}

WorkerPool::~WorkerPool() {
  for (Worker& worker : workers_) stop(worker);
}

bool WorkerPool::start(int workers, std::string& error) {
  // A worker that dies must not take the command with it when it is written to.
  signal(SIGPIPE, SIG_IGN);
  // Without shared memory every byte goes through the pipes, more slowly.
  std::string unshared;
  slots_.map(static_cast<size_t>(workers) * kBatchesPerWorker, unshared);
  workers_.resize(static_cast<size_t>(workers));
  for (Worker& worker : workers_) {
    if (!spawn(worker, error)) return false;
  }
  return true;
}

bool WorkerPool::spawn(Worker& worker, std::string& error) {
  int toWorker[2];
  int fromWorker[2];
  if (pipe2(toWorker, O_CLOEXEC) != 0) {
    error = std::string("cannot start a worker: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(fromWorker, O_CLOEXEC) != 0) {
    error = std::string("cannot start a worker: ") + std::strerror(errno);
    close(toWorker[0]);
    close(toWorker[1]);
    return false;
  }
  pid_t pid = fork();
  if (pid < 0) {
    error = std::string("cannot start a worker: ") + std::strerror(errno);
    for (int fd : {toWorker[0], toWorker[1], fromWorker[0], fromWorker[1]}) close(fd);
    return false;
  }
  if (pid == 0) {
    // The other workers' pipes stay with the command alone, or a worker would
    // keep another's input open and it would never see its end.
    for (const Worker& other : workers_) {
      if (other.toWorker >= 0) close(other.toWorker);
      if (other.fromWorker >= 0) close(other.fromWorker);
    }
    close(toWorker[1]);
    close(fromWorker[0]);
    WorkerMain(toWorker[0], fromWorker[1], work_, slots_);
  }
  close(toWorker[0]);
  close(fromWorker[1]);
  worker = Worker();
  worker.pid = pid;
  worker.toWorker = toWorker[1];
  worker.fromWorker = fromWorker[0];
  SetNonBlocking(worker.toWorker);
  SetNonBlocking(worker.fromWorker);
  // Larger pipes mean fewer wake-ups per batch; the default works as well.
  fcntl(worker.toWorker, F_SETPIPE_SZ, 1 << 20);
  fcntl(worker.fromWorker, F_SETPIPE_SZ, 1 << 20);
  return true;
}

void WorkerPool::stop(Worker& worker) {
  if (worker.toWorker >= 0) close(worker.toWorker);
  if (worker.fromWorker >= 0) close(worker.fromWorker);
  worker.toWorker = worker.fromWorker = -1;
  if (worker.pid > 0) {
    int status = 0;
    while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  worker.pid = -1;
}

void WorkerPool::assign(Worker& worker, uint64_t taskId) {
  Task& task = tasks_.at(taskId);
  const uint64_t sequence = task.batch.sequence;
  task.batch.sequence = taskId;  // the frame names the task, which names the batch
  task.slot = slots_.take();
  AppendBatchFrame(task.batch, worker.outbox, {&slots_, task.slot});
  task.batch.sequence = sequence;
  worker.tasks.push_back(taskId);
}

bool WorkerPool::flush(Worker& worker) {
  while (worker.sent < worker.outbox.size()) {
    ssize_t n = write(worker.toWorker, worker.outbox.data() + worker.sent,
                      worker.outbox.size() - worker.sent);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      return false;
    }
    worker.sent += static_cast<size_t>(n);
  }
  worker.outbox.clear();
  worker.sent = 0;
  return true;
}

bool WorkerPool::receive(Worker& worker, std::string& error) {
  bool open = true;
  for (;;) {
    // Read aside and appended: growing the inbox by a chunk before each read
    // would clear the whole chunk each time, however little came.
    char chunk[kReadChunk];
    ssize_t n = read(worker.fromWorker, chunk, sizeof chunk);
    if (n > 0) {
      worker.inbox.append(chunk, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) open = false;
    break;
  }
  for (;;) {
    std::string_view rest(worker.inbox.data() + worker.received,
                          worker.inbox.size() - worker.received);
    const size_t frameSize = CompleteFrameSize(rest);
    if (frameSize == 0) break;
    BatchResult result;
    const auto task = worker.tasks.empty() ? tasks_.end() : tasks_.find(worker.tasks.front());
    const int slot = task == tasks_.end() ? -1 : task->second.slot;
    if (!DecodeResultFrame(rest.substr(0, frameSize), result, {&slots_, slot}) ||
        worker.tasks.empty() || worker.tasks.front() != result.sequence) {
      error = "a worker process answered out of turn";
      return false;
    }
    worker.received += frameSize;
    worker.tasks.pop_front();
    releaseSlot(result.sequence);
    complete(result.sequence, std::move(result));
  }
  if (worker.received == worker.inbox.size()) {
    worker.inbox.clear();
    worker.received = 0;
  }
  return open;
}

bool WorkerPool::replace(Worker& worker, std::string& error) {
  close(worker.toWorker);
  close(worker.fromWorker);
  worker.toWorker = worker.fromWorker = -1;
  int status = 0;
  while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
  }
  worker.pid = -1;
  const std::string reason = DeathReason(status);
  std::deque<uint64_t> lost = std::move(worker.tasks);
  // It writes in none of their slots any more.
  for (uint64_t id : lost) releaseSlot(id);
  idleDeaths_ = lost.empty() ? idleDeaths_ + 1 : 0;
  if (idleDeaths_ >= kMaxIdleDeaths) {
    error = "worker processes keep stopping without work (" + reason + ")";
    return false;
  }
  if (!spawn(worker, error)) return false;
  ++replaced_;
  if (lost.empty()) return true;

  // Batches it had not begun are sent again; the one it was grouping is the
  // suspect.
  const uint64_t suspect = lost.front();
  lost.pop_front();
  for (uint64_t id : lost) retry_.push_back(id);
  const Task& task = tasks_.at(suspect);
  std::vector<Batch> pieces;
  if (task.piece < 0) pieces = split_(task.batch);
  if (pieces.size() <= 1) {
    complete(suspect, fail_(task.batch, reason));
    return true;
  }
  const uint64_t sequence = task.sequence;
  tasks_.erase(suspect);
  ++splitBatches_;
  Pieces& collected = pieces_[sequence];
  collected.results.resize(pieces.size());
  collected.done.assign(pieces.size(), false);
  collected.remaining = pieces.size();
  for (size_t i = pieces.size(); i-- > 0;) {
    const uint64_t id = nextTask_++;
    Task piece{sequence, static_cast<int>(i), -1, std::move(pieces[i])};
    piece.batch.sequence = sequence;
    tasks_.emplace(id, std::move(piece));
    retry_.push_front(id);
  }
  return true;
}

void WorkerPool::releaseSlot(uint64_t taskId) {
  auto it = tasks_.find(taskId);
  if (it == tasks_.end()) return;
  slots_.give(it->second.slot);
  it->second.slot = -1;
}

void WorkerPool::complete(uint64_t taskId, BatchResult&& result) {
  auto it = tasks_.find(taskId);
  if (it == tasks_.end()) return;
  const uint64_t sequence = it->second.batch.sequence;
  const int piece = it->second.piece;
  tasks_.erase(it);
  result.sequence = sequence;
  if (piece < 0) {
    ready_[sequence] = std::move(result);
    return;
  }
  Pieces& collected = pieces_[sequence];
  collected.results[static_cast<size_t>(piece)] = std::move(result);
  if (!collected.done[static_cast<size_t>(piece)]) {
    collected.done[static_cast<size_t>(piece)] = true;
    --collected.remaining;
  }
  if (collected.remaining > 0) return;
  BatchResult whole;
  whole.sequence = sequence;
  for (BatchResult& part : collected.results) {
    whole.output += part.output;
    whole.warnings += part.warnings;
    whole.tally += part.tally;
    whole.stats.add(part.stats);
  }
  pieces_.erase(sequence);
  ready_[sequence] = std::move(whole);
}

WorkerPool::Worker* WorkerPool::roomiest() {
  Worker* best = nullptr;
  for (Worker& worker : workers_) {
    if (worker.tasks.size() >= kBatchesPerWorker) continue;
    if (!best || worker.tasks.size() < best->tasks.size()) best = &worker;
  }
  return best;
}

bool WorkerPool::run(const std::function<bool(Batch&)>& next,
                     const std::function<bool(BatchResult&)>& deliver, std::string& error) {
  const uint64_t window = workers_.size() * kBatchesPerWorker;
  uint64_t nextSequence = 0;
  uint64_t nextDeliver = 0;
  bool inputDone = false;
  std::vector<pollfd> fds;
  for (;;) {
    // Results are written before work is handed out: writing them is what
    // opens the window, and a window opened after the hand-out would leave
    // nothing in flight to wake the wait below.
    for (auto it = ready_.find(nextDeliver); it != ready_.end(); it = ready_.find(nextDeliver)) {
      const bool delivered = deliver(it->second);
      ready_.erase(it);
      ++nextDeliver;
      if (!delivered) return true;
    }
    while (Worker* worker = roomiest()) {
      uint64_t id = 0;
      if (!retry_.empty()) {
        id = retry_.front();
        retry_.pop_front();
      } else if (!inputDone && nextSequence - nextDeliver < window) {
        Task task;
        if (!next(task.batch)) {
          inputDone = true;
          break;
        }
        task.sequence = nextSequence++;
        task.batch.sequence = task.sequence;
        id = nextTask_++;
        tasks_.emplace(id, std::move(task));
      } else {
        break;
      }
      assign(*worker, id);
    }
    if (inputDone && tasks_.empty() && retry_.empty() && ready_.empty()) return true;
    // Only a worker holding a batch can end the wait; with none, it would
    // never end.
    bool inFlight = false;
    for (const Worker& worker : workers_) inFlight = inFlight || !worker.tasks.empty();
    if (!inFlight) {
      error = "the worker pool has unfinished batches that no worker holds";
      return false;
    }

    fds.clear();
    for (const Worker& worker : workers_) {
      short events = POLLIN;
      if (!worker.outbox.empty()) events |= POLLOUT;
      fds.push_back({worker.fromWorker, POLLIN, 0});
      fds.push_back({worker.toWorker, static_cast<short>(events & POLLOUT), 0});
    }
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      error = std::string("cannot wait for the workers: ") + std::strerror(errno);
      return false;
    }
    for (size_t i = 0; i < workers_.size(); ++i) {
      Worker& worker = workers_[i];
      bool alive = true;
      if (fds[2 * i + 1].revents & (POLLOUT | POLLERR | POLLHUP)) alive = flush(worker);
      if (alive && (fds[2 * i].revents & (POLLIN | POLLERR | POLLHUP))) {
        alive = receive(worker, error);
        if (!error.empty()) return false;
      }
      if (alive) continue;
      // Take what it finished before it went, so that only its current batch
      // is suspected.
      receive(worker, error);
      if (!error.empty() || !replace(worker, error)) return false;
    }
  }
}

}  // namespace talvik::host
