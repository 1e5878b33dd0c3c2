// PrepareChecked refuses the demonstration set with any one of its files cut
// short, and names that file. A cut on a cipher block's end deciphers whole:
// on a record's end only what the file lost betrays it (what the other tables
// and the modes name and do not find), inside a record its unended last line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cut_table_file.h"
#include "cli/group_test_support.h"
#include "host/tables/preparation_report.h"
#include "refdata/blowfish.h"
#include "refdata/table_layout.h"

namespace talvik::host {
namespace {

namespace fs = std::filesystem;

// The demonstration set copied into a folder of its own, one file of which a
// test cuts and puts back.
class CopiedDemoSet {
 public:
  CopiedDemoSet() {
    fs::create_directory(dir_ / "set");
    for (const TableLayout& layout : kTableLayouts) {
      fs::copy_file(fs::path(TALVIK_DEMO_TABLES) / std::string(layout.fileName),
                    dir_ / "set" / std::string(layout.fileName));
    }
  }
  std::string prefix() const { return (dir_ / "set").string() + "/"; }
  void write(const TableLayout& layout, const std::string& bytes) const {
    test::WriteFile(dir_ / "set" / std::string(layout.fileName), bytes);
  }

 private:
  test::TempDir dir_;
};

// Whether the set, as it is, is refused with `file` named in the message.
::testing::AssertionResult RefusedNaming(const std::string& prefix, const std::string& file) {
  TableSet tables(prefix);
  const CheckedPreparation result = PrepareChecked(tables, false);
  if (result.verdict == PreparationVerdict::kReady) {
    return ::testing::AssertionFailure() << "prepared: " << result.message;
  }
  if (result.message.find(prefix + file) == std::string::npos) {
    return ::testing::AssertionFailure() << "refused without naming it: " << result.message;
  }
  return ::testing::AssertionSuccess();
}

TEST(CutTableSetTest, EveryFileCutOnABlockEndIsRefusedByName) {
  CopiedDemoSet set;
  {
    TableSet whole(set.prefix());
    ASSERT_EQ(PrepareChecked(whole, false).verdict, PreparationVerdict::kReady);
  }
  for (const TableLayout& layout : kTableLayouts) {
    const std::string file(layout.fileName);
    SCOPED_TRACE(file);
    const std::string whole = test::ReadFile(fs::path(TALVIK_DEMO_TABLES) / file);
    const std::string plain = test::DecipheredTable(whole);
    // Nothing names the rows of Code (no response reads them) or of
    // Combination (a trigger names a combined code only as a trigger value):
    // cut on a record's end, those lose rows that nothing misses.
    const bool rowsNamed = layout.name != "Code" && layout.name != "Combination";
    int recordEnds = 0;
    int insideRecords = 0;
    for (size_t size = Blowfish::kBlockSize; size < whole.size(); size += Blowfish::kBlockSize) {
      const bool onRecordEnd = plain[size - 1] == '\n';
      // Every record's end; inside records, one block end in 32.
      if (onRecordEnd ? !rowsNamed : size % (32 * Blowfish::kBlockSize) != 0) continue;
      ++(onRecordEnd ? recordEnds : insideRecords);
      set.write(layout, whole.substr(0, size));
      EXPECT_TRUE(RefusedNaming(set.prefix(), file)) << "cut to " << size << " bytes";
    }
    set.write(layout, whole);
    EXPECT_GT(insideRecords, 0);
    EXPECT_TRUE(!rowsNamed || recordEnds > 0);
  }
}

}  // namespace
}  // namespace talvik::host
