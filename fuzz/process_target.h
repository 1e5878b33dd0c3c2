// Feeds arbitrary request text to CS_Process, prepared with the demonstration
// tables, and checks the output-buffer contract on every call.
//
// Input: byte 0 chooses the mode (0-6: "Group" of that mode is put first in the
// request's object, so it is the one read; 7: the text is passed as it
// stands), bytes 1-2 the output buffer size (little-endian), the rest is the
// request text. Checked: a buffer below 256 bytes gets 0 and is untouched;
// otherwise the text is NUL-terminated inside the buffer, the count is strlen+1
// when it fits and at least the size with a NUL in the last byte when not; a
// complete response is a JSON object; the same request again gives the same
// response, of which a truncated one is the beginning; and a fixed request of
// the mode still gets its first answer afterwards (nothing leaks between
// requests).
#ifndef TALVIK_FUZZ_PROCESS_TARGET_H_
#define TALVIK_FUZZ_PROCESS_TARGET_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "talvik/talvik.h"

namespace talvik::fuzz::process {
namespace internal {

using talvik::fuzz::Check;
using talvik::fuzz::OutputBuffer;

constexpr unsigned kMinimumBuffer = 256;

// The whole response, from a buffer sized after a first call.
inline std::string FullResponse(const std::string& request) {
  OutputBuffer probe(kMinimumBuffer);
  const unsigned count = CS_Process(0, request.c_str(), probe.data(), probe.size());
  Check(count > 0, "no response in a 256-byte buffer");
  if (count < probe.size()) return std::string(probe.data());
  // count + 1 bytes hold the text even when the count was the size of a
  // buffer that the text and its NUL just filled.
  OutputBuffer whole(count + 1);
  const unsigned again = CS_Process(0, request.c_str(), whole.data(), whole.size());
  Check(again == count + 1 || (count == probe.size() && again == count),
        "a buffer of count + 1 bytes must hold the whole response");
  return std::string(whole.data(), again - 1);
}

inline std::vector<std::string>& Baselines() {
  static std::vector<std::string> baselines;
  return baselines;
}

// The request text: with the chosen mode's "Group" first, or as it stands.
inline std::string BuildRequest(unsigned modeChoice, const uint8_t* text, size_t length) {
  std::string body(reinterpret_cast<const char*>(text), length);
  if (modeChoice >= talvik::fuzz::kModeNames.size()) return body;
  const std::string group =
      "\"Group\":\"" + std::string(talvik::fuzz::kModeNames[modeChoice]) + "\"";
  const size_t open = body.find_first_not_of(" \t\r\n");
  if (open == std::string::npos || body[open] != '{') return "{" + group + "}" + body;
  const size_t next = body.find_first_not_of(" \t\r\n", open + 1);
  const bool empty = next != std::string::npos && body[next] == '}';
  body.insert(open + 1, empty ? group : group + ",");
  return body;
}

}  // namespace internal

// Once per program, before the first input.
inline void Initialize() {
  using namespace internal;
  static bool done = false;
  if (done) return;
  done = true;
  const char* tables = std::getenv("TALVIK_FUZZ_TABLES");
  if (!CS_Prepare(tables ? tables : TALVIK_DEMO_TABLES)) {
    std::fprintf(stderr, "warning: the tables did not prepare in full\n");
  }
  for (std::string_view request : talvik::fuzz::kModeRequests) {
    Baselines().push_back(FullResponse(std::string(request)));
  }
}

// One input; aborts with a message when a check fails.
inline void TestOneInput(const uint8_t* data, size_t size) {
  using namespace internal;
  if (size < 3) return;
  const unsigned modeChoice = data[0] % 8;
  const unsigned bufferSize = data[1] | (data[2] << 8);
  const std::string request = BuildRequest(modeChoice, data + 3, size - 3);

  OutputBuffer buffer(bufferSize);
  const unsigned count = CS_Process(0, request.c_str(), buffer.data(), buffer.size());
  if (bufferSize < kMinimumBuffer) {
    Check(count == 0, "a buffer below 256 bytes must give 0");
    Check(buffer.untouched(), "a buffer below 256 bytes must stay untouched");
    return;
  }
  bool complete = false;
  const std::string_view text =
      talvik::fuzz::CheckTerminated(buffer, buffer.data(), count, complete);

  const std::string full = FullResponse(request);
  talvik::fuzz::CheckAgainstWhole(text, count, bufferSize, complete, full);
  talvik::fuzz::CheckJsonObject(full, "the response is not a JSON object");

  const size_t canary = modeChoice < talvik::fuzz::kModeNames.size() ? modeChoice : 0;
  Check(FullResponse(std::string(talvik::fuzz::kModeRequests[canary])) == Baselines()[canary],
        "a fixed request answered differently after this input");
}

}  // namespace talvik::fuzz::process

#endif  // TALVIK_FUZZ_PROCESS_TARGET_H_
