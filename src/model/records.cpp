/*
 * Gives lookups of absent items one lasting empty text to return.
 */
#include "model/records.h"

namespace talvik {

namespace {
const std::string kEmptyText;
}  // namespace

const std::string& EpisodeRecord::valueOrEmpty(const std::string* value) {
  return value ? *value : kEmptyText;
}

}  // namespace talvik
