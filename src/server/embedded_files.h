// The files of the grouping page, built into the command from web/ (see
// cmake/EmbedFiles.cmake) so that talvik serve needs no files beside it.
#ifndef TALVIK_SERVER_EMBEDDED_FILES_H_
#define TALVIK_SERVER_EMBEDDED_FILES_H_

#include <cstddef>
#include <span>

namespace talvik::server {

struct EmbeddedFile {
  const char* name;  // the file name in web/, e.g. "index.html"
  const unsigned char* data;
  size_t size;
};

// Every embedded file, in file name order.
std::span<const EmbeddedFile> EmbeddedWebFiles();

}  // namespace talvik::server

#endif  // TALVIK_SERVER_EMBEDDED_FILES_H_
