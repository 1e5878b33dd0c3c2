/*
 * Holds a fixed table that pairs item names with short English descriptions and answers from it in
 * two ways: a lookup by name and a view of the whole list. Both read the same constant vector,
 * built once during static initialisation and not changed afterwards, so neither needs a lock and
 * repeated calls agree. The table's order is what a caller walking the list sees, while the lookup
 * depends on it only if a name occurs twice. No text is copied out: callers get views or a
 * reference to data kept here.
 */
#include "model/data_item_descriptions.h"

#include <algorithm>

#include "model/item_names.h"

namespace talvik {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// Both halves of an entry are views and own no characters, so whatever is put here must live as
// long as the program, as string literals do; a temporary std::string would leave a dangling view.
// Each description is non-empty, which lets an empty answer from the lookup mean an unknown name.
// Descriptions need not be unique: the three loopback items share one, so the words cannot serve
// as a key back to the name. A new row goes where it should appear in the listing, since nothing
// sorts the table.
const std::vector<Entry> kDescriptions = {
    {items::kId, "Identifier of the spell or episode, returned as given"},
    {"Errors", "Findings that stopped or qualified the grouping"},
    {items::kHrg, "The Healthcare Resource Group the record groups to"},
    {items::kAltHrg, "The group of the outpatient attendance had it not been a procedure"},
    {items::kGroupingMethodFlag,
     "How the HRG was reached: by procedure, diagnosis, chapter or error"},
    {items::kDgvp, "The dominant procedure the group was driven by"},
    {items::kUnbundledHrg, "Groups for activity paid on top of the core HRG"},
    {items::kAge, "Age in whole years at the start of the activity"},
    {items::kSex, "Sex of the patient, coded"},
    {items::kProcedure, "Procedure codes in order, the primary first"},
    {items::kProcedureOld, "The procedure codes as received, before grouping changed them"},
    {items::kCcac, "Critical care activity codes recorded for the day"},
    {items::kRenalMod, "Renal dialysis modality"},
    {items::kRenalSite, "Where the dialysis took place"},
    {items::kRenalAccess, "Vascular access used for dialysis"},
    {items::kHbv, "Hepatitis B status of the patient"},
    {items::kHcv, "Hepatitis C status of the patient"},
    {items::kHiv, "HIV status of the patient"},
    {items::kRenalBbv, "Blood-borne virus markers taken together"},
    {items::kMainspef, "Main specialty of the consultant"},
    {items::kTretspef, "Treatment function of the service"},
    {items::kFirstatt, "Whether the attendance is a first or a follow-up one"},
    {items::kTreat, "Emergency treatments given, coded"},
    {items::kInvest, "Emergency investigations done, coded"},
    {items::kAePatGroup, "Emergency patient group, such as an injury or a sports incident"},
    {items::kAccDays, "The critical care days of the period"},
    {items::kAccCcuf, "Adult critical care unit function"},
    {items::kBcsd, "Days of basic cardiovascular support"},
    {items::kAcsd, "Days of advanced cardiovascular support"},
    {items::kBrsd, "Days of basic respiratory support"},
    {items::kArsd, "Days of advanced respiratory support"},
    {items::kRsd, "Days of renal support"},
    {items::kNsd, "Days of neurological support"},
    {items::kDsd, "Days of dermatological support"},
    {items::kLsd, "Days of liver support"},
    {items::kCcl2D, "Days at critical care level 2"},
    {items::kCcl3D, "Days at critical care level 3"},
    {items::kCcStartDate, "Date the critical care period began (YYYYMMDD)"},
    {items::kCcDischargeDate, "Date the critical care period ended (YYYYMMDD)"},
    {items::kCalcCcDays, "Critical care days worked out from the period's dates"},
    {items::kFlag, "Flag raised on the critical care period"},
    {items::kPccCcuf, "Paediatric critical care unit function"},
    {items::kPerWt, "Weight of the baby on the day, in grams"},
    {items::kPerWtBand, "Weight band of the baby on the day"},
    {items::kGestLen, "Length of gestation at birth, in weeks"},
    {items::kAgeDays, "Age of the baby in days on the day of care"},
    {items::kNccCcuf, "Neonatal critical care unit function"},
    {items::kCcDate, "Date of the day of critical care (YYYYMMDD)"},
    {items::kDisdate, "Date of discharge (YYYYMMDD)"},
    {items::kEpiCount, "Number of episodes in the spell"},
    {items::kAdmisorc, "Source of admission"},
    {items::kAdmimeth, "Method of admission: elective, emergency, maternity or other"},
    {items::kClasspat, "Patient classification: ordinary admission, day case or regular attender"},
    {items::kCriticalcaredays, "Days of the episode spent in critical care"},
    {items::kDiagnosis, "Diagnosis codes in order, the primary first"},
    {items::kDiagnosisCc, "Diagnoses that count as complications or comorbidities"},
    {items::kDisdest, "Destination on discharge"},
    {items::kDismeth, "Method of discharge"},
    {items::kEpiDur, "Length of the episode in days"},
    {"EpiDurArray",
     "The episode's days: core stay, critical care, rehabilitation, palliative care"},
    {items::kRehabilitationdays, "Days of the episode spent in rehabilitation"},
    {items::kNeocare, "Level of neonatal care given"},
    {items::kSpcdays, "Days of the episode spent in specialist palliative care"},
    {items::kPbc, "Programme budgeting category the record falls in"},
    {items::kSpellReportFlag, "Whether the record reports the spell's result"},
    {items::kPDiag, "Primary diagnosis of the spell"},
    {items::kSDiag, "First secondary diagnosis of the spell"},
    {items::kSsc, "Specialised service codes of the episode"},
    {items::kSpellSsc, "Specialised service codes of the spell"},
    {items::kBp, "Best-practice categories the spell qualifies for"},
    {items::kAgeType, "Adult or child, from the age"},
    {items::kAdmiType, "Kind of admission: elective, day case, regular or non-elective"},
    {items::kAdmiTypeNe, "Whether an ordinary admission came in as an emergency"},
    {items::kPssclasspat, "Patient classification the spell's result is reported under"},
    {items::kPssAge, "Age the spell's result is reported under"},
    {items::kProcodet, "Code of the provider organisation"},
    {items::kReportingEpiDur,
     "Length of the episode as reported (a same-day admission counts one)"},
    {items::kSpellReportingEpiDur, "Length of the spell as reported"},
    {items::kTrimpoint, "Days beyond which the stay is paid as excess"},
    {items::kExcessBeddays, "Days of the stay beyond the trim point"},
    {items::kSpellTrimpoint, "Trim point of the spell's HRG"},
    {items::kSpellExcessBeddays, "Days of the spell beyond its trim point"},
    {items::kEpiDurV, "Length of the episode as validated"},
    {items::kEpiDurValue, "Length of the episode as received"},
    {items::kSpellEpiDurValue, "Length of the spell as received"},
    {items::kLoopback1, "A value of the host's own, returned as given"},
    {items::kLoopback2, "A value of the host's own, returned as given"},
    {items::kLoopback3, "A value of the host's own, returned as given"},
};

}  // namespace

// The comparison is exact, so case and spaces count: "Errors" finds its text, while "errors" does
// not match that entry. The result points at the description's text and not into `name`, so the
// caller may discard the name straight after the call.
std::string_view DescribeItem(std::string_view name) {
  // A linear scan from the top, so the first entry wins if a name is listed twice; a later
  // duplicate would still show in the full list, but its words would not be returned here.
  auto it = std::find_if(kDescriptions.begin(), kDescriptions.end(),
                         [name](const Entry& entry) { return entry.first == name; });
  // A default string_view has length zero and a null data pointer, so a caller that passes data()
  // on as a C string has to test for empty first.
  return it == kDescriptions.end() ? std::string_view() : it->second;
}

// Hands out the table itself by reference, without a copy. The reference stays good until static
// objects are destroyed at exit, and const keeps callers from reordering or editing what the
// lookup reads.
const std::vector<Entry>& ItemDescriptions() { return kDescriptions; }

}  // namespace talvik
