// WriteBehind: writes to a file on a thread of its own, so that the kernel's
// part of writing (taking the file's pages and copying into them, most of
// what `talvik group` does beside the workers) runs beside the caller rather
// than on its core. At most a few writes wait, so memory stays bounded and a
// slow disk holds the caller back as a direct write would. The thread pauses
// while the process forks (see fork_pause.h).
#ifndef TALVIK_HOST_IO_WRITE_BEHIND_H_
#define TALVIK_HOST_IO_WRITE_BEHIND_H_

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "host/io/fork_pause.h"

namespace talvik::host {

class WriteBehind final : private ForkPausable {
 public:
  // Writes to `fd`, which stays the caller's; `name` is what messages call it.
  WriteBehind(int fd, std::string name);
  // Drops what still waits: call finish() first to keep it.
  ~WriteBehind() override;
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Queues `bytes`; false once an earlier write failed (see error).
  bool write(std::string bytes);
  // Waits until everything queued is written; false when some write failed.
  bool finish();
  // Why a write failed; empty while none has.
  std::string error() const;

 private:
  void run();
  void pauseForFork() override;
  void resumeAfterFork() override;

  const int fd_;
  const std::string name_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> waiting_;
  bool writing_ = false;  // the thread holds bytes taken from waiting_
  bool stopping_ = false;
  ForkParking parking_{mutex_, changed_};
  std::string error_;
  std::thread thread_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_IO_WRITE_BEHIND_H_
