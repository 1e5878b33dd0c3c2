// ByteSource: where input bytes come from, so lines can be read alike from a
// file, standard input or a batch held in memory.
#ifndef TALVIK_HOST_IO_BYTE_SOURCE_H_
#define TALVIK_HOST_IO_BYTE_SOURCE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace talvik::host {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `size` bytes into `data`; 0 at the end or on failure (see error).
  virtual size_t read(char* data, size_t size) = 0;
  // Why reading failed; empty while it has not.
  virtual const std::string& error() const = 0;
};

// Bytes already in memory.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  size_t read(char* data, size_t size) override;
  const std::string& error() const override { return error_; }

 private:
  std::string_view bytes_;
  std::string error_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_IO_BYTE_SOURCE_H_
