// A synthetic full-size table set for measuring preparation: lists of ICD-10-
// and OPCS-4-shaped codes, rule sets of every type, trigger hierarchies with
// gated groups of rows, and procedure combinations, all consistent with each
// other so that the set loads. Written as plain sources (one chapter per table,
// beside the chapters of a base set) for the table set builder.
#ifndef TALVIK_TOOLS_TABLE_GENERATOR_H_
#define TALVIK_TOOLS_TABLE_GENERATOR_H_

#include <cstdint>
#include <filesystem>

namespace talvik {

struct GeneratedSources {
  uint64_t rows = 0;   // generated records, over the six tables
  uint64_t bytes = 0;  // plain bytes written, base chapters included
};

// Writes outDir/<Table>/ for the six tables: copies of the *.csv chapters of
// baseDir/<Table>/ when baseDir is not empty, and a chapter "zz_generated.csv"
// of about `rows` records in all. Deterministic for a seed. Throws
// std::runtime_error naming the file it cannot read or write.
GeneratedSources GenerateTableSources(const std::filesystem::path& outDir,
                                      const std::filesystem::path& baseDir, uint64_t rows,
                                      uint32_t seed = 1);

}  // namespace talvik

#endif  // TALVIK_TOOLS_TABLE_GENERATOR_H_
