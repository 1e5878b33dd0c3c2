// Reading the media type of a Content-Type header: the type and subtype are
// compared without regard to case, and parameters ("; charset=utf-8") may
// follow, as HTTP allows.
#ifndef TALVIK_SERVER_MEDIA_TYPE_H_
#define TALVIK_SERVER_MEDIA_TYPE_H_

#include <string_view>

namespace talvik::server {

// Whether `header` names the media type `type` (given in lower case, such as
// "application/json").
bool IsMediaType(std::string_view header, std::string_view type);

}  // namespace talvik::server

#endif  // TALVIK_SERVER_MEDIA_TYPE_H_
