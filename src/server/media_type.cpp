/*
 * Compares what stands before the first ';' of a header, stripped of blanks, with a media type, so
 * "Application/JSON ; charset=utf-8" matches "application/json".
 */
#include "server/media_type.h"

#include <cctype>

namespace talvik::server {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

bool IsMediaType(std::string_view header, std::string_view type) {
  const std::string_view named = Trim(header.substr(0, header.find(';')));
  if (named.size() != type.size()) return false;
  for (size_t i = 0; i < named.size(); ++i) {
    // Only the header's side is lowered, so `type` must come without capitals to match.
    if (std::tolower(static_cast<unsigned char>(named[i])) != type[i]) return false;
  }
  return true;
}

}  // namespace talvik::server
