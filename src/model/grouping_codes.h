// The HRG of a record that cannot be grouped, and the grouping method flags
// ("GroupingMethodFlag") that say which step chose a record's HRG.
#ifndef TALVIK_MODEL_GROUPING_CODES_H_
#define TALVIK_MODEL_GROUPING_CODES_H_

namespace talvik {

// Arrays rather than views: they are stored as item values, which are strings.
inline constexpr char kErrorHrg[] = "UZ01Z";

inline constexpr char kFlagError[] = "U";
inline constexpr char kFlagTrauma[] = "M";
inline constexpr char kFlagBurns[] = "B";
inline constexpr char kFlagProcedure[] = "P";
inline constexpr char kFlagGlobalException[] = "G";
inline constexpr char kFlagDiagnosis[] = "D";
// An outpatient attendance grouped by its first-attendance code alone.
inline constexpr char kFlagAttendance[] = "O";

}  // namespace talvik

#endif  // TALVIK_MODEL_GROUPING_CODES_H_
