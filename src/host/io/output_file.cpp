/*
 * Writes bytes to a descriptor either directly or through a `WriteBehind`, which exists just when
 * there is a temporary file. The first failure is kept in `error_` and turns later writes away. A
 * temporary file ends in one of three ways: `close` renames it, `closeIncomplete` leaves it, and
 * the destructor removes it. `temporary_` being empty tells the destructor that there is nothing
 * to remove.
 */
#include "host/io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace talvik::host {

std::unique_ptr<OutputFile> OutputFile::Open(const std::string& path, std::string& error) {
  if (path.empty() || path == "-") {
    return std::unique_ptr<OutputFile>(new OutputFile(STDOUT_FILENO, false, "standard output", ""));
  }
  // A device or pipe (/dev/null, a FIFO) is written in place, never replaced.
  struct stat existing;
  if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
      error = "cannot open " + path + ": " + std::strerror(errno);
      return nullptr;
    }
    return std::unique_ptr<OutputFile>(new OutputFile(fd, true, path, ""));
  }
  // In the same directory as the target, so that the rename in `close` stays within one file
  // system and replaces the old file in one step.
  const std::string temporary = path + "." + std::to_string(getpid()) + ".part";
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "cannot create " + temporary + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<OutputFile>(new OutputFile(fd, true, path, temporary));
}

OutputFile::OutputFile(int fd, bool owned, std::string name, std::string temporary)
    : fd_(fd), owned_(owned), name_(std::move(name)), temporary_(std::move(temporary)) {
  if (!temporary_.empty()) behind_ = std::make_unique<WriteBehind>(fd_, name_);
}

OutputFile::~OutputFile() {
  // The thread writes to `fd_`, so it must be gone before the descriptor is closed; writes still
  // waiting are dropped.
  behind_.reset();
  if (owned_ && fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

bool OutputFile::writeOwned(std::string bytes) {
  // `write` and `writeOwned` pass to each other on opposite states of `behind_`, so the call goes
  // over once at most.
  if (!behind_) return write(bytes);
  if (!error_.empty()) return false;
  if (behind_->write(std::move(bytes))) return true;
  error_ = behind_->error();
  return false;
}

bool OutputFile::finishWriting() {
  if (!behind_) return true;
  const bool written = behind_->finish();
  // A write failing on the thread may not have been seen by any caller yet; its reason is fetched
  // before the object holding it goes.
  if (!written && error_.empty()) error_ = behind_->error();
  behind_.reset();
  return written;
}

bool OutputFile::write(std::string_view bytes) {
  if (behind_) return writeOwned(std::string(bytes));
  if (!error_.empty()) return false;
  while (!bytes.empty()) {
    // The system may take fewer bytes than offered, so the loop goes on with the rest.
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = "cannot write " + name_ + ": " + std::strerror(errno);
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool OutputFile::close() {
  finishWriting();
  if (!owned_ || fd_ < 0) return error_.empty();
  int result = ::close(fd_);
  fd_ = -1;
  if (result != 0 && error_.empty()) error_ = "cannot write " + name_ + ": " + std::strerror(errno);
  // On failure `temporary_` stays set, so the destructor still removes the file unless
  // `closeIncomplete` is called first.
  if (!error_.empty()) return false;
  if (temporary_.empty()) return true;
  if (rename(temporary_.c_str(), name_.c_str()) != 0) {
    error_ = "cannot rename " + temporary_ + " to " + name_ + ": " + std::strerror(errno);
    return false;
  }
  temporary_.clear();
  return true;
}

std::string OutputFile::closeIncomplete() {
  // What was handed over is in the file, as the message about it says.
  finishWriting();
  if (!owned_) return name_;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (temporary_.empty()) return name_;
  std::string left;
  left.swap(temporary_);
  return left;
}

bool SameFile(const std::string& input, const std::string& output) {
  if (input.empty() || input == "-" || output.empty() || output == "-") return false;
  struct stat a, b;
  if (stat(input.c_str(), &a) != 0 || stat(output.c_str(), &b) != 0) return false;
  // Device and inode together identify a file, so links and different spellings of a path are
  // recognised too.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace talvik::host
