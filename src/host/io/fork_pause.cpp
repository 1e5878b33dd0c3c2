#include "host/io/fork_pause.h"

#include <pthread.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace talvik::host {

namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::vector<ForkPausable*>& Threads() {
  static std::vector<ForkPausable*> threads;
  return threads;
}

// The lock is held from before the fork to after it, in both processes, so
// that no thread is registered or ended half way.
void BeforeFork() {
  Lock().lock();
  for (ForkPausable* thread : Threads()) thread->pauseForFork();
}

void InParent() {
  for (ForkPausable* thread : Threads()) thread->resumeAfterFork();
  Lock().unlock();
}

// The child has none of the threads: they stay paused there for good.
void InChild() { Lock().unlock(); }

}  // namespace

void PauseAroundForks(ForkPausable& thread) {
  static std::once_flag registered;
  std::call_once(registered, [] { pthread_atfork(BeforeFork, InParent, InChild); });
  std::lock_guard lock(Lock());
  Threads().push_back(&thread);
}

void StopPausingAroundForks(ForkPausable& thread) {
  std::lock_guard lock(Lock());
  auto& threads = Threads();
  threads.erase(std::remove(threads.begin(), threads.end(), &thread), threads.end());
}

void ForkParking::pause() {
  std::unique_lock lock(mutex_);
  pausing_ = true;
  changed_.notify_all();
  changed_.wait(lock, [&] { return parked_; });
}

void ForkParking::resume() {
  {
    std::lock_guard lock(mutex_);
    pausing_ = false;
  }
  changed_.notify_all();
}

bool ForkParking::parkWhilePausing(std::unique_lock<std::mutex>& lock, const bool& stopping) {
  if (!pausing_) return false;
  parked_ = true;
  changed_.notify_all();
  changed_.wait(lock, [&] { return stopping || !pausing_; });
  parked_ = false;
  return true;
}

void ForkParking::ended() {
  parked_ = true;
  changed_.notify_all();
}

}  // namespace talvik::host
