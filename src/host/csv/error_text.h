// Errors of a response in readable form for a CSV cell:
//   Diagnosis[1] "K35X": is invalid | PLUGIN: Unknown grouping method, ...
// Field, then the element's number (from 1, as the numbered columns count;
// the response's "Index" counts from 0) and the offending value when there
// are any, then the message, and the level when the error is about the other
// level.
#ifndef TALVIK_HOST_CSV_ERROR_TEXT_H_
#define TALVIK_HOST_CSV_ERROR_TEXT_H_

#include <rapidjson/document.h>

#include <string>

namespace talvik::host {

// Appends the text of a response's "Errors" array to `out` (nothing for a
// value that is not an array).
void AppendErrorsText(std::string& out, const rapidjson::Value& errors);

}  // namespace talvik::host

#endif  // TALVIK_HOST_CSV_ERROR_TEXT_H_
