/*
 * Checks that looking a name up with KindOf tells list items, single items and names outside the
 * dictionary apart, using a sample of names for each answer.
 */
#include "model/data_item_dictionary.h"

#include <gtest/gtest.h>

namespace talvik {
namespace {

TEST(DataItemDictionaryTest, ListItems) {
  for (const char* name :
       {"UnbundledHRG", "Procedure", "ProcedureOld", "CCAC", "RenalBBV", "Treat", "Invest",
        "ACCDays", "Diagnosis", "DiagnosisCC", "EpiDurArray", "SSC", "SpellSSC", "BP"}) {
    EXPECT_EQ(KindOf(name), kListItem) << name;
  }
}

TEST(DataItemDictionaryTest, SingleItemsFromAcrossTheTable) {
  for (const char* name :
       {"HRG", "ALT_HRG", "Loopback3", "Id", "RenalAccess", "AEPatGroup", "CC_Discharge_Date",
        "Calc_CC_Days", "Flag", "PerWtBand", "ADMIMETH", "CRITICALCAREDAYS", "SpellReportFlag",
        "PSSAge", "SpellExcessBeddays", "SpellEpiDurValue"}) {
    EXPECT_EQ(KindOf(name), kSingleItem) << name;
  }
}

TEST(DataItemDictionaryTest, NamesOutsideTheDictionary) {
  // Matching is exact: "Diagnosis" is a list item but "diagnosis" is unknown, and the trailing
  // blank in "HRG " is enough to miss "HRG".
  for (const char* name :
       {"diagnosis", "DiagHRG", "", "HRG ", "Episodes", "Errors", "Success", "procedure"}) {
    EXPECT_EQ(KindOf(name), kNotInDictionary) << '"' << name << '"';
  }
}

}  // namespace
}  // namespace talvik
