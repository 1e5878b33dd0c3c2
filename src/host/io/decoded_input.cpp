/*
 * Reads a file descriptor and hands out its bytes, inflated when the first two mark gzip. The
 * first read settles the form, and later reads go to readPlain or readGzip. Both draw on one
 * buffer, whose unused part is described by stream_, so zlib moves the same counters that fill and
 * position use. Once error_ is set, each later read returns 0.
 */
#include "host/io/decoded_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace talvik::host {

namespace {

// Large reads keep the number of system calls and inflate calls low.
constexpr size_t kBufferSize = size_t{1} << 20;
constexpr int kGzipWindowBits = 15 + 16;  // 15-bit window, gzip header and trailer
constexpr unsigned char kGzipMagic[] = {0x1f, 0x8b};

bool StartsGzipMember(const unsigned char* bytes, size_t count) {
  return count >= 2 && bytes[0] == kGzipMagic[0] && bytes[1] == kGzipMagic[1];
}

}  // namespace

DecodedInput::DecodedInput(int fd, std::string name)
    : fd_(fd), name_(std::move(name)), buffer_(new unsigned char[kBufferSize]) {
  stream_.next_in = buffer_.get();
  stream_.avail_in = 0;
}

DecodedInput::~DecodedInput() {
  // Only a stream that inflateInit2 accepted has state to free.
  if (inflating_) inflateEnd(&stream_);
  close(fd_);
}

bool DecodedInput::readFile(unsigned char* into, size_t length, size_t& got) {
  got = 0;
  // One system call may give fewer bytes than asked, as a pipe does, so reading goes on until the
  // length is reached or a call returns 0.
  while (got < length && !fileEnded_) {
    const ssize_t n = ::read(fd_, into + got, std::min<size_t>(length - got, INT_MAX));
    if (n < 0) {
      fail(std::strerror(errno));
      return false;
    }
    if (n == 0) fileEnded_ = true;
    got += static_cast<size_t>(n);
    fileBytesRead_ += static_cast<uint64_t>(n);
  }
  return true;
}

bool DecodedInput::fill(size_t wanted) {
  // At the end of the file this is true even with fewer bytes than wanted, so callers check
  // buffered() themselves.
  if (buffered() >= wanted || fileEnded_) return true;
  // The unused bytes move to the front, and the rest of the buffer is read.
  std::memmove(buffer_.get(), stream_.next_in, buffered());
  stream_.next_in = buffer_.get();
  size_t got = 0;
  const bool read = readFile(buffer_.get() + buffered(), kBufferSize - buffered(), got);
  // Added even when reading failed, so the bytes that did arrive still count as buffered.
  stream_.avail_in += static_cast<uInt>(got);
  return read;
}

size_t DecodedInput::read(char* data, size_t size) {
  if (!error_.empty() || size == 0) return 0;
  if (form_ == Form::kUnknown) {
    if (!fill(sizeof kGzipMagic)) return 0;
    // A file of no bytes or one byte is too short for the mark and counts as plain.
    form_ = StartsGzipMember(stream_.next_in, buffered()) ? Form::kGzip : Form::kPlain;
  }
  return form_ == Form::kPlain ? readPlain(data, size) : readGzip(data, size);
}

size_t DecodedInput::readPlain(char* data, size_t size) {
  // The bytes read to recognise the form go out first; after them, reads go straight into the
  // caller's memory.
  if (buffered() > 0) {
    const size_t n = std::min<size_t>(size, buffered());
    std::memcpy(data, stream_.next_in, n);
    stream_.next_in += n;
    stream_.avail_in -= static_cast<uInt>(n);
    return n;
  }
  size_t got = 0;
  // Bytes read before a failure are returned; the failure, on the next read.
  readFile(reinterpret_cast<unsigned char*>(data), std::min(size, kBufferSize), got);
  return got;
}

bool DecodedInput::nextMember() {
  memberOpen_ = false;
  if (!fill(sizeof kGzipMagic)) return false;
  // Nothing left after a member is the proper end: no error is set, and memberOpen_ stays false.
  if (buffered() == 0) return false;
  // A single leftover byte fails this test too.
  if (!StartsGzipMember(stream_.next_in, buffered())) {
    fail("the bytes from " + std::to_string(position()) +
         " on follow the last gzip member and are not gzip (a plain file appended to a gzip "
         "one?)");
    return false;
  }
  // Resetting keeps zlib's memory and the unused input, where the next member begins.
  if (inflateReset(&stream_) != Z_OK) {
    fail("compressed data error");
    return false;
  }
  memberOpen_ = true;
  return true;
}

size_t DecodedInput::readGzip(char* data, size_t size) {
  if (!inflating_) {
    if (inflateInit2(&stream_, kGzipWindowBits) != Z_OK) {
      fail("out of memory");
      return 0;
    }
    inflating_ = true;
    memberOpen_ = true;
  }
  stream_.next_out = reinterpret_cast<Bytef*>(data);
  stream_.avail_out = static_cast<uInt>(std::min<size_t>(size, UINT_MAX));
  // Repeats until at least one byte comes out, since returning 0 would mean the end. An empty
  // member, or input holding only part of a header, just takes another round.
  while (stream_.avail_out == static_cast<uInt>(std::min<size_t>(size, UINT_MAX))) {
    if (!memberOpen_) break;  // the last member has ended
    if (buffered() == 0 && !fill(1)) return 0;
    if (buffered() == 0) {
      // The file ended while a member was still open, so it was cut short.
      fail("unexpected end of file");
      return 0;
    }
    const int result = inflate(&stream_, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      // What this member gave is returned; an error after it, on the next read.
      if (!nextMember()) break;
    } else if (result == Z_MEM_ERROR) {
      fail("out of memory");
      // Z_BUF_ERROR only says that no progress was possible; the next round can bring more input.
      return 0;
    } else if (result != Z_OK && result != Z_BUF_ERROR) {
      fail(stream_.msg != nullptr ? stream_.msg : "compressed data error");
      return 0;
    }
  }
  return static_cast<size_t>(reinterpret_cast<char*>(stream_.next_out) - data);
}

}  // namespace talvik::host
