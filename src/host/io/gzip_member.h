// Gzip members: a gzip file may be several compressed members one after the
// other, and readers expand them as one stream. Each batch of output becomes a
// member of its own, compressed by the worker that grouped it.
#ifndef TALVIK_HOST_IO_GZIP_MEMBER_H_
#define TALVIK_HOST_IO_GZIP_MEMBER_H_

#include <string>
#include <string_view>

namespace talvik::host {

// `bytes` as one complete gzip member (an empty text gives an empty member).
std::string GzipMember(std::string_view bytes);

// True when the file name asks for gzip: it ends in ".gz".
bool IsGzipName(std::string_view path);

}  // namespace talvik::host

#endif  // TALVIK_HOST_IO_GZIP_MEMBER_H_
