// DecodedInput: the bytes of an open file, expanded through zlib when it is
// gzip (one member or several, one after the other); plain input passes
// through unchanged. Bytes after the last gzip member that are not gzip are
// an error, as a member cut short is, rather than an end. InputFile opens
// the file and reads it through this.
#ifndef TALVIK_HOST_IO_DECODED_INPUT_H_
#define TALVIK_HOST_IO_DECODED_INPUT_H_

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/io/byte_source.h"

namespace talvik::host {

class DecodedInput final : public ByteSource {
 public:
  // Reads `fd`, which it closes; `name` is what messages call it.
  DecodedInput(int fd, std::string name);
  ~DecodedInput() override;
  DecodedInput(const DecodedInput&) = delete;
  DecodedInput& operator=(const DecodedInput&) = delete;

  size_t read(char* data, size_t size) override;
  const std::string& error() const override { return error_; }

  // Bytes of the file consumed so far (compressed bytes for gzip input).
  uint64_t position() const { return fileBytesRead_ - buffered(); }

 private:
  enum class Form { kUnknown, kPlain, kGzip };

  // Reads from the file until `length` bytes are in `into` or the file ends;
  // false, with error_ set, when reading fails.
  bool readFile(unsigned char* into, size_t length, size_t& got);
  // Tops the buffer up to at least `wanted` unused bytes, unless the file
  // ends first; false when reading fails.
  bool fill(size_t wanted);
  size_t buffered() const { return stream_.avail_in; }
  size_t readPlain(char* data, size_t size);
  size_t readGzip(char* data, size_t size);
  // At the end of a member: true when another one follows (and is started),
  // false at the end of the file or, with error_ set, before bytes that are
  // not gzip.
  bool nextMember();
  void fail(const std::string& why) { error_ = "cannot read " + name_ + ": " + why; }

  int fd_;
  std::string name_;
  std::string error_;
  Form form_ = Form::kUnknown;
  // The file's bytes read and not yet used are stream_.next_in, avail_in of
  // them, inside buffer_.
  std::unique_ptr<unsigned char[]> buffer_;
  z_stream stream_{};
  bool inflating_ = false;   // stream_ is initialised for inflate
  bool memberOpen_ = false;  // inside a gzip member, which must end before the file does
  bool fileEnded_ = false;
  uint64_t fileBytesRead_ = 0;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_IO_DECODED_INPUT_H_
