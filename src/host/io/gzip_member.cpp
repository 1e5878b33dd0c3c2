/*
 * Compresses a text into a whole gzip member in one deflate call, and recognises names that ask
 * for gzip.
 */
#include "host/io/gzip_member.h"

#include <zlib.h>

#include <new>

namespace talvik::host {

namespace {

constexpr int kGzipWindowBits = 15 + 16;  // 15-bit window, gzip header and trailer
constexpr int kMemoryLevel = 8;

}  // namespace

std::string GzipMember(std::string_view bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
  // Sized for the worst case, then cut to the bytes produced.
  std::string member(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(member.data());
  stream.avail_out = static_cast<uInt>(member.size());
  int result = deflate(&stream, Z_FINISH);
  member.resize(stream.total_out);
  // Freed before the result is checked, so the throw below leaks nothing.
  deflateEnd(&stream);
  // deflateBound guarantees room for one Z_FINISH call.
  if (result != Z_STREAM_END) throw std::bad_alloc();
  return member;
}

bool IsGzipName(std::string_view path) {
  // The name needs something before the ending: "a.gz" passes, ".gz" alone does not, nor does
  // "a.GZ".
  return path.size() > 3 && path.substr(path.size() - 3) == ".gz";
}

}  // namespace talvik::host
