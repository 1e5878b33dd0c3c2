/*
 * Passes blocks of bytes from the caller to one thread through a bounded queue. One mutex guards
 * the queue, the flags and the error, and one condition variable announces every change of them,
 * so each waiter checks its own condition again. The write itself runs without the lock, so the
 * caller can queue more meanwhile.
 */
#include "host/io/write_behind.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "host/io/quiet_thread.h"

namespace talvik::host {

namespace {

// With a block in the thread's hands as well, up to nine are held before `write` blocks.
constexpr size_t kMostWaiting = 8;

}  // namespace

WriteBehind::WriteBehind(int fd, std::string name)
    : fd_(fd), name_(std::move(name)), thread_(StartQuietThread([this] { run(); })) {
  PauseAroundForks(*this);
}

WriteBehind::~WriteBehind() {
  StopPausingAroundForks(*this);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.clear();
  }
  changed_.notify_all();
  thread_.join();
}

bool WriteBehind::write(std::string bytes) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !error_.empty() || waiting_.size() < kMostWaiting; });
  if (!error_.empty()) return false;
  waiting_.push_back(std::move(bytes));
  lock.unlock();
  changed_.notify_all();
  return true;
}

bool WriteBehind::finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !error_.empty() || (waiting_.empty() && !writing_); });
  return error_.empty();
}

void WriteBehind::pauseForFork() { parking_.pause(); }

void WriteBehind::resumeAfterFork() { parking_.resume(); }

std::string WriteBehind::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void WriteBehind::run() {
  for (;;) {
    std::string bytes;
    {
      std::unique_lock lock(mutex_);
      for (;;) {
        if (stopping_) {
          parking_.ended();
          return;
        }
        if (parking_.parkWhilePausing(lock, stopping_)) continue;
        if (!waiting_.empty()) break;
        changed_.wait(lock);
      }
      bytes = std::move(waiting_.front());
      waiting_.pop_front();
      // Set under the same lock as the removal, or `finish` could see an empty queue while these
      // bytes are still unwritten.
      writing_ = true;
    }
    changed_.notify_all();
    std::string failure;
    for (std::string_view rest = bytes; !rest.empty();) {
      const ssize_t n = ::write(fd_, rest.data(), rest.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        failure = "cannot write " + name_ + ": " + std::strerror(errno);
        break;
      }
      rest.remove_prefix(static_cast<size_t>(n));
    }
    {
      std::lock_guard lock(mutex_);
      writing_ = false;
      // After a failure the queued blocks are dropped, and callers waiting in `write` or `finish`
      // wake to return false.
      if (!failure.empty()) {
        error_ = failure;
        waiting_.clear();
      }
    }
    changed_.notify_all();
  }
}

}  // namespace talvik::host
