// The names of the data items, each written once. The published ones are those
// of the data item dictionary, in its order; the working items after them are
// private to the steps that set and read them and never reach a response.
#ifndef TALVIK_MODEL_ITEM_NAMES_H_
#define TALVIK_MODEL_ITEM_NAMES_H_

#include <string_view>

namespace talvik::items {

// Published: the data item dictionary.
inline constexpr std::string_view kHrg = "HRG";
inline constexpr std::string_view kAltHrg = "ALT_HRG";
// At 18 characters this takes the long path of ItemNameHash: the words "Grouping" and "MethodFl"
// are mixed in turn, then the last eight bytes, "thodFlag", which overlap the second word.
inline constexpr std::string_view kGroupingMethodFlag = "GroupingMethodFlag";
inline constexpr std::string_view kDgvp = "DGVP";
inline constexpr std::string_view kUnbundledHrg = "UnbundledHRG";
// The three Loopback names differ only in their ninth character. ItemNameHash sees that difference
// in the top byte of the tail word, the case for which Mix folds high bits into low ones.
inline constexpr std::string_view kLoopback1 = "Loopback1";
inline constexpr std::string_view kLoopback2 = "Loopback2";
inline constexpr std::string_view kLoopback3 = "Loopback3";
inline constexpr std::string_view kId = "Id";
// Spelling and case are part of the name, and they follow no single style ("Age" but "SEX"). The
// attribute tables in field_attributes.cpp write the names out again as literals, so a name
// changed here must be changed there too, or AttributesFor no longer finds its list.
inline constexpr std::string_view kAge = "Age";
inline constexpr std::string_view kSex = "SEX";
inline constexpr std::string_view kProcedure = "Procedure";
inline constexpr std::string_view kProcedureOld = "ProcedureOld";
inline constexpr std::string_view kCcac = "CCAC";
// This and kRenalSite are required but have no default in the attribute tables, so a host is given
// no value to start from.
inline constexpr std::string_view kRenalMod = "RenalMod";
inline constexpr std::string_view kRenalSite = "RenalSite";
inline constexpr std::string_view kRenalAccess = "RenalAccess";
inline constexpr std::string_view kHbv = "HBV";
inline constexpr std::string_view kHcv = "HCV";
inline constexpr std::string_view kHiv = "HIV";
// Has no row in the attribute tables, so AttributesFor returns null for it, unlike the three items
// above, which default to UNK.
inline constexpr std::string_view kRenalBbv = "RenalBBV";
inline constexpr std::string_view kMainspef = "MAINSPEF";
inline constexpr std::string_view kTretspef = "TRETSPEF";
inline constexpr std::string_view kFirstatt = "FIRSTATT";
inline constexpr std::string_view kTreat = "Treat";
inline constexpr std::string_view kInvest = "Invest";
inline constexpr std::string_view kAePatGroup = "AEPatGroup";
inline constexpr std::string_view kAccDays = "ACCDays";
inline constexpr std::string_view kAccCcuf = "ACC_CCUF";
// From here to kCcl3D, ten items share one attribute list: a default of 1 and nothing else, so
// none is published as required.
inline constexpr std::string_view kBcsd = "BCSD";
inline constexpr std::string_view kAcsd = "ACSD";
inline constexpr std::string_view kBrsd = "BRSD";
inline constexpr std::string_view kArsd = "ARSD";
inline constexpr std::string_view kRsd = "RSD";
inline constexpr std::string_view kNsd = "NSD";
inline constexpr std::string_view kDsd = "DSD";
inline constexpr std::string_view kLsd = "LSD";
inline constexpr std::string_view kCcl2D = "CCL2D";
inline constexpr std::string_view kCcl3D = "CCL3D";
inline constexpr std::string_view kCcStartDate = "CC_Start_Date";
inline constexpr std::string_view kCcDischargeDate = "CC_Discharge_Date";
inline constexpr std::string_view kCalcCcDays = "Calc_CC_Days";
inline constexpr std::string_view kFlag = "Flag";
// Attribute values are text, so the default "04" keeps its leading zero, as "3.000" does its
// decimals for kPerWt.
inline constexpr std::string_view kPccCcuf = "PCC_CCUF";
inline constexpr std::string_view kPerWt = "PerWt";
inline constexpr std::string_view kPerWtBand = "PerWtBand";
inline constexpr std::string_view kGestLen = "GestLen";
// Published with incrementOnCopy where most neighbouring inputs have persistOnCopy; kCcDate is the
// other item with that attribute.
inline constexpr std::string_view kAgeDays = "Age_days";
inline constexpr std::string_view kNccCcuf = "NCC_CCUF";
inline constexpr std::string_view kCcDate = "CCDate";
inline constexpr std::string_view kDisdate = "DISDATE";
inline constexpr std::string_view kEpiCount = "EpiCount";
inline constexpr std::string_view kAdmisorc = "ADMISORC";
inline constexpr std::string_view kAdmimeth = "ADMIMETH";
inline constexpr std::string_view kClasspat = "CLASSPAT";
inline constexpr std::string_view kCriticalcaredays = "CRITICALCAREDAYS";
// The default list has three pairs, APC's own has five, and PCC's has only uppercase, so in PCC
// the item loses persistOnCopy and its limit.
inline constexpr std::string_view kDiagnosis = "Diagnosis";
inline constexpr std::string_view kDiagnosisCc = "DiagnosisCC";
inline constexpr std::string_view kDisdest = "DISDEST";
inline constexpr std::string_view kDismeth = "DISMETH";
inline constexpr std::string_view kEpiDur = "EpiDur";
inline constexpr std::string_view kEpiDurArray = "EpiDurArray";
inline constexpr std::string_view kRehabilitationdays = "REHABILITATIONDAYS";
inline constexpr std::string_view kNeocare = "NEOCARE";
inline constexpr std::string_view kSpcdays = "SPCDAYS";
inline constexpr std::string_view kPbc = "PBC";
inline constexpr std::string_view kSpellReportFlag = "SpellReportFlag";
inline constexpr std::string_view kPDiag = "PDiag";
inline constexpr std::string_view kSDiag = "SDiag";
inline constexpr std::string_view kSsc = "SSC";
inline constexpr std::string_view kSpellSsc = "SpellSSC";
// ItemNameHash reads the first, middle and last byte of a name this short. With two characters the
// middle is also the last, so P is read twice, and the length mixed in afterwards helps keep such
// names apart from longer ones.
inline constexpr std::string_view kBp = "BP";
inline constexpr std::string_view kAgeType = "AgeType";
inline constexpr std::string_view kAdmiType = "AdmiType";
inline constexpr std::string_view kAdmiTypeNe = "AdmiTypeNE";
inline constexpr std::string_view kPssclasspat = "PSSCLASSPAT";
inline constexpr std::string_view kPssAge = "PSSAge";
inline constexpr std::string_view kProcodet = "PROCODET";
inline constexpr std::string_view kReportingEpiDur = "ReportingEpiDur";
inline constexpr std::string_view kSpellReportingEpiDur = "SpellReportingEpiDur";
inline constexpr std::string_view kTrimpoint = "Trimpoint";
inline constexpr std::string_view kExcessBeddays = "ExcessBeddays";
inline constexpr std::string_view kSpellTrimpoint = "SpellTrimpoint";
inline constexpr std::string_view kSpellExcessBeddays = "SpellExcessBeddays";
// A separate item from kEpiDur and kEpiDurValue although the names share a beginning: names are
// compared whole, never by prefix.
inline constexpr std::string_view kEpiDurV = "EpiDurV";
inline constexpr std::string_view kEpiDurValue = "EpiDurValue";
inline constexpr std::string_view kSpellEpiDurValue = "SpellEpiDurValue";

// Working items.
inline constexpr std::string_view kBurnHrg = "BurnHRG";
// The names from here on must stay out of the data item dictionary, since being absent from it is
// what marks an item as private. A working item that is to be published needs an entry there as
// well as a move to the list above.
inline constexpr std::string_view kDiagHrg = "DiagHRG";
inline constexpr std::string_view kDomCc = "DomCC";
inline constexpr std::string_view kDomTraumaProcedure = "DomTraumaProcedure";
inline constexpr std::string_view kExceptHrg = "ExceptHRG";
inline constexpr std::string_view kGateTriggerField = "GateTriggerField";
inline constexpr std::string_view kGateTriggerPos = "GateTriggerPos";
inline constexpr std::string_view kHrgError = "HRG_ERROR";
inline constexpr std::string_view kPinv = "PINV";
inline constexpr std::string_view kPtre = "PTRE";
// This and kTraumaHrg are also the names a TracedCandidate gives as its chapter, so a new spelling
// would show in explanations.
inline constexpr std::string_view kProcHrg = "ProcHRG";
inline constexpr std::string_view kTraumaHrg = "TraumaHRG";

}  // namespace talvik::items

#endif  // TALVIK_MODEL_ITEM_NAMES_H_
