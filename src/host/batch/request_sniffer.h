// Reading the grouping method of a JSON request without building it: the
// scan stops at the root's "Group" member, so the cost is small when, as
// usual, it comes first.
#ifndef TALVIK_HOST_BATCH_REQUEST_SNIFFER_H_
#define TALVIK_HOST_BATCH_REQUEST_SNIFFER_H_

#include <string>

namespace talvik::host {

// The string value of the root object's first "Group" member; false when the
// text holds none before it ends or stops being JSON.
bool SniffGroup(const char* request, std::string& group);

// Why a text is not a grouping request: not JSON (with RapidJSON's reason and
// the offset), not an object, or without a "Group" string. Empty when it is one.
std::string RequestProblem(const char* request);

// The spell's "Id" of a request that parses but cannot be grouped, so that
// its error record can be joined back to it; false when it has none.
bool RequestSpellId(const char* request, std::string& id);

}  // namespace talvik::host

#endif  // TALVIK_HOST_BATCH_REQUEST_SNIFFER_H_
