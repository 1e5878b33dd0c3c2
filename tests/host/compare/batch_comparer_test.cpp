// BatchComparer: a batch the grouper could not get through is given up on
// both sides, and its records are counted as not compared, so that a run
// never reports agreement on records neither set grouped.
#include "host/compare/batch_comparer.h"

#include <gtest/gtest.h>

#include <string>

#include "host/batch/json_lines_grouper.h"
#include "host/compare/record_form.h"
#include "host/tables/mode_catalog.h"
#include "host/tables/table_set.h"

namespace talvik::host {
namespace {

TEST(BatchComparerTest, RecordsOfAFailedBatchAreCountedAsNotCompared) {
  TableSet set(TALVIK_DEMO_TABLES);
  ASSERT_TRUE(set.prepare());
  ModeCatalog catalog;
  ASSERT_TRUE(catalog.parse(set.schema()));
  JsonLinesGrouper first(set.processor(), catalog, kMaxLineBytes);
  JsonLinesGrouper second(set.processor(), catalog, kMaxLineBytes);
  JsonLinesForm form(catalog);
  BatchComparer comparer(first, second, form, false);

  Batch batch;
  batch.firstLine = 1;
  batch.text =
      "{\"Group\":\"NRD\",\"Spell\":{\"Id\":\"R1\",\"Episodes\":[{\"Id\":\"1\"}]}}\n"
      "{\"Group\":\"NRD\",\"Spell\":{\"Id\":\"R2\",\"Episodes\":[{\"Id\":\"1\"}]}}\n";
  const BatchResult compared = comparer.compare(batch);
  EXPECT_EQ(compared.stats.records, 2u);
  EXPECT_EQ(compared.stats.errorRecords, 0u);

  const BatchResult failed = comparer.fail(batch, "the worker died");
  EXPECT_EQ(failed.stats.records, 2u);
  EXPECT_FALSE(failed.warnings.empty());
  EXPECT_EQ(failed.stats.errorRecords, 2u);
}

}  // namespace
}  // namespace talvik::host
