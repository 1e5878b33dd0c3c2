/*
 * Splits a cell at its separators and cuts each piece into field, value and message views, without
 * copying text, so the cell's characters must outlive the result.
 */
#include "host/report/error_cell.h"

namespace talvik::host {

namespace {

constexpr std::string_view kBetween = " | ";

CellError ReadOne(std::string_view text) {
  CellError error;
  const size_t colon = text.find(": ");
  std::string_view head = text.substr(0, colon);
  error.message = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 2);
  // A value holds ": " only in quotes: the head then ends at its closing quote.
  if (const size_t quote = head.find(" \""); quote != std::string_view::npos) {
    // Diagnosis[2] "K35X": is invalid gives the value K35X, the message "is invalid" and, once the
    // bracket is cut off, the field Diagnosis. Without a closing quote the split at the first
    // colon stands.
    const size_t close = text.find("\": ", quote + 2);
    if (close != std::string_view::npos) {
      error.value = text.substr(quote + 2, close - quote - 2);
      error.message = text.substr(close + 3);
    }
    head = head.substr(0, quote);
  }
  error.field = head.substr(0, head.find('['));
  return error;
}

}  // namespace

std::vector<CellError> ReadErrorCell(std::string_view cell) {
  std::vector<CellError> errors;
  while (!cell.empty()) {
    const size_t end = cell.find(kBetween);
    errors.push_back(ReadOne(cell.substr(0, end)));
    cell.remove_prefix(end == std::string_view::npos ? cell.size() : end + kBetween.size());
  }
  return errors;
}

}  // namespace talvik::host
