/*
 * Runs queued jobs on a fixed set of threads, oldest first. One further thread takes a job that
 * has waited `longestWait_` and runs it with refusing() true, so the job itself can tell that it
 * came too late. One mutex guards the queue, the idle count and the stop flag.
 */
#include "server/connection_pool.h"

#include <utility>

namespace talvik::server {

namespace {

thread_local bool tRefusing = false;

}  // namespace

ConnectionPool::ConnectionPool(size_t threads, std::chrono::milliseconds longestWait)
    : longestWait_(longestWait) {
  for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
  expiry_ = std::thread([this] { expire(); });
}

ConnectionPool::~ConnectionPool() {
  // After an explicit shutdown() the thread is no longer joinable, so nothing is joined twice.
  if (expiry_.joinable()) shutdown();
}

bool ConnectionPool::refusing() { return tRefusing; }

void ConnectionPool::enqueue(std::function<void()> job) {
  bool first;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    first = waiting_.empty();
    waiting_.push_back({std::move(job), Clock::now()});
    noteCrowding();
  }
  jobArrived_.notify_one();
  // The expiry thread waits for the oldest job, or for one to come.
  if (first) firstArrived_.notify_one();
}

// The caller holds the mutex and has checked that a job is waiting.
std::function<void()> ConnectionPool::takeOldest() {
  std::function<void()> job = std::move(waiting_.front().job);
  waiting_.pop_front();
  noteCrowding();
  return job;
}

void ConnectionPool::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    noteCrowding();
    jobArrived_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
    --idle_;
    if (waiting_.empty()) return;  // stopping, and nothing left to run
    std::function<void()> job = takeOldest();
    // Jobs run unlocked, so others can be queued and taken meanwhile.
    lock.unlock();
    job();
    lock.lock();
  }
}

void ConnectionPool::expire() {
  tRefusing = true;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    firstArrived_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
    if (waiting_.empty()) return;
    // All jobs wait equally long, so the front one is due first.
    const Clock::time_point until = waiting_.front().since + longestWait_;
    if (Clock::now() < until) {
      firstArrived_.wait_until(lock, until);
      continue;  // a thread may have taken it meanwhile
    }
    std::function<void()> job = takeOldest();
    lock.unlock();
    job();
    lock.lock();
  }
}

void ConnectionPool::shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so that no thread misses it between its test and its wait.
    stopping_ = true;
  }
  jobArrived_.notify_all();
  firstArrived_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  expiry_.join();
}

}  // namespace talvik::server
