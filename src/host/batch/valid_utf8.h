// Text made valid UTF-8 for readers that insist on it: the plug-in copies the
// bytes of a request into its response as they are, and a JSON line holding
// bytes that are not UTF-8 is no JSON to most readers. Each maximal run of
// bytes that cannot begin or continue a character becomes one U+FFFD, as
// Unicode recommends for decoders; valid text is copied whole.
#ifndef TALVIK_HOST_BATCH_VALID_UTF8_H_
#define TALVIK_HOST_BATCH_VALID_UTF8_H_

#include <string>
#include <string_view>

namespace talvik::host {

// Appends `text` to `out` with every ill-formed sequence replaced by U+FFFD.
void AppendValidUtf8(std::string& out, std::string_view text);

}  // namespace talvik::host

#endif  // TALVIK_HOST_BATCH_VALID_UTF8_H_
