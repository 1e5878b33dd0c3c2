/*
 * Checks which attributes an item has in a given mode. AttributesFor takes a mode and an item name
 * and answers with a pointer to one complete set of attributes, or with null when there is none.
 * The first test compares whole sets against a table of modes and items, and the second covers the
 * null answer.
 */
#include "model/field_attributes.h"

#include <gtest/gtest.h>

#include <string>

namespace talvik {
namespace {

struct AttributeCase {
  const char* mode;
  const char* item;
  FieldAttributes expected;
};

// The mode's own list replaces the default list entirely; other modes see the
// default; items in neither table have none.
TEST(FieldAttributesTest, ModeListReplacesDefault) {
  // Each expectation is the whole set, not a difference from the default. Diagnosis, for example,
  // has five attributes under APC, three under NAC and just "uppercase" under PCC, so an attribute
  // leaking from one list into another fails the comparison.
  const AttributeCase cases[] = {
      {"APC",
       "Diagnosis",
       {{"required", "true"},
        {"requiredLimit", "1"},
        {"uppercase", "true"},
        {"persistOnCopy", "true"},
        {"persistOnCopyLimit", "1"}}},
      {"NAC",
       "Diagnosis",
       {{"uppercase", "true"}, {"persistOnCopy", "true"}, {"persistOnCopyLimit", "1"}}},
      {"PCC", "Diagnosis", {{"uppercase", "true"}}},
      {"EM", "Age", {{"required", "true"}}},
      {"NRD", "Age", {{"required", "true"}}},
      {"APC", "Age", {{"required", "true"}, {"persistOnCopy", "true"}, {"default", "25"}}},
      {"APC", "Id", {{"required", "true"}, {"persistOnCopy", "true"}}},
      {"EM", "Id", {{"persistOnCopy", "true"}}},
      {"APC", "PROCODET", {{"required", "true"}, {"default", "XXX"}, {"persistOnCopy", "true"}}},
      {"NCC", "PROCODET", {{"default", "XXX"}, {"persistOnCopy", "true"}}},
      {"PCC",
       "DISDATE",
       {{"required", "true"},
        {"default", "20200410"},
        {"persistOnCopy", "true"},
        {"date", "true"}}},
      {"NCC",
       "CCDate",
       {{"required", "true"}, {"default", "20200401"}, {"incrementOnCopy", "1"}, {"date", "true"}}},
      {"NCC", "Age_days", {{"required", "true"}, {"default", "0"}, {"incrementOnCopy", "1"}}},
      {"NCC", "PerWt", {{"required", "true"}, {"default", "3.000"}, {"persistOnCopy", "true"}}},
      {"ACC", "ACC_CCUF", {{"required", "true"}, {"default", "01"}}},
      {"ACC", "CCL3D", {{"default", "1"}}},
      {"ACC", "CC_Discharge_Date", {{"default", "20200401"}}},
      {"PCC", "PCC_CCUF", {{"required", "true"}, {"default", "04"}, {"persistOnCopy", "true"}}},
      {"APC", "NEOCARE", {{"default", "8"}, {"persistOnCopy", "true"}}},
      {"APC", "SPCDAYS", {{"default", "0"}}},
      {"NRD", "HIV", {{"default", "UNK"}}},
      {"NRD", "RenalSite", {{"required", "true"}}},
      // A mode the table does not know still gets the defaults.
      {"XYZ", "Procedure", {{"uppercase", "true"}}},
  };
  for (const AttributeCase& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.item);
    const FieldAttributes* attributes = AttributesFor(c.mode, c.item);
    // A fatal check, because the next line dereferences the pointer.
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(*attributes, c.expected);
  }
}

// An item without attributes gives null, not an empty set, so callers have to test the pointer
// before reading it. Names are case-sensitive here too: APC has attributes for "Diagnosis" and
// none for "diagnosis".
TEST(FieldAttributesTest, ItemsWithoutAttributes) {
  const std::pair<const char*, const char*> cases[] = {
      {"EM", "AEPatGroup"}, {"NRD", "RenalAccess"}, {"APC", "HRG"},
      {"APC", "diagnosis"}, {"EM", "Treat"},        {"", ""},
  };
  for (const auto& [mode, item] : cases) {
    EXPECT_EQ(AttributesFor(mode, item), nullptr) << mode << " " << item;
  }
}

}  // namespace
}  // namespace talvik
