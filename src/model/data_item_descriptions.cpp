#include "model/data_item_descriptions.h"

#include <algorithm>

namespace talvik {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

const std::vector<Entry> kDescriptions = {
    {"Id", "Identifier of the spell or episode, returned as given"},
    {"Errors", "Findings that stopped or qualified the grouping"},
    {"HRG", "The Healthcare Resource Group the record groups to"},
    {"ALT_HRG", "The group of the outpatient attendance had it not been a procedure"},
    {"GroupingMethodFlag", "How the HRG was reached: by procedure, diagnosis, chapter or error"},
    {"DGVP", "The dominant procedure the group was driven by"},
    {"UnbundledHRG", "Groups for activity paid on top of the core HRG"},
    {"Age", "Age in whole years at the start of the activity"},
    {"SEX", "Sex of the patient, coded"},
    {"Procedure", "Procedure codes in order, the primary first"},
    {"ProcedureOld", "The procedure codes as received, before grouping changed them"},
    {"CCAC", "Critical care activity codes recorded for the day"},
    {"RenalMod", "Renal dialysis modality"},
    {"RenalSite", "Where the dialysis took place"},
    {"RenalAccess", "Vascular access used for dialysis"},
    {"HBV", "Hepatitis B status of the patient"},
    {"HCV", "Hepatitis C status of the patient"},
    {"HIV", "HIV status of the patient"},
    {"RenalBBV", "Blood-borne virus markers taken together"},
    {"MAINSPEF", "Main specialty of the consultant"},
    {"TRETSPEF", "Treatment function of the service"},
    {"FIRSTATT", "Whether the attendance is a first or a follow-up one"},
    {"Treat", "Emergency treatments given, coded"},
    {"Invest", "Emergency investigations done, coded"},
    {"AEPatGroup", "Emergency patient group, such as an injury or a sports incident"},
    {"ACCDays", "The critical care days of the period"},
    {"ACC_CCUF", "Adult critical care unit function"},
    {"BCSD", "Days of basic cardiovascular support"},
    {"ACSD", "Days of advanced cardiovascular support"},
    {"BRSD", "Days of basic respiratory support"},
    {"ARSD", "Days of advanced respiratory support"},
    {"RSD", "Days of renal support"},
    {"NSD", "Days of neurological support"},
    {"DSD", "Days of dermatological support"},
    {"LSD", "Days of liver support"},
    {"CCL2D", "Days at critical care level 2"},
    {"CCL3D", "Days at critical care level 3"},
    {"CC_Start_Date", "Date the critical care period began (YYYYMMDD)"},
    {"CC_Discharge_Date", "Date the critical care period ended (YYYYMMDD)"},
    {"Calc_CC_Days", "Critical care days worked out from the period's dates"},
    {"Flag", "Flag raised on the critical care period"},
    {"PCC_CCUF", "Paediatric critical care unit function"},
    {"PerWt", "Weight of the baby on the day, in grams"},
    {"PerWtBand", "Weight band of the baby on the day"},
    {"GestLen", "Length of gestation at birth, in weeks"},
    {"Age_days", "Age of the baby in days on the day of care"},
    {"NCC_CCUF", "Neonatal critical care unit function"},
    {"CCDate", "Date of the day of critical care (YYYYMMDD)"},
    {"DISDATE", "Date of discharge (YYYYMMDD)"},
    {"EpiCount", "Number of episodes in the spell"},
    {"ADMISORC", "Source of admission"},
    {"ADMIMETH", "Method of admission: elective, emergency, maternity or other"},
    {"CLASSPAT", "Patient classification: ordinary admission, day case or regular attender"},
    {"CRITICALCAREDAYS", "Days of the episode spent in critical care"},
    {"Diagnosis", "Diagnosis codes in order, the primary first"},
    {"DiagnosisCC", "Diagnoses that count as complications or comorbidities"},
    {"DISDEST", "Destination on discharge"},
    {"DISMETH", "Method of discharge"},
    {"EpiDur", "Length of the episode in days"},
    {"EpiDurArray",
     "The episode's days: core stay, critical care, rehabilitation, palliative care"},
    {"REHABILITATIONDAYS", "Days of the episode spent in rehabilitation"},
    {"NEOCARE", "Level of neonatal care given"},
    {"SPCDAYS", "Days of the episode spent in specialist palliative care"},
    {"PBC", "Programme budgeting category the record falls in"},
    {"SpellReportFlag", "Whether the record reports the spell's result"},
    {"PDiag", "Primary diagnosis of the spell"},
    {"SDiag", "First secondary diagnosis of the spell"},
    {"SSC", "Specialised service codes of the episode"},
    {"SpellSSC", "Specialised service codes of the spell"},
    {"BP", "Best-practice categories the spell qualifies for"},
    {"AgeType", "Adult or child, from the age"},
    {"AdmiType", "Kind of admission: elective, day case, regular or non-elective"},
    {"AdmiTypeNE", "Whether an ordinary admission came in as an emergency"},
    {"PSSCLASSPAT", "Patient classification the spell's result is reported under"},
    {"PSSAge", "Age the spell's result is reported under"},
    {"PROCODET", "Code of the provider organisation"},
    {"ReportingEpiDur", "Length of the episode as reported (a same-day admission counts one)"},
    {"SpellReportingEpiDur", "Length of the spell as reported"},
    {"Trimpoint", "Days beyond which the stay is paid as excess"},
    {"ExcessBeddays", "Days of the stay beyond the trim point"},
    {"SpellTrimpoint", "Trim point of the spell's HRG"},
    {"SpellExcessBeddays", "Days of the spell beyond its trim point"},
    {"EpiDurV", "Length of the episode as validated"},
    {"EpiDurValue", "Length of the episode as received"},
    {"SpellEpiDurValue", "Length of the spell as received"},
    {"Loopback1", "A value of the host's own, returned as given"},
    {"Loopback2", "A value of the host's own, returned as given"},
    {"Loopback3", "A value of the host's own, returned as given"},
};

}  // namespace

std::string_view DescribeItem(std::string_view name) {
  auto it = std::find_if(kDescriptions.begin(), kDescriptions.end(),
                         [name](const Entry& entry) { return entry.first == name; });
  return it == kDescriptions.end() ? std::string_view() : it->second;
}

const std::vector<Entry>& ItemDescriptions() { return kDescriptions; }

}  // namespace talvik
