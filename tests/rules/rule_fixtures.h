// Helpers for the rule engine tests: rules built by hand (with the kind and
// "Old" twin the loader would give them), records from item and list literals,
// and a store holding only the "Approach" and "Site" lists.
//
// Approach codes: Y751, Y752, Y753. Site codes: Z941, Z942.
#ifndef TALVIK_TESTS_RULES_RULE_FIXTURES_H_
#define TALVIK_TESTS_RULES_RULE_FIXTURES_H_

#include <memory>
#include <string>
#include <utility>

#include "model/data_item_dictionary.h"
#include "model/records.h"
#include "refdata/reference_data.h"
#include "support/table_fixture.h"

namespace talvik::test {

inline constexpr const char* kApproachAndSiteLists =
    "Approach,Y751,0\nApproach,Y752,0\nApproach,Y753,0\nSite,Z941,0\nSite,Z942,0\n";

inline RuleDef Rule(RuleType type, std::string dataItem, const ValueList* list, int32_t from = 1,
                    int32_t to = 99, int16_t threshold = 0) {
  RuleDef rule;
  rule.type = type;
  rule.setDataItem(std::move(dataItem));
  rule.list = list;
  rule.from = from;
  rule.to = to;
  rule.threshold = threshold;
  return rule;
}

inline EpisodeRecord Record(ItemMap items, ArrayMap arrays) {
  EpisodeRecord record;
  record.items = std::move(items);
  record.arrays = std::move(arrays);
  return record;
}

// A store with the approach and site lists only, loaded once.
inline const ReferenceData& ApproachAndSiteStore() {
  static const std::unique_ptr<ReferenceData> data = [] {
    PlainTables tables;
    tables.lists = kApproachAndSiteLists;
    return LoadTables(tables);
  }();
  return *data;
}

}  // namespace talvik::test

#endif  // TALVIK_TESTS_RULES_RULE_FIXTURES_H_
