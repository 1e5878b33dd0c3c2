// The validation lists the validator tests check against: SEX ("1", "2", "9")
// and ICD ("K358", "R104", "J189").
#ifndef TALVIK_TESTS_VALIDATION_VALIDATION_TABLES_H_
#define TALVIK_TESTS_VALIDATION_VALIDATION_TABLES_H_

#include <memory>

#include "refdata/reference_data.h"
#include "support/table_fixture.h"

namespace talvik {

class ValidationTables {
 public:
  ValidationTables() : data_(test::LoadTables(Plain())) {}

  const ReferenceData& data() const { return *data_; }

 private:
  static test::PlainTables Plain() {
    test::PlainTables tables;
    tables.validationLists = "SEX,1\nSEX,2\nSEX,9\nICD,K358\nICD,R104\nICD,J189\n";
    return tables;
  }

  std::unique_ptr<ReferenceData> data_;
};

}  // namespace talvik

#endif  // TALVIK_TESTS_VALIDATION_VALIDATION_TABLES_H_
