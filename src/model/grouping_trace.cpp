#include "model/grouping_trace.h"

namespace talvik {

std::string_view CodeRoleText(CodeRole role) {
  switch (role) {
    case CodeRole::kGroupedOn:
      return "grouped on";
    case CodeRole::kDeleted:
      return "deleted";
    case CodeRole::kCombined:
      return "combined";
    case CodeRole::kUnbundled:
      return "unbundled";
    case CodeRole::kInvalid:
      return "invalid";
    case CodeRole::kDeletedWithTrigger:
      return "deleted with a trigger";
  }
  return "";
}

}  // namespace talvik
