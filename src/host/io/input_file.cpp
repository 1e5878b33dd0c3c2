/*
 * Opens a path or standard input and serves its decoded bytes. For a regular file a thread fills
 * blocks ahead of the caller and queues them in ready_; other input is decoded on the caller's own
 * thread. mutex_ guards the queue and the stop and fork flags, while decoding and copying run
 * outside it. An empty block closes the queue and carries the error, if there was one.
 */
#include "host/io/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/io/quiet_thread.h"

namespace talvik::host {

namespace {

// Large enough that the hand-over costs little beside the bytes; few enough
// ahead that memory stays small.
constexpr size_t kBlockBytes = size_t{1} << 20;
constexpr size_t kBlocksAhead = 4;

}  // namespace

std::unique_ptr<InputFile> InputFile::Open(const std::string& path, std::string& error) {
  const bool standardInput = path.empty() || path == "-";
  const std::string name = standardInput ? "standard input" : path;
  // A duplicate, so closing it later leaves the process's own standard input open.
  int fd = standardInput ? dup(STDIN_FILENO) : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + name + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat status;
  uint64_t size = 0;
  bool regular = false;
  // If the status cannot be had, the size stays 0 and nothing is read ahead.
  if (fstat(fd, &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      close(fd);
      error = "cannot read " + name + ": it is a directory";
      return nullptr;
    }
    regular = S_ISREG(status.st_mode);
    if (regular) size = static_cast<uint64_t>(status.st_size);
  }
  return std::unique_ptr<InputFile>(new InputFile(fd, name, size, regular));
}

InputFile::InputFile(int fd, std::string name, uint64_t size, bool readAhead)
    : name_(name), size_(size), decoded_(fd, std::move(name)), ahead_(readAhead) {
  if (!ahead_) return;
  thread_ = StartQuietThread([this] { this->readAhead(); });
  PauseAroundForks(*this);
}

InputFile::~InputFile() {
  if (!thread_.joinable()) return;
  // Taken off the fork list first, so that no fork waits for a thread that is ending or touches an
  // object being destroyed.
  StopPausingAroundForks(*this);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

bool InputFile::waitForRoom(std::unique_lock<std::mutex>& lock) {
  for (;;) {
    if (stopping_) return false;
    // After a pause the state may have changed, so everything is checked again from the top.
    if (parking_.parkWhilePausing(lock, stopping_)) continue;
    // Checked before a block is made, so queued blocks and the one being filled come to four at
    // most.
    if (ready_.size() < kBlocksAhead) return true;
    changed_.wait(lock);
  }
}

void InputFile::pauseForFork() { parking_.pause(); }

void InputFile::resumeAfterFork() { parking_.resume(); }

void InputFile::readAhead() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // The thread parks for a fork only here, where it holds no half-filled block and is not
      // inside decoded_.
      if (!waitForRoom(lock)) {
        parking_.ended();
        return;
      }
    }
    Block block;
    block.bytes.resize(kBlockBytes);
    block.bytes.resize(decoded_.read(block.bytes.data(), block.bytes.size()));
    block.position = decoded_.position();
    const bool last = block.bytes.empty();
    if (last) block.error = decoded_.error();
    {
      std::lock_guard lock(mutex_);
      ready_.push_back(std::move(block));
      // Marked in the same locked step as the last block; otherwise a fork could wait for a thread
      // that has gone.
      if (last) parking_.ended();
    }
    changed_.notify_all();
    if (last) return;
  }
}

size_t InputFile::read(char* data, size_t size) {
  if (!ahead_) return decoded_.read(data, size);
  // After the closing block no more arrive, so without ended_ another read would wait for ever.
  if (size == 0 || ended_) return 0;
  if (used_ == current_.bytes.size()) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !ready_.empty(); });
      current_ = std::move(ready_.front());
      ready_.pop_front();
    }
    // Taking a block made room, which the thread may be waiting for.
    changed_.notify_all();
    used_ = 0;
    // The position moves a block at a time: it is where the file stood once this block was
    // decoded.
    position_ = current_.position;
    if (current_.bytes.empty()) {
      ended_ = true;
      error_ = current_.error;
      return 0;
    }
  }
  // One call never crosses into the next block, so it may return less than asked before the end.
  const size_t n = std::min(size, current_.bytes.size() - used_);
  std::memcpy(data, current_.bytes.data() + used_, n);
  used_ += n;
  return n;
}

}  // namespace talvik::host
