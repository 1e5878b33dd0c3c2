// InputFile: the input of `talvik group`, a file or standard input, read
// through zlib so that gzip-compressed input is expanded on the way; plain
// input passes through unchanged.
#ifndef TALVIK_HOST_IO_INPUT_FILE_H_
#define TALVIK_HOST_IO_INPUT_FILE_H_

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/io/byte_source.h"

namespace talvik::host {

class InputFile final : public ByteSource {
 public:
  // `path` "-" is standard input. Null, with `error` set, when it cannot be opened.
  static std::unique_ptr<InputFile> Open(const std::string& path, std::string& error);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  size_t read(char* data, size_t size) override;
  const std::string& error() const override { return error_; }

  // Bytes of the file consumed so far (compressed bytes for gzip input) and
  // the file's size, 0 when unknown (a pipe), for the progress bar.
  uint64_t position() const;
  uint64_t size() const { return size_; }
  const std::string& name() const { return name_; }

 private:
  InputFile(gzFile file, std::string name, uint64_t size)
      : file_(file), name_(std::move(name)), size_(size) {}

  gzFile file_;
  std::string name_;
  uint64_t size_;
  std::string error_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_IO_INPUT_FILE_H_
