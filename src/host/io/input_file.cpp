#include "host/io/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

namespace talvik::host {

namespace {

// Large reads keep the number of system calls and inflate calls low.
constexpr unsigned kZlibBuffer = 1u << 20;

}  // namespace

std::unique_ptr<InputFile> InputFile::Open(const std::string& path, std::string& error) {
  const bool standardInput = path.empty() || path == "-";
  const std::string name = standardInput ? "standard input" : path;
  int fd = standardInput ? dup(STDIN_FILENO) : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + name + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat status;
  uint64_t size = 0;
  if (fstat(fd, &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      close(fd);
      error = "cannot read " + name + ": it is a directory";
      return nullptr;
    }
    if (S_ISREG(status.st_mode)) size = static_cast<uint64_t>(status.st_size);
  }
  gzFile file = gzdopen(fd, "rb");
  if (!file) {
    close(fd);
    error = "cannot open " + name + ": out of memory";
    return nullptr;
  }
  gzbuffer(file, kZlibBuffer);
  return std::unique_ptr<InputFile>(new InputFile(file, name, size));
}

InputFile::~InputFile() { gzclose(file_); }

size_t InputFile::read(char* data, size_t size) {
  if (!error_.empty()) return 0;
  const unsigned request = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
  int n = gzread(file_, data, request);
  if (n < 0) {
    int code = 0;
    const char* message = gzerror(file_, &code);
    error_ = "cannot read " + name_ + ": " +
             (code == Z_ERRNO ? std::string(std::strerror(errno)) : std::string(message));
    return 0;
  }
  if (n == 0) {
    // The end of the input, or of a damaged one: a gzip stream cut short
    // ends with an error, which must not pass for the end of the records.
    int code = 0;
    const char* message = gzerror(file_, &code);
    if (code != Z_OK && code != Z_STREAM_END) {
      std::string_view text = code == Z_ERRNO ? std::strerror(errno) : message;
      // zlib names the file by its descriptor ("<fd:3>: "); the name is ours to give.
      if (text.substr(0, 4) == "<fd:" && text.find(">: ") != std::string_view::npos) {
        text.remove_prefix(text.find(">: ") + 3);
      }
      error_ = "cannot read " + name_ + ": " + std::string(text);
    }
  }
  return static_cast<size_t>(n);
}

uint64_t InputFile::position() const {
  z_off_t offset = gzoffset(file_);
  return offset < 0 ? 0 : static_cast<uint64_t>(offset);
}

}  // namespace talvik::host
