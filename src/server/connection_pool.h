// ConnectionPool: the threads talvik serve answers connections on, one
// connection a thread, at most ServerLimits::connections at once. The
// library's own pool queued the connections beyond its threads for as long as
// it took, so seventy clients that each sent half a request stalled every
// further client until the request deadline cut them off. Here a connection
// waits for a thread at most ServerLimits::connectionWait; while any waits,
// crowded() tells connections idle between requests to give their threads up.
// One that still finds none is handed, on a thread of the pool's own, to a job
// that sees refusing() and turns it away.
#ifndef TALVIK_SERVER_CONNECTION_POOL_H_
#define TALVIK_SERVER_CONNECTION_POOL_H_

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace talvik::server {

class ConnectionPool final : public httplib::TaskQueue {
 public:
  ConnectionPool(size_t threads, std::chrono::milliseconds longestWait);
  ~ConnectionPool() override;
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  // Takes one connection's job: a free thread runs it; else it waits.
  void enqueue(std::function<void()> job) override;
  // Runs what waits (on the threads, or as refused when stopping takes
  // longer) and returns once every thread has ended.
  void shutdown() override;

  // Whether connections wait with no thread free to take them.
  bool crowded() const { return crowded_; }
  // Whether the job running on this thread is one that waited too long for a
  // thread: it is to refuse its connection without delay.
  static bool refusing();

 private:
  using Clock = std::chrono::steady_clock;
  struct Waiting {
    std::function<void()> job;
    Clock::time_point since;
  };

  void work();
  // Hands the jobs that waited longer than `longestWait_` to refusal.
  void expire();
  // The oldest waiting job; the lock must be held and a job waiting.
  std::function<void()> takeOldest();
  // After every change of the jobs waiting or the threads free, under the lock.
  void noteCrowding() { crowded_ = waiting_.size() > idle_; }

  const std::chrono::milliseconds longestWait_;
  std::mutex mutex_;
  std::condition_variable jobArrived_;    // for the threads
  std::condition_variable firstArrived_;  // for the expiry thread: none waited before
  std::deque<Waiting> waiting_;
  size_t idle_ = 0;  // threads waiting for a job
  std::atomic<bool> crowded_{false};
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  std::thread expiry_;
};

}  // namespace talvik::server

#endif  // TALVIK_SERVER_CONNECTION_POOL_H_
