// OutputFile: where `talvik group` writes its records, a file or standard
// output. Compression happens before (see gzip_member.h), so that the workers
// compress in parallel and this only writes bytes. A named file is written
// under a temporary name beside it ("<path>.<pid>.part") and takes its own
// name only when closed, so a run that fails or is interrupted never leaves a
// file that looks complete, nor spoils one that was there before. A named
// regular file is written on a thread of its own (see WriteBehind); standard
// output, devices and pipes are written directly.
#ifndef TALVIK_HOST_IO_OUTPUT_FILE_H_
#define TALVIK_HOST_IO_OUTPUT_FILE_H_

#include <memory>
#include <string>
#include <string_view>

#include "host/io/write_behind.h"

namespace talvik::host {

class OutputFile {
 public:
  // `path` "-" is standard output. Null, with `error` set, when it cannot be created.
  static std::unique_ptr<OutputFile> Open(const std::string& path, std::string& error);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False, with error set, when the bytes could not all be written; later
  // writes then do nothing.
  bool write(std::string_view bytes);
  // The same for bytes the caller has no more use for, which saves a copy.
  bool writeOwned(std::string bytes);
  // Closes a named file and gives it its name (standard output is only
  // flushed by the system); false when closing or renaming failed.
  bool close();
  // Closes a named file and leaves it under its temporary name, which it
  // returns; for standard output, returns its name.
  std::string closeIncomplete();
  const std::string& error() const { return error_; }

  // A named file neither closed nor left incomplete is removed.
  ~OutputFile();

 private:
  OutputFile(int fd, bool owned, std::string name, std::string temporary);
  // Waits for the writes behind and ends them; false when one failed.
  bool finishWriting();

  int fd_;
  bool owned_;
  std::string name_;
  std::string temporary_;  // empty once the file has its own name or is left
  std::string error_;
  std::unique_ptr<WriteBehind> behind_;
};

// True when both paths name the same existing file, so that writing the output
// would destroy the input before it is read.
bool SameFile(const std::string& input, const std::string& output);

}  // namespace talvik::host

#endif  // TALVIK_HOST_IO_OUTPUT_FILE_H_
