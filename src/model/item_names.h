// The names of the data items, each written once. The published ones are those
// of the data item dictionary, in its order; the working items after them are
// private to the steps that set and read them and never reach a response.
#ifndef TALVIK_MODEL_ITEM_NAMES_H_
#define TALVIK_MODEL_ITEM_NAMES_H_

#include "model/item_name.h"

namespace talvik::items {

// Published: the data item dictionary.
inline constexpr ItemName kHrg{"HRG"};
inline constexpr ItemName kAltHrg{"ALT_HRG"};
inline constexpr ItemName kGroupingMethodFlag{"GroupingMethodFlag"};
inline constexpr ItemName kDgvp{"DGVP"};
inline constexpr ItemName kUnbundledHrg{"UnbundledHRG"};
inline constexpr ItemName kLoopback1{"Loopback1"};
inline constexpr ItemName kLoopback2{"Loopback2"};
inline constexpr ItemName kLoopback3{"Loopback3"};
inline constexpr ItemName kId{"Id"};
inline constexpr ItemName kAge{"Age"};
inline constexpr ItemName kSex{"SEX"};
inline constexpr ItemName kProcedure{"Procedure"};
inline constexpr ItemName kProcedureOld{"ProcedureOld"};
inline constexpr ItemName kCcac{"CCAC"};
inline constexpr ItemName kRenalMod{"RenalMod"};
inline constexpr ItemName kRenalSite{"RenalSite"};
inline constexpr ItemName kRenalAccess{"RenalAccess"};
inline constexpr ItemName kHbv{"HBV"};
inline constexpr ItemName kHcv{"HCV"};
inline constexpr ItemName kHiv{"HIV"};
inline constexpr ItemName kRenalBbv{"RenalBBV"};
inline constexpr ItemName kMainspef{"MAINSPEF"};
inline constexpr ItemName kTretspef{"TRETSPEF"};
inline constexpr ItemName kFirstatt{"FIRSTATT"};
inline constexpr ItemName kTreat{"Treat"};
inline constexpr ItemName kInvest{"Invest"};
inline constexpr ItemName kAePatGroup{"AEPatGroup"};
inline constexpr ItemName kAccDays{"ACCDays"};
inline constexpr ItemName kAccCcuf{"ACC_CCUF"};
inline constexpr ItemName kBcsd{"BCSD"};
inline constexpr ItemName kAcsd{"ACSD"};
inline constexpr ItemName kBrsd{"BRSD"};
inline constexpr ItemName kArsd{"ARSD"};
inline constexpr ItemName kRsd{"RSD"};
inline constexpr ItemName kNsd{"NSD"};
inline constexpr ItemName kDsd{"DSD"};
inline constexpr ItemName kLsd{"LSD"};
inline constexpr ItemName kCcl2D{"CCL2D"};
inline constexpr ItemName kCcl3D{"CCL3D"};
inline constexpr ItemName kCcStartDate{"CC_Start_Date"};
inline constexpr ItemName kCcDischargeDate{"CC_Discharge_Date"};
inline constexpr ItemName kCalcCcDays{"Calc_CC_Days"};
inline constexpr ItemName kFlag{"Flag"};
inline constexpr ItemName kPccCcuf{"PCC_CCUF"};
inline constexpr ItemName kPerWt{"PerWt"};
inline constexpr ItemName kPerWtBand{"PerWtBand"};
inline constexpr ItemName kGestLen{"GestLen"};
inline constexpr ItemName kAgeDays{"Age_days"};
inline constexpr ItemName kNccCcuf{"NCC_CCUF"};
inline constexpr ItemName kCcDate{"CCDate"};
inline constexpr ItemName kDisdate{"DISDATE"};
inline constexpr ItemName kEpiCount{"EpiCount"};
inline constexpr ItemName kAdmisorc{"ADMISORC"};
inline constexpr ItemName kAdmimeth{"ADMIMETH"};
inline constexpr ItemName kClasspat{"CLASSPAT"};
inline constexpr ItemName kCriticalcaredays{"CRITICALCAREDAYS"};
inline constexpr ItemName kDiagnosis{"Diagnosis"};
inline constexpr ItemName kDiagnosisCc{"DiagnosisCC"};
inline constexpr ItemName kDisdest{"DISDEST"};
inline constexpr ItemName kDismeth{"DISMETH"};
inline constexpr ItemName kEpiDur{"EpiDur"};
inline constexpr ItemName kEpiDurArray{"EpiDurArray"};
inline constexpr ItemName kRehabilitationdays{"REHABILITATIONDAYS"};
inline constexpr ItemName kNeocare{"NEOCARE"};
inline constexpr ItemName kSpcdays{"SPCDAYS"};
inline constexpr ItemName kPbc{"PBC"};
inline constexpr ItemName kSpellReportFlag{"SpellReportFlag"};
inline constexpr ItemName kPDiag{"PDiag"};
inline constexpr ItemName kSDiag{"SDiag"};
inline constexpr ItemName kSsc{"SSC"};
inline constexpr ItemName kSpellSsc{"SpellSSC"};
inline constexpr ItemName kBp{"BP"};
inline constexpr ItemName kAgeType{"AgeType"};
inline constexpr ItemName kAdmiType{"AdmiType"};
inline constexpr ItemName kAdmiTypeNe{"AdmiTypeNE"};
inline constexpr ItemName kPssclasspat{"PSSCLASSPAT"};
inline constexpr ItemName kPssAge{"PSSAge"};
inline constexpr ItemName kProcodet{"PROCODET"};
inline constexpr ItemName kReportingEpiDur{"ReportingEpiDur"};
inline constexpr ItemName kSpellReportingEpiDur{"SpellReportingEpiDur"};
inline constexpr ItemName kTrimpoint{"Trimpoint"};
inline constexpr ItemName kExcessBeddays{"ExcessBeddays"};
inline constexpr ItemName kSpellTrimpoint{"SpellTrimpoint"};
inline constexpr ItemName kSpellExcessBeddays{"SpellExcessBeddays"};
inline constexpr ItemName kEpiDurV{"EpiDurV"};
inline constexpr ItemName kEpiDurValue{"EpiDurValue"};
inline constexpr ItemName kSpellEpiDurValue{"SpellEpiDurValue"};

// Working items.
inline constexpr ItemName kBurnHrg{"BurnHRG"};
inline constexpr ItemName kDiagHrg{"DiagHRG"};
inline constexpr ItemName kDomCc{"DomCC"};
inline constexpr ItemName kDomTraumaProcedure{"DomTraumaProcedure"};
inline constexpr ItemName kExceptHrg{"ExceptHRG"};
inline constexpr ItemName kGateTriggerField{"GateTriggerField"};
inline constexpr ItemName kGateTriggerPos{"GateTriggerPos"};
inline constexpr ItemName kHrgError{"HRG_ERROR"};
inline constexpr ItemName kPinv{"PINV"};
inline constexpr ItemName kPtre{"PTRE"};
inline constexpr ItemName kProcHrg{"ProcHRG"};
inline constexpr ItemName kTraumaHrg{"TraumaHRG"};

}  // namespace talvik::items

#endif  // TALVIK_MODEL_ITEM_NAMES_H_
