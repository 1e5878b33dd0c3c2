// RequestHeadFault: what makes a request's head one that a proxy in front of
// talvik serve would not pass on as it is. The HTTP library reads heads
// leniently: it takes the first of two Content-Length fields, reads "+88" and
// "0x58" as lengths, drops folded lines and lines ended by a bare LF unseen,
// and decodes "%00" in a Host. Where a proxy and the server read one request
// differently, a client can slip a second request past the proxy inside the
// first, or past the Host check; so such heads are refused.
#ifndef TALVIK_SERVER_REQUEST_HEAD_FAULT_H_
#define TALVIK_SERVER_REQUEST_HEAD_FAULT_H_

#include <string>
#include <string_view>

namespace talvik::server {

// `head` is the request line and the field lines as received, up to and with
// the empty line that ends them; the request line is left to the library.
// Returns what is wrong, as the end of a sentence that begins "The request's
// header ", or an empty text when nothing is.
std::string RequestHeadFault(std::string_view head);

}  // namespace talvik::server

#endif  // TALVIK_SERVER_REQUEST_HEAD_FAULT_H_
