// Replays, through the fuzz targets' own checks, every input the fuzzers found
// a fault with (tests/regression/inputs/<target>/) and the seed corpora
// (fuzz/corpus/<target>/), so that the normal and sanitizer builds catch a
// fault coming back without a fuzzing build. A failed check aborts the program
// with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_lines_target.h"
#include "fuzz_support.h"
#include "process_target.h"
#include "reader_target.h"
#include "schema_target.h"
#include "tables_target.h"

namespace {

namespace fs = std::filesystem;

// The files of the target's two input folders, in name order.
std::vector<fs::path> Inputs(const std::string& target) {
  std::vector<fs::path> files;
  for (const std::string& folder : {std::string(TALVIK_SOURCE_DIR) + "tests/regression/inputs/",
                                    std::string(TALVIK_SOURCE_DIR) + "fuzz/corpus/"}) {
    const fs::path dir = folder + target;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

template <typename TestOne>
size_t Replay(const std::string& target, TestOne testOne) {
  const std::vector<fs::path> files = Inputs(target);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const std::string bytes = talvik::fuzz::ReadFile(file.string());
    testOne(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  return files.size();
}

TEST(FuzzInputsTest, ProcessInputsKeepTheBufferContract) {
  talvik::fuzz::process::Initialize();
  EXPECT_GT(Replay("process", talvik::fuzz::process::TestOneInput), 0u);
}

TEST(FuzzInputsTest, TableFileInputsPrepareOrFailCleanly) {
  talvik::fuzz::tables::Initialize();
  EXPECT_GT(Replay("tables", talvik::fuzz::tables::TestOneInput), 0u);
}

TEST(FuzzInputsTest, SchemaInputsKeepTheBufferContractAndTheDocument) {
  talvik::fuzz::schema::Initialize();
  EXPECT_GT(Replay("schema", talvik::fuzz::schema::TestOneInput), 0u);
}

TEST(FuzzInputsTest, CommandInputLinesSplitAsTheyAreWritten) {
  talvik::fuzz::cli_lines::Initialize();
  EXPECT_GT(Replay("cli_lines", talvik::fuzz::cli_lines::TestOneInput), 0u);
}

TEST(FuzzInputsTest, TableTextReadsAsPlainlyRead) {
  talvik::fuzz::reader::Initialize();
  EXPECT_GT(Replay("reader", talvik::fuzz::reader::TestOneInput), 0u);
}

}  // namespace
