// ResponseBuffer: groups requests with one processor into a buffer that grows
// to fit the response. A count of at least the buffer size means the response
// was cut short; the call is then repeated with count + 1 bytes.
#ifndef TALVIK_HOST_TABLES_RESPONSE_BUFFER_H_
#define TALVIK_HOST_TABLES_RESPONSE_BUFFER_H_

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "talvik/talvik.h"

namespace talvik::host {

// The longest response a host passes on. One request can ask for a gigabyte
// (a list of codes asked for 150,000 times through "ExtraEpisodeItems"), so
// `talvik group` and `compare` write an error record naming this limit in its
// place, as `talvik serve` refuses it.
inline constexpr size_t kMaxResponseBytes = 8u << 20;

// "has a response of N bytes, more than the 8 MiB one response may take".
std::string ResponseLimitProblem(size_t length);

class ResponseBuffer {
 public:
  // `processor` must outlive the buffer. `explained`: every call asks for the
  // explained response (IProcessor::ProcessExplained).
  explicit ResponseBuffer(IProcessor& processor, bool explained = false);

  // Groups one NUL-terminated request. The response stays valid, and may be
  // changed in place (it is NUL-terminated), until the next call. A response
  // longer than `maxLength` is not grown into: only its start is returned, and
  // fullLength() tells how long it is.
  std::string_view process(const char* request,
                           size_t maxLength = std::numeric_limits<size_t>::max());
  char* data() { return buffer_.data(); }
  // The bytes the buffer holds, whatever the length of the last response.
  size_t size() const { return buffer_.size(); }
  // The length of the last response, whole.
  size_t fullLength() const { return fullLength_; }

 private:
  IProcessor* processor_;
  std::vector<char> buffer_;
  size_t fullLength_ = 0;
  bool explained_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_TABLES_RESPONSE_BUFFER_H_
