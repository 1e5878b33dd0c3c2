// The HRG of a record that cannot be grouped, the grouping method flags
// ("GroupingMethodFlag") that say which step chose a record's HRG, and the
// error codes that the second code of a table row may carry.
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

// A second code (or an HRG) that begins so names a grouping error.
inline constexpr char kErrorCodePrefix[] = "UZ";
// The HRG of a palliative care row that stands for no palliative care HRG.
inline constexpr char kNoHrg[] = "UZ99";

// Second codes of rows that report an error of their own.
inline constexpr char kCodeInvalidPrimaryDiagnosis[] = "UZ01";
inline constexpr char kCodePoorlyCodedPrimaryDiagnosis[] = "UZ02";
inline constexpr char kCodeDiagnosisConflictsWithAge[] = "UZ03";
inline constexpr char kCodeDiagnosisConflictsWithSite[] = "UZ04";
inline constexpr char kCodeInvalidProcedure[] = "UZ05";
inline constexpr char kCodePoorlyCodedProcedure[] = "UZ06";
inline constexpr char kCodeNeonatalCriticalCareError[] = "UZ11";
inline constexpr char kCodeAdultCriticalCareError[] = "UZ13";
inline constexpr char kCodeRenalError[] = "UZ14";
inline constexpr char kCodeUnspecifiedBurn[] = "UZ15";
inline constexpr char kCodeCcacInappropriateForNcc[] = "UZ21";

}  // namespace talvik

#endif  // TALVIK_MODEL_GROUPING_CODES_H_
