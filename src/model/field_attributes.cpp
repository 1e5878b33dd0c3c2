/*
 * Turns two fixed lists of rows into lookup tables, one keyed by item and one by mode and then
 * item, and answers from them which attribute pairs to publish. Both tables are filled once during
 * static initialisation and are const from then on, so lookups read them without a lock and can
 * hand out pointers into them. A lookup tries the mode's table first and falls back to the
 * defaults. The two lists are never merged, so a mode's rows must spell out every pair that mode
 * is to publish for the item.
 */
#include "model/field_attributes.h"

#include <boost/unordered_map.hpp>

#include "model/text_hash.h"

namespace talvik {

namespace {

using ItemAttributes = boost::unordered_map<std::string, FieldAttributes, TextHash>;
using ModeAttributes = boost::unordered_map<std::string, ItemAttributes, TextHash>;

// A row of the default table. The pointers refer to string literals and are copied into strings
// when the table is built, so none may be null.
struct AttributeEntry {
  const char* item;
  const char* name;
  const char* value;
};

struct ModeAttributeEntry {
  const char* mode;
  const char* item;
  const char* name;
  const char* value;
};

// Groups the flat rows by item. Rows of one item need not be adjacent, but their relative order is
// kept.
ItemAttributes BuildDefaultAttributes() {
  // One row per pair; an item's pairs are published in the order they appear here.
  static const AttributeEntry kEntries[] = {
      {"Id", "persistOnCopy", "true"},
      {"PROCODET", "default", "XXX"},
      {"PROCODET", "persistOnCopy", "true"},
      {"Diagnosis", "uppercase", "true"},
      {"Diagnosis", "persistOnCopy", "true"},
      {"Diagnosis", "persistOnCopyLimit", "1"},
      {"Procedure", "uppercase", "true"},
      {"Age", "required", "true"},
      {"Age", "persistOnCopy", "true"},
      {"Age", "default", "25"},
      {"SEX", "required", "true"},
      {"SEX", "persistOnCopy", "true"},
      {"SEX", "default", "1"},
      {"DISDATE", "required", "true"},
      {"DISDATE", "default", "20200410"},
      {"DISDATE", "persistOnCopy", "true"},
      {"DISDATE", "date", "true"},
      {"MAINSPEF", "required", "true"},
      {"MAINSPEF", "default", "300"},
      {"MAINSPEF", "persistOnCopy", "true"},
      {"TRETSPEF", "required", "true"},
      {"TRETSPEF", "default", "300"},
      {"TRETSPEF", "persistOnCopy", "true"},
      {"FIRSTATT", "required", "true"},
      {"FIRSTATT", "default", "1"},
      {"ACC_CCUF", "required", "true"},
      {"ACC_CCUF", "default", "01"},
      {"BCSD", "default", "1"},
      {"ACSD", "default", "1"},
      {"BRSD", "default", "1"},
      {"ARSD", "default", "1"},
      {"RSD", "default", "1"},
      {"NSD", "default", "1"},
      {"DSD", "default", "1"},
      {"LSD", "default", "1"},
      {"CCL2D", "default", "1"},
      {"CCL3D", "default", "1"},
      {"CC_Start_Date", "default", "20200401"},
      {"CC_Discharge_Date", "default", "20200401"},
      {"PCC_CCUF", "required", "true"},
      {"PCC_CCUF", "default", "04"},
      {"PCC_CCUF", "persistOnCopy", "true"},
      {"PerWt", "required", "true"},
      {"PerWt", "default", "3.000"},
      {"PerWt", "persistOnCopy", "true"},
      {"GestLen", "required", "true"},
      {"GestLen", "default", "40"},
      {"GestLen", "persistOnCopy", "true"},
      {"Age_days", "required", "true"},
      {"Age_days", "default", "0"},
      {"Age_days", "incrementOnCopy", "1"},
      {"NCC_CCUF", "required", "true"},
      {"NCC_CCUF", "default", "13"},
      {"NCC_CCUF", "persistOnCopy", "true"},
      {"CCDate", "required", "true"},
      {"CCDate", "default", "20200401"},
      {"CCDate", "incrementOnCopy", "1"},
      {"CCDate", "date", "true"},
      {"ADMISORC", "required", "true"},
      {"ADMISORC", "default", "19"},
      {"ADMISORC", "persistOnCopy", "true"},
      {"ADMIMETH", "required", "true"},
      {"ADMIMETH", "default", "11"},
      {"ADMIMETH", "persistOnCopy", "true"},
      {"DISMETH", "required", "true"},
      {"DISMETH", "default", "1"},
      {"DISMETH", "persistOnCopy", "true"},
      {"DISDEST", "required", "true"},
      {"DISDEST", "default", "19"},
      {"DISDEST", "persistOnCopy", "true"},
      {"CLASSPAT", "required", "true"},
      {"CLASSPAT", "default", "1"},
      {"CLASSPAT", "persistOnCopy", "true"},
      {"NEOCARE", "default", "8"},
      {"NEOCARE", "persistOnCopy", "true"},
      {"EpiDur", "required", "true"},
      {"EpiDur", "default", "0"},
      {"EpiDur", "persistOnCopy", "true"},
      {"CRITICALCAREDAYS", "default", "0"},
      {"REHABILITATIONDAYS", "default", "0"},
      {"SPCDAYS", "default", "0"},
      {"HBV", "default", "UNK"},
      {"HCV", "default", "UNK"},
      {"HIV", "default", "UNK"},
      {"RenalMod", "required", "true"},
      {"RenalSite", "required", "true"},
  };
  ItemAttributes table;
  // The subscript creates an empty list at an item's first row, and later rows append to it.
  // Nothing looks for duplicates: a pair entered twice would be published twice.
  for (const AttributeEntry& e : kEntries) table[e.item].emplace_back(e.name, e.value);
  return table;
}

// Groups the rows by mode, then by item. An item listed here loses its defaults for that mode,
// which is why APC's PROCODET repeats the default XXX beside its added required pair.
ModeAttributes BuildModeAttributes() {
  static const ModeAttributeEntry kEntries[] = {
      {"APC", "Id", "required", "true"},
      {"APC", "Id", "persistOnCopy", "true"},
      {"APC", "PROCODET", "required", "true"},
      {"APC", "PROCODET", "default", "XXX"},
      {"APC", "PROCODET", "persistOnCopy", "true"},
      {"APC", "Diagnosis", "required", "true"},
      {"APC", "Diagnosis", "requiredLimit", "1"},
      {"APC", "Diagnosis", "uppercase", "true"},
      {"APC", "Diagnosis", "persistOnCopy", "true"},
      {"APC", "Diagnosis", "persistOnCopyLimit", "1"},
      {"NRD", "Age", "required", "true"},
      {"EM", "Age", "required", "true"},
      {"PCC", "Diagnosis", "uppercase", "true"},
  };
  ModeAttributes table;
  for (const ModeAttributeEntry& e : kEntries) {
    // Both subscripts create what is missing, so a new mode or item needs only a row above.
    table[e.mode][e.item].emplace_back(e.name, e.value);
  }
  return table;
}

// Built when the library loads, before any export can be called.
const ItemAttributes kDefaultFieldAttributes = BuildDefaultAttributes();
const ModeAttributes kModeFieldAttributes = BuildModeAttributes();

}  // namespace

// The result points into a table that lives as long as the library, so the caller must not free
// it. For NRD and Age it is the single pair required=true, without the default of 25; for APC and
// Age, which has no row of its own, it is all three default pairs.
const FieldAttributes* AttributesFor(const std::string& mode, const std::string& item) {
  auto modeIt = kModeFieldAttributes.find(mode);
  if (modeIt != kModeFieldAttributes.end()) {
    // A mode that has a table but no entry for this item still falls through to the defaults, as
    // does an unknown mode.
    auto itemIt = modeIt->second.find(item);
    if (itemIt != modeIt->second.end()) return &itemIt->second;
  }
  // Uses find because the table is const and an unknown item must yield null, not an empty list.
  auto it = kDefaultFieldAttributes.find(item);
  return it == kDefaultFieldAttributes.end() ? nullptr : &it->second;
}

}  // namespace talvik
