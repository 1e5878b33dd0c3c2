// A table record of very many fields: the reader counts them all but stores
// only the first kMaxStoredFields, so that a file of separators (a damaged or
// hostile table) costs no more memory than its size. Before, every separator
// made a string of its own: 32 MiB of separators took 2 GiB.
#include <gtest/gtest.h>

#include <string>

#include "fuzz_support.h"
#include "refdata/table_key.h"
#include "refdata/table_reader.h"
#include "refdata/table_writer.h"

namespace talvik {
namespace {

TEST(TableReaderLimitsTest, FieldsPastTheLimitAreCountedNotStored) {
  constexpr size_t kSeparators = size_t{1} << 20;
  struct Case {
    const char* name;
    std::string text;
    int32_t count;
    std::string lastStored;  // the text of the last stored field
  };
  const size_t limit = TableReader::kMaxStoredFields;
  const Case cases[] = {
      {"a million separators", std::string(kSeparators, ',') + "\n",
       static_cast<int32_t>(kSeparators + 1), ""},
      {"one field past the limit", std::string(limit, ',') + "\n", static_cast<int32_t>(limit + 1),
       ""},
      {"exactly the limit", std::string(limit - 1, ',') + "z\n", static_cast<int32_t>(limit), "z"},
      {"text past the limit joins the last stored field", std::string(limit - 1, ',') + "y,z,w\n",
       static_cast<int32_t>(limit + 2), "yzw"},
  };
  fuzz::ScratchDirectory directory;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    directory.write("t.csv.enc", EncipherTable(c.text + "a,b\n", kTableKey));
    TableReader reader;
    ASSERT_TRUE(reader.open(directory.prefix() + "t.csv.enc", kTableKey, {}));
    EXPECT_EQ(reader.nextRecord(), c.count);
    ASSERT_EQ(reader.fields().size(), std::min<size_t>(c.count, limit));
    EXPECT_EQ(reader.fields().back(), c.lastStored);
    // The next record is read as usual.
    ASSERT_EQ(reader.nextRecord(), 2);
    EXPECT_EQ(reader.fields()[0], "a");
    EXPECT_EQ(reader.fields()[1], "b");
  }
}

}  // namespace
}  // namespace talvik
