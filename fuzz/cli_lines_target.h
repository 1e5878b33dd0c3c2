// Feeds arbitrary bytes to the command's input readers: LineReader over a
// source that hands out small, input-chosen reads, SplitCsvRow on every line,
// and ExplainRequests on the whole. Checked against a plain reference: the
// lines are the pieces between line feeds (a last piece without one counts
// unless empty), numbered from 1, and a line longer than the limit comes back
// as oversized with no text; every line that splits into cells splits into the
// same cells again once written back with AppendCsvCell; every request to
// explain lies on lines of the input and is either a request or a problem, and
// its first line picks it again.
//
// Input: byte 0 the line limit (1-64 bytes), byte 1 the separator (",", ";",
// tab or "|"), byte 2 the largest read (1-32 bytes), the rest the input.
#ifndef TALVIK_FUZZ_CLI_LINES_TARGET_H_
#define TALVIK_FUZZ_CLI_LINES_TARGET_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "host/csv/csv_codec.h"
#include "host/explain/explain_requests.h"
#include "host/io/byte_source.h"
#include "host/io/line_reader.h"

namespace talvik::fuzz::cli_lines {
namespace internal {

// Reads of 1 to `largest` bytes, the sizes cycling through the input's bytes.
class TricklingSource final : public talvik::host::ByteSource {
 public:
  TricklingSource(std::string_view bytes, size_t largest) : bytes_(bytes), largest_(largest) {}
  size_t read(char* data, size_t size) override {
    const size_t step = 1 + (next_++ * 7 + bytes_.size()) % largest_;
    const size_t n = std::min({size, step, bytes_.size()});
    if (n > 0) std::memcpy(data, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return n;
  }
  const std::string& error() const override { return error_; }

 private:
  std::string_view bytes_;
  const size_t largest_;
  size_t next_ = 0;
  std::string error_;
};

inline std::vector<std::string_view> ReferenceLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    lines.push_back(bytes.substr(0, end));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

inline void CheckCsvRoundTrip(std::string_view line, char separator) {
  std::vector<std::string> cells;
  std::string error;
  if (!talvik::host::SplitCsvRow(line, separator, cells, error)) {
    Check(!error.empty(), "a line that does not split must say why");
    return;
  }
  std::string written;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) written += separator;
    talvik::host::AppendCsvCell(written, cells[i], separator);
  }
  std::vector<std::string> again;
  Check(talvik::host::SplitCsvRow(written, separator, again, error),
        "cells written back do not split", written);
  Check(again == cells, "cells written back split differently", written);
}

inline void CheckExplainRequests(std::string_view bytes, size_t lines) {
  talvik::host::ExplainRequests requests;
  std::string error;
  if (!requests.read(bytes, "APC", {}, error)) {
    Check(!error.empty(), "input read as no request must say why");
    return;
  }
  for (const talvik::host::RequestToExplain& request : requests.requests()) {
    Check(request.firstLine >= 1 && request.firstLine <= request.lastLine &&
              request.lastLine <= lines,
          "a request lies outside the input's lines");
    Check(request.request.empty() != request.problem.empty(),
          "a request to explain is either read or has a problem");
  }
  const talvik::host::RequestToExplain& first = requests.requests().front();
  talvik::host::ExplainRequests picked;
  Check(picked.read(bytes, "APC", {first.firstLine, first.id}, error) &&
            picked.requests().size() == 1 && picked.requests().front().request == first.request,
        "a request's first line and Id do not pick it again", error);
}

}  // namespace internal

inline void Initialize() {}

inline void TestOneInput(const uint8_t* data, size_t size) {
  using namespace internal;
  if (size < 3) return;
  const size_t limit = 1 + data[0] % 64;
  const char separator = ",;\t|"[data[1] % 4];
  const size_t largest = 1 + data[2] % 32;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 3), size - 3);

  TricklingSource source(bytes, largest);
  talvik::host::LineReader reader(source, limit);
  const std::vector<std::string_view> expected = ReferenceLines(bytes);
  talvik::host::Line line;
  size_t count = 0;
  while (reader.next(line)) {
    Check(count < expected.size(), "more lines than the input holds");
    Check(line.number == count + 1, "lines are numbered from 1");
    const std::string_view want = expected[count++];
    Check(line.oversized == (want.size() > limit), "oversized must mean longer than the limit");
    if (line.oversized) {
      Check(line.text.empty(), "an oversized line has no text");
    } else {
      Check(line.text == want, "a line differs from the input", want);
      CheckCsvRoundTrip(line.text, separator);
    }
  }
  Check(count == expected.size(), "fewer lines than the input holds");
  CheckExplainRequests(bytes, expected.size());
}

}  // namespace talvik::fuzz::cli_lines

#endif  // TALVIK_FUZZ_CLI_LINES_TARGET_H_
