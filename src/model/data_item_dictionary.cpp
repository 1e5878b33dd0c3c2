#include "model/data_item_dictionary.h"

#include <boost/unordered_map.hpp>
#include <utility>

#include "model/text_hash.h"

namespace talvik {

namespace {

using Dictionary = boost::unordered_map<std::string, DataItemKind, TextHash>;

Dictionary BuildDictionary() {
  // Entered in this order; a repeated name (ADMIMETH) just sets its kind again.
  static const std::pair<const char*, DataItemKind> kEntries[] = {
      {"HRG", kSingleItem},
      {"ALT_HRG", kSingleItem},
      {"GroupingMethodFlag", kSingleItem},
      {"DGVP", kSingleItem},
      {"UnbundledHRG", kListItem},
      {"Loopback1", kSingleItem},
      {"Loopback2", kSingleItem},
      {"Loopback3", kSingleItem},
      {"Id", kSingleItem},
      {"Age", kSingleItem},
      {"SEX", kSingleItem},
      {"Procedure", kListItem},
      {"ProcedureOld", kListItem},
      {"CCAC", kListItem},
      {"RenalMod", kSingleItem},
      {"RenalSite", kSingleItem},
      {"RenalAccess", kSingleItem},
      {"HBV", kSingleItem},
      {"HCV", kSingleItem},
      {"HIV", kSingleItem},
      {"RenalBBV", kListItem},
      {"MAINSPEF", kSingleItem},
      {"TRETSPEF", kSingleItem},
      {"FIRSTATT", kSingleItem},
      {"Treat", kListItem},
      {"Invest", kListItem},
      {"AEPatGroup", kSingleItem},
      {"ACCDays", kListItem},
      {"ACC_CCUF", kSingleItem},
      {"BCSD", kSingleItem},
      {"ACSD", kSingleItem},
      {"BRSD", kSingleItem},
      {"ARSD", kSingleItem},
      {"RSD", kSingleItem},
      {"NSD", kSingleItem},
      {"DSD", kSingleItem},
      {"LSD", kSingleItem},
      {"CCL2D", kSingleItem},
      {"CCL3D", kSingleItem},
      {"CC_Start_Date", kSingleItem},
      {"CC_Discharge_Date", kSingleItem},
      {"Calc_CC_Days", kSingleItem},
      {"Flag", kSingleItem},
      {"PCC_CCUF", kSingleItem},
      {"PerWt", kSingleItem},
      {"PerWtBand", kSingleItem},
      {"GestLen", kSingleItem},
      {"Age_days", kSingleItem},
      {"NCC_CCUF", kSingleItem},
      {"CCDate", kSingleItem},
      {"DISDATE", kSingleItem},
      {"EpiCount", kSingleItem},
      {"ADMISORC", kSingleItem},
      {"ADMIMETH", kSingleItem},
      {"ADMIMETH", kSingleItem},
      {"CLASSPAT", kSingleItem},
      {"CRITICALCAREDAYS", kSingleItem},
      {"Diagnosis", kListItem},
      {"DiagnosisCC", kListItem},
      {"DISDEST", kSingleItem},
      {"DISMETH", kSingleItem},
      {"EpiDur", kSingleItem},
      {"EpiDurArray", kListItem},
      {"REHABILITATIONDAYS", kSingleItem},
      {"NEOCARE", kSingleItem},
      {"SPCDAYS", kSingleItem},
      {"PBC", kSingleItem},
      {"SpellReportFlag", kSingleItem},
      {"PDiag", kSingleItem},
      {"SDiag", kSingleItem},
      {"SSC", kListItem},
      {"SpellSSC", kListItem},
      {"BP", kListItem},
      {"AgeType", kSingleItem},
      {"AdmiType", kSingleItem},
      {"AdmiTypeNE", kSingleItem},
      {"PSSCLASSPAT", kSingleItem},
      {"PSSAge", kSingleItem},
      {"PROCODET", kSingleItem},
      {"ReportingEpiDur", kSingleItem},
      {"SpellReportingEpiDur", kSingleItem},
      {"Trimpoint", kSingleItem},
      {"ExcessBeddays", kSingleItem},
      {"SpellTrimpoint", kSingleItem},
      {"SpellExcessBeddays", kSingleItem},
      {"EpiDurV", kSingleItem},
      {"EpiDurValue", kSingleItem},
      {"SpellEpiDurValue", kSingleItem},
  };
  Dictionary dictionary;
  for (const auto& [name, kind] : kEntries) dictionary[name] = kind;
  return dictionary;
}

// Built when the library loads, before any export can be called.
const Dictionary kDictionary = BuildDictionary();

}  // namespace

DataItemKind KindOf(const std::string& name) {
  auto it = kDictionary.find(name);
  return it == kDictionary.end() ? kNotInDictionary : it->second;
}

}  // namespace talvik
