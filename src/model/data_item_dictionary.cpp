/*
 * Classifies item names as holding a single value or a list, and resolves a name to that kind
 * together with its hash. A constant hash map is filled once from a table of name and kind pairs
 * during static initialisation; after that, calls only read it, so concurrent lookups need no
 * lock. The resolving function goes through the same lookup as a plain query, so the two cannot
 * disagree about a name's kind.
 */
#include "model/data_item_dictionary.h"

#include <boost/unordered_map.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "model/item_name.h"
#include "model/item_names.h"
#include "model/text_hash.h"

namespace talvik {

namespace {

using Dictionary = boost::unordered_map<std::string, DataItemKind, TextHash>;

// The pairs hold views of the names, and the map makes its own std::string keys from them, so
// lookups do not depend on this array. Entries use only the single and list kinds, which leaves
// kNotInDictionary free to mean absent.
Dictionary BuildDictionary() {
  // Entered in this order; a repeated name (ADMIMETH) just sets its kind again.
  static const std::pair<std::string_view, DataItemKind> kEntries[] = {
      {items::kHrg, kSingleItem},
      {items::kAltHrg, kSingleItem},
      {items::kGroupingMethodFlag, kSingleItem},
      {items::kDgvp, kSingleItem},
      {items::kUnbundledHrg, kListItem},
      {items::kLoopback1, kSingleItem},
      {items::kLoopback2, kSingleItem},
      {items::kLoopback3, kSingleItem},
      {items::kId, kSingleItem},
      {items::kAge, kSingleItem},
      {items::kSex, kSingleItem},
      {items::kProcedure, kListItem},
      {items::kProcedureOld, kListItem},
      {items::kCcac, kListItem},
      {items::kRenalMod, kSingleItem},
      {items::kRenalSite, kSingleItem},
      {items::kRenalAccess, kSingleItem},
      {items::kHbv, kSingleItem},
      {items::kHcv, kSingleItem},
      {items::kHiv, kSingleItem},
      {items::kRenalBbv, kListItem},
      {items::kMainspef, kSingleItem},
      {items::kTretspef, kSingleItem},
      {items::kFirstatt, kSingleItem},
      {items::kTreat, kListItem},
      {items::kInvest, kListItem},
      {items::kAePatGroup, kSingleItem},
      {items::kAccDays, kListItem},
      {items::kAccCcuf, kSingleItem},
      {items::kBcsd, kSingleItem},
      {items::kAcsd, kSingleItem},
      {items::kBrsd, kSingleItem},
      {items::kArsd, kSingleItem},
      {items::kRsd, kSingleItem},
      {items::kNsd, kSingleItem},
      {items::kDsd, kSingleItem},
      {items::kLsd, kSingleItem},
      {items::kCcl2D, kSingleItem},
      {items::kCcl3D, kSingleItem},
      {items::kCcStartDate, kSingleItem},
      {items::kCcDischargeDate, kSingleItem},
      {items::kCalcCcDays, kSingleItem},
      {items::kFlag, kSingleItem},
      {items::kPccCcuf, kSingleItem},
      {items::kPerWt, kSingleItem},
      {items::kPerWtBand, kSingleItem},
      {items::kGestLen, kSingleItem},
      {items::kAgeDays, kSingleItem},
      {items::kNccCcuf, kSingleItem},
      {items::kCcDate, kSingleItem},
      {items::kDisdate, kSingleItem},
      {items::kEpiCount, kSingleItem},
      {items::kAdmisorc, kSingleItem},
      {items::kAdmimeth, kSingleItem},
      {items::kAdmimeth, kSingleItem},
      {items::kClasspat, kSingleItem},
      {items::kCriticalcaredays, kSingleItem},
      {items::kDiagnosis, kListItem},
      {items::kDiagnosisCc, kListItem},
      {items::kDisdest, kSingleItem},
      {items::kDismeth, kSingleItem},
      {items::kEpiDur, kSingleItem},
      {items::kEpiDurArray, kListItem},
      {items::kRehabilitationdays, kSingleItem},
      {items::kNeocare, kSingleItem},
      {items::kSpcdays, kSingleItem},
      {items::kPbc, kSingleItem},
      {items::kSpellReportFlag, kSingleItem},
      {items::kPDiag, kSingleItem},
      {items::kSDiag, kSingleItem},
      {items::kSsc, kListItem},
      {items::kSpellSsc, kListItem},
      {items::kBp, kListItem},
      {items::kAgeType, kSingleItem},
      {items::kAdmiType, kSingleItem},
      {items::kAdmiTypeNe, kSingleItem},
      {items::kPssclasspat, kSingleItem},
      {items::kPssAge, kSingleItem},
      {items::kProcodet, kSingleItem},
      {items::kReportingEpiDur, kSingleItem},
      {items::kSpellReportingEpiDur, kSingleItem},
      {items::kTrimpoint, kSingleItem},
      {items::kExcessBeddays, kSingleItem},
      {items::kSpellTrimpoint, kSingleItem},
      {items::kSpellExcessBeddays, kSingleItem},
      {items::kEpiDurV, kSingleItem},
      {items::kEpiDurValue, kSingleItem},
      {items::kSpellEpiDurValue, kSingleItem},
  };
  Dictionary dictionary;
  // Assigning through operator[] lets the last entry for a name win, where emplace would keep the
  // first. ADMIMETH has the same kind both times, so it ends as one key with kSingleItem.
  for (const auto& [name, kind] : kEntries) dictionary[std::string(name)] = kind;
  return dictionary;
}

// Built when the library loads, before any export can be called.
const Dictionary kDictionary = BuildDictionary();

}  // namespace

DataItemKind KindOf(const std::string& name) {
  // find leaves the map as it is; operator[] would insert a missing name, which a const map does
  // not allow. The match is exact, case included.
  auto it = kDictionary.find(name);
  return it == kDictionary.end() ? kNotInDictionary : it->second;
}

// The hash is computed whether or not the name is known, so an unknown one comes back with its
// hash beside kNotInDictionary, and only the kind tells the two cases apart. The braces fill the
// result by position: kind first, then hash.
OutputName ResolveOutputName(const std::string& name) { return {KindOf(name), ItemNameHash(name)}; }

}  // namespace talvik
