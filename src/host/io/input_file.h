// InputFile: the input of `talvik group`, a file or standard input, expanded
// when it is gzip (see DecodedInput). A regular file is read and expanded on
// a thread of its own, a few blocks ahead of the reader, so that the system
// calls and inflating run beside the command's splitting of the input rather
// than on its core; standard input and pipes are read as they are asked for,
// so that a run never waits on a thread blocked in a read that may not end.
// The thread pauses while the process forks (see fork_pause.h).
#ifndef TALVIK_HOST_IO_INPUT_FILE_H_
#define TALVIK_HOST_IO_INPUT_FILE_H_

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/io/byte_source.h"
#include "host/io/decoded_input.h"
#include "host/io/fork_pause.h"

namespace talvik::host {

class InputFile final : public ByteSource, private ForkPausable {
 public:
  // `path` "-" is standard input. Null, with `error` set, when it cannot be opened.
  static std::unique_ptr<InputFile> Open(const std::string& path, std::string& error);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  size_t read(char* data, size_t size) override;
  const std::string& error() const override { return ahead_ ? error_ : decoded_.error(); }

  // Bytes of the file consumed so far (compressed bytes for gzip input) and
  // the file's size, 0 when unknown (a pipe), for the progress bar.
  uint64_t position() const { return ahead_ ? position_ : decoded_.position(); }
  uint64_t size() const { return size_; }
  const std::string& name() const { return name_; }

 private:
  // Bytes read ahead, and the file's position after them; an empty block
  // is the end of the input.
  struct Block {
    std::string bytes;
    uint64_t position = 0;
    std::string error;  // why the input ended, in the last block
  };

  InputFile(int fd, std::string name, uint64_t size, bool readAhead);
  void readAhead();
  // Waits, the lock held, until there is room for a block; false when the
  // thread is to stop.
  bool waitForRoom(std::unique_lock<std::mutex>& lock);
  void pauseForFork() override;
  void resumeAfterFork() override;

  std::string name_;
  uint64_t size_;
  DecodedInput decoded_;  // read only by the thread while there is one
  const bool ahead_;

  // The reader's side: the block being used, how far, what it was told.
  Block current_;
  size_t used_ = 0;
  bool ended_ = false;
  uint64_t position_ = 0;
  std::string error_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> ready_;
  bool stopping_ = false;
  ForkParking parking_{mutex_, changed_};
  std::thread thread_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_IO_INPUT_FILE_H_
