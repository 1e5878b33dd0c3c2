// Tariff sets for the tests of the commands that price: copies of the
// demonstration sets, changed and with their manifest's checksums made to fit.
#ifndef TALVIK_TESTS_CLI_TARIFF_TEST_SUPPORT_H_
#define TALVIK_TESTS_CLI_TARIFF_TEST_SUPPORT_H_

#include <filesystem>
#include <string>

#include "cli/group_test_support.h"
#include "host/pricing/file_checksum.h"

namespace talvik::test {

inline const std::string kDemoTariffs = TALVIK_DEMO_TARIFFS;
inline const std::string kNextTariffs = TALVIK_DEMO_NEXT_TARIFFS;

// The rows of a tariff file without its header line.
inline std::string RowsOf(const std::string& file) {
  const std::string text = ReadFile(file);
  return text.substr(text.find('\n') + 1);
}

// Writes the manifest of the set in `folder`, named `name`, with the
// checksums of the files as they are.
inline void WriteManifest(const std::filesystem::path& folder, const std::string& name,
                          const std::string& currency = "XTS") {
  std::string manifest = "Key,Value,Checksum\nName," + name + ",\nCurrency," + currency +
                         ",\nDecimals,2,\nRounding,half-up,\n";
  for (const char* file : {"settings.csv", "prices.csv", "unbundled.csv", "factors.csv"}) {
    manifest +=
        std::string("File,") + file + "," + host::FileChecksum(ReadFile(folder / file)) + "\n";
  }
  WriteFile(folder / "manifest.csv", manifest);
}

// Both demonstration years in one set: each price valid in its own year, so
// that a record is priced on the rows of its activity date.
inline void WriteBothYears(const std::filesystem::path& folder) {
  std::filesystem::copy(kDemoTariffs, folder);
  for (const char* file : {"prices.csv", "unbundled.csv", "factors.csv"}) {
    WriteFile(folder / file, ReadFile(folder / file) + RowsOf(kNextTariffs + file));
  }
  WriteManifest(folder, "Both demonstration years");
}

}  // namespace talvik::test

#endif  // TALVIK_TESTS_CLI_TARIFF_TEST_SUPPORT_H_
