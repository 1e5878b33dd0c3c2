/*
 * Tests a value against a condition's list; one match is enough, and an empty list matches
 * nothing.
 */
#include "host/pricing/tariff_rows.h"

namespace talvik::host {

bool SettingCondition::matches(std::string_view value) const {
  for (const std::string& wanted : values) {
    if (wanted.ends_with('*')) {
      // Compares without the star: "12*" matches "12" and "125".
      if (value.starts_with(std::string_view(wanted).substr(0, wanted.size() - 1))) return true;
    } else if (value == wanted) {
      return true;
    }
  }
  return false;
}

}  // namespace talvik::host
