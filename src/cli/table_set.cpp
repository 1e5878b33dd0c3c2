/*
 * Passes grouping requests and schema queries to the processor the set owns and returns the
 * answers as strings.
 */
#include "cli/table_set.h"

#include <utility>

#include "cli/response_buffer.h"

namespace talvik::cli {

TableSet::TableSet(std::string directoryPrefix) : directoryPrefix_(std::move(directoryPrefix)) {}

bool TableSet::prepare() { return processor_.Prepare(directoryPrefix_.c_str()); }

std::string TableSet::group(std::string_view request) {
  ResponseBuffer buffer(&processor_);
  return std::string(buffer.process(std::string(request).c_str()));
}

std::string TableSet::schema() {
  // Asks for the length first, without a buffer, then fills one that is a byte longer.
  unsigned length = processor_.GetSchema(nullptr, 0);
  std::string text(length + 1, '\0');
  unsigned written = processor_.GetSchema(text.data(), static_cast<unsigned>(text.size()));
  // The count includes the closing null, dropped here; 0 gives an empty text.
  text.resize(written > 0 ? written - 1 : 0);
  return text;
}

}  // namespace talvik::cli
