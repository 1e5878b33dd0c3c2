// The response to a request that asks for the stay item pricing reads, with
// room for that item beyond the most a response may hold; when even so it
// is too long to hold, the response to the request as it stands, which is
// what is measured against the limit then (it is never written). Both the
// JSON lines and the CSV grouper price their records so.
#ifndef TALVIK_HOST_BATCH_STAY_ASKING_RESPONSE_H_
#define TALVIK_HOST_BATCH_STAY_ASKING_RESPONSE_H_

#include <functional>
#include <string_view>

#include "host/tables/response_buffer.h"

namespace talvik::host {

// `asking`: the request, NUL-terminated; `stayAdded`: whether it asks for the
// stay item (else it is the request as it stands); `plain`: makes the request
// as it stands, called only when needed. `asked` tells which the response
// answers; `buffer.fullLength()` is its length.
std::string_view ProcessAskingForStay(ResponseBuffer& buffer, const char* asking, bool stayAdded,
                                      const std::function<const char*()>& plain, bool& asked);

}  // namespace talvik::host

#endif  // TALVIK_HOST_BATCH_STAY_ASKING_RESPONSE_H_
