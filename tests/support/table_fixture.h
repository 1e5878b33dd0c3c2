// Test helpers for reference data: a temporary table set enciphered with the
// build's key from plain CSV bodies written in the test, and a store loaded
// from one.
//
//   PlainTables tables;
//   tables.lists = "Approach,Y751,0\nSite,Z941,0\n";
//   tables.ruleDefs = "TRUE,True,,,,,\n";
//   TableDirectory dir(tables);            // six files, removed with dir
//   ReferenceData data;
//   ASSERT_TRUE(data.load(dir.prefix()));  // or: auto data = LoadTables(tables);
#ifndef TALVIK_TESTS_SUPPORT_TABLE_FIXTURE_H_
#define TALVIK_TESTS_SUPPORT_TABLE_FIXTURE_H_

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "refdata/reference_data.h"
#include "refdata/table_key.h"
#include "refdata/table_layout.h"
#include "refdata/table_writer.h"

namespace talvik::test {

// CSV bodies of the six tables, records ending with a line feed, no header
// lines: TableDirectory adds the header line that the reader skips for
// triggers and combinations.
struct PlainTables {
  std::string validationLists;
  std::string lists;
  std::string ruleDefs;
  std::string triggers;
  std::string combinations;
  std::string codes;
};

// A temporary directory holding the six enciphered tables; removed with the
// object.
class TableDirectory {
 public:
  explicit TableDirectory(const PlainTables& tables) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "talvik-tables-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    prefix_ = pattern + "/";
    const std::string* bodies[] = {&tables.validationLists, &tables.lists,        &tables.ruleDefs,
                                   &tables.triggers,        &tables.combinations, &tables.codes};
    for (size_t i = 0; i < kTableLayouts.size(); ++i) {
      const TableLayout& layout = kTableLayouts[i];
      std::string text;
      if (layout.skipsFirstLine) text.append(layout.header).append("\n");
      text += *bodies[i];
      writeTable(layout.fileName, text);
    }
  }
  ~TableDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TableDirectory(const TableDirectory&) = delete;
  TableDirectory& operator=(const TableDirectory&) = delete;

  // The directory with its trailing '/', as ReferenceData::load wants it.
  const std::string& prefix() const { return prefix_; }
  std::string path(std::string_view fileName) const { return prefix_ + std::string(fileName); }

  // Replaces one file by the enciphered `plainText` (given in full: no header
  // line is added), or by raw bytes, or removes it.
  void writeTable(std::string_view fileName, std::string_view plainText,
                  std::string_view key = kTableKey) const {
    if (!WriteTableFile(path(fileName), plainText, key)) {
      throw std::runtime_error("cannot write " + path(fileName));
    }
  }
  void writeRaw(std::string_view fileName, std::string_view bytes) const {
    std::ofstream out(path(fileName), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path(fileName));
  }
  void remove(std::string_view fileName) const { std::filesystem::remove(path(fileName)); }

 private:
  std::filesystem::path path_;
  std::string prefix_;
};

// A store loaded from `tables`; throws when a file does not load. LoadError
// from inconsistent tables passes through.
inline std::unique_ptr<ReferenceData> LoadTables(const PlainTables& tables) {
  TableDirectory directory(tables);
  auto data = std::make_unique<ReferenceData>();
  if (!data->load(directory.prefix())) throw std::runtime_error("the tables did not load");
  return data;
}

}  // namespace talvik::test

#endif  // TALVIK_TESTS_SUPPORT_TABLE_FIXTURE_H_
